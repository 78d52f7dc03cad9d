// Visitors: the people the bus brings. They pass the gate, walk the paths,
// queue and ride, buy at shops, use features, think, and at last walk to
// the bus stop and leave. Each is a thing of kind M_PERSON whose state byte
// selects its handler in the thing update.
#pragma once
#include <cstdint>

namespace wendmoor {

struct Thing;

// Visitor states.
enum VisitorState : std::uint8_t {
    visitor_alighting = 2,
    visitor_at_gate_state = 4,
    visitor_seeking = 6,
    visitor_walking = 8,
    visitor_queue_walk = 10,
    visitor_queueing = 12,
    visitor_riding = 14,
    visitor_ride_leaving = 16,
    visitor_loop_riding = 18,  // on a ride of one car running round its loop
    visitor_shop_walking = 20,
    visitor_being_served = 22,
    visitor_shop_leaving = 24,
    visitor_thinking = 26,
    visitor_on_bus = 28,
    visitor_to_stop = 30,
    visitor_lost_state = 32,
    visitor_at_stop = 34,
    visitor_crossing_ground = 44,
    visitor_leaving_queue = 52,
    visitor_train_riding = 54,  // in a car of a train
    visitor_at_counter = 56,
    visitor_buying = 58,
    visitor_think_starting = 60,
    visitor_sick_state = 62,
    visitor_going_home = 64,
    visitor_put_out = 66,
    visitor_ride_direct = 74,
    visitor_feature_walking = 76,
    visitor_feature_using = 78,
};
// Visitors also walk round obstacles on open ground (GroundWalkState) and
// fly when a ride throws them (FlightState).

// Where visitors come from, wait and leave.
constexpr int bus_in_cell = 61 * 64 + 63;   // the bus drives in from here
constexpr int bus_in_direction = 3;
constexpr std::uint8_t road_kerb_tile = 237;  // beside the stop; leaving visitors head for it
constexpr std::uint8_t stop_spacing_default = 128;
constexpr int visitors_in_park_max = 800;
constexpr std::uint16_t visitor_start_money = 2000;
constexpr std::int16_t visitor_start_mood = 50;
// The obstacle mask of visitors walking over open ground: ride ground and
// road pieces stay passable, queues that are not paths do not.
constexpr std::uint16_t visitor_obstacle_mask = 0x29C9;
constexpr int visitor_walk_limit = 50;

// Arrivals: once a tick, after the thing update, a waiting bus is sent in
// with the visitors the park's appeal brings. The number of attempts.
int visitors_arrive();
// A new visitor at the centre of the cell, or 0 when only the last 100
// records of the table are left free.
int visitor_spawn(int cell);
// The one way a visitor leaves the table: one that belonged to the park is
// taken off its visitor count and mood total first.
void visitor_remove(int visitor);

// Whether the visitor wants to stay: not too tired, not bored, park open.
bool visitor_is_staying(const Thing& visitor);
bool visitor_is_going_home(const Thing& visitor);

void visitor_pick_target(int visitor);
void visitor_set_step(int visitor, int dx, int dy);
// The thing's walking (or, for staff, its type's) animation for its look
// and direction.
void thing_anim_reset(int thing);
// The visitor's animation for one entry of its look's record.
void visitor_look_anim(Thing& visitor, int entry);
// 1 when the visitor may join the queue of that cell.
int ride_queue_joinable(int visitor, int queue_cell);
// The ride whose entrance the queue through this cell leads to, or 0.
int queue_ride_find(int queue_cell);
// The visitor's place in a waiting line: 1 placed, 0 no line and no stop
// beside, -1 only turned.
int visitor_stop_slot(int visitor, int state, int tile, int spacing);

// The state handlers.
int visitor_alight(int visitor);
int visitor_at_gate(int visitor);
int visitor_seek_path(int visitor);
int visitor_walk_path(int visitor);
int visitor_walk_queue(int visitor);
int visitor_queue_wait(int visitor);
int visitor_ride_wait(int visitor);
int visitor_ride_exit(int visitor);
int visitor_idle_a(int visitor);
int visitor_walk_to_shop(int visitor);
int visitor_shop_served(int visitor);
int visitor_leave_shop(int visitor);
int visitor_think(int visitor);
int visitor_walk_to_stop(int visitor);
int visitor_lost(int visitor);
int visitor_stop_wait(int visitor);
int visitor_queue_leave(int visitor);
int visitor_idle_b(int visitor);
int visitor_shop_arrive(int visitor);
int visitor_shop_buy(int visitor);
int visitor_sick(int visitor);
int visitor_go_home(int visitor);
int visitor_ejected(int visitor);
int visitor_enter_ride_direct(int visitor);
int visitor_walk_to_feature(int visitor);
int visitor_use_feature(int visitor);

}  // namespace wendmoor
