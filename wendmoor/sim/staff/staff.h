// Staff: the M_STAFF things the player hires. A staff type's class is also
// the state a new member starts in: entertainers (2) cheer unhappy visitors
// up, mechanics (8) walk to worn rides and repair them, handymen (22) sweep
// the paths, mow the lawns, clean features and follow a patrol route the
// player draws; security guards (52) lead thugs out. Each state has its
// handler in the thing update.
#pragma once
#include <cstdint>

namespace wendmoor {

struct Thing;
struct StaffType;

enum StaffState : std::uint8_t {
    entertainer_wandering = 2,
    entertainer_walking = 4,
    entertainer_performing = 6,
    mechanic_waiting = 8,
    mechanic_walking = 10,
    mechanic_marking = 12,
    mechanic_repairing = 14,
    mechanic_unmarking = 16,
    mechanic_answering = 18,
    mechanic_returning = 20,
    handyman_starting = 22,
    handyman_on_path = 24,
    handyman_finding_path = 26,
    handyman_sweeping = 28,
    handyman_mowing = 30,
    staff_carried_a = 32,  // picked up by the pointer: no handler
    handyman_walking = 34,
    handyman_waiting = 36,
    handyman_to_feature = 38,
    handyman_cleaning = 40,
    staff_carried_b = 42,  // picked up by the pointer: no handler
    route_showing = 44,
    route_adding = 46,
    handyman_patrolling = 48,
    route_edit_ending = 50,
    security_wandering = 52,
    security_walking = 54,
    security_escort_ending = 56,
    staff_going_home = 58,
    staff_at_home = 60,
    staff_going_back = 62,
};

// Staff classes.
constexpr std::uint16_t class_entertainer = 2;
constexpr std::uint16_t class_mechanic = 8;
constexpr std::uint16_t class_handyman = 22;

// What the walker treats as an obstacle: mechanics cross ride ground,
// everyone else goes round it.
constexpr std::uint16_t staff_obstacle_mask = 0x39C5;
constexpr std::uint16_t mechanic_obstacle_mask = 0x39C1;
constexpr int staff_walk_limit = 50;
constexpr std::int16_t staff_patience = 400;
constexpr std::uint8_t dropped_speed = 16;
constexpr int route_cells = 16;
// A ride worn this far calls for a mechanic.
constexpr std::uint16_t repair_wear = 40;
constexpr std::uint16_t roller_coaster_id = 219;
// Tools of the route editing.
constexpr std::uint16_t tool_none_mode = 0;
constexpr std::uint16_t tool_route_cells = 20;

// Command 16: 1 when hired.
int staff_hire(int cell, int type);
// Command 34: puts a picked-up staff member down on the cell.
void staff_drop(int cell, int staff);
// Books the wage once more and deletes the staff member.
void staff_dismiss(int staff);
// Takes a staff member off the park's counters (class, type, total).
void staff_counters_lower(const Thing& staff);
// Sends the nearest waiting mechanic to the ride; 1 when one went.
int staff_nearest_idle_send(int ride);

// The staff member's type row, or nullptr for an index past the table.
StaffType* staff_type_of(const Thing& staff);
// The type's idle or walking animation for the staff member's direction.
void staff_idle_anim(int staff);
void staff_walk_anim(int staff);
// A tick of a timed step: the staff member moves while its step timer is
// above 0. True at the step's end.
bool staff_step_tick(int staff);
// A tick of walking toward the target: while a step is under way, or once
// the walker gave a new direction (taken with its walking animation and
// the step's ticks), staff_still_walking; else what the walker said (on
// the target, blocked, no way).
constexpr int staff_still_walking = 5;
int staff_walk_tick(int staff, std::uint16_t obstacle_mask);

// Entertainers.
int entertainer_wander(int staff);
int entertainer_walk(int staff);
int entertainer_perform(int staff);
// 4 when it started performing, a direction toward a visitor it saw, or -1.
int entertainer_look_around(int staff);

// Mechanics.
int mechanic_idle(int staff);
int mechanic_walk(int staff);
int mechanic_repair_start(int staff);
int mechanic_repair(int staff);
int mechanic_repair_end(int staff);
int mechanic_called(int staff);
int mechanic_return(int staff);
void mechanic_wander_off(int staff);

// Security guards and the way home.
int security_wander(int staff);
int security_walk(int staff);
int security_escort_end(int staff);
// 1 when a thug was caught.
int security_look_around(int staff);
int staff_walk_home(int staff);
int staff_loiter_home(int staff);
int staff_walk_back(int staff);

// Handymen.
int handyman_start(int staff);
int handyman_path_walk(int staff);
int handyman_path_find(int staff);
int handyman_sweep(int staff);
int handyman_mow(int staff);
int handyman_walk(int staff);
int handyman_wait(int staff);
int handyman_feature_walk(int staff);
int handyman_feature_clean(int staff);
int handyman_patrol(int staff);
// Litter on the handyman's cell starts a sweep: 1 when it did.
int handyman_litter_check(int staff);
// Bit d set when the neighbour in direction d has a tile with any of the
// flags.
int cell_neighbour_mask(int cell, std::uint16_t flags);
// Mows the handyman's cell: grass grows one step toward mown lawn and its
// litter goes; anything but bare ground, and the road, are left alone.
void lawn_cell_mow(int staff);
// The first grass cell below mown lawn from `from` toward `end` in steps
// of `step`, stopping at the map's last cell; -1 when none.
int lawn_cell_find(int from, int end, int step);

// Patrol routes.
int staff_route_edit(int staff);
void staff_route_edit_start(int staff);
// Commands 16 (start or end editing), 17 (empty the route), 21 (toggle
// adding cells).
void staff_route_command(int command, int staff);
// Heads the handyman for a route cell.
void staff_route_target(int staff, int position);
// Command 44: adds a path or queue cell to the route.
void patrol_cell_add(int cell, int staff);

}  // namespace wendmoor
