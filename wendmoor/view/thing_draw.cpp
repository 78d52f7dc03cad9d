/*
 * Draws one map thing into the park view: thing_draw chooses a routine by kind, which turns the
 * cell's screen position into a drawing point, draws the current frame and lays extras over it.
 * Moving things are placed by position_of from their own map coordinates, standing ones by
 * cell_centre or cell_mark_point. Drawing also changes state: it steps frames, scrolls labels,
 * takes numbers from the simulation's random stream, starts sounds and claims the ride music. How
 * often and in what order things are drawn therefore matters. While the left button is held, many
 * routines also offer the thing to parkview_thing_pick.
 */
#include "wendmoor/view/thing_draw.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "pc/int_math.h"
#include "wendmoor/pending.h"
#include "wendmoor/platform/display.h"
#include "wendmoor/platform/input.h"
#include "wendmoor/platform/sprite.h"
#include "wendmoor/sim/map/tile_info.h"
#include "wendmoor/sim/program.h"
#include "wendmoor/sim/rides/ride_accidents.h"
#include "wendmoor/sim/rides/rides.h"
#include "wendmoor/sim/services.h"
#include "wendmoor/sim/sim_random.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/staff/staff.h"
#include "wendmoor/sim/things/anim_chain.h"
#include "wendmoor/sim/things/bus.h"
#include "wendmoor/sim/things/ground_walk.h"
#include "wendmoor/sim/visitors/visitors.h"
#include "wendmoor/view/anim.h"
#include "wendmoor/view/park_view.h"
#include "wendmoor/view/presentation.h"

