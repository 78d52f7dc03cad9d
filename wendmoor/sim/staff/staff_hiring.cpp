// Hiring, dropping and dismissing staff, sending a mechanic, and what the
// staff states share.
#include "pc/int_math.h"
#include "wendmoor/sim/building/building_cells.h"
#include "wendmoor/sim/economy/ledger.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/staff/staff.h"
#include "wendmoor/sim/things/anim_chain.h"
#include "wendmoor/sim/things/thing_motion.h"
#include "wendmoor/sim/things/thing_table.h"
#include "wendmoor/sim/things/walker.h"

namespace wendmoor {

namespace {

// Ground a staff member may be hired onto: bare ground, paths, queues,
// queue ends and the one further family the tools allow.
bool hire_ground(int cell) {
    const std::uint16_t f = cell_family(cell);
    return f == 0 || f == tile_path || f == tile_queue || f == tile_queue_end || f == 0x0200;
}

// Gives the address of the counter, so that hiring and lowering share one lookup. A class without
// its own counter yields nullptr, which callers must test; such staff still count in staff_count.
std::int16_t* class_counter(ParkStats& park, int staff_class) {
    switch (staff_class) {
    case class_entertainer: return &park.entertainer_count;
    case class_mechanic: return &park.mechanic_count;
    case class_handyman: return &park.handyman_count;
    default: return nullptr;
    }
}

// The high byte is the cell and the low byte the place within it: column 5 gives 5 * 256 + 128 =
// 1408, the middle of the cell.
std::int16_t centre(int column_or_row) { return std::int16_t(column_or_row << 8 | 128); }

void place_at_cell_centre(int index, int cell) {
    thing_move_sorted(index, centre(cell % map_width), centre(cell / map_width));
}

}  // namespace

// nullptr for a look beyond the table, so callers must test it. The result points into the shared
// type table: a change made through it holds for the whole type.
StaffType* staff_type_of(const Thing& staff) {
    return staff.look < staff_type_rows ? &sim().types.staff[staff.look] : nullptr;
}

// The animations lie in a row by direction: with idle_anim 40 and direction 2, the first frame of
// animation 42 is taken. Without a type the frame stays as it was.
void staff_idle_anim(int index) {
    Thing& t = sim().things[index];
    if (const StaffType* type = staff_type_of(t)) t.frame = anim_first_frame(std::uint16_t(type->idle_anim + dir_of(t)));
}

void staff_walk_anim(int index) {
    Thing& t = sim().things[index];
    if (const StaffType* type = staff_type_of(t)) t.frame = anim_first_frame(std::uint16_t(type->walk_anim + dir_of(t)));
}

// True once the current step is over, including on the tick that makes its last move: a timer of 3
// answers false, false, true. A timer of 0 answers true at once, without moving.
bool staff_step_tick(int index) {
    Thing& t = sim().things[index];
    if (t.timer > 0) {
        thing_step(index);
        t.timer = std::int16_t(t.timer - 1);
    }
    return t.timer <= 0;
}

// A new direction is sought only between steps. A walker result outside 0 to 3 goes to the caller
// with no step begun, so unless the caller changes something the search is repeated on the next
// tick.
int staff_walk_tick(int index, std::uint16_t mask) {
    if (!staff_step_tick(index)) return staff_still_walking;
    const int d = walker_next_dir(index, staff_walk_limit, mask);
    if (d < 0 || d > 3) return d;
    Thing& t = sim().things[index];
    t.direction = std::uint8_t(d);
    t.timer = std::int16_t(cell_ticks(index));
    staff_walk_anim(index);
    return staff_still_walking;
}

// The refusals all come before the first booking, so a return of 0 leaves the ledger and the
// counters untouched.
int staff_hire(int cell, int type_index) {
    Sim& s = sim();
    if (!cell_valid(cell) || type_index < 0 || type_index >= type_rows_used(s.types.staff)) return 0;
    if (!hire_ground(cell)) return 0;
    const int index = thing_first_free();
    if (index == 0) return 0;
    StaffType& type = s.types.staff[std::size_t(type_index)];
    ledger_add(ledger_staff_hire, -std::int32_t(type.wage));

    Thing& t = s.things[std::size_t(index)];
    t = Thing{};
    t.pay = t.edited_pay = type.wage;
    t.build_time = std::int32_t(s.game_clock);
    t.kind = M_STAFF;
    t.direction = 0;
    t.look = std::uint8_t(type_index);
    t.frame = anim_first_frame(type.idle_anim);
    t.x = centre(cell % map_width);
    t.y = centre(cell / map_width);
    t.home_cell = std::uint16_t(cell);
    // The class number doubles as the first state, here and in staff_drop.
    t.state = std::uint8_t(type.staff_class);
    t.speed = type.speed;
    t.timer = t.patience = staff_patience;
    type.hired_count = std::uint8_t(type.hired_count + 1);
    thing_link_head(index, t.x, t.y);

    ParkStats& park = current_park();
    if (std::int16_t* counter = class_counter(park, type.staff_class)) *counter = pc::add16(*counter, 1);
    // patrol_cell_add writes to the first slot holding -1 and route_next stops at it, so an empty
    // route needs -1 throughout.
    if (type.staff_class == class_handyman) t.route.fill(-1);
    if (type.staff_class == class_mechanic || type.staff_class == class_handyman)
        sim().view.picked_thing = std::uint16_t(index);
    park.staff_count = pc::add16(park.staff_count, 1);
    return 1;
}

void staff_drop(int cell, int index) {
    Thing* t = thing_at(index);
    // Only a staff member is put down: an index from a damaged recording
    // or a peer must not turn another thing into one.
    if (!t || t->kind != M_STAFF || !cell_valid(cell)) return;
    const StaffType* type = staff_type_of(*t);
    t->direction = 0;
    t->home_cell = std::uint16_t(cell);
    if (type) {
        // Both are reset, so that a walk broken off by the drop cannot lead back to the old task.
        t->state = t->return_state = std::uint8_t(type->staff_class);
        t->frame = anim_first_frame(type->walk_anim);
    }
    t->speed = dropped_speed;
    t->patience = staff_patience;
    // Discards the rest of the old step, which would otherwise be walked from the new cell.
    t->timer = 0;
    place_at_cell_centre(index, cell);
    // Put down, it is carried no more.
    PlayerView& view = sim().view;
    if (view.picked_thing == index) view.picked_thing = 0;
}

// Takes back what staff_hire counted. It must run before thing_delete, because the type is read
// from the thing.
void staff_counters_lower(const Thing& staff) {
    ParkStats& park = current_park();
    if (StaffType* type = staff_type_of(staff)) {
        if (std::int16_t* counter = class_counter(park, type->staff_class)) *counter = pc::sub16(*counter, 1);
        // At 0 a further decrement would wrap the byte to 255.
        if (type->hired_count > 0) type->hired_count = std::uint8_t(type->hired_count - 1);
    }
    park.staff_count = pc::sub16(park.staff_count, 1);
}

void staff_dismiss(int index) {
    Thing* t = thing_at(index);
    if (!t || t->kind != M_STAFF) return;
    staff_counters_lower(*t);
    ParkStats& park = current_park();
    park.staff_dismissed = pc::add16(park.staff_dismissed, 1);
    if (const StaffType* type = staff_type_of(*t)) ledger_add(ledger_staff_dismissal, -std::int32_t(type->wage));
    // An entrance must not keep waiting for a mechanic who is gone.
    if (Thing* entrance = thing_at(t->link);
        entrance && entrance->kind == M_RIDE_ENTRANCE && entrance->serving_mechanic == index)
        entrance->serving_mechanic = 0;
    PlayerView& view = sim().view;
    // The slot can be given to a new thing, which a leftover index would then pick.
    if (view.picked_thing == index) view.picked_thing = 0;
    thing_delete(index);
}

}  // namespace wendmoor
