// The thing record: everything placed on the park map or moving over it
// (visitors, staff, rides and their entrances, shops, cars, the bus, signs,
// features, thugs). One fixed 250-byte layout serves every kind; a field
// means what the kind that uses it says, so several kinds share one offset.
// Bytes no kind has claimed yet are kept as they are (spare_NNN) so that a
// saved thing table comes back byte for byte.
#pragma once
#include <array>
#include <cstdint>

#include "pc/record_codec.h"

namespace wendmoor {

// The kind byte; kind / 2 indexes the model-name table.
enum ThingModel : std::uint8_t {
    M_BLANK = 0,
    M_PERSON = 2,
    M_RIDE = 4,
    M_RIDE_ENTRANCE = 6,
    M_STAFF = 8,
    M_SHOP = 10,
    M_CAR = 12,
    M_SPARE = 14,  // the visitor bus of a park
    M_PARK_ENTRANCE = 16,
    M_ROLER = 18,
    M_SPECIAL = 20,
    M_SIGN = 22,
    M_FEATURE = 24,
    M_THUG = 26,
    M_END_MODELS = 28,
};

// The model names as the developer information screen prints them.
extern const std::array<const char*, 15> thing_model_names;

// Thing flags.
constexpr std::uint8_t thing_flag_purchase = 0x01;
constexpr std::uint8_t thing_flag_busy = 0x02;  // staff sent to a job; `entering` for visitors
constexpr std::uint8_t thing_flag_entering = 0x02;
constexpr std::uint8_t thing_flag_right_hand = 0x10;
constexpr std::uint8_t thing_flag_left_hand = 0x20;
constexpr std::uint8_t thing_flag_think_now = 0x40;
constexpr std::uint8_t thing_flag_sheltered = 0x80;

constexpr std::size_t thing_record_size = 250;

struct Thing {
    std::int16_t prev = 0;        // previous in the cell list (0 first)
    std::int16_t next = 0;        // next (0 end, negative: the cell's scenery id)
    std::uint8_t kind = 0;        // ThingModel
    std::uint8_t flags = 0;
    std::int16_t x = 0;           // 1/256 cell, high byte the column
    std::int16_t y = 0;           // 1/256 cell, high byte the row
    std::uint16_t frame = 0;      // animation frame
    std::uint8_t state = 0;
    std::uint8_t return_state = 0;
    std::int16_t step_x = 0;      // step vector; landing place of a flung ride
    std::int16_t step_y = 0;      // (cars: stored cell)
    std::uint8_t direction = 0;   // 0 up, 1 right, 2 down, 3 left
    std::uint8_t speed = 0;
    std::int16_t timer = 0;       // steps or ticks left; shop sales; bus boarding
    std::uint16_t link = 0;       // ride/shop: type offset; feature: scenery type; visitor: its ride or shop
    std::uint32_t rides_tried = 0;  // visit bits (visitor)
    std::uint16_t pay = 0;        // pay (staff)
    std::uint16_t queue_next = 0;   // next queued visitor / first queued (ride)
    std::uint32_t queue_time = 0;   // time joined the queue; seat rotation (rides)
    std::uint16_t home_cell = 0;  // where the staff member was hired or dropped
    std::uint16_t figure = 0;     // first ride figure or run setting; bus capacity
    std::uint16_t stop_spacing = 0;  // (visitor at the bus stop)
    std::int16_t queue_length = 0;   // (ride); work counter (mechanic)
    std::uint16_t boarding_count = 0;  // visitors boarded (ride)
    std::uint16_t wear = 0;       // (ride)
    std::int16_t riders = 0;      // (ride)
    std::int16_t phase = 0;       // cycle phase (ride)
    std::int16_t gravity = 0;     // while flung; second ride figure; working time (staff)
    std::int16_t task_counter = 0;  // (staff)
    std::int16_t pending_cost = 0;  // in hundreds (ride, shop)
    std::uint16_t remembered_cell = 0;  // staff: the cell entertained, or where a chase began
    std::int16_t landing_counter = 0;  // flung visitor; uses since cleaning (feature)
    std::int32_t build_time = 0;  // (shop, ride); hire time (staff)
    std::int16_t second_counter = 0;  // (entertainer)
    std::uint8_t coaster_shape = 0;
    std::int16_t patience = 0;    // (staff) ticks of wandering before heading elsewhere
    std::int16_t next_rider = 0;  // next rider / first rider / customer
    std::int16_t shop_cell = 0;   // shop's cell (visitor); main piece (shop); entrance (ride)
    std::uint8_t open = 0;        // (ride)
    std::uint8_t queue_flag = 0;  // (visitor)
    std::int16_t stuck_return_state = 0;  // (visitor)
    std::int8_t owner = 0;        // owner park, -1 none yet
    std::int8_t food = 0;         // (visitor)
    std::int8_t drink = 0;        // (visitor)
    std::uint16_t shops_used = 0;  // service bits (visitor)
    std::int16_t mood = 0;        // (visitor)
    std::uint8_t target_x = 0;
    std::uint8_t target_y = 0;
    std::uint8_t saved_direction = 0;
    std::uint8_t bounces = 0;     // bounces left / thinking marker
    std::uint8_t look = 0;        // look (visitor), StaffType index (staff)
    std::uint8_t gesture = 0;
    std::int32_t arrival_time = 0;
    std::uint16_t saved_frame = 0;  // also height while flung
    std::uint16_t detour_end = 0;
    std::uint8_t litter = 0;      // litter bits carried
    std::uint8_t airborne = 0;
    std::int8_t vertical_speed = 0;
    std::array<std::uint8_t, 3> arrow{};      // signpost arrow per slot
    std::array<std::uint16_t, 3> slot_thing{};  // signpost targets; ride entrance, exit, car
    std::uint16_t money = 0;      // (visitor)
    std::uint16_t idle_time = 0;  // (mechanic)
    std::uint16_t exit_cell = 0;  // (ride)
    std::int32_t treat_time = 0;  // (visitor)
    std::uint8_t track_value = 0;  // (M_ROLER)
    std::uint16_t first_car = 0;  // first car of a piece, next car of a car
    std::uint16_t car_step = 0;
    std::uint8_t mow_origin_x = 0;  // (handyman) the corner of the block of lanes
    std::uint8_t mow_origin_y = 0;
    std::uint8_t mow_direction = 0;  // (handyman) the lanes' base direction
    std::uint8_t rides_ridden = 0;
    std::int16_t fatigue = 0;
    std::uint8_t crowd_mode = 0;
    std::uint16_t previous_performer = 0;
    std::uint16_t overlay_frame_a = 0;  // ride overlay frames
    std::uint16_t overlay_frame_b = 0;
    std::uint8_t think_cooldown = 0;
    std::int16_t carried_anim = 0;
    std::uint16_t second_anim = 0;  // ride
    std::uint16_t alt_frame = 0;  // coaster
    std::int16_t seat_pose = 0;   // ride
    std::uint16_t games_won = 0;  // shop with a game of chance
    std::uint16_t bonus_time = 0;  // game time / 128 of the last state bonus
    std::uint16_t car_height = 0;
    std::uint16_t edited_pay = 0;  // staff
    // A ride's cycle: ticks left, its length, the seats, the loading checks
    // left before it starts with whoever is aboard, cycles run, loops of the
    // animation shown, a pause before the next, the rider kept aboard and,
    // for a scripted ride, where its sequence stands.
    std::uint16_t cycle_ticks = 0;
    std::int16_t cycle_length = 0;
    std::int16_t capacity = 0;
    std::int16_t boarding_countdown = 0;
    std::uint16_t cycles_run = 0;
    std::uint16_t loops_shown = 0;
    std::int16_t pause_countdown = 0;
    std::int16_t held_rider = 0;
    std::uint8_t sequence_pos = 0;
    std::uint8_t footprint_pos = 0;  // (mechanic) the ride cell its border walk stands at
    std::array<std::int16_t, 16> route{};  // patrol route cells (-1 empty)
    std::uint16_t escort_first = 0;  // (security) first thug escorted out
    std::uint8_t edit_return_x = 0;  // (handyman) where route editing began
    std::uint8_t edit_return_y = 0;
    std::uint8_t route_index = 0;
    std::uint8_t settle_counter = 0;  // flight settle (visitor); smoke (ride)
    std::uint8_t detour_return_state = 0;  // the state a ground detour returns to
    std::uint16_t mood_updates = 0;
    std::uint16_t walk_counter = 0;  // (handyman)
    std::uint16_t mow_counter = 0;   // (handyman)
    std::int16_t thought = 0;     // thought bubble sprite; overlay animation
    std::uint8_t thought_timer = 0;
    std::uint8_t last_thought = 0;
    std::uint8_t label_scroll = 0;
    std::uint8_t state_before_thinking = 0;
    std::uint8_t edit_position = 0;  // (handyman) the route cell the edit run heads for
    std::uint8_t route_mark = 0;     // (handyman) the route cell the edit run reached
    std::uint8_t settle_flag = 0;  // flight settle; paid flag
    std::uint16_t train_car_a = 0;
    std::uint16_t train_car_b = 0;
    std::uint16_t serving_mechanic = 0;  // (ride entrance) the mechanic on its way or at work
    std::uint8_t puff_shrinking = 0;
    std::array<std::uint8_t, 14> spare_236{};
    friend bool operator==(const Thing&, const Thing&) = default;
};

const pc::RecordCodec<Thing>& thing_codec();

}  // namespace wendmoor
