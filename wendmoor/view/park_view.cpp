/*
 * Draws one frame of the park into the screen buffer. parkview_redraw holds the origin on the map
 * and works out the row count, and parkview_draw then runs the stages in a fixed order: terrain
 * into the background if requested, background onto the screen, things over it, status bar rows
 * back from the background, and the ride music last. cells_walk hands terrain and things the same
 * cells at the same places, and parkview_cell_place repeats its arithmetic for a single cell, so
 * the two must change together. The ParkView record carries the music claim from frame to frame.
 */
#include "wendmoor/view/park_view.h"

#include "wendmoor/view/staff_route_display.h"

#include <algorithm>
#include <memory>

#include "pc/int_math.h"
#include "wendmoor/pending.h"
#include "wendmoor/platform/display.h"
#include "wendmoor/platform/sprite.h"
#include "wendmoor/sim/program.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/things/anim_chain.h"
#include "wendmoor/view/anim.h"
#include "wendmoor/view/presentation.h"
#include "wendmoor/view/thing_draw.h"

namespace wendmoor {

namespace {

constexpr std::uint16_t litter_mark_base = 297;
constexpr std::uint16_t direction_mark_base = 599;
constexpr std::uint8_t flag_direction_mark = 0x20;

std::unique_ptr<ParkView>& instance() {
    static std::unique_ptr<ParkView> v = std::make_unique<ParkView>();
    return v;
}

bool lowres() { return program().display_mode & display_lowres; }

void sprite_draw_mode(int x, int y, const SpriteTabEntry* e) {
    if (lowres()) sprite_draw_lowres(x, y, e);
    else sprite_draw_hires(x, y, e);
}

// The cell walk both passes make: row by row from the top, right to left
// within a row, each cell at its screen x; row i's top is i x h.
template <class Visit>
void cells_walk(int x0, int y0, int count, Visit&& visit) {
    const int w = program().cell_width;
    const std::int16_t left = std::int16_t(view_left_offset_used());
    // A zero width would divide by zero below and leave the inner loop without a step.
    if (w <= 0) return;
    for (int i = 0; i < count; ++i) {
        const int my = y0 + i;
        // The shift repeats every three rows while the column numbers drop by one: at w = 24 rows
        // 0 to 3 give -24, -16, -8, -24. With left = -18 and x0 = 0, row 0 starts at x = 616 with
        // column 26, so column 0 lands at -8.
        const std::int16_t shift = pc::s16((w / 3) * i - w * (i / 3 + 1));
        std::int16_t x = pc::s16(640 + shift);
        int mx = x0 - (i / 3 + 1) + (640 - left) / w;
        const std::int16_t stop = pc::s16(left + shift);
        while (x >= stop) {
            visit(mx, my, int(x), i);
            x = pc::s16(x - w);
            --mx;
        }
    }
}

}  // namespace

// At w = 24 the range is -48 to -16, so 7FFFh becomes -16 while -18 passes unchanged.
int view_left_offset_used() {
    const int w = program().cell_width;
    // Each row's leftmost cell reaches the screen's left edge only when the
    // offset is at least two thirds of a cell left (the game sets three
    // quarters).
    return std::clamp<int>(sim().view.view_left_offset, -2 * w, -(2 * w / 3));
}

namespace {

bool inside_map(int mx, int my) { return mx >= 0 && mx < map_width && my >= 0 && my < map_height; }

void terrain_pass(int x0, int y0, int count) {
    Display& d = display();
    const Sim& s = sim();
    const int w = program().cell_width, h = program().cell_height;
    const SpriteBank& blocks = sprite_banks().blocks;
    std::uint8_t* const kept = d.draw_target;
    // The sprite drawers write to draw_target, so it is turned to the background for this pass and
    // put back afterwards, or the things would be drawn into the background too.
    d.draw_target = d.background;
    cells_walk(x0, y0, count, [&](int mx, int my, int x, int i) {
        const int bottom = (i + 1) * h;
        if (!inside_map(mx, my)) {
            const SpriteTabEntry* e = blocks.entry(1);
            if (e) sprite_draw_mode(x, pc::s16(bottom - e->height), e);
            return;
        }
        const int c = my * map_width + mx;
        const MapCell& cell = s.map[std::size_t(c)];
        // Entry n + 1 holds the block of tile n, so entry 1 above is tile 0.
        const SpriteTabEntry* block = blocks.entry(std::size_t(cell.tile) + 1);
        const int top = pc::s16(bottom - (block ? block->height : 0));
        if (block) sprite_draw_mode(x, top, block);
        const std::uint8_t flags = cell.flags & 0x3F;
        // The place depends on cell, tile and kind alone, so litter stays put when the terrain is
        // repainted. Cell 72 with tile 0 at 24 x 16 gets kind 1 at (88 % 24, 88 % 16) = (16, 8)
        // and kind 2 at (8, 8).
        for (int n = 1; n <= 2; ++n)
            if (flags & (1 << n))
                anim_frame_draw(anim_first_frame(std::uint16_t(litter_mark_base + n)),
                                x + (c + cell.tile + 16 * n) % w, i * h + (c + 16 * n) % h);
        if (flags & flag_direction_mark) {
            const int dx = lowres() ? w / 2 + 8 : w / 2 + 4, dy = lowres() ? 16 : 8;
            anim_frame_draw(anim_first_frame(std::uint16_t(direction_mark_base + (cell.flags >> 6))), x + dx, top + dy);
        }
    });
    d.draw_target = kept;
    statusbar_icons_draw(1);
}

void background_copy() {
    Display& d = display();
    if (lowres()) {
        const int lines = std::clamp(statusbar_top() / 2, 0, 200);
        backbuf_copy_rows_lowres(d.background, d.screen, lines);
    } else {
        backbuf_copy_dirty(d.background, d.screen);
    }
}

// Nothing drawn over the status bar survives: it comes back from the
// background every frame.
void status_bar_restore() {
    Display& d = display();
    if (!d.screen || !d.background) return;
    const int t = statusbar_top();
    if (lowres()) {
        const int first = std::clamp((t - 4) / 2, 0, 200);
        backbuf_copy_rows_lowres(d.background + first * 320, d.screen + first * 320, 200 - first);
    } else {
        // Starts four rows above the bar: with its top at 480, rows 476 to 479 are restored.
        const int first = std::clamp(t - 4, 0, 480);
        if (d.buffer_bytes >= hires_screen_bytes)
            backbuf_copy_rows_hires(d.background + first * 640, d.screen + first * 640, 480 - first);
    }
}

void ride_music_settle() {
    ParkView& v = park_view();
    if (v.music_state == -1) {
        // The claim was not renewed this frame. The song is stopped on each such frame until the
        // ride stands still or is gone, and then the state falls to 0.
        midisong_stop();
        const Thing* ride = thing_at(v.music_ride);
        if (!ride || ride->phase == 0) v.music_state = 0;
    } else if (v.music_state == 1) {
        const Thing* ride = thing_at(v.music_ride);
        const RideType* type = ride ? ride_type_of_link(sim().types, ride->link) : nullptr;
        if (!ride || !type) {
            v.music_state = 0;
            return;
        }
        midisong_play(type->music);
        // A faster ride gives a smaller value: speed 6 gives 100, speed 10 gives 92.
        midisong_tempo_set(112 - 2 * ride->speed);
        if (ride->wear > type->wear_limit) pitch_wobble_step();
        else pitch_wobble_reset();
    }
}

}  // namespace

ParkView& park_view() { return *instance(); }

// References taken from park_view() earlier are left dangling by this.
void park_view_reset() { instance() = std::make_unique<ParkView>(); }

void parkview_redraw_request() { sim().redraw_flag = 1; }

int thing_offset_x(std::int16_t x, std::int16_t y) {
    const int w = program().cell_width;
    return (x & 255) * w / 256 + (y & 255) / (lowres() ? 16 : 32);
}

int thing_offset_y(std::int16_t y) { return (y & 255) / (lowres() ? 8 : 16); }

CellPlace parkview_cell_place(int column, int row) {
    const PlayerView& view = sim().view;
    const int w = program().cell_width, h = program().cell_height;
    if (w <= 0) return {};
    const int anchor = 640 - w * ((640 - view_left_offset_used()) / w);
    return {anchor + w * (column - view.view_origin_column) + (w / 3) * (row - view.view_origin_row),
            h * (row - view.view_origin_row)};
}

void cell_block_redraw(int cell, int entry) {
    Display& d = display();
    if (d.fullscreen_active || !cell_valid(cell) || !d.background) return;
    const int h = program().cell_height;
    const int view_height = lowres() ? 400 : 480;
    const CellPlace place = parkview_cell_place(cell % map_width, cell / map_width);
    // With rows of 16 and the origin at row 0, row 29 at 464 is still painted and row 30 at 480 is
    // not.
    if (place.y >= view_height - 10) return;
    const SpriteTabEntry* block = sprite_banks().blocks.entry(std::size_t(entry));
    if (!block) return;
    std::uint8_t* const kept = d.draw_target;
    d.draw_target = d.background;
    sprite_draw_mode(place.x, pc::s16(place.y + h - block->height), block);
    d.draw_target = kept;
}

void parkview_draw(int x0, int y0, int count) {
    ParkView& v = park_view();
    Sim& s = sim();
    if (program().cell_width == 0 || program().cell_height == 0) return;
    // Takes back the claim before the things are drawn; a ride drawn in this frame may set it to 1
    // again.
    if (v.music_state != 0) v.music_state = -1;
    v.voice_played = 0;
    v.info_opened = 0;

    if (s.redraw_flag != 0) {
        // Cleared before painting, so a request made during the pass holds for the next frame.
        s.redraw_flag = 0;
        terrain_pass(x0, y0, count);
    }
    background_copy();

    if (Thing* selected = thing_at(sim().view.selected_thing)) {
        if (selected->state == 44) staff_route_draw(*selected, 0);
        else if (selected->state == 46) staff_route_draw(*selected, 1);
    }

    const int h = program().cell_height;
    cells_walk(x0, y0, count, [&](int mx, int my, int x, int i) {
        if (!inside_map(mx, my)) return;
        const std::int16_t first = s.map[std::size_t(my * map_width + mx)].first;
        if (first != 0) parkview_draw_cell_things(first, x, i * h);
    });

    status_bar_restore();
    ride_music_settle();
    if (v.info_opened) double_click_request_clear();
}

void parkview_draw_cell_things(int first, int x, int y) {
    const Sim& s = sim();
    int index = first;
    // The step count ends a list that leads back to itself; a negative index is a scenery code and
    // closes the list.
    for (std::size_t steps = 0; index != 0 && steps <= s.things.size(); ++steps) {
        if (index < 0) {
            scenery_item_draw(-index, x, y);
            return;
        }
        Thing* t = thing_at(index);
        if (!t) return;
        thing_draw(*t, x, y);
        index = t->next;
    }
}

void parkview_redraw() {
    const Program& p = program();
    const PlayerView& view = sim().view;
    if (p.cell_height == 0) return;  // no display mode yet: nothing fits
    // The row count is rounded up so that a partly visible row is drawn: 480 / 16 gives 30, 400 /
    // 32 gives 13.
    const int height = (p.display_mode & display_hires) ? 480 : 400;
    // The origin is kept on the map where it is moved, but a saved game
    // brings its own.
    parkview_draw(std::clamp<int>(view.view_origin_column, 0, map_width - 1),
                  std::clamp<int>(view.view_origin_row, 0, map_height - 1),
                  (height + p.cell_height - 1) / p.cell_height);
}

}  // namespace wendmoor
