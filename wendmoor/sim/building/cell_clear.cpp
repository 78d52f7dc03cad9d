/*
 * A click on a cell is worked in two stages that share a Walk value. The first goes along the
 * cell's list of things and may dismiss one, remove one or hand one over to the removal question.
 * The second takes up the tile by the families it belongs to. Walk::done ends the click before the
 * second stage, while Walk::tile_next stops just the walk. A cell whose list starts with a
 * negative id holds scenery and reaches neither stage.
 */
#include "wendmoor/sim/building/cell_clear.h"

#include "wendmoor/sim/building/building.h"
#include "wendmoor/sim/building/building_cells.h"
#include "wendmoor/sim/services.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/staff/staff.h"
#include "wendmoor/sim/things/thing_table.h"

namespace wendmoor {

namespace {

constexpr std::uint8_t signpost_state = 8;
constexpr std::uint16_t signpost_tool = 14;

// What the walk over the cell's things decided.
enum class Walk { on, tile_next, done };

// A signpost cleared with the signpost tool loses only the slot of the
// route target's kind; it goes once all three slots are empty.
Walk signpost_clear(int index, int cell) {
    Sim& s = sim();
    Thing& sign = s.things[index];
    const Thing* target = thing_at(current_player_record().signpost_target);
    if (sim().view.tool_mode == signpost_tool && target) {
        // Slots 0, 1 and 2 stand for ride, shop and special; a target of another kind gives -1 and
        // the whole sign goes, as it does when the slot is already empty. With slots 7, 9, 0 and a
        // ride as target, slot 0 is emptied, the 9 is found and the sign stays.
        const int slot = target->kind == M_RIDE ? 0 : target->kind == M_SHOP ? 1 : target->kind == M_SPECIAL ? 2 : -1;
        if (slot >= 0 && sign.slot_thing[slot] != 0) {
            sign.slot_thing[slot] = 0;
            for (std::uint16_t other : sign.slot_thing)
                if (other != 0) return Walk::done;
        }
    }
    thing_delete(index);
    if (MapCell* c = cell_write(cell)) c->flags &= std::uint8_t(~cell_signpost);
    return Walk::done;
}

void removal_question(int thing) {
    sim().view.pending_removal = std::uint16_t(thing);
    sim().screen_state = screen_sell_question;
}

}  // namespace

int cell_find_thing_of_kind(int cell, std::uint8_t kind) {
    return cell_things_find(cell, [kind](int t) { return sim().things[t].kind == kind; });
}

void parkview_cell_click(int cell) {
    Sim& s = sim();
    PlayerView& view = sim().view;
    if (!cell_valid(cell) || cell_is_fixed(cell)) return;
    const std::int16_t first = s.map[cell].first;
    if (first < 0) {
        if (first >= scenery_id_releasable_last) scenery_item_release(cell);
        return;
    }

    Walk walk = Walk::on;
    cell_things_find(cell, [&](int t) {
        Thing& th = s.things[t];
        if (view.selected_thing == t) view.selected_thing = 0;
        switch (th.kind) {
        case M_RIDE:
        case M_SHOP:
            removal_question(t);
            walk = Walk::done;
            break;
        case M_RIDE_ENTRANCE:
            if (thing_at(th.link)) {
                removal_question(th.link);
                walk = Walk::done;
            }
            break;
        case M_STAFF:
            staff_dismiss(t);
            // The dismissal ends the walk, so one click dismisses at most one staff member; things
            // further down the list stay, yet the tile is still taken up.
            walk = Walk::tile_next;
            break;
        case M_FEATURE: feature_thing_remove(t); break;
        case M_SPECIAL:
            if (th.state == signpost_state) walk = signpost_clear(t, cell);
            break;
        default: break;
        }
        return walk != Walk::on;
    });
    if (walk == Walk::done) return;

    // Read once, before a removal alters the tile: a queue crossing carries both the queue and the
    // line bit and so gets both sets of removals.
    const std::uint16_t f = cell_family(cell);
    if (f & tile_joined) cell_joined_tile_remove(cell);
    if (f & tile_path) {
        cell_path_remove(cell);
        if (current_player_record().held_cell == 0) soundfx_play_unless_playing(0, sound_built);
        return;
    }
    if (f & tile_queue) {
        cell_queue_remove(cell);
        soundfx_play_unless_playing(0, sound_built);
    }
    if (f & tile_line) {
        cell_line_tile_remove(cell);
        soundfx_play_unless_playing(0, sound_built);
        cell_edge_tile_remove(cell);
        soundfx_play_unless_playing(0, sound_built);
    }
    if (f & tile_coaster) {
        coaster_piece_remove(cell);
        soundfx_play_unless_playing(0, sound_coaster_removed);
    }
    if (f & tile_land) {
        cell_land_pattern_lay(cell, 0, land_mode_count);
        soundfx_play_unless_playing(0, sound_built);
    }
    s.map[cell].tile = 0;
    view_redraw_request();
}

}  // namespace wendmoor
