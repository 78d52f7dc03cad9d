// Placing rides and shops, and the tool that follows a placement.
#include <algorithm>
#include <cstdint>
#include <string>

#include "pc/int_math.h"
#include "wendmoor/sim/building/building_cells.h"
#include "wendmoor/sim/building/cell_clear.h"
#include "wendmoor/sim/economy/park_averages.h"
#include "wendmoor/sim/rides/rides.h"
#include "wendmoor/sim/services.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/things/anim_chain.h"
#include "wendmoor/sim/things/thing_motion.h"
#include "wendmoor/sim/things/thing_table.h"
#include "wendmoor/sim/visitors/visitor_mood.h"

namespace wendmoor {

namespace {

// Puts rides and shops on the park map and chooses the build tool that follows. Placement first
// tests ground, thing slots, track and money, and only then lays tiles, fills in the things,
// reserves the cost and raises the park's counters, so a refusal leaves map and money as they
// were. The cost is a promise held in the company's committed sum and in each thing's pending
// cost, not taken from cash here. A ride and its entrance are two things that point at each other,
// and the tool pick walks from the entrance to the ride.
constexpr int text_no_loop = 213;
constexpr int text_cannot_afford = 229;
constexpr std::uint16_t flag_animation = 359;
constexpr std::uint16_t tool_none = 0;
constexpr std::uint16_t tool_entrance = 11;
constexpr std::uint16_t tool_track = 10;
constexpr std::uint16_t tool_station = 26;

// The entrance's animation by the direction it faces.
constexpr std::uint16_t entrance_anims[4] = {106, 105, 109, 213};
// A rider's first direction on the line piece beside a loop ride, by the
// piece's join; -1: no rider starts on such a piece.
constexpr int line_first_direction[18] = {-1, 0, 2, 1, 3, 2, 1, 1, 2, 2, 0, 0, 0, 0, -1, 1, 0, 1};

// The off-map test comes first, so no_cell is refused before its family is looked up. Any tile
// family at all counts as occupied.
bool cell_free_to_build(int cell, bool fixed_counts) {
    if (cell == no_cell || cell_family(cell) != 0) return false;
    return !(fixed_counts && cell_is_fixed(cell));
}

// A message box with a language text; its first "%d" or "%ld" becomes the
// number and nothing else of the text is taken as a format.
void message_show(int text, long value) {
    std::string s = lang_text_main(text);
    // The break ends the search after one replacement, so a text holding both tokens has only its
    // "%ld" filled in.
    for (const char* token : {"%ld", "%d"}) {
        if (const std::size_t at = s.find(token); at != std::string::npos) {
            s.replace(at, std::char_traits<char>::length(token), std::to_string(value));
            break;
        }
    }
    // The array is cleared and at most 255 characters are copied, so the last of the 256 bytes
    // stays zero and ends the string. A longer text is cut.
    std::array<char, 256>& message = current_player_record().message;
    message.fill(0);
    std::copy_n(s.begin(), std::min(s.size(), message.size() - 1), message.begin());
    sim().screen_state = screen_message;
}

// A join outside the table's 18 entries gives -1 as well, so callers need one test for both cases.
int line_first_dir(int cell) {
    const int join = tile_join(cell_tile(cell));
    return join >= 0 && join < 18 ? line_first_direction[join] : -1;
}

// Follows the line from the piece beside the ride; the pieces passed when
// it closes into a loop, else 0.
int loop_length(int first) {
    // Takes the first joined neighbour that is a line piece, never stepping straight back, until
    // it meets the first piece again. A ring of eight gives 8: the count goes up before each step,
    // and the eighth step finds the start.
    int cell = first, came_from = -1, pieces = 0;
    // The step limit ends a walk that runs into a ring the first piece is not part of; without it
    // that walk would circle for ever.
    for (int steps = 0; steps < map_cells; ++steps) {
        ++pieces;
        const int mask = line_piece_mask(cell_tile(cell));
        int next = no_cell, way = -1;
        for (int d = 0; d < 4 && next == no_cell; ++d) {
            if (!(mask & direction_bit[d]) || d == came_from) continue;
            const int n = cell_neighbour(cell, d);
            if (n != no_cell && cell_is_line(n)) {
                next = n;
                way = d;
            }
        }
        if (next == no_cell) return 0;
        if (next == first) return pieces;
        // Moving in direction d means the new piece was entered from the opposite side, and that
        // side is skipped on the next step.
        came_from = opposite_direction(way);
        cell = next;
    }
    return 0;
}

// The search starts behind the given slot, so slot 0 is never handed out and 0 can mean none.
// Nothing is reserved: a slot stays free until the caller sets its kind, so a second slot is found
// by passing in the first.
int free_slot_after(int slot) {
    Sim& s = sim();
    for (int i = slot + 1; i <= s.thing_end && i < int(s.things.size()); ++i)
        if (s.things[std::size_t(i)].kind == M_BLANK) return i;
    return 0;
}

// Works in 64 bits so that large sums cannot overflow. Money already promised counts as spent:
// cash 3000, committed 1000 and cost 2000 leave 0, while committed 1001 leaves -1.
std::int64_t money_left(std::int64_t cost) {
    const CompanyRecord& c = current_company();
    return std::int64_t(c.cash) - cost - std::int64_t(c.committed);
}

// Takes the pending cost in hundreds, as things store it: 20 reserves 2000. Demolishing gives back
// the same product, so the two must use one scale.
void commit(std::int16_t hundreds) {
    CompanyRecord& c = current_company();
    c.committed = pc::add32(c.committed, 100 * std::int32_t(hundreds));
}

}  // namespace

// The park's counter of a shop class, by the type's kind (1, 2, 4, 8).
std::uint8_t* shop_class_counter(ParkStats& park, int kind) {
    // A value that combines classes, such as 3, also ends in the default, so callers test the
    // pointer before counting.
    switch (kind) {
    case 1: return &park.food_shop_count;
    case 2: return &park.drink_shop_count;
    case 4: return &park.service_shop_count;
    case 8: return &park.chance_shop_count;
    default: return nullptr;
    }
}


// Adding 32 before dividing picks the nearest row, and negative sums are rounded down by hand
// because C++ division rounds towards zero. Offset 62 becomes one row down and 2 columns left;
// offset -66 becomes one row up and 2 columns left.
int cell_at_offset(int cell, int offset) {
    // Rows of 64: the nearest row, the rest as columns (-32..31).
    const int rows = (offset + 32) >= 0 ? (offset + 32) / 64 : -((-(offset + 32) + 63) / 64);
    return cell_step(cell, offset - 64 * rows, rows);
}

// Appeal as a percentage of bus capacity: an appeal of 30 against a capacity of 60 stores 50.
// Placing and demolishing a ride call it after the park's totals have changed.
void bus_percentage_update() {
    const ParkStats& park = current_park();
    current_player_record().bus_fill = pc::s16(pc::div32_or(std::int32_t(park_appeal_value()) * 100, park.bus_capacity, 0));
}

// Returns 0 from the checks at the top and 1 once the ride stands. New checks belong above the
// tile loop, since nothing later undoes a half-built ride.
int ride_place(int cell, int type) {
    Sim& s = sim();
    if (type < 0 || type >= type_rows_used(s.types.rides)) return 0;
    RideType& r = s.types.rides[std::size_t(type)];
    // The road and the exit cell are fixed without tile flags: a ride is
    // never built over a fixed cell, as a shop is not.
    for (int i = 0; i < ride_footprint_cells; ++i)
        if (r.footprint_tiles[std::size_t(i)] != 0 &&
            !cell_free_to_build(cell_at_offset(cell, r.footprint_offsets[std::size_t(i)]), true))
            return 0;
    const int ride_cell = cell_at_offset(cell, r.ride_cell_offset);
    const int entrance_cell = cell_at_offset(cell, r.entrance_offset);
    if (ride_cell == no_cell || entrance_cell == no_cell) return 0;
    // The entrance takes p and the ride takes q. Both are found before anything is written, so a
    // table with a single free slot refuses the ride.
    const int p = free_slot_after(0);
    const int q = p ? free_slot_after(p) : 0;
    if (!q) return 0;

    std::int64_t pieces_cost = 0;
    int entrance_direction = 0, loop_pieces = 0;
    if (r.start_state == ride_loop_single || r.start_state == ride_loop_train) {
        bool closed = false;
        for (int d = 0; d < 4 && !closed; ++d) {
            const int n = cell_neighbour(cell, d);
            // Pieces on which no rider could start are passed over, even if they belong to a
            // closed loop.
            if (n == no_cell || !cell_is_line(n) || line_first_dir(n) < 0) continue;
            if (const int pieces = loop_length(n)) {
                closed = true;
                loop_pieces = pieces;
                // The track lies in direction d from the clicked cell, so the entrance faces the
                // other way.
                entrance_direction = opposite_direction(d);
                pieces_cost = std::int64_t(pieces) * r.piece_cost;
            }
        }
        if (!closed) {
            message_show(text_no_loop, 0);
            return 0;
        }
    }
    const std::int64_t cost = r.price + pieces_cost;
    // A ride must be covered in full, and exactly 0 left is enough. Shops are given some credit
    // instead.
    if (money_left(cost) < 0) {
        message_show(text_cannot_afford, long(cost));
        return 0;
    }

    for (int i = 0; i < ride_footprint_cells; ++i) {
        const std::int16_t tile = r.footprint_tiles[std::size_t(i)];
        if (tile == 0) continue;
        const int c = cell_at_offset(cell, r.footprint_offsets[std::size_t(i)]);
        parkview_cell_click(c);
        cell_tile_set(c, std::uint8_t(tile));
    }

    Thing& ride = s.things[std::size_t(q)];
    ride = Thing{};
    ride.kind = M_RIDE;
    ride.pending_cost = pc::s16(cost / 100);
    commit(ride.pending_cost);
    // Positions hold the cell in the high byte and the place within it in the low byte: column 4
    // with a fraction of 128 gives 4 * 256 + 128 = 1152.
    ride.x = std::int16_t(((ride_cell % map_width) << 8) | r.ride_frac_x);
    ride.y = std::int16_t(((ride_cell / map_width) << 8) | r.ride_frac_y);
    ride.frame = r.idle_anim ? anim_first_frame(r.idle_anim) : 0;
    // The link is the type's row times the row size, not the row number; ride_type_of_link takes
    // this form.
    ride.link = std::uint16_t(type * int(ride_type_size));
    ride.speed = r.speed;
    ride.timer = r.speed;
    ride.cycle_length = r.cycle_length;
    ride.capacity = r.capacity;
    ride.figure = std::uint16_t(r.panel_value);
    ride.open = ride_open;
    ride.state = r.start_state;
    ride.build_time = std::int32_t(s.game_clock);
    // Together with the entrance's link this lets demolition reach the entrance from the ride, and
    // the tool pick reach the ride from the entrance.
    ride.slot_thing[0] = std::uint16_t(p);
    if (r.exit_offset != no_exit) {
        // An exit that falls off the map is stored as 0, which demolition reads as no exit.
        const int exit = cell_at_offset(cell, r.exit_offset);
        ride.exit_cell = std::uint16_t(exit == no_cell ? 0 : exit);
    }
    ride.second_anim = anim_first_frame(flag_animation);
    if (r.start_state == ride_scripted) {
        ride.look = r.look;
        ride.overlay_frame_a = anim_first_frame(r.extra_anim);
    }
    CompanyRecord& company = current_company();
    company.history[0] = pc::add32(company.history[0], std::int32_t(cost + r.price));
    thing_link_head(q, ride.x, ride.y);

    Thing& entrance = s.things[std::size_t(p)];
    entrance = Thing{};
    entrance.kind = M_RIDE_ENTRANCE;
    entrance.x = std::int16_t(((entrance_cell % map_width) << 8) | 128);
    entrance.y = std::int16_t(((entrance_cell / map_width) << 8) | 255);
    entrance.direction = std::uint8_t(entrance_direction);
    entrance.frame = r.entrance_sprite ? anim_first_frame(entrance_anims[entrance_direction]) : 0;
    entrance.link = std::uint16_t(q);
    thing_link_head(p, entrance.x, entrance.y);

    PlayerView& view = sim().view;
    PlayerRecord& pr = current_player_record();
    // The entrance is selected in the player record because ride_tool_mode_pick starts from there.
    // The view's own selection, set further down, is the ride.
    if (entrance.frame != 0 && r.border_masks[0] != 15) {
        view.tool_mode = tool_entrance;
        pr.selected_thing = std::uint16_t(p);
    } else {
        view.tool_mode = tool_none;
    }

    ParkStats& park = current_park();
    park.ride_count = std::uint8_t(park.ride_count + 1);
    park.ride_appeal_total = pc::add32(park.ride_appeal_total, r.appeal);
    park.ride_capacity_total = pc::add16(park.ride_capacity_total, r.capacity);
    r.built_count = std::uint8_t(r.built_count + 1);
    view.selected_thing = std::uint16_t(q);
    view_redraw_request();
    park_stats_evaluate(current_company_index());
    bus_percentage_update();

    if (r.start_state == ride_loop_single)
        pr.longest_loop_single = std::max<std::uint16_t>(pr.longest_loop_single, std::uint16_t(loop_pieces));
    if (r.start_state == ride_loop_train)
        pr.longest_loop_train = std::max<std::uint16_t>(pr.longest_loop_train, std::uint16_t(loop_pieces));
    // Must stay after the general setup: it overrides both the open flag and the tool chosen
    // above, so a station begins closed with a track tool in hand.
    if (r.start_state == ride_station) {
        ride.open = 0;
        view.tool_mode = r.type == roller_coaster_type ? tool_station : tool_track;
    }
    return 1;
}

int shop_place(int cell) {
    Sim& s = sim();
    PlayerView& view = sim().view;
    const int index = view.selected_shop_type;
    if (index >= type_rows_used(s.types.shops)) return 0;
    ShopType& t = s.types.shops[std::size_t(index)];
    const int count = std::min<int>(t.cell_count, int(t.cell_offsets.size()));
    int things_needed = 0;
    // The first pass only checks the ground and counts the cells that carry an animation, since
    // just those need a thing.
    for (int i = 0; i < count; ++i) {
        if (!cell_free_to_build(cell_at_offset(cell, t.cell_offsets[std::size_t(i)]), true)) return 0;
        if (t.cell_anims[std::size_t(i)] != 0) ++things_needed;
    }
    PlayerRecord& pr = current_player_record();
    // Half the credit base may be overdrawn. With a base of 1000 and a cost of 2000, cash 1500
    // leaves -500 and passes; 1499 leaves -501 and is refused.
    if (money_left(t.build_cost) < -(std::int64_t(pr.credit_base) * 50 / 100)) {
        message_show(text_cannot_afford, long(t.build_cost));
        return 0;
    }
    // Every shop piece needs its slot: none is built when the table is full.
    for (int slot = 0, found = 0; found < things_needed; ++found)
        if (!(slot = free_slot_after(slot))) return 0;

    CompanyRecord& company = current_company();
    int first_piece = 0;
    for (int i = 0; i < count; ++i) {
        const int c = cell_at_offset(cell, t.cell_offsets[std::size_t(i)]);
        parkview_cell_click(c);
        cell_tile_set(c, std::uint8_t(shop_ground_tile));
        if (t.cell_anims[std::size_t(i)] == 0) continue;
        // Searching from the start again is enough, because the piece before has already been
        // marked M_SHOP and its slot is no longer blank.
        const int slot = free_slot_after(0);
        Thing& shop = s.things[std::size_t(slot)];
        shop = Thing{};
        shop.kind = M_SHOP;
        shop.pending_cost = pc::s16(t.build_cost / 100);
        commit(shop.pending_cost);
        shop.link = std::uint16_t(index * int(shop_type_size));
        shop.x = std::int16_t(((c % map_width) << 8) | 128);
        shop.y = std::int16_t(((c / map_width) << 8) | 128);
        shop.frame = anim_first_frame(t.cell_anims[std::size_t(i)]);
        shop.saved_frame = t.served_anim ? anim_first_frame(t.served_anim) : 0;
        shop.state = t.start_state;
        shop.food = t.need_a;
        shop.drink = t.need_b;
        shop.shops_used = t.service_bit;
        shop.figure = t.price;
        shop.gravity = pc::s16(t.price);
        // Each piece keeps the clicked cell, not its own, so removal can work out the whole
        // footprint from whichever piece it is given.
        shop.shop_cell = std::int16_t(cell);
        shop.build_time = std::int32_t(s.game_clock);
        t.built_count = std::uint8_t(t.built_count + 1);
        if (std::size_t(index) < pr.shop_type_counts.size())
            pr.shop_type_counts[std::size_t(index)] = std::uint8_t(pr.shop_type_counts[std::size_t(index)] + 1);
        company.history[0] = pc::add32(company.history[0], t.build_cost);
        thing_link_head(slot, shop.x, shop.y);
        if (!first_piece) first_piece = slot;
    }
    ParkStats& park = current_park();
    if (std::uint8_t* counter = shop_class_counter(park, t.kind)) *counter = std::uint8_t(*counter + 1);
    if (t.kind == 8) park.game_value_total += t.game_value;
    park.shop_count = std::uint8_t(park.shop_count + 1);
    view.tool_mode = tool_none;
    view.selected_thing = std::uint16_t(first_piece);
    view_redraw_request();
    return 0;
}

// Does nothing unless the player's selected thing is an entrance whose link leads to a loop ride
// or a station.
void ride_tool_mode_pick() {
    Sim& s = sim();
    const Thing* entrance = thing_at(current_player_record().selected_thing);
    Thing* ride = entrance && entrance->kind == M_RIDE_ENTRANCE ? thing_at(entrance->link) : nullptr;
    if (!ride || ride->kind != M_RIDE) return;
    const RideType* type = ride_type_of_link(s.types, ride->link);
    if (!type) return;
    const bool loop = ride->state == ride_loop_single || ride->state == ride_loop_train;
    if (!loop && ride->state != ride_station) return;
    const int cell = thing_cell(*ride);
    const std::uint16_t wanted = loop ? tile_line : tile_coaster;
    // Track of the wanted sort beside the ride means it has been begun, and the current tool is
    // left alone.
    for (int d = 0; d < 4; ++d)
        if (cell_family(cell_neighbour(cell, d)) & wanted) return;
    sim().view.tool_mode = std::uint16_t(type->follow_tool);
}

}  // namespace wendmoor
