// Paths, their one-way marks and signposts.
#include <cstdlib>

#include "wendmoor/sim/building/building.h"
#include "wendmoor/sim/building/building_cells.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/things/thing_table.h"

namespace wendmoor {

namespace {

constexpr std::uint8_t signpost_state = 8;

// Bit i stands for neighbour i; 1, 3, 4 and 6 are the orthogonal ones. With the flag set, a
// crossing that touches only at a corner is left out.
std::uint8_t path_mask8(int cell, bool crossings_orthogonal_only) {
    std::uint8_t mask = 0;
    for (int i = 0; i < 8; ++i) {
        const int n = cell_neighbour8(cell, i);
        const std::uint16_t f = cell_family(n);
        if (!(f & tile_path)) continue;
        const bool orthogonal = i == 1 || i == 3 || i == 4 || i == 6;
        if (crossings_orthogonal_only && (f & tile_line) && !orthogonal) continue;
        mask = std::uint8_t(mask | (1u << i));
    }
    return mask;
}

void rejoin_path_neighbours(int cell, std::uint8_t mask8) {
    for (int i = 0; i < 8; ++i)
        if (mask8 & (1u << i)) cell_path_rejoin(cell_neighbour8(cell, i));
}

// The feature thing standing in a cell of feature ground, or 0.
int feature_in(int cell) {
    // Only features on feature ground are found, so one placed without that ground is not turned
    // by path changes.
    if (!(cell_family(cell) & tile_feature_ground)) return 0;
    return cell_things_find(cell, [](int t) { return sim().things[t].kind == M_FEATURE; });
}

// The four facings are consecutive frames starting at the type's placement value, so frame and
// direction must change together.
void feature_face(int thing, int direction) {
    Thing& f = sim().things[thing];
    f.direction = std::uint8_t(direction);
    const TypeTables& types = sim().types;
    const int base = f.link < scenery_type_rows ? types.scenery[f.link].placement : 0;
    f.frame = std::uint16_t(base + direction);
}

int signpost_in(int cell) {
    return cell_things_find(cell, [](int t) {
        const Thing& th = sim().things[t];
        return th.kind == M_SPECIAL && th.state == signpost_state;
    });
}

// The signpost slot of a target's kind, or -1.
int signpost_slot_of(const Thing& target) {
    switch (target.kind) {
    case M_RIDE: return 0;
    case M_SHOP: return 1;
    case M_SPECIAL: return 2;
    default: return -1;
    }
}

bool thing_in_use(int index) {
    const Thing* t = thing_at(index);
    return t && t->kind != M_BLANK;
}

}  // namespace

// Builds on bare ground, or over a line piece that runs straight up and down or straight across;
// corners and ends are refused. A preview returns the tile before anything is written.
int cell_path_lay(int /*style: every path comes from the path table*/, int cell, int apply) {
    const MapCell c = cell_read(cell);
    const std::uint16_t f = tile_family(c.tile);
    if (c.flags & cell_fixed) return 0;
    if (f != 0 && !(f & tile_line)) return 0;
    const std::uint8_t line_mask = line_piece_mask(c.tile);
    if ((f & tile_line) && line_mask != mask_vertical && line_mask != mask_horizontal) return 0;

    // Diagonal crossings count here but not in cell_path_rejoin, so a later rejoin of this same
    // cell can pick a narrower piece.
    const std::uint8_t mask8 = path_mask8(cell, false);
    if (f & tile_line) {
        const std::uint8_t tile =
            line_mask == mask_vertical ? path_crossing_vertical_line : path_crossing_horizontal_line;
        if (!apply) return tile;
        cell_tile_set(cell, tile);
        cell_redraw(cell);
        rejoin_path_neighbours(cell, mask8);
        return 1;
    }

    const std::uint8_t tile = path_tile_for_mask(mask8);
    if (!apply) return tile;
    cell_tile_set(cell, tile);
    cell_redraw(cell);
    for (int d = 0; d < 4; ++d) {
        const int n = cell_neighbour(cell, d);
        const int feature = feature_in(n);
        if (!feature) continue;
        // A feature already facing a path keeps looking at it.
        if (cell_is_path(cell_neighbour(n, sim().things[feature].direction))) continue;
        // The neighbour in direction d sees this cell the opposite way: a feature to the right (d
        // = 1) is turned to 3, left.
        feature_face(feature, opposite_direction(d));
    }
    // Runs after the tile is written, because each neighbour picks its piece by reading the map
    // and must find the new path there.
    rejoin_path_neighbours(cell, mask8);
    return 1;
}

void cell_path_rejoin(int cell) {
    const std::uint16_t f = cell_family(cell);
    // A crossing keeps its tile, since that also records which way the line beneath it runs.
    if (!(f & tile_path) || (f & tile_line)) return;
    cell_tile_set(cell, path_tile_for_mask(path_mask8(cell, true)));
    cell_redraw(cell);
}

void cell_path_remove(int cell) {
    MapCell* c = cell_write(cell);
    if (!c || (c->flags & cell_fixed) || !(tile_family(c->tile) & tile_path)) return;
    if (tile_family(c->tile) & tile_line) {
        const std::uint8_t line_mask = line_piece_mask(c->tile);
        // Taking the path off a crossing leaves a straight line piece in the direction the
        // crossing held.
        c->tile = std::uint8_t(line_base_tile + mask_join_two(line_mask == mask_vertical ? mask_vertical : mask_horizontal));
    } else {
        c->tile = 0;
    }
    cell_redraw(cell);
    for (int d = 0; d < 4; ++d) {
        const int n = cell_neighbour(cell, d);
        const int feature = feature_in(n);
        if (!feature) continue;
        int facing = -1;
        // There is no early exit, so the highest direction wins: with paths at 0 and 2 the feature
        // faces 2. With none left it keeps its old facing.
        for (int e = 0; e < 4; ++e)
            if (cell_is_path(cell_neighbour(n, e))) facing = e;
        if (facing >= 0) feature_face(feature, facing);
    }
    rejoin_path_neighbours(cell, path_mask8(cell, false));
    // Keeps the low five flag bits and drops the one-way mark and the direction in the top two
    // bits, so a path laid here later starts unmarked.
    c->flags &= 0x1F;
}

// The first use only sets the mark, showing the stored direction; later uses turn it a quarter.
// From a fresh path the results run 0, 1, 2, 3, 0. The exact family test shuts out crossings.
int cell_path_direction_toggle(int cell, int apply) {
    MapCell* c = cell_write(cell);
    if (!c || (c->flags & cell_fixed) || tile_family(c->tile) != tile_path) return -1;
    const int current = c->flags >> 6;
    int result;
    if (c->flags & cell_one_way) {
        result = (current + 1) & 3;
        if (apply) c->flags = std::uint8_t((c->flags & 0x3F) | (result << 6));
    } else {
        result = current;
        if (apply) c->flags |= cell_one_way;
    }
    if (apply) view_redraw_request();
    return result;
}

int cell_signpost_point(int cell) {
    Sim& s = sim();
    MapCell* c = cell_write(cell);
    if (!c || (c->flags & cell_fixed) || !(tile_family(c->tile) & tile_path)) return 0;

    int target = current_player_record().signpost_target;
    // A target whose record is blank counts as no target.
    if (!thing_in_use(target)) target = 0;
    int sign = signpost_in(cell);
    if (sign) {
        if (!target) {
            // With no target chosen, the first filled slot supplies its own, so the code below
            // turns that slot's arrow.
            for (std::uint16_t slot : s.things[sign].slot_thing)
                if (slot != 0) {
                    target = slot;
                    break;
                }
        }
        if (!target || !thing_at(target)) return 0;
    } else {
        if (!target) return 0;
        // A new sign is made only once a target is known, so a refusal leaves neither a thing nor
        // a flag behind.
        sign = thing_first_free();
        if (!sign) return 0;
        Thing& t = s.things[sign];
        t = Thing{};
        t.kind = M_SPECIAL;
        t.state = signpost_state;
        // Positions hold 256 units to a cell, so column 10 becomes 2560; the shift by 8 further
        // down undoes this.
        t.x = std::int16_t((cell % map_width) << 8);
        t.y = std::int16_t((cell / map_width) << 8);
        thing_link_head(sign, t.x, t.y);
        c->flags |= cell_signpost;
    }

    Thing& sp = s.things[sign];
    const Thing& tg = s.things[target];
    // Differences are sign minus target, so a positive dx means the target lies to the left (arrow
    // 3). A sign at (10, 10) and a ride at (16, 11) give -6 and -1: the longer axis wins and the
    // arrow is 1, right. Ties go to the vertical axis.
    const int dx = (sp.x >> 8) - (tg.x >> 8);
    const int dy = (sp.y >> 8) - (tg.y >> 8);
    int arrow;
    if (std::abs(dx) > std::abs(dy)) arrow = dx > 0 ? 3 : 1;
    else arrow = dy > 0 ? 0 : 2;

    const int slot = signpost_slot_of(tg);
    if (slot >= 0) {
        // The computed arrow is used only for an empty slot; a filled one turns a quarter, 3
        // wrapping to 0, which lets repeated use correct the direction by hand.
        if (sp.slot_thing[slot] != 0) sp.arrow[slot] = std::uint8_t((sp.arrow[slot] + 1) & 3);
        else sp.arrow[slot] = std::uint8_t(arrow);
        sp.slot_thing[slot] = std::uint16_t(target);
    }
    return 1;
}

}  // namespace wendmoor
