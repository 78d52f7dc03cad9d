// Joined scenery, queues, lines and edges: laying each with the joining of
// its neighbours, and their removal.
#include "wendmoor/sim/building/building.h"
#include "wendmoor/sim/building/building_cells.h"
#include "wendmoor/sim/building/cell_clear.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/things/anim_chain.h"
#include "wendmoor/sim/visitors/visitors.h"

namespace wendmoor {

namespace {

// The animation of a ride entrance facing each direction.
constexpr int entrance_anim[4] = {106, 105, 109, 213};

// Direction and frame are set together so the picture agrees with the way the entrance faces. The
// direction indexes entrance_anim unchecked and must be 0 to 3; 2 picks animation 109.
void entrance_face(Thing& entrance, int direction) {
    entrance.direction = std::uint8_t(direction);
    entrance.frame = std::uint16_t(anim_first_frame(entrance_anim[direction]));
}

// A two-connection cell (line, edge or queue, not a crossing) gains or
// loses the connection toward direction d of it, and is drawn.
void two_piece_connect(int cell, std::uint8_t bit, bool add) {
    const std::uint8_t tile = cell_tile(cell);
    // Queues and lines number their pieces differently, so the tile's own family decides how it is
    // turned into a mask.
    const bool queue = (tile_family(tile) & tile_queue) != 0;
    const std::uint8_t mask = queue ? queue_piece_mask(tile) : line_piece_mask(tile);
    const std::uint8_t next = add ? std::uint8_t(mask | bit) : std::uint8_t(mask & ~bit);
    const int join = mask_join_two(next);
    // A negative join means no piece has this set of connections; the cell then keeps its tile.
    if (join < 0) return;
    // Only the join within the set changes. The base is kept, so an edge stays an edge and a queue
    // keeps its style.
    cell_tile_set(cell, std::uint8_t(piece_base(tile) + join));
    cell_redraw(cell);
}

// A crossing needs the piece underneath to run straight through the cell; bends and ends are
// turned down by the callers.
bool straight(std::uint8_t mask) { return mask == mask_vertical || mask == mask_horizontal; }

// Gives the index of the entrance thing, with 0 for none, which is why callers test it as a truth
// value.
int entrance_in(int cell) {
    return cell_things_find(cell, [](int t) { return sim().things[t].kind == M_RIDE_ENTRANCE; });
}

// Two-connection cells laid on bare ground gather up to two neighbours of
// their family (flag) that still have a free end.
struct Gathered {
    // One direction_bit for each side joined; connections counts them so that gathering stops at
    // two.
    std::uint8_t mask = 0;
    int connections = 0;
};

}  // namespace

// With apply 0 this changes nothing and returns the tile that would be laid; otherwise it lays the
// tile, updates the neighbours and returns 1. A refusal is 0 in both cases. The queue, line and
// edge functions below follow the same convention.
int cell_joined_tile_lay(int base, int cell, int apply) {
    const MapCell c = cell_read(cell);
    // Four sides joined or not make 16 pieces, so base to base + 15 must all be valid tiles.
    if (base < 0 || base + 15 >= tile_types) return 0;
    if ((c.flags & cell_fixed) || tile_family(c.tile) != 0) return 0;
    const std::uint16_t family = tile_family(std::uint8_t(base));
    std::uint8_t mask = 0;
    for (int d = 0; d < 4; ++d) {
        const int n = cell_neighbour(cell, d);
        const MapCell nc = cell_read(n);
        if (!(tile_family(nc.tile) & family) || (nc.flags & cell_fixed)) continue;
        mask = std::uint8_t(mask | direction_bit[d]);
        if (apply) {
            // The neighbour sees the new cell from the opposite side, so it gains the back bit of
            // d. Its join is decoded to a mask, extended and encoded again, which keeps its other
            // connections.
            const std::uint8_t joined = std::uint8_t(join_mask_joined(tile_join(nc.tile)) | direction_back_bit[d]);
            cell_tile_set(n, std::uint8_t(piece_base(nc.tile) + mask_join_joined(joined)));
        }
    }
    const std::uint8_t tile = std::uint8_t(base + mask_join_joined(mask));
    if (!apply) return tile;
    parkview_cell_click(cell);
    cell_tile_set(cell, tile);
    view_redraw_request();
    return 1;
}

// Changes the four neighbours and leaves the cell's own tile as it is. Clearing a bit the
// neighbour did not have does no harm, so its connection need not be tested first.
void cell_joined_tile_remove(int cell) {
    const MapCell c = cell_read(cell);
    if ((c.flags & cell_fixed) || !(tile_family(c.tile) & tile_joined)) return;
    for (int d = 0; d < 4; ++d) {
        const int n = cell_neighbour(cell, d);
        const MapCell nc = cell_read(n);
        if (!(tile_family(nc.tile) & tile_joined) || (nc.flags & cell_fixed)) continue;
        const std::uint8_t mask = std::uint8_t(join_mask_joined(tile_join(nc.tile)) & ~direction_back_bit[d]);
        cell_tile_set(n, std::uint8_t(piece_base(nc.tile) + mask_join_joined(mask)));
    }
}

int cell_queue_lay(int base, int cell, int apply) {
    Sim& s = sim();
    const MapCell c = cell_read(cell);
    const std::uint16_t f = tile_family(c.tile);
    if (base < 0 || base + 10 >= tile_types) return 0;
    if ((c.flags & cell_fixed) || (f != 0 && !(f & tile_line))) return 0;
    // A queue may cross a line only where the line runs straight, since the crossing tiles exist
    // for a vertical and a horizontal line.
    if ((f & tile_line) && !straight(line_piece_mask(c.tile))) return 0;

    Gathered g;
    int entrance = 0, entrance_direction = 0;
    // The entrance is sought before any queue neighbour, so it gets the first of the two
    // connections. The search ends at the first entrance that is still free.
    for (int d = 0; d < 4 && !entrance; ++d) {
        const int n = cell_neighbour(cell, d);
        const int e = entrance_in(n);
        if (!e) continue;
        const int facing = cell_neighbour(n, s.things[e].direction);
        // An entrance is taken when the queue piece it faces points back at it; a new queue cell
        // beside it must not turn it away from that queue.
        const bool joined_back =
            cell_is_queue(facing) && (queue_piece_mask(cell_tile(facing)) & direction_back_bit[s.things[e].direction & 3]);
        if (joined_back) continue;
        entrance = e;
        entrance_direction = d;
        g.mask = direction_bit[d];
        g.connections = 1;
    }
    // Begins with one connection used if an entrance was found, leaving room for a single queue
    // neighbour, or for two without one.
    for (int d = 0; d < 4 && g.connections < 2; ++d) {
        const int n = cell_neighbour(cell, d);
        const std::uint8_t nt = cell_tile(n);
        if (!(tile_family(nt) & tile_queue)) continue;
        // A crossing has no end to extend, so it is counted as a connection without being changed.
        if (tile_is_crossing(nt)) {
            if (f != 0) continue;  // over a line
        } else {
            if (!two_piece_open(tile_join(nt))) continue;
            // The preview skips this change but still adds to the mask, so it returns the same
            // tile that laying would use.
            if (apply) two_piece_connect(n, direction_back_bit[d], true);
        }
        g.mask = std::uint8_t(g.mask | direction_bit[d]);
        ++g.connections;
    }

    std::uint8_t tile;
    if (f & tile_line)
        tile = line_piece_mask(c.tile) == mask_vertical ? queue_crossing_vertical_line : queue_crossing_horizontal_line;
    else
        tile = std::uint8_t(base + mask_join_two(g.mask));
    if (!apply) return tile;
    cell_tile_set(cell, tile);
    cell_redraw(cell);
    // Direction d leads from the cell to the entrance, so the entrance must face the opposite way
    // to look at the new cell.
    if (entrance) entrance_face(s.things[entrance], opposite_direction(entrance_direction));
    return 1;
}

// The order matters: neighbours let go using the old mask, the tile is replaced, the waiting
// visitors are dealt with, and last the entrance looks for another queue, which must no longer
// find this cell.
void cell_queue_remove(int cell) {
    Sim& s = sim();
    const std::uint8_t tile = cell_tile(cell);
    if (!(tile_family(tile) & tile_queue)) return;
    const std::uint8_t mask = queue_piece_mask(tile);
    for (int d = 0; d < 4; ++d) {
        if (!(mask & direction_bit[d])) continue;
        const int n = cell_neighbour(cell, d);
        const std::uint8_t nt = cell_tile(n);
        // Crossings keep their tile, because they have no form with one end missing.
        if ((tile_family(nt) & tile_queue) && !tile_is_crossing(nt)) two_piece_connect(n, direction_back_bit[d], false);
    }
    // A queue crossing leaves its line for the line removal that the
    // clearing runs next, so the line's neighbours let go of it too.
    if (tile_is_crossing(tile)) {
        const int join = mask_join_two(line_piece_mask(tile));
        cell_tile_set(cell, std::uint8_t(line_base_tile + join));
    } else {
        cell_tile_set(cell, 0);
    }
    cell_redraw(cell);

    // The ride whose queue runs through the cell loses it from the first
    // visitor standing here on.
    const int waiting = cell_things_find(cell, [&](int t) {
        return s.things[t].kind == M_PERSON && s.things[t].state == visitor_queueing;
    });
    Thing* ride = waiting ? thing_at(s.things[waiting].link) : nullptr;
    if (ride && ride->kind == M_RIDE) {
        // Points at the field that holds the next index, starting with the ride's own, so cutting
        // the chain is the same at its head as further back.
        std::uint16_t* link = &ride->queue_next;
        int kept = 0;
        // Counted across both loops and limited by the number of things, so a chain that runs in a
        // circle cannot hang the removal.
        std::size_t steps = 0;
        for (; steps < s.things.size() && thing_at(*link); ++steps) {
            const Thing& v = s.things[*link];
            if (position_valid(v.x, v.y) && cell_of(v.x, v.y) == cell) break;
            ++kept;
            link = &s.things[*link].queue_next;
        }
        // The chain is cut in front of the first visitor on this cell. With A, B, C, D queueing
        // and B and C here, A stays and queue_length becomes 1, B and C go seeking, and D is set
        // to walk on in the queue state.
        int leaving = *link;
        *link = 0;
        for (; steps < s.things.size() && thing_at(leaving); ++steps) {
            Thing& v = s.things[leaving];
            // Read before the visitor's own link is cleared, or the rest of the chain would be
            // lost.
            const int next = v.queue_next;
            v.queue_next = 0;
            if (position_valid(v.x, v.y) && cell_of(v.x, v.y) == cell) {
                visitor_pick_target(leaving);
                v.state = visitor_seeking;
                v.timer = 0;
                thing_anim_reset(leaving);
            } else {
                v.state = visitor_queue_walk;
            }
            leaving = next;
        }
        ride->queue_length = std::int16_t(kept);
    }

    for (int d = 0; d < 4; ++d) {
        const int n = cell_neighbour(cell, d);
        const int e = entrance_in(n);
        // Only an entrance that faced the removed cell needs turning; others beside it serve a
        // different cell.
        if (!e || cell_neighbour(n, s.things[e].direction) != cell) continue;
        for (int k = 0; k < 4; ++k) {
            const int m = cell_neighbour(n, k);
            const std::uint8_t mt = cell_tile(m);
            if (!(tile_family(mt) & tile_queue)) continue;
            const bool points_back = (queue_piece_mask(mt) & direction_back_bit[k]) != 0;
            const bool open = !tile_is_crossing(mt) && two_piece_open(tile_join(mt));
            // A queue piece will do if it already points at the entrance or has a free end to join
            // to it. The first in direction order wins; if there is none, the entrance keeps
            // facing the emptied cell.
            if (!points_back && !open) continue;
            entrance_face(s.things[e], k);
            if (!points_back) two_piece_connect(m, direction_back_bit[k], true);
            break;
        }
    }
}

int cell_line_tile_lay(int cell, int apply) {
    const MapCell c = cell_read(cell);
    const std::uint16_t f = tile_family(c.tile);
    if (c.flags & cell_fixed) return 0;
    if (f != 0 && !(f & (tile_path | tile_queue))) return 0;
    if (tile_is_crossing(c.tile)) return 0;
    // Paths and queues encode their connections differently. On bare ground the value is not used,
    // as f is 0 in the tests that follow.
    const std::uint8_t own_mask = (f & tile_path) ? join_mask_joined(tile_join(c.tile)) : queue_piece_mask(c.tile);
    if (f != 0 && !straight(own_mask)) return 0;

    Gathered g;
    for (int d = 0; d < 4 && g.connections < 2; ++d) {
        const int n = cell_neighbour(cell, d);
        const std::uint8_t nt = cell_tile(n);
        if (!(tile_family(nt) & tile_line)) continue;
        if (tile_is_crossing(nt)) {
            // When the line itself becomes a crossing, a neighbouring crossing is passed over; on
            // bare ground it counts as a connection.
            if (f != 0) continue;
        } else {
            if (!two_piece_open(tile_join(nt))) continue;
            if (apply) two_piece_connect(n, direction_back_bit[d], true);
        }
        g.mask = std::uint8_t(g.mask | direction_bit[d]);
        ++g.connections;
    }

    std::uint8_t tile;
    // The two crossing tiles of a path follow its 16 ordinary joins: a horizontal path takes base
    // + 16, a vertical one base + 17. The gathered mask plays no part in a crossing.
    if (f & tile_path)
        tile = std::uint8_t(piece_base(c.tile) + (own_mask == mask_horizontal ? 16 : 17));
    else if (f & tile_queue)
        tile = own_mask == mask_horizontal ? queue_crossing_vertical_line : queue_crossing_horizontal_line;
    else
        tile = std::uint8_t(line_base_tile + mask_join_two(g.mask));
    if (!apply) return tile;
    cell_tile_set(cell, tile);
    cell_redraw(cell);
    return 1;
}

// Edges need bare ground, so they do not form crossings. They join neighbours through the
// tile_line flag, and a crossing beside them is not counted, unlike for a line on bare ground.
int cell_edge_tile_lay(int cell, int apply) {
    const MapCell c = cell_read(cell);
    if ((c.flags & cell_fixed) || tile_family(c.tile) != 0) return 0;
    Gathered g;
    for (int d = 0; d < 4 && g.connections < 2; ++d) {
        const int n = cell_neighbour(cell, d);
        const std::uint8_t nt = cell_tile(n);
        if (!(tile_family(nt) & tile_line) || tile_is_crossing(nt) || !two_piece_open(tile_join(nt))) continue;
        if (apply) two_piece_connect(n, direction_back_bit[d], true);
        g.mask = std::uint8_t(g.mask | direction_bit[d]);
        ++g.connections;
    }
    const std::uint8_t tile = std::uint8_t(edge_base_tile + mask_join_two(g.mask));
    if (!apply) return tile;
    cell_tile_set(cell, tile);
    cell_redraw(cell);
    return 1;
}

namespace {

// Reads the mask before the tile is cleared, then has the neighbours it pointed to drop their
// connection back. Fixed cells and those outside the line family are left alone.
void line_family_remove(int cell) {
    const MapCell c = cell_read(cell);
    if ((c.flags & cell_fixed) || !(tile_family(c.tile) & tile_line)) return;
    const std::uint8_t mask = line_piece_mask(c.tile);
    for (int d = 0; d < 4; ++d) {
        if (!(mask & direction_bit[d])) continue;
        const int n = cell_neighbour(cell, d);
        const std::uint8_t nt = cell_tile(n);
        if ((tile_family(nt) & tile_line) && !tile_is_crossing(nt)) two_piece_connect(n, direction_back_bit[d], false);
    }
    cell_tile_set(cell, 0);
    cell_redraw(cell);
}

}  // namespace

// Lines and edges carry the same tile_line flag and join each other, so one routine removes
// either.
void cell_line_tile_remove(int cell) { line_family_remove(cell); }
void cell_edge_tile_remove(int cell) { line_family_remove(cell); }

}  // namespace wendmoor
