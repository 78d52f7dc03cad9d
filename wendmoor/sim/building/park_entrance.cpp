// The park's fixed entrance (paths to the gate, the gate's pieces, the
// exit cell, the bus stop's road), the fence round the park and the road
// below it.
#include <array>

#include "wendmoor/sim/building/building.h"
#include "wendmoor/sim/building/building_cells.h"
#include "wendmoor/sim/building/cell_clear.h"
#include "wendmoor/sim/game/new_park.h"
#include "wendmoor/sim/sim_random.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/things/thing_table.h"

namespace wendmoor {

namespace {

// One cell of the entrance. Tile and sprite work apart: the entry with sprite 543 and tile 0 puts
// up a thing and leaves the tile alone, while an entry with both does both.
struct TemplateEntry {
    std::int16_t offset;  // from the anchor cell
    std::uint16_t sprite;  // a fixed piece's sprite, or 0
    std::uint16_t tile;    // or 0
};

// The coordinates are those on the map when the anchor is entrance_anchor_cell; another anchor
// shifts the entries by the same distance.
constexpr std::int16_t at(int x, int y) { return std::int16_t(y * map_width + x - entrance_anchor_cell); }

constexpr std::uint16_t path_tile = 85;
constexpr std::uint16_t gate_state_sprite_a = 319;
constexpr std::uint16_t gate_state_sprite_b = 544;
constexpr std::uint8_t gate_piece_state = 6;

constexpr std::array<TemplateEntry, 23> entrance_template = {{
    {at(31, 54), 0, 85}, {at(31, 55), 0, 85}, {at(31, 56), 0, 85},
    {at(31, 57), 0, 85}, {at(31, 58), 0, 85}, {at(31, 59), 0, 85},
    {at(33, 54), 0, 85}, {at(33, 55), 0, 85}, {at(33, 56), 0, 85},
    {at(33, 57), 0, 85}, {at(33, 58), 0, 85}, {at(33, 59), 0, 85},
    {at(32, 59), 0, 85},
    {at(30, 58), 319, 5}, {at(32, 58), 543, 0}, {at(34, 58), 544, 5},
    {at(32, 60), 0, exit_cell_tile},
    {at(32, 62), 0, 242}, {at(33, 62), 0, 240},
    {at(30, 56), 0, 201}, {at(30, 57), 0, 204}, {at(34, 56), 0, 200}, {at(34, 57), 0, 204},
}};

constexpr std::uint8_t fence_across = 203, fence_down = 204;
constexpr std::uint8_t fence_top_left = 200, fence_top_right = 201, fence_bottom_left = 199, fence_bottom_right = 202;
constexpr std::uint8_t road_kerb = 237, road_stripe = 239, road_stripe_gap = 238, road = 241;
constexpr int fence_row = 56;
// In the fence row these columns are left open, both ends included: with the anchor at
// entrance_anchor_cell the template lays its paths and two fence corners there.
constexpr int gap_first = 30, gap_last = 34;

// A template cell; the anchor may put an entry off the map, which is then
// passed over.
int entry_cell(int anchor, const TemplateEntry& e) {
    const int cell = anchor + e.offset;
    return cell_valid(cell) ? cell : no_cell;
}

// Starts the search over from the head of the list after each deletion, as the list has changed,
// until none is left.
void specials_delete(int cell) {
    Sim& s = sim();
    int t;
    while ((t = cell_things_find(cell, [&](int i) { return s.things[i].kind == M_SPECIAL; })) != 0) thing_delete(t);
}

void entrance_lift(int anchor) {
    PlayerRecord& pr = current_player_record();
    for (const TemplateEntry& e : entrance_template) {
        const int cell = entry_cell(anchor, e);
        MapCell* c = cell_write(cell);
        if (!c) continue;
        if (e.tile == path_tile) {
            // The flag has to go first, since parkview_cell_click returns at once on a fixed cell.
            // Tiles other than paths are zeroed directly, without a click.
            c->flags &= std::uint8_t(~cell_fixed);
            parkview_cell_click(cell);
        } else if (e.tile != 0) {
            c->flags &= std::uint8_t(~cell_fixed);
            c->tile = 0;
            if (e.tile == exit_cell_tile) pr.exit_cell = 0;
        }
        if (e.sprite != 0) specials_delete(cell);
    }
}

void entrance_lay(int anchor) {
    Sim& s = sim();
    PlayerRecord& pr = current_player_record();
    for (const TemplateEntry& e : entrance_template) {
        const int cell = entry_cell(anchor, e);
        MapCell* c = cell_write(cell);
        if (!c) continue;
        if (e.tile == path_tile) {
            // The path is laid on a bare, unfixed cell, and the flag is set once it is down.
            c->tile = 0;
            c->flags &= std::uint8_t(~cell_fixed);
            cell_path_lay(path_tile, cell, 1);
            c->flags |= cell_fixed;
        } else if (e.tile != 0) {
            c->tile = std::uint8_t(e.tile);
            c->flags |= cell_fixed;
            if (e.tile == exit_cell_tile) pr.exit_cell = std::uint16_t(cell);
        }
        if (e.sprite != 0) {
            const int t = thing_first_free();
            // With no free thing the piece is left out, but the tile laid above stays.
            if (!t) continue;
            Thing& th = s.things[t];
            th = Thing{};
            // 128 is the middle of a cell 256 units wide: column 30 gives 30 * 256 + 128 = 7808.
            th.x = std::int16_t((cell % map_width) << 8 | 128);
            th.y = std::int16_t((cell / map_width) << 8 | 128);
            th.frame = e.sprite;
            th.kind = M_SPECIAL;
            if (e.sprite == gate_state_sprite_a || e.sprite == gate_state_sprite_b) th.state = gate_piece_state;
            thing_link_head(t, th.x, th.y);
        }
    }
}

// Writes a fence or road piece into an empty cell and fixes it.
void border_put(int x, int y, std::uint8_t tile) {
    MapCell& c = sim().map[y * map_width + x];
    // The border is laid after the entrance, so this test for an empty cell is what keeps the
    // template's pieces from being overwritten.
    if (c.tile != 0 || c.first != 0) return;
    c.tile = tile;
    c.flags |= cell_fixed;
}

void border_force(int x, int y, std::uint8_t tile) {
    MapCell& c = sim().map[y * map_width + x];
    c.tile = tile;
    c.flags |= cell_fixed;
}

void border_and_road() {
    int stripe = 1;
    for (int x = 0; x < map_width; ++x) {
        border_put(x, 0, fence_across);
        if (x < gap_first || x > gap_last) border_put(x, fence_row, fence_across);
        border_put(x, 63, road);
        border_put(x, 62, road);
        // Counts down to the next gap. Starting from 1, column 0 gets a stripe and column 1 a gap;
        // a remainder of 2 then makes it 8, so eight stripe pieces follow before the next gap.
        if (stripe == 0) {
            stripe = 6 + sim_random_next() % 6;
            border_force(x, 61, road_stripe_gap);
        } else {
            --stripe;
            border_force(x, 61, road_stripe);
        }
        border_put(x, 60, road_kerb);
        for (int y = 60; y < map_height; ++y) sim().map[y * map_width + x].flags |= cell_fixed;
    }
    for (int y = 1; y < fence_row; ++y) {
        border_put(0, y, fence_down);
        border_put(map_width - 1, y, fence_down);
    }
    // The loops have already put straight pieces in the corners, which border_put would leave as
    // they are, so the corner pieces are forced in last.
    border_force(0, 0, fence_top_left);
    border_force(map_width - 1, 0, fence_top_right);
    border_force(0, fence_row, fence_bottom_left);
    border_force(map_width - 1, fence_row, fence_bottom_right);
}

}  // namespace

void park_entrance_place(int anchor) {
    Sim& s = sim();
    PlayerRecord& pr = current_player_record();
    s.entrance_values = {2, 11};
    // The old entrance is lifted before the new one is laid, as the two may share cells; an anchor
    // of 0 just lifts. The border comes last so that it fills in round the pieces.
    if (pr.entrance_anchor != 0) entrance_lift(pr.entrance_anchor);
    pr.entrance_anchor = std::uint16_t(anchor);
    if (anchor != 0) entrance_lay(anchor);
    border_and_road();
}

}  // namespace wendmoor
