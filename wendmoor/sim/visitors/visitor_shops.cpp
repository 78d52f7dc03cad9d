// Visitors at shops and features.
#include "pc/int_math.h"
#include "wendmoor/sim/building/building_cells.h"
#include "wendmoor/sim/map/map_access.h"
#include "wendmoor/sim/things/anim_chain.h"
#include "wendmoor/sim/things/thing_table.h"
#include "wendmoor/sim/things/thing_update.h"
#include "wendmoor/sim/visitors/visitor_common.h"
#include "wendmoor/sim/visitors/visitor_mood.h"
#include "wendmoor/sim/visitors/visitors.h"

namespace wendmoor {

namespace {

constexpr std::uint8_t feature_working = 2;

const ShopType* type_of(const Thing& shop) { return shop_type_of_link(sim().types, shop.link); }

// Low byte first: 0x34 followed by 0x12 gives 0x1234. The offset can be 2 at most, since the byte
// after it is read too.
std::uint16_t two_bytes(const std::array<std::uint8_t, 4>& b, int at) {
    return std::uint16_t(b[std::size_t(at)] | b[std::size_t(at) + 1] << 8);
}
// A game of chance shows its win or its lose animation to its customer.
std::uint16_t win_anim(const ShopType& t) { return two_bytes(t.field_88, 0); }
std::uint16_t lose_anim(const ShopType& t) { return two_bytes(t.field_88, 2); }

// The timer has to be 0 so that visitor_leave_shop works out a heading on its first tick instead
// of stepping on in the old direction.
void leave_shop(Thing& v) {
    v.state = visitor_shop_leaving;
    v.timer = 0;
}

bool on_cell(const Thing& v, int cell) { return cell_valid(cell) && thing_cell(v) == cell; }

}  // namespace

int visitor_walk_to_shop(int index) {
    Thing& v = sim().things[index];
    if (sim().game_clock % 4 == 0) anim_advance(v);
    if (!walk_timer_tick(index, true)) return 0;
    // The timer is loaded with one cell's walk at a time, so arrival is tested and the heading
    // worked out afresh after each cell.
    v.timer = std::int16_t(cell_ticks(index));
    const int counter = v.shop_cell;
    if (on_cell(v, counter)) {
        v.state = visitor_at_counter;
        return 1;
    }
    // A cell number is row times map width plus column. On a map 100 wide, 305 would be column 5,
    // row 3.
    if (cell_valid(counter)) visitor_head_for(index, counter % map_width, counter / map_width);
    return 0;
}

int visitor_shop_arrive(int index) {
    Sim& s = sim();
    Thing& v = s.things[index];
    const int cell = thing_cell(v);
    const int shop = thing_of_kind_in(cell, M_SHOP);
    // The shop can be gone by the time the visitor gets here. The two handlers that follow make
    // the same test for the same reason.
    if (!shop) {
        leave_shop(v);
        return 1;
    }
    // Served in the order they came: the first visitor of the cell's list.
    if (thing_of_kind_in(cell, M_PERSON) != index) return 0;
    v.state = visitor_buying;
    // Starts the animation at its first frame, since visitor_shop_buy takes the return to that
    // frame as the end of serving.
    if (const ShopType* t = type_of(s.things[shop]); t && t->served_anim != 0)
        s.things[shop].frame = anim_first_frame(t->served_anim);
    return 1;
}

int visitor_shop_buy(int index) {
    Sim& s = sim();
    Thing& v = s.things[index];
    const int shop_index = thing_of_kind_in(thing_cell(v), M_SHOP);
    if (!shop_index) {
        leave_shop(v);
        return 1;
    }
    Thing& shop = s.things[shop_index];
    const ShopType* t = type_of(shop);
    if (!t) return 0;
    switch (t->kind) {
    case 1:
    case 2:
    case 4:
        if (t->served_anim != 0) {
            bool served = false;
            // Runs on two ticks of every four. The frame is advanced before it is compared, so the
            // starting frame does not count as finished, and one full round must play before the
            // sale.
            if ((s.game_clock & 2) == 0) {
                anim_advance(shop);
                served = shop.frame == anim_first_frame(t->served_anim);
            }
            if (s.game_clock % 4 == 0) anim_advance(v);
            if (!served) return 0;
            shop_purchase(index, shop_index);
            // The served animation is the counter and the vendor only, drawn
            // over the stall while it serves: left showing, the stall
            // itself went missing from the first sale on. Served, it goes
            // back to its own look, as a prize stall does (kind 8).
            shop.frame = anim_first_frame(t->cell_anims[0]);
        } else {
            shop_purchase(index, shop_index);
            shop_pending_cost_book(shop_index);
        }
        leave_shop(v);
        return 1;
    case 8: {
        shop_pending_cost_book(shop_index);
        // Holds the customer for as long as the result is shown. visitor_shop_served sets it back
        // to 0.
        shop.next_rider = std::int16_t(index);
        const bool won = shop_purchase(index, shop_index) != 0;
        shop.frame = anim_first_frame(won ? win_anim(*t) : lose_anim(*t));
        v.state = visitor_being_served;
        return 1;
    }
    default: return 0;
    }
}

// Plays the win or lose animation to its last frame, then gives the stall its own look back and
// lets the customer go.
int visitor_shop_served(int index) {
    Sim& s = sim();
    Thing& v = s.things[index];
    const int shop_index = thing_of_kind_in(thing_cell(v), M_SHOP);
    if (!shop_index) {
        leave_shop(v);
        return 1;
    }
    Thing& shop = s.things[shop_index];
    if (s.game_clock % 4 == 0) anim_advance(shop);
    if (!anim_is_last_frame(shop.frame)) return 0;
    shop.next_rider = 0;
    if (const ShopType* t = type_of(shop)) shop.frame = anim_first_frame(t->cell_anims[0]);
    leave_shop(v);
    return 1;
}

int visitor_leave_shop(int index) {
    Thing& v = sim().things[index];
    if (sim().game_clock % 4 == 0) anim_advance(v);
    if (v.timer > 0) {
        thing_step(index);
        v.flags &= std::uint8_t(~thing_flag_purchase);
        v.timer = std::int16_t(v.timer - 1);
        return 0;
    }
    // Counts the ticks from the present offset to the centre of the next cell down: 384 - 128 =
    // 256, one whole cell, when standing at the centre, and 320 from an offset of 64.
    v.timer = std::int16_t(speed_ticks(index, 384 - (v.y & 0xFF)));
    // Until the target cell is reached, each leg ends here with a new heading, and the timer just
    // set runs the next one.
    if (thing_column(v) != v.target_x || thing_row(v) != v.target_y) {
        visitor_head_for(index, v.target_x, v.target_y);
        return 0;
    }
    const int arrival = dir_of(v);
    visitor_pick_target(index);
    // The saved direction is used unless it would turn the visitor straight back: arriving by 1
    // with 3 saved leaves the direction as it is.
    if (v.saved_direction != ((arrival + 2) & 3)) v.direction = v.saved_direction & 3;
    if (tile_family(cell_tile(thing_cell(v))) & tile_path) {
        v.state = visitor_walking;
        v.flags |= thing_flag_entering;
    } else {
        v.state = visitor_seeking;
    }
    v.timer = 0;
    thing_anim_reset(index);
    return 1;
}

int visitor_walk_to_feature(int index) {
    Sim& s = sim();
    Thing& v = s.things[index];
    if (s.game_clock % 4 == 0) anim_advance(v);
    if (!walk_timer_tick(index)) return 0;
    v.state = visitor_feature_using;
    thing_centre(index);
    // Only a feature in the working state sets a time of use and is counted in its own and the
    // park's totals.
    if (const int f = thing_of_kind_state_in(thing_cell(v), M_FEATURE, feature_working)) {
        Thing& feature = s.things[f];
        const int use_time = feature.link < scenery_type_rows ? s.types.scenery[feature.link].use_time : 0;
        // The fuller the visitor, the longer the stay: food 5, drink 3 and a use_time of 20 give
        // 20 + 12 + 20 = 52 ticks.
        v.timer = std::int16_t(4 * v.food + 4 * v.drink + use_time);
        feature.landing_counter = pc::add16(feature.landing_counter, 1);
        ParkStats& park = current_park();
        park.feature_uses = pc::add32(park.feature_uses, 1);
    }
    return 1;
}

int visitor_use_feature(int index) {
    Thing& v = sim().things[index];
    v.timer = std::int16_t(v.timer - 1);
    if (v.timer > 0) return 0;
    visitor_mood_update(index);
    // Features share the shop's leaving state, so the timer must be 0 here too for
    // visitor_leave_shop to start with a heading.
    v.timer = 0;
    v.direction = v.saved_direction & 3;
    v.state = visitor_shop_leaving;
    return 1;
}

}  // namespace wendmoor