namespace wendmoor {

namespace {

constexpr std::uint16_t anim_umbrella = 566;
constexpr std::uint16_t anim_selected = 322;
constexpr std::uint16_t anim_staff_off_duty = 592;
constexpr std::uint16_t anim_order_empty = 590;
constexpr std::uint16_t anim_coaster_car = 481;
constexpr std::uint16_t anim_car = 163;
constexpr std::uint16_t anim_station_end = 366;
constexpr std::uint16_t anim_family3_foot = 469;
constexpr std::uint16_t anim_sign = 172;
constexpr std::uint16_t anim_sign_arrows = 173;
constexpr std::uint16_t ride_type_coaster = 219;
// Serves in two number spaces: special_thing_draw compares it with the thing's frame to recognise
// the sign half of the gate, and draws the same number as an animation while the park is closed.
constexpr int gate_sign = 319;
constexpr int park_closed_text = 103;

// Interface colours as the game set-up picks them.
constexpr int colour_label = 1;        // nearest to black
constexpr int colour_gate_open = 5;    // nearest to (63, 48, 23)
constexpr int colour_gate_closed = 8;  // nearest to (63, 23, 23)

// The row is chosen by the low bit of the bus's frame. Within a row come the first section, the
// middle section that is repeated, and the last one.
constexpr std::array<std::array<std::uint16_t, 3>, 2> bus_anims = {{{176, 177, 178}, {179, 180, 212}}};

// Effects a visitor says, by look.
constexpr std::array<std::uint8_t, 8> voice_low = {13, 14, 13, 14, 13, 14, 13, 14};
constexpr std::array<std::uint8_t, 8> voice_content = {2, 3, 4, 3, 5, 6, 5, 6};
constexpr std::uint8_t voice_unhappy = 9;

// Label offsets of a ride entrance by its direction (320x200 units).
constexpr std::array<std::array<int, 2>, 4> label_offsets = {{{-32, -92}, {-24, -86}, {-30, -84}, {-42, -86}}};

// In this mode pixel offsets and heights are used in full, while the other mode halves them, so a
// new offset below needs both forms.
bool lowres() { return program().display_mode & display_lowres; }
int cell_w() { return program().cell_width; }
int cell_h() { return program().cell_height; }
std::uint32_t now() { return sim().game_clock; }
bool left_held() { return input_state().left_held != 0; }
// When this holds, level heights and section widths are divided by the table's scale, which is
// clamped to at least 1 so that the division cannot fail.
bool overview() { return anim_tables().scale.mode == 8; }

// Works by pointer distance, so t must be the element inside sim().things itself; a local copy
// would give a meaningless index.
int thing_index(const Thing& t) { return int(&t - &sim().things[0]); }
bool is_selected(const Thing& t) { return sim().view.selected_thing == thing_index(t); }

// The horizontal shift depends on both map coordinates, the vertical one on t.y alone. Both are
// added to the screen position of the thing's cell.
ViewPoint position_of(const Thing& t, int x, int y) {
    return {x + thing_offset_x(t.x, t.y), y + thing_offset_y(t.y)};
}

const AnimFrame* frame_of(std::uint16_t frame) { return anim_frame(frame); }
// Gives 0 for a frame that does not exist, so callers can use the size in sums without testing
// first.
int frame_height(std::uint16_t frame) {
    const AnimFrame* f = frame_of(frame);
    return f ? f->height : 0;
}
int frame_width(std::uint16_t frame) {
    const AnimFrame* f = frame_of(frame);
    return f ? f->width : 0;
}

// Takes an animation number and resolves it to its first frame, whereas anim_frame_draw takes a
// frame number. The two must not be swapped, as both are plain 16-bit values.
void anim_draw(std::uint16_t animation, int x, int y) { anim_frame_draw(anim_first_frame(animation), x, y); }

// A frame's elements with the seats showing the chain of people from
// first on (each seat the next person, in that person's look); a seat
// with nobody left, or whose sprite is no recolourable one, stays empty.
void frame_with_people(std::uint16_t frame, std::uint16_t first, int x, int y) {
    std::uint16_t person = first;
    std::size_t steps = 0;
    const AnimFrame* f = frame_of(frame);
    if (!f) return;
    const AnimTables& tables = anim_tables();
    // The step count is bounded by the size of the element table, so a chain that runs in a circle
    // still ends.
    for (std::uint16_t e = f->first_element; e != 0 && steps < tables.elements.size(); ++steps) {
        const AnimElement* el = anim_element(e);
        if (!el) break;
        if (el->flags & element_seat) {
            const Thing* p = thing_at(person);
            // The person chain moves on only when a seat is really filled. A seat with an
            // unsuitable sprite therefore uses nobody up, and the same person takes the next
            // suitable seat.
            if (p && look_column(el->sprite) >= 0) {
                look_sprite_draw(*el, p->look, x, y);
                person = std::uint16_t(p->next_rider);
            }
        } else if (el->sprite != 0) {
            display().blit_flags = el->flags;
            sprite_draw(pc::s16(x + el->x), pc::s16(y + el->y), sprite_banks().things.at_offset(el->sprite));
        }
        e = el->next;
    }
    // The elements leave their own flags in the shared display, so they are cleared here before
    // anything else is drawn.
    display().blit_flags = 0;
}

// The thing's frame advanced steps times along its chain, stopping at the
// chain's end.
std::uint16_t frame_advanced(std::uint16_t frame, int steps) {
    for (int i = 0; i < steps; ++i) {
        const std::uint16_t next = anim_next_frame(frame);
        if (next == 0) break;
        frame = next;
    }
    return frame;
}

// Being under the pointer is not tested here; the point is handed on only while the button is
// down.
void pick(Thing& t, int x, int y) {
    if (left_held()) parkview_thing_pick(t, x, y);
}

// Lifting by the frame's height puts the marker at the figure's head, since p is the point at its
// feet.
void selected_marker(const Thing& t, ViewPoint p) { anim_draw(anim_selected, p.x, p.y - frame_height(t.frame)); }

// Layers go from back to front: umbrella, figure, carried items, thought, selection marker. The
// point is passed by value, so the lift for a thug stays within this call.
void person_plain(Thing& t, ViewPoint p) {
    const Sim& s = sim();
    // A queueing visitor is drawn 8 pixels higher when a thug is in the same cell's list. The
    // 1200-step limit ends the search even if the list loops.
    if (t.state == visitor_queueing)
        for (int i = s.map[std::size_t(cell_of(t.x, t.y))].first, steps = 0; i > 0 && steps < 1200; ++steps) {
            const Thing* o = thing_at(i);
            if (!o) break;
            if (o->kind == M_THUG) {
                p.y -= 8;
                break;
            }
            i = o->next;
        }
    const std::uint8_t weather = s.weather.kind;
    if ((weather & weather_bad) && (t.flags & thing_flag_sheltered)) anim_draw(anim_umbrella, p.x, p.y);
    anim_frame_draw(t.frame, p.x, p.y);
    for (int bit = 0; bit < 12; ++bit) {
        // The bit number in shops_used is also the index into carried_item_anims, and a 0 there
        // means that nothing is shown for that bit.
        if (!(t.shops_used & (1u << bit)) || carried_item_anims[std::size_t(bit)] == 0) continue;
        const std::uint16_t first = anim_first_frame(carried_item_anims[std::size_t(bit)]);
        // The cast keeps the remainder in 0 to 3 once the counter has wrapped below zero: -1
        // becomes 65535, giving 3, and the following 0 gives 0, so the four-frame cycle runs on
        // unbroken.
        anim_frame_draw(frame_advanced(first, std::uint16_t(t.carried_anim) % 4), p.x, p.y);
    }
    if (now() % 8 == 0) t.carried_anim = pc::s16(t.carried_anim + 1);
    if (t.thought_timer != 0) anim_draw(std::uint16_t(t.thought), p.x, p.y);
    const Program& pr = program();
    // The hit box stands on p, centred across and reaching up by the frame's height. A 16 by 20
    // frame at (100, 80) covers x 92 to 107 and y 60 to 79.
    const int half = frame_width(t.frame) / 2, height = frame_height(t.frame);
    if (sim().view.tool_mode == 8 && pr.pointer_x >= p.x - half && pr.pointer_x < p.x + half &&
        pr.pointer_y >= p.y - height && pr.pointer_y < p.y) {
        pick(t, p.x, p.y);
        // Hovering is enough for this, with no button held. The cooldown is read as a signed byte,
        // so 128 to 255 count as negative and let the thought start.
        if (std::int8_t(t.think_cooldown) <= 0) t.flags |= thing_flag_think_now;
    }
    if (is_selected(t)) {
        selected_marker(t, p);
        if (s.screen_state == 0 && pr.debug_level != 0) {
            const int colour = 230 + (t.look & 7);
            const int values[3] = {t.mood, t.money, t.fatigue};
            for (int i = 0; i < 3; ++i) {
                char number[16];
                std::snprintf(number, sizeof number, "%d", values[i]);
                text_draw(p.x, p.y + 12 * i, number, colour);
            }
        }
    }
}

// Adds the same number of pixels to width and height, so a frame that is not square changes its
// proportions as it grows.
void person_sized(Thing& t, ViewPoint p, int grow) {
    anim_frame_draw_sized(t.frame, p.x, p.y, frame_width(t.frame) + grow, frame_height(t.frame) + grow);
}

bool on_line_tile(const Thing& t) {
    return tile_info(sim().map[std::size_t(cell_of(t.x, t.y))].tile).family == tile_line;
}

// The text of a ride entrance's label: the ride type's name and rating.
std::string entrance_label(const RideType& type) {
    // The extra zeroed byte ends the string even when the stored name fills its whole field and
    // has no terminator.
    char name[sizeof type.name + 1] = {};
    std::memcpy(name, type.name.data(), type.name.size());
    char text[80];
    // The level is kept in tenths, so 47 prints as 4.7. The two trailing blanks part the end from
    // the beginning when marquee wraps the text round.
    std::snprintf(text, sizeof text, "%s %d.%d  ", name, type.research_level / 10, type.research_level % 10);
    return text;
}

// count characters of text from start on, wrapping to its beginning.
std::string marquee(const std::string& text, unsigned start, std::size_t count) {
    std::string out;
    // An empty text must leave here, because the remainder below would divide by zero. With "ABC",
    // start 2 and count 4 the indexes are 2, 0, 1, 2, giving "CABC".
    if (text.empty()) return out;
    for (std::size_t i = 0; i < count; ++i) out += text[(start + i) % text.size()];
    return out;
}

}  // namespace

const std::array<std::uint16_t, 11> scenery_item_anims = {110, 111, 112, 313, 314, 315, 113, 114, 115, 103, 534};
// Must stay in step with the bits of shops_used, of which person_plain reads the lowest twelve.
const std::array<std::uint16_t, 12> carried_item_anims = {454, 453, 455, 456, 0, 0, 0, 0, 0, 636, 0, 0};

// Filled once at start-up, and only with foot, support and car animations; the other shape fields
// keep their initial values. Feet and supports come in pairs, so index 1 gets 702 and 703, while
// the four car directions are 706 to 709 in all three families.
const std::array<CoasterFamily, 3> coaster_families = [] {
    std::array<CoasterFamily, 3> f{};
    for (int family = 0; family < 3; ++family)
        for (int shape = 0; shape < coaster_shapes; ++shape) {
            CoasterShape& s = f[std::size_t(family)][std::size_t(shape)];
            s.foot = std::int16_t(700 + 2 * family);
            s.support = std::int16_t(701 + 2 * family);
            for (int d = 0; d < 4; ++d) s.car[std::size_t(d)] = std::uint16_t(706 + d);
        }
    return f;
}();

// Anchor for things that fill a cell. With a cell width of 64 the low-resolution point lies 47
// right and 31 down from the cell's position.
ViewPoint cell_centre(int x, int y) {
    return lowres() ? ViewPoint{x + cell_w() / 2 + 15, y + 31} : ViewPoint{x + cell_w() / 2 + 7, y + 15};
}

ViewPoint cell_mark_point(int x, int y) {
    return lowres() ? ViewPoint{x + cell_w() / 2 + 8, y + 16} : ViewPoint{x + cell_w() / 2 + 4, y + 8};
}

void scenery_item_draw(int code, int x, int y) {
    // Codes count from 1, so code 1 is entry 0 and code 11 the last; 0 and anything beyond the
    // table draw nothing.
    if (code < 1 || code > int(scenery_item_anims.size())) return;
    const ViewPoint p = cell_mark_point(x, y);
    anim_draw(scenery_item_anims[std::size_t(code - 1)], p.x, p.y);
}

void thing_draw(Thing& t, int x, int y) {
    switch (t.kind) {
    case M_PERSON: person_draw(t, x, y); break;
    case M_RIDE: ride_draw(t, x, y); break;
    case M_RIDE_ENTRANCE: ride_entrance_draw(t, x, y); break;
    case M_STAFF: staff_draw(t, x, y); break;
    case M_SHOP: shop_draw(t, x, y); break;
    case M_SPARE: vehicle_draw(t, x, y); break;
    case M_ROLER: coaster_piece_draw(t, x, y); break;
    case M_SPECIAL: special_thing_draw(t, x, y); break;
    case M_FEATURE: feature_draw(t, x, y); break;
    case M_THUG: thug_draw(t, x, y); break;
    default: break;  // cars, the park entrance and signs draw nothing here
    }
}

void feature_draw(Thing& t, int x, int y) {
    const ViewPoint c = cell_centre(x, y);
    if (left_held() && t.state == 2) parkview_thing_pick(t, c.x, c.y);
    // Steps once for each draw, before the frame is shown. At the end of a chain the next frame is
    // 0 and the last picture stays.
    if (const std::uint16_t next = anim_next_frame(t.frame)) t.frame = next;
    anim_frame_draw(t.frame, c.x, c.y);
}

void thug_draw(Thing& t, int x, int y) {
    // Other states draw nothing, and the test comes before any position is worked out.
    if (t.state < 1 || t.state > 9) return;
    const ViewPoint p = position_of(t, x, y);
    anim_frame_draw(t.frame, p.x, p.y);
}

void person_draw(Thing& t, int x, int y) {
    ViewPoint p = position_of(t, x, y);
    ParkView& v = park_view();
    switch (t.state) {
    case visitor_alighting: case visitor_at_gate_state: case visitor_seeking: case visitor_walking:
    case visitor_queue_walk: case visitor_queueing: case visitor_shop_walking: case visitor_to_stop:
    case visitor_lost_state: case visitor_at_stop: case ground_detour_right: case ground_detour_left:
    case visitor_crossing_ground: case ground_stuck: case visitor_leaving_queue: case visitor_at_counter:
    case visitor_buying: case visitor_think_starting: case visitor_sick_state: case visitor_going_home:
    case visitor_put_out: case visitor_ride_direct: case visitor_feature_walking:
        person_plain(t, p);
        return;
    case visitor_ride_leaving: {
        static constexpr std::array<int, 4> hop = {0, 0, -4, -8};
        // The product is cut to 16 bits before the division. Timer 20 at speed 8 gives 160, so
        // step 2 and a lift of 4 pixels; results outside 0 to 3 leave the point alone.
        const int step = pc::div16(pc::s16(t.timer * t.speed), 64);
        if (step >= 0 && step < 4) p.y += hop[std::size_t(step)];
        person_plain(t, p);
        return;
    }
    case visitor_loop_riding:
        // A visitor on a loop ride is visible only while crossing a line tile, and elsewhere
        // nothing is drawn for him.
        if (on_line_tile(t)) person_plain(t, p);
        return;
    case visitor_shop_leaving:
        if (t.flags & thing_flag_purchase) soundfx_play_unless_playing(0, 16);
        person_plain(t, p);
        return;
    case visitor_thinking:
        // The flag lets the selected visitor speak once rather than on each draw, until something
        // clears it.
        if (is_selected(t) && !v.voice_played) {
            const int look = t.look & 7;
            // A mood below zero has one sound for all looks. From zero up to the park's high
            // limit, and from that limit on, the low three bits of the look choose the effect.
            const int effect = t.mood < 0 ? voice_unhappy
                               : t.mood < current_park().mood_high_limit ? voice_low[std::size_t(look)]
                                                                         : voice_content[std::size_t(look)];
            soundfx_play(0, effect);
            v.voice_played = 1;
        }
        person_plain(t, p);
        return;
    case flung_bouncing:
        // In the flung states saved_frame holds a height above the ground, not a frame number, and
        // the puff below uses it as a growth factor. Check the state before reading this field.
        anim_frame_draw(t.frame, p.x, p.y - (lowres() ? t.saved_frame : t.saved_frame / 2));
        return;
    case visitor_train_riding: anim_frame_draw_look(t.frame, t.look, p.x, p.y); return;
    case flung_tumbling:
    case flung_drifting: {
        const int k = t.settle_counter;
        person_sized(t, {p.x, p.y - (lowres() ? t.saved_frame / 2 : t.saved_frame / 4)}, 10 * k);
        return;
    }
    case puff_state: person_sized(t, p, 32 * t.saved_frame); return;
    default: return;
    }
}

void staff_draw(Thing& t, int x, int y) {
    const int s = t.state;
    // Only even states have a picture, and among those 32, 40 and 42 have none. Staff who fail
    // this test return before the pick, so they cannot be clicked here either.
    const bool drawn = (s % 2 == 0) && ((s >= 2 && s <= 30) || (s >= 34 && s <= 38) || (s >= 44 && s <= 62));
    if (!drawn) return;
    // The choice among effects 22 to 24 takes a number from the simulation's random stream, so
    // drawing more or fewer times here shifts the random results that follow.
    if ((s == mechanic_marking || s == mechanic_repairing || s == mechanic_unmarking) && t.queue_time == 0) soundfx_play(0, 22 + sim_random_next() % 3);
    const ViewPoint p = position_of(t, x, y);
    anim_frame_draw(t.frame, p.x, p.y);
    if (is_selected(t)) selected_marker(t, p);
    else if (s == staff_at_home) anim_draw(anim_staff_off_duty, p.x, p.y);
    pick(t, p.x, p.y);
}

void ride_draw(Thing& t, int x, int y) {
    // A ride's link names its type directly. Entrances and vehicles hold the ride in their link
    // instead, and reach the type through the ride's own link.
    const RideType* type = ride_type_of_link(sim().types, t.link);
    const int s = t.state;
    if (s != ride_cycle && s != ride_loop_single && s != ride_station && s != ride_scripted && s != ride_flying &&
        s != ride_smoking)
        return;
    ViewPoint p = position_of(t, x, y);
    if (s == ride_flying) {
        const AnimFrame* f = frame_of(t.frame);
        const AnimElement* e = f ? anim_element(f->first_element) : nullptr;
        const SpriteTabEntry* sprite = e ? sprite_banks().things.at_offset(e->sprite) : nullptr;
        if (!f || !e || !sprite || f->width == 0 || f->height == 0) return;
        // Scales are in 256ths, and a smaller value means a larger picture. A frame 40 wide with a
        // counter of 4 gives 40 * 256 / 80 = 128, so a sprite 30 wide is drawn 60 wide. Only the
        // frame's first element is shown.
        const int k = t.settle_counter;
        const int sx = f->width * 256 / (f->width + 10 * k), sy = f->height * 256 / (f->height + 10 * k);
        // A very large counter rounds the scale down to zero, which would then be a divisor below.
        if (sx == 0 || sy == 0) return;
        const int h = lowres() ? t.saved_frame / 2 : t.saved_frame / 4;
        sprite_draw_scaled(p.x + e->x * 256 / sx, p.y - h + e->y * 256 / sy, sprite, sprite->width * 256 / sx,
                           sprite->height * 256 / sy);
        return;
    }
    if (s == ride_smoking) p.y -= t.settle_counter;
    ParkView& v = park_view();
    // The first ride drawn with music and a running phase claims the channel while it is free. The
    // selected ride takes it over whatever the drawing order.
    if (type && t.phase != 0 && type->music != 0 && (v.music_state != 1 || is_selected(t))) {
        v.music_state = 1;
        v.music_ride = std::uint16_t(thing_index(t));
    }
    const int threshold = type ? type->wear_limit : 0;
    if (type && t.wear >= threshold) {
        // The low two clock bits shake a worn ride by -1 to 2 pixels. Riders and machine use the
        // same offset, so they move together.
        ride_riders_draw(t, p.x, p.y + int(now() & 3) - 1);
        const int d = 2 * threshold - t.wear;
        // Wear near twice the limit makes the animation stumble more. With a limit of 50 and wear
        // 90, d is 10 and one tick in ten is skipped; at wear 98 every second one is. From d = 1
        // down no tick is skipped, and the first test also keeps zero out of the remainder.
        if (d <= 1 || now() % std::uint32_t(d) != 0) t.second_anim = anim_next_frame(t.second_anim);
        anim_frame_draw(t.second_anim, p.x, p.y + int(now() & 3) - 1);
    } else if (t.frame != 0) {
        ride_riders_draw(t, p.x, p.y);
    }
    pick(t, p.x, p.y);
    if (s == ride_scripted) {
        // The overlays come after the ride and its riders so that they cover them; the second one
        // appears in phase 2 alone.
        if (t.overlay_frame_a != 0) anim_frame_draw(t.overlay_frame_a, p.x, p.y);
        if (t.phase == 2) anim_frame_draw(t.overlay_frame_b, p.x, p.y);
    }
}

void ride_entrance_draw(Thing& t, int x, int y) {
    const ViewPoint c = cell_centre(x, y);
    // An entrance without a frame shows no picture and no label but can still be picked, at the
    // cell's own position rather than its centre.
    if (t.frame == 0) {
        pick(t, x, y);
        return;
    }
    anim_frame_draw(t.frame, c.x, c.y);
    const Thing* ride = thing_at(t.link);
    const RideType* type = ride ? ride_type_of_link(sim().types, ride->link) : nullptr;
    if (type) {
        Thing* r = thing_at(t.link);
        // The scroll position is kept in the ride, not the entrance, and wraps after 255. It moves
        // on one character in each tick divisible by 8.
        if (now() % 8 == 0) r->label_scroll = std::uint8_t(r->label_scroll + 1);
        const std::string text = entrance_label(*type);
        const std::string shown = marquee(text, r->label_scroll, 6);
        const auto& o = label_offsets[t.direction & 3];
        const int lx = c.x + (lowres() ? o[0] : o[0] / 2), ly = c.y + (lowres() ? o[1] : o[1] / 2);
        // The limits leave room for six characters of 8 or 4 pixels, so x must stay below 592 or
        // 616. A label that would cross an edge is left out whole, not cut.
        const int max_x = lowres() ? 640 - 6 * 8 : 640 - 6 * 4, max_y = lowres() ? 400 - 12 : 480 - 6;
        if (lx > 0 && lx < max_x && ly > 0 && ly < max_y)
            text_draw(lx, ly, shown.c_str(), presentation().interface_colours[colour_label]);
    }
    pick(t, c.x, c.y);
}

void shop_draw(Thing& t, int x, int y) {
    const ViewPoint c = cell_centre(x, y);
    // The pick precedes the state test, so a shop that is not drawn can still be clicked.
    pick(t, c.x, c.y);
    if (t.state != 2 && t.state != 4) return;
    const ShopType* type = shop_type_of_link(sim().types, t.link);
    // The first frame of the first animation means that no customer seats are filled. Here
    // saved_frame is a real frame laid on top, and the empty-stock sign needs a valid order row
    // with level 0.
    if (type && t.frame == anim_first_frame(type->cell_anims[0])) {
        anim_frame_draw(t.frame, c.x, c.y);
        if (t.saved_frame != 0) anim_frame_draw(t.saved_frame, c.x, c.y);
        if (type->stock_order >= 0 && type->stock_order < pending_order_rows &&
            sim().orders[std::size_t(type->stock_order)].stock_level == 0)
            anim_draw(anim_order_empty, c.x, c.y);
        return;
    }
    // In other frames, or with an unknown type, the seats show the chain of people that begins at
    // next_rider.
    frame_with_people(t.frame, std::uint16_t(t.next_rider), c.x, c.y);
}

void vehicle_draw(Thing& t, int x, int y) {
    const Sim& s = sim();
    ViewPoint p = position_of(t, x, y);
    switch (t.state) {
    case spare_idle_a:
    case spare_idle_b:
    case spare_coaster_car: {
        int shake = 0;
        const Thing* ride = thing_at(t.link);
        const RideType* type = ride ? ride_type_of_link(sim().types, ride->link) : nullptr;
        // Needs wear above the limit, where ride_draw already shakes at the limit itself. The car
        // jumps up by 0 to 3 pixels, again from the simulation's random stream.
        if ((t.state == spare_idle_b || t.state == spare_coaster_car) && ride && type && ride->wear > type->wear_limit)
            shake = -(sim_random_next() & 3);
        const Thing* piece = nullptr;
        // The track piece is sought in the car's own cell first, then in the cell whose number is
        // held in step_y.
        for (int cell : {cell_of(t.x, t.y), int(t.step_y)}) {
            if (!cell_valid(cell)) continue;
            for (int i = s.map[std::size_t(cell)].first, steps = 0; i > 0 && steps < 1200; ++steps) {
                const Thing* o = thing_at(i);
                if (!o) break;
                if (o->kind == M_ROLER) {
                    piece = o;
                    break;
                }
                i = o->next;
            }
            if (piece) break;
        }
        const Thing* passenger = thing_at(t.next_rider);
        if (!piece) {
            if (!passenger) return;
            // Without a track piece the first passenger gives the picture and the place within the
            // cell. Offsets 128 and 64 give 32 + 2 * 4 = 40 across and 2 * 6 = 12 down.
            const int px = passenger->x & 255, py = passenger->y & 255;
            anim_draw(std::uint16_t(passenger->frame + t.direction), x + 32 + 2 * ((px - py) / 16),
                      y + 2 * ((px + py) / 32));
            return;
        }
        // The link is the coaster family counted from 1; this range test is what allows the two
        // table indexes below.
        if (piece->link < 1 || piece->link > 3 || piece->coaster_shape >= coaster_shapes) return;
        const CoasterShape& shape = coaster_families[piece->link - 1][piece->coaster_shape];
        const int px = t.x & 255, py = t.y & 255;
        // The slope is applied in proportion to the place in the cell: a slope_x of 24 at px 128
        // lifts the car by 12. The height is worked out in full units first, then reduced for the
        // scale and the mode.
        int dy = shake - shape.slope_x * px / 256 - shape.slope_y * py / 256 + shape.base;
        dy -= piece->link == 3 ? 24 : 24 * piece->track_value;
        if (overview()) dy /= std::max<int>(1, anim_tables().scale.vertical);
        if (!lowres()) dy /= 2;
        if (t.queue_time == 0 && t.state == spare_idle_b) {
            // The shape's own sound for this direction comes first; effect 19 is the substitute
            // for a marked car on a shape without one.
            const std::uint8_t sound = shape.sound[t.direction & 3];
            if (sound != 0) soundfx_play(0, sound);
            else if (t.flags & thing_flag_purchase) soundfx_play(0, 19);
        }
        frame_with_people(anim_first_frame(shape.car[t.direction & 3]), std::uint16_t(t.next_rider), p.x, p.y + dy);
        return;
    }
    case bus_on_paths:
    case bus_driving_in:
    case bus_unloading:
    case bus_at_stop: {
        const auto& anims = bus_anims[t.frame & 1];
        const std::uint16_t middle = anim_first_frame(anims[1]);
        // All sections are spaced by the width of the middle one. With a step of 20, figure 2 and
        // p.x 100, the sections stand at 100, 120, 140 and 160.
        int step = frame_width(middle);
        if (overview()) step /= std::max<int>(1, anim_tables().scale.horizontal);
        int at = p.x;
        anim_draw(anims[0], at, p.y);
        for (unsigned i = 0; i < t.figure && i < 64; ++i) {
            at += step;
            anim_draw(anims[1], at, p.y);
        }
        at += step;
        anim_draw(anims[2], at, p.y);
        const std::uint16_t back = anim_first_frame(anims[2]);
        const Program& pr = program();
        // The bus's box reaches down from p.y, unlike a person's, which reaches up. A double click
        // inside it opens the question screen.
        if (double_click_request() && pr.pointer_x > p.x && pr.pointer_x < at + frame_width(back) &&
            pr.pointer_y > p.y && pr.pointer_y < p.y + frame_height(middle)) {
            park_view().info_opened = 1;
            sim().screen_state = screen_bus_question;
        }
        return;
    }
    case spare_flung_part: {
        const Thing* ride = thing_at(t.link);
        const RideType* type = ride ? ride_type_of_link(sim().types, ride->link) : nullptr;
        // A missing ride or type falls back to the ordinary car, so the part is still drawn.
        const std::uint16_t anim = type && type->type == ride_type_coaster ? anim_coaster_car : anim_car;
        anim_frame_draw_visible(anim_first_frame(anim), p.x, p.y - t.car_height);
        return;
    }
    default: return;
    }
}

void coaster_piece_draw(Thing& t, int x, int y) {
    if (t.link < 1 || t.link > 3 || t.coaster_shape >= coaster_shapes) return;
    const int family = t.link;
    const CoasterShape& shape = coaster_families[std::size_t(family - 1)][t.coaster_shape];
    // Track stands on the plain middle of the cell, without the extra offsets that cell_centre
    // adds.
    const int ax = x + cell_w() / 2, ay = y + cell_h() / 2;
    int level = lowres() ? 24 : 12;
    if (overview()) level /= std::max<int>(1, anim_tables().scale.vertical);
    // Family 3 has no support column: the piece hangs at a fixed two levels above its foot,
    // whatever its track_value.
    if (family == 3) {
        if (t.coaster_shape != 0) {
            anim_draw(anim_family3_foot, ax, ay);
            if (t.frame != 0) anim_frame_draw(t.frame, ax, ay - 2 * level);
        }
        return;
    }
    if (t.coaster_shape == 0) {
        anim_frame_draw(t.frame, ax, ay);
        return;
    }
    const std::uint8_t tile = sim().map[std::size_t(cell_of(t.x, t.y))].tile;
    anim_draw(std::uint16_t(tile_info(tile).family == 0 ? shape.foot : shape.support), ax, ay);
    const int height = t.track_value;
    // Shapes 12 and 15 take one support fewer than their height. For height 3 an ordinary shape
    // gets supports at levels 0, 1 and 2, with the track piece itself at level 4.
    const int n = (t.coaster_shape == 12 || t.coaster_shape == 15) ? height - 1 : height;
    for (int i = 0; i < n && i < 64; ++i) anim_draw(std::uint16_t(shape.support), ax, ay - i * level);
    if (t.state == 19 || t.state == 21) {
        // In these two states the piece's frame belongs to the train, so the ordinary track
        // drawing below is skipped.
        coaster_train_draw(t, ax, ay, -(n + 1) * level);
        return;
    }
    if (t.frame != 0) {
        if (now() % 4 == 0)
            if (const std::uint16_t next = anim_next_frame(t.frame)) t.frame = next;
        anim_frame_draw(t.frame, ax, ay - (height + 1) * level);
    }
}

void coaster_train_draw(Thing& piece, int x, int y, int lift) {
    if (overview()) return;
    // Only the first element is drawn here, as the part that stays still; the loop over the cars
    // starts from the second element.
    anim_frame_draw_range(piece.frame, 0, 1, x, y + lift);
    y += lift;
    const Thing* first = thing_at(piece.first_car);
    // The first car's direction settles forward or alternative frames for the whole train.
    const std::uint16_t frames = first && first->direction > 1 ? piece.alt_frame : piece.frame;
    int steps = 0;
    // The piece and its cars use the same field as a link, so following first_car walks from car
    // to car. The limit guards against a ring.
    for (const Thing* car = first; car && steps < 1200; car = thing_at(car->first_car), ++steps) {
        const std::uint16_t frame = frame_advanced(frames, car->car_step);
        const AnimFrame* f = frame_of(frame);
        if (!f) continue;
        const AnimElement* e = anim_element(f->first_element);
        // One passenger stands for all seats of his car, unlike frame_with_people, which moves
        // along the chain. A car without one leaves its seats empty.
        const Thing* passenger = thing_at(car->next_rider);
        for (std::size_t n = 0; e && e->next != 0 && n < anim_tables().elements.size(); ++n) {
            e = anim_element(e->next);
            if (!e) break;
            if (e->flags & element_seat) {
                if (!passenger) continue;
                // Look 0 means the sprite's own colours, so it goes through the plain drawing
                // call.
                if (passenger->look == 0) {
                    display().blit_flags = e->flags;
                    sprite_draw(x + e->x, y + e->y, sprite_banks().things.at_offset(e->sprite));
                } else {
                    look_sprite_draw(*e, passenger->look, x, y);
                }
            } else if (e->sprite != 0) {
                display().blit_flags = e->flags;
                sprite_draw(x + e->x, y + e->y, sprite_banks().things.at_offset(e->sprite));
            }
        }
        display().blit_flags = 0;
    }
    // Taking lift off again returns to the ground position passed in. The end piece comes last, so
    // it covers the train.
    if (piece.link == 1) anim_frame_draw_range(anim_first_frame(anim_station_end), 0, 1, x, y - lift);
}

void special_thing_draw(Thing& t, int x, int y) {
    switch (t.state) {
    case 2: {
        const ViewPoint p = position_of(t, x, y);
        anim_frame_draw(t.frame, p.x, p.y);
        // The step follows the drawing, so the last frame is shown once before the chain ends and
        // the frame becomes 0.
        t.frame = anim_next_frame(t.frame);
        return;
    }
    case 6: {
        const ViewPoint m = cell_mark_point(x, y);
        pick(t, m.x, m.y);
        const bool open = current_park().park_open != 0;
        const bool sign = t.frame == gate_sign;
        // Both halves change picture with the gate: the sign half uses 317 or 319, the other half
        // 318 or 544.
        anim_draw(std::uint16_t(open ? (sign ? 317 : 318) : (sign ? 319 : 544)), m.x, m.y);
        if (sim().screen_state != 0) return;
        if (sign) {
            std::string text;
            if (open) {
                const auto& name = current_player_record().second_name;
                // The name field need not be terminated, so the length is bounded by the field's
                // size.
                text.assign(name.data(), strnlen(name.data(), name.size()));
            } else {
                text = lang_text_main(park_closed_text);
            }
            const std::string shown = marquee(text, sim().slow_anim_counter, 12);
            const int colour = presentation().interface_colours[open ? colour_gate_open : colour_gate_closed];
            text_draw(m.x + (lowres() ? 28 : 14), m.y + (lowres() ? -100 : -50), shown.c_str(), colour);
        }
        // The partner part four columns away, when it lies outside the view.
        const int partner = sign ? x + 4 * cell_w() : x - 4 * cell_w();
        // With a cell width of 64, a sign at x 400 has its partner at 656, beyond the right edge.
        // The partner is then drawn from here, since its own cell lies outside the view.
        const bool outside = sign ? partner >= 640 : partner < 0;
        if (!outside) return;
        const int column = (t.x >> 8) + (sign ? 4 : -4), row = t.y >> 8;
        if (column < 0 || column >= map_width || row < 0 || row >= map_height) return;
        // The partner's own partner lies back inside the view, but a broken
        // gate could point anywhere: one level only.
        static bool drawing_partner = false;
        if (drawing_partner) return;
        drawing_partner = true;
        parkview_draw_cell_things(sim().map[std::size_t(row * map_width + column)].first, partner, y);
        drawing_partner = false;
        return;
    }
    case 8: {
        const ViewPoint c = cell_centre(x, y);
        anim_draw(anim_sign, c.x, c.y);
        for (int i = 0; i < 3; ++i)
            if (t.slot_thing[std::size_t(i)] != 0)
                anim_frame_draw_range(anim_first_frame(anim_sign_arrows), t.arrow[std::size_t(i)] + 4 * i, 1, c.x,
                                      c.y);
        return;
    }
    default: {
        const ViewPoint c = cell_centre(x, y);
        // In these states the frame field holds an animation number, hence anim_draw instead of
        // anim_frame_draw.
        anim_draw(t.frame, c.x, c.y);
        return;
    }
    }
}

}  // namespace wendmoor
