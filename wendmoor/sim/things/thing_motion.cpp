/*
 * Works out new positions from speed, direction or a wanted fraction and hands them to the thing
 * table's move functions, which keep the cell lists right. A position holds its cell in the bits
 * above the low eight and its place within that cell in the low eight. Headings and cell look-ups
 * rest on the same split.
 */
#include "wendmoor/sim/things/thing_motion.h"

#include <cstdlib>

#include "wendmoor/sim/game/new_park.h"
#include "wendmoor/sim/map/map_access.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/things/anim_chain.h"
#include "wendmoor/sim/things/thing_table.h"

namespace wendmoor {

namespace {
Thing& thing_ref(int index) { return sim().things[index]; }
}  // namespace

int thing_step(int index, bool tail) {
    Thing* t = thing_at(index);
    if (!t) return 0;
    if (t->speed == 0) thing_speed_trap(index);
    const int d = dir_of(*t);
    // Summed in int and checked before narrowing, so a step past the edge cannot wrap round to a
    // valid 16-bit position.
    const int x = t->x + direction_dx[d] * t->speed;
    const int y = t->y + direction_dy[d] * t->speed;
    // A step off the map is refused: the thing stands at the edge.
    if (!position_valid(x, y)) return 0;
    return tail ? thing_move_tail(index, std::int16_t(x), std::int16_t(y))
                : thing_move_sorted(index, std::int16_t(x), std::int16_t(y));
}

int speed_ticks(int index, int value) {
    Thing* t = thing_at(index);
    if (!t) return 0;
    if (t->speed == 0) thing_speed_trap(index);
    return t->speed == 0 ? 0 : value / t->speed;
}

int heading_toward(const Thing& t, int column, int row) {
    const int dx = column - thing_column(t);
    const int dy = row - thing_row(t);
    // A tie goes to the rows: 3 columns and 3 rows away gives 2.
    if (std::abs(dx) > std::abs(dy)) return dx > 0 ? 1 : 3;
    if (dy > 0) return 2;
    return 0;
}

int thing_cell(const Thing& t) { return position_valid(t.x, t.y) ? cell_of(t.x, t.y) : no_cell; }

void thing_place_fraction(int index, int fx, int fy) {
    Thing* t = thing_at(index);
    if (!t) return;
    // With fx 128, an x of 0x0345 becomes 0x0380: column 3 stays.
    const int x = (t->x & ~0xFF) | (fx & 0xFF);
    const int y = (t->y & ~0xFF) | (fy & 0xFF);
    thing_move_sorted(index, std::int16_t(x), std::int16_t(y));
}

void thing_centre(int index) { thing_place_fraction(index, 128, 128); }

void thing_centre_across(int index) {
    Thing& t = thing_ref(index);
    // Directions 1 and 3 run along the columns, so y is the one centred.
    if (dir_of(t) == 1 || dir_of(t) == 3) thing_place_fraction(index, t.x & 0xFF, 128);
    else thing_place_fraction(index, 128, t.y & 0xFF);
}

void anim_advance(Thing& t) { t.frame = anim_next_frame(t.frame); }

}  // namespace wendmoor
