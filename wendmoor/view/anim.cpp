/*
 * Reads the loaded animation files into tables of frames, elements and starts, and draws frames
 * from them, with people put in the seats. An animation number leads through the starts to a
 * frame, the frame to its list of elements, and an element to a sprite of the thing bank. The
 * tables are shared through one AnimTables: anim_tables_attach must fill them before the scale
 * functions rewrite them in place, and sprite_inf_apply must run before looks can be found.
 * Drawing a ride can also change simulation things, because performer_draw picks and steps the
 * performing rider.
 */
#include "wendmoor/view/anim.h"

#include <memory>

#include "pc/int_math.h"
#include "wendmoor/pending.h"
#include "wendmoor/platform/display.h"
#include "wendmoor/platform/sprite.h"
#include "wendmoor/sim/program.h"
#include "wendmoor/sim/sim_random.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/things/anim_chain.h"
#include "wendmoor/sim/visitors/person_look.h"

namespace wendmoor {

namespace {

// Kept below seat_slots because ride_riders_draw may append three trick entries: 36 + 3 = 39 still
// fits in 40.
constexpr int max_riders = 36;
constexpr int seat_slots = 40;

std::unique_ptr<AnimTables>& instance() {
    static std::unique_ptr<AnimTables> t = std::make_unique<AnimTables>();
    return t;
}

// The tricks a performing rider shows: an animation and where it stands.
struct PerformerTrick {
    std::uint16_t animation;
    int dx, dy;
};
// performer_draw picks a row with % 9, so that number must change with the row count.
constexpr std::array<PerformerTrick, 9> performer_tricks = {{
    {377, 0, 0}, {377, 92, 4}, {377, 170, 31}, {379, 0, 0}, {379, 34, 49},
    {379, -70, 20}, {380, 0, 0}, {380, 24, -50}, {380, 92, -17},
}};

// The trick row a performing rider shows, kept from frame to frame.
int trick_row = 0;

bool lowres() { return program().display_mode & display_lowres; }

template <class R>
std::vector<R> table_read(const pc::RecordCodec<R>& codec, const std::uint8_t* begin, const std::uint8_t* end) {
    std::vector<R> out;
    if (!begin || !end || end < begin) return out;
    // Whole records only: 20 bytes of 8-byte frames give 2 records and the last 4 bytes are
    // ignored.
    const std::size_t count = std::size_t(end - begin) / codec.size;
    out.resize(count);
    for (std::size_t i = 0; i < count; ++i) pc::record_read(codec, out[i], begin + i * codec.size);
    return out;
}

const SpriteTabEntry* thing_sprite(std::uint16_t offset) {
    return offset == 0 ? nullptr : sprite_banks().things.at_offset(offset);
}

void element_draw(const AnimElement& e, int x, int y) {
    if (e.sprite == 0) return;
    // The flags stay set after the sprite is drawn, so whoever walks the elements clears them at
    // the end.
    display().blit_flags = e.flags;
    sprite_draw(pc::s16(x + e.x), pc::s16(y + e.y), thing_sprite(e.sprite));
}

// Visits the elements of a frame in order; an element list that loops is
// left after as many steps as the table has elements.
template <class Visit>
void elements_walk(std::uint16_t frame, Visit&& visit) {
    const AnimFrame* f = anim_frame(frame);
    if (!f) return;
    const AnimTables& t = anim_tables();
    std::size_t steps = 0;
    // The step count starts at 0 and grows with each element visited, so a damaged or circular
    // list still ends; a visitor can end it sooner by returning false.
    for (std::uint16_t e = f->first_element; e != 0 && steps < t.elements.size(); ++steps) {
        const AnimElement* el = anim_element(e);
        if (!el) break;
        if (!visit(*el)) break;
        e = el->next;
    }
}

void frame_draw_shrunk(std::uint16_t frame, int x, int y) {
    const AnimFrame* f = anim_frame(frame);
    const DrawScale& s = anim_tables().scale;
    // Zero divisors draw nothing, which also keeps the divisions below valid. The results round
    // down: width 30 with divisor 4 gives 7.
    if (!f || s.horizontal == 0 || s.vertical == 0) return;
    anim_frame_draw_sized(frame, x, y, f->width / s.horizontal, f->height / s.vertical);
}

}  // namespace

const pc::RecordCodec<AnimFrame>& anim_frame_codec() {
    using F = AnimFrame;
    static const auto codec = pc::record_table<F>("anim_frame", anim_frame_size, {
        pc::field("first_element", 0, &F::first_element),
        pc::field("width", 2, &F::width),
        pc::field("height", 3, &F::height),
        pc::field("unused", 4, &F::unused),
        pc::field("flags", 5, &F::flags),
        pc::field("next", 6, &F::next),
    });
    return codec;
}

const pc::RecordCodec<AnimElement>& anim_element_codec() {
    using E = AnimElement;
    static const auto codec = pc::record_table<E>("anim_element", anim_element_size, {
        pc::field("sprite", 0, &E::sprite),
        pc::field("x", 2, &E::x),
        pc::field("y", 4, &E::y),
        pc::field("flags", 6, &E::flags),
        pc::field("next", 8, &E::next),
    });
    return codec;
}

AnimTables& anim_tables() { return *instance(); }

void anim_tables_reset() {
    // In place: load lists keep pointers to the members.
    *instance() = AnimTables{};
    // The row lives outside AnimTables, so the assignment above does not reach it.
    trick_row = 0;
}

// The tables are rebuilt from the file bytes, so any scaling or width set earlier is lost, and
// pointers from anim_frame or anim_element no longer hold.
void anim_tables_attach() {
    AnimTables& t = anim_tables();
    t.frames = table_read(anim_frame_codec(), t.frames_file, t.frames_end);
    t.elements = table_read(anim_element_codec(), t.elements_file, t.elements_end);
    t.starts.clear();
    if (t.starts_file && t.starts_end > t.starts_file) {
        const std::size_t count = std::size_t(t.starts_end - t.starts_file) / 2;
        t.starts.resize(count);
        // Low byte first: bytes 0x2C 0x01 give frame 300.
        for (std::size_t i = 0; i < count; ++i)
            t.starts[i] = std::uint16_t(t.starts_file[2 * i] | t.starts_file[2 * i + 1] << 8);
    }
}

void anim_tables_scale_double() {
    AnimTables& t = anim_tables();
    for (AnimElement& e : t.elements) {
        e.x = pc::s16(e.x * 2);
        e.y = pc::s16(e.y * 2);
    }
    for (AnimFrame& f : t.frames) {
        // Sizes are kept in a byte, so only values up to 127 double exactly.
        f.width = std::uint8_t(f.width * 2);
        f.height = std::uint8_t(f.height * 2);
    }
}

void anim_tables_scale_halve() {
    AnimTables& t = anim_tables();
    for (AnimElement& e : t.elements) {
        // Division drops the fraction towards zero, so -5 becomes -2, and an odd value does not
        // come back on doubling: 7 becomes 3, then 6.
        e.x = pc::s16(e.x / 2);
        e.y = pc::s16(e.y / 2);
    }
    for (AnimFrame& f : t.frames) {
        f.width = std::uint8_t(f.width / 2);
        f.height = std::uint8_t(f.height / 2);
    }
}

const AnimFrame* anim_frame(std::uint16_t index) {
    const AnimTables& t = anim_tables();
    // Index 0 is refused although the table holds a record there, since 0 means none in every
    // link.
    return index != 0 && index < t.frames.size() ? &t.frames[index] : nullptr;
}

const AnimElement* anim_element(std::uint16_t index) {
    const AnimTables& t = anim_tables();
    return index != 0 && index < t.elements.size() ? &t.elements[index] : nullptr;
}

std::uint16_t anim_start(std::uint16_t animation) {
    const AnimTables& t = anim_tables();
    // An unknown animation gives 0, which anim_frame turns into null, so callers can chain the
    // lookups without a range check.
    return animation < t.starts.size() ? t.starts[animation] : 0;
}

std::uint16_t anim_first_frame(std::uint16_t animation) { return anim_start(animation); }

std::uint16_t anim_next_frame(std::uint16_t frame) {
    const AnimFrame* f = anim_frame(frame);
    return f ? f->next : 0;
}

bool anim_is_last_frame(std::uint16_t frame) {
    const AnimFrame* f = anim_frame(frame);
    // False for frame 0 as well, so code that steps a chain must test for 0 separately.
    return f && (f->flags & frame_last);
}

int anim_first_frame_width(int animation) {
    const AnimFrame* f = anim_frame(anim_start(std::uint16_t(animation)));
    return f ? f->width : 0;
}

void anim_first_frame_width_set(int animation, int width) {
    AnimTables& t = anim_tables();
    const std::uint16_t first = anim_start(std::uint16_t(animation));
    // Written through the table because anim_frame hands out const frames. Any animation starting
    // at the same frame gets the new width too, and only the low 8 bits are kept.
    if (first != 0 && first < t.frames.size()) t.frames[first].width = std::uint8_t(width);
}

// Looks: the blocks of person sprites, one a look, sit first in the thing
// bank: look r's 47 recolourable sprites at entries 1 + 49r .. 47 + 49r and
// its two seated poses after them. Every stored row names look 0's block;
// the sprite information records count the sprites before each look's.
const std::array<std::array<std::uint16_t, look_sprites>, look_count> look_table_stored = [] {
    std::array<std::array<std::uint16_t, look_sprites>, look_count> t{};
    // Table offsets are 6 bytes an entry: column 0 is entry 1 at offset 6, column 46 is entry 47
    // at offset 282.
    for (auto& row : t)
        for (int j = 0; j < look_sprites; ++j) row[std::size_t(j)] = std::uint16_t(6 * (1 + j));
    return t;
}();

const std::array<std::array<std::uint16_t, 2>, look_count> seated_table_stored = [] {
    std::array<std::array<std::uint16_t, 2>, look_count> t{};
    for (auto& row : t) row = {std::uint16_t(6 * 48), std::uint16_t(6 * 49)};
    return t;
}();

const std::array<int, look_count - 1> look_info_records = {0, 1, 2, 19, 20, 21, 22};

void sprite_inf_apply() {
    AnimTables& t = anim_tables();
    // The sprite information must be loaded before the first call: once the flag is set, later
    // calls change nothing until anim_tables_reset clears it.
    if (t.looks_applied) return;
    t.looks_applied = true;
    t.looks = look_table_stored;
    t.seated = seated_table_stored;
    const std::size_t info_size =
        t.sprite_info && t.sprite_info_end > t.sprite_info ? std::size_t(t.sprite_info_end - t.sprite_info) : 0;
    for (int r = 1; r < look_count; ++r) {
        const std::size_t at = std::size_t(look_info_records[std::size_t(r - 1)]) * 4;
        // Only the first two bytes of the 4-byte record are used. Look 4 reads record 19, at byte
        // 76; a count of 196 there moves column 0 from 6 to 6 + 6 * 196 = 1182, which is entry
        // 197. A record beyond the data counts as 0, leaving that look with look 0's sprites.
        const int k = at + 2 <= info_size ? t.sprite_info[at] | t.sprite_info[at + 1] << 8 : 0;
        for (std::uint16_t& s : t.looks[std::size_t(r)]) s = std::uint16_t(s + 6 * k);
        for (std::uint16_t& s : t.seated[std::size_t(r)]) s = std::uint16_t(s + 6 * k);
    }
}

void anim_frame_draw(std::uint16_t frame, int x, int y) {
    // In the overview map the whole frame is drawn shrunk, without a walk over its elements here.
    if (anim_tables().scale.mode == 8) return frame_draw_shrunk(frame, x, y);
    elements_walk(frame, [&](const AnimElement& e) {
        element_draw(e, x, y);
        return true;
    });
    // Cleared so that the last element's flags do not carry over to a later sprite drawn without
    // setting its own.
    display().blit_flags = 0;
}

void anim_frame_draw_range(std::uint16_t frame, int skip, int count, int x, int y) {
    if (anim_tables().scale.mode == 8) return frame_draw_shrunk(frame, x, y);
    int index = 0;
    elements_walk(frame, [&](const AnimElement& e) {
        // Positions count every element, seats and spriteless ones included: skip 2 and count 3
        // draw positions 2, 3 and 4, then the walk ends.
        if (index >= skip + count) return false;
        if (index++ >= skip) element_draw(e, x, y);
        return true;
    });
    display().blit_flags = 0;
}

void anim_frame_draw_below(std::uint16_t frame, int x, int y) {
    const AnimFrame* f = anim_frame(frame);
    if (!f) return;
    // The frame's own height is added, so its origin lies at the lower edge of a frame placed at
    // y.
    const int below = y + f->height;
    elements_walk(frame, [&](const AnimElement& e) {
        element_draw(e, x, below);
        return true;
    });
    display().blit_flags = 0;
}

void anim_frame_draw_visible(std::uint16_t frame, int x, int y) {
    elements_walk(frame, [&](const AnimElement& e) {
        // Seat elements carry a person's sprite as a placeholder, which would show as a rider if
        // drawn.
        if (!(e.flags & element_seat)) element_draw(e, x, y);
        return true;
    });
    display().blit_flags = 0;
}

int look_column(std::uint16_t sprite) {
    // Row 0 is searched because seats name look 0's sprites; the column found then serves for
    // every look. The row is filled by sprite_inf_apply.
    const auto& row = anim_tables().looks[0];
    for (int j = 0; j < look_sprites; ++j)
        if (row[std::size_t(j)] == sprite) return j;
    return -1;
}

namespace {
// A sprite bottom-centre aligned on the sprite an element stands for.
void aligned_draw(const AnimElement& e, std::uint16_t sprite, int x, int y) {
    const SpriteTabEntry* old_sprite = thing_sprite(e.sprite);
    const SpriteTabEntry* new_sprite = thing_sprite(sprite);
    if (!old_sprite || !new_sprite) return;
    display().blit_flags = e.flags;
    // Keeps the middle and the feet in place when sizes differ: a 14 x 24 sprite standing in for a
    // 20 x 30 one moves right by 10 - 7 = 3 and down by 30 - 24 = 6.
    sprite_draw(pc::s16(x + e.x + old_sprite->width / 2 - new_sprite->width / 2),
                pc::s16(y + e.y + old_sprite->height - new_sprite->height), new_sprite);
}
}  // namespace

bool look_sprite_draw(const AnimElement& seat, int look, int x, int y) {
    const int j = look_column(seat.sprite);
    if (j < 0) return false;
    // An unknown look falls back to look 0 rather than leaving the seat blank.
    if (look < 0 || look >= look_count) look = 0;
    aligned_draw(seat, anim_tables().looks[std::size_t(look)][std::size_t(j)], x, y);
    return true;
}

void anim_frame_draw_look(std::uint16_t frame, int look, int x, int y) {
    elements_walk(frame, [&](const AnimElement& e) {
        // The result is ignored, so a seat whose sprite has no look column stays blank.
        if (e.flags & element_seat) look_sprite_draw(e, look, x, y);
        else element_draw(e, x, y);
        return true;
    });
    display().blit_flags = 0;
}

void panel_sprite_draw(int x, int y, const SpriteTabEntry* entry, std::uint16_t flags) {
    if (!entry) return;
    if (lowres()) {
        display().blit_flags = flags;
        sprite_draw_lowres(x, y, entry);
        display().blit_flags = 0;
    } else {
        sprite_draw_scaled(x, y, entry, entry->width * 2, entry->height * 2);
    }
}

namespace {

// What a seat shows: nobody (none), an empty seat, or a rider.
constexpr int seat_none = 0;
// Not 0, so the seat search stops on it and uses up the seat; negative, so no rider is drawn
// there.
constexpr int seat_empty = -0x10000;

void seated_rider_draw(const AnimElement& seat, Thing& ride, const Thing& rider, int x, int y) {
    const int look = rider.look < look_count ? rider.look : 0;
    // A negative pose selects the seated sprites, its lowest bit choosing which: -2 gives the
    // first and -1 the second.
    if (ride.seat_pose < 0) {
        aligned_draw(seat, anim_tables().seated[std::size_t(look)][std::size_t(ride.seat_pose & 1)], x, y);
    } else if (look != 0) {
        look_sprite_draw(seat, look, x, y);
    } else {
        // The seat's own sprite is already look 0's, so no swap is needed.
        element_draw(seat, x, y);
    }
}

void performer_draw(Thing& ride, int x, int y, int n, const std::array<int, seat_slots>& entries) {
    const Sim& s = sim();
    // stuck_return_state holds the current performer here: a positive thing index for the plain
    // animation, a negated one for a trick, 0 for nobody. A new one is picked only at 0.
    if (ride.stuck_return_state == 0 && n > 0) {
        int pick = 0;
        // Tries up to n times to avoid the previous performer, then keeps the last pick even if it
        // repeats. The sign counts in the comparison, so rider 7 may follow -7. Each try takes a
        // number from the simulation's generator.
        for (int tries = 0; tries < n; ++tries) {
            pick = entries[std::size_t(sim_random_next() % n)];
            if (std::uint16_t(pick) != ride.previous_performer) break;
        }
        ride.stuck_return_state = pc::s16(pick);
        ride.previous_performer = std::uint16_t(pick);
        if (pick > 0) {
            if (Thing* rider = thing_at(pick)) rider->frame = anim_first_frame(person_look_anim(rider->look, 0));
        } else if (Thing* rider = thing_at(-pick)) {
            trick_row = sim_random_next() % 9;
            rider->frame = anim_first_frame(performer_tricks[std::size_t(trick_row)].animation);
        }
    }
    const int performer = ride.stuck_return_state;
    if (performer == 0) return;
    Thing* rider = thing_at(performer > 0 ? performer : -performer);
    if (!rider) {
        ride.stuck_return_state = 0;
        return;
    }
    // Steps only on clock values divisible by 4. Reaching the last frame, or 0, ends the
    // performance before that frame is drawn, and the next draw picks again.
    if (s.game_clock % 4 == 0) {
        rider->frame = anim_next_frame(rider->frame);
        if (anim_is_last_frame(rider->frame) || rider->frame == 0) {
            ride.stuck_return_state = 0;
            return;
        }
    }
    const PerformerTrick& trick = performer_tricks[std::size_t(trick_row)];
    const int dx = performer < 0 ? trick.dx : 0, dy = performer < 0 ? trick.dy : 0;
    anim_frame_draw(rider->frame, x + dx, y + dy);
}

}  // namespace

void ride_riders_draw(Thing& ride, int x, int y) {
    if (anim_tables().scale.mode == 8) return frame_draw_shrunk(ride.frame, x, y);
    const RideType* type = ride_type_of_link(sim().types, ride.link);
    std::array<int, seat_slots> entries{};
    int n = 0;
    // The cap also ends a rider chain that loops. Entries hold indices into the things table, in
    // chain order.
    for (Thing* r = thing_at(ride.next_rider); r && n < max_riders; r = thing_at(r->next_rider))
        entries[std::size_t(n++)] = int(r - &sim().things[0]);
    const int seats = type ? type->capacity : 0;
    const int style = type ? type->seat_style : -1;
    const bool running = ride.phase != 0;

    if (style == 8 && n > 0) {
        if (ride.stuck_return_state == 0) {
            const int last = entries[std::size_t(n - 1)];
            // The last rider's negated index goes in three times, so with 5 riders 3 of the 8
            // entries are tricks. This is needed only when a pick is due.
            for (int i = 0; i < 3 && n < seat_slots; ++i) entries[std::size_t(n++)] = -last;
        }
        // Only the frame's first element is drawn; the performer's own frame then goes over it.
        anim_frame_draw_range(ride.frame, 0, 1, x, y);
        performer_draw(ride, x, y, n, entries);
        return;
    }
    const bool rotating = style == 0 || style == 1;
    const bool fixed = style == 5 || style == 7 || (style == 9 && running);
    // Also keeps seats above 0 for the remainders below.
    if (n == 0 || seats <= 0 || !(rotating || fixed)) {
        anim_frame_draw_visible(ride.frame, x, y);
        return;
    }
    int cursor = n;
    // The cursor is lowered before each read, so seats fill from the entry before it. With 4
    // riders, 4 seats and queue_time 6 it starts at 2, and the seats show entries 1, 0, 3, 2.
    if (rotating) cursor = n - seats + int(ride.queue_time % std::uint32_t(seats));
    // With more riders than seats, the earliest in the chain are left out.
    for (int i = 0; i < n - seats; ++i) entries[std::size_t(i)] = seat_none;
    if (n < seats) {
        // Empty seats turn with the riders: 2 riders, 4 seats and queue_time 1 start the cursor at
        // 3, giving empty, entry 1, entry 0, empty.
        if (rotating) cursor = (n + int(ride.queue_time % std::uint32_t(seats))) % seats;
        for (int i = n; i < seats && i < seat_slots; ++i) entries[std::size_t(i)] = seat_empty;
    }
    for (int i = std::max(n, seats); i < seat_slots; ++i) entries[std::size_t(i)] = seat_none;

    elements_walk(ride.frame, [&](const AnimElement& e) {
        if (!(e.flags & element_seat)) {
            element_draw(e, x, y);
            return true;
        }
        int entry = seat_none;
        // Skips unused slots, wrapping from 0 to 39. After 40 steps all have been tried, and a
        // seat beyond the entries stays blank.
        for (int steps = 0; steps < seat_slots && entry == seat_none; ++steps) {
            cursor = cursor == 0 ? seat_slots - 1 : cursor - 1;
            entry = entries[std::size_t(cursor)];
            // A used entry is cleared so that no rider appears in two seats.
            entries[std::size_t(cursor)] = seat_none;
        }
        if (entry > 0)
            if (Thing* rider = thing_at(entry)) seated_rider_draw(e, ride, *rider, x, y);
        return true;
    });
    display().blit_flags = 0;
}

int catalogue_cost_compare(const void* a, const void* b) {
    const auto* pa = static_cast<const std::uint8_t*>(a);
    const auto* pb = static_cast<const std::uint8_t*>(b);
    // Both costs are unsigned 16-bit values, so the difference cannot overflow an int; equal costs
    // give 0.
    return int(pa[4] | pa[5] << 8) - int(pb[4] | pb[5] << 8);
}

}  // namespace wendmoor
