// The stored records: sizes, layouts without gaps or overlaps, the offsets
// other records and files rely on, and byte images through the codecs.
#include <gtest/gtest.h>

#include <string>

#include "pc/test_record_image.h"

#include "wendmoor/platform/demo_input.h"
#include "wendmoor/sim/companies/company_record.h"
#include "wendmoor/sim/economy/park_stats.h"
#include "wendmoor/sim/economy/player_record.h"
#include "wendmoor/sim/economy/stock_orders.h"
#include "wendmoor/sim/game/player_command.h"
#include "wendmoor/sim/map/park_map.h"
#include "wendmoor/sim/saves/end_info.h"
#include "wendmoor/sim/things/thing.h"
#include "wendmoor/sim/things/type_tables.h"

namespace wendmoor {
namespace {

// Compares the codec's stated size with a number written out by the caller, then has the layout
// check walk the fields. The two catch different slips: a size changed together with its fields
// still fails the first, and a gap or overlap under an unchanged size fails the second.
template <class R>
void expect_layout(const pc::RecordCodec<R>& codec, std::size_t size, const char* what) {
    std::string why;
    EXPECT_EQ(codec.size, size) << what;
    // The message is streamed only once the condition has been evaluated and has failed, so why
    // can already hold what the check wrote there.
    EXPECT_TRUE(record_layout_check(codec, &why)) << what << ": " << why;
}

// The expected sizes are literal numbers, not constants such as map_cell_size, so changing a
// constant together with its table still fails here. A new stored record needs a line of its own
// in this list, since nothing collects the codecs by itself.
TEST(Records, EveryRecordCoversItsBytesExactly) {
    expect_layout(thing_codec(), 250, "Thing");
    expect_layout(map_cell_codec(), 4, "MapCell");
    expect_layout(player_record_codec(), 1712, "PlayerRecord");
    // LedgerEntry and MonthFigure are held inside PlayerRecord, so their sizes also decide its
    // later offsets.
    expect_layout(ledger_entry_codec(), 7, "LedgerEntry");
    expect_layout(month_figure_codec(), 148, "MonthFigure");
    expect_layout(company_record_codec(), 586, "CompanyRecord");
    expect_layout(park_stats_codec(), 574, "ParkStats");
    expect_layout(player_command_codec(), 14, "PlayerCommand");
    expect_layout(pending_order_codec(), 14, "PendingOrder");
    expect_layout(ride_type_codec(), 198, "RideType");
    expect_layout(shop_type_codec(), 99, "ShopType");
    expect_layout(scenery_type_codec(), 55, "SceneryType");
    expect_layout(staff_type_codec(), 52, "StaffType");
    expect_layout(path_style_codec(), 11, "PathStyle");
    expect_layout(queue_style_codec(), 7, "QueueStyle");
    expect_layout(demo_input_record_codec(), 6, "DemoInputRecord");
    expect_layout(end_info_codec(), 20, "EndInfo");
}

// The field is the name string held in the codec's table, not the member itself, so renaming that
// string breaks the lookup even when no byte has moved. The offset counts from the start of the
// record.
struct Offset {
    const char* field;
    long offset;
};

template <class R>
void expect_offsets(const pc::RecordCodec<R>& codec, std::initializer_list<Offset> offsets) {
    for (const Offset& o : offsets) EXPECT_EQ(record_field_offset(codec, o.field), o.offset) << o.field;
}

// Two neighbours of equal width can change places and still cover the bytes without a gap, so the
// layout check would pass. With x and y of a Thing exchanged, x would be found at 8 instead of 6
// and fail here.
TEST(Records, KeyOffsets) {
    // The record is packed, so wide fields may start at odd offsets: next_rider is two bytes wide
    // and starts at 71.
    expect_offsets(thing_codec(), {{"next", 2}, {"kind", 4}, {"x", 6}, {"y", 8}, {"link", 22}, {"rides_tried", 24},
                                   {"queue_time", 32}, {"build_time", 62}, {"next_rider", 71}, {"owner", 79},
                                   {"mood", 84}, {"look", 90}, {"arrival_time", 92}, {"money", 112},
                                   {"treat_time", 118}, {"track_value", 122}, {"fatigue", 131}, {"route", 175},
                                   {"route_index", 211}, {"mood_updates", 214}, {"thought", 220}, {"puff_shrinking", 235}});
    // A nested record moves what follows it: entry_takings starts at 754, and three figures of 148
    // bytes, 444 in all, bring income to 1198; one more brings expenses to 1346.
    expect_offsets(player_record_codec(),
                   {{"save_name", 64}, {"company", 96}, {"ledger_count", 102}, {"ledger", 103}, {"credit_base", 461},
                    {"message", 465}, {"month_flag", 721}, {"bus_thing", 734}, {"entry_takings", 754},
                    {"income", 1198}, {"expenses", 1346}, {"month_index", 1549}, {"arrivals_history", 1551},
                    {"queueing_total", 1613}, {"share_buy_time", 1623}, {"research_progress", 1643},
                    {"research_target", 1667}, {"loan_mode", 1696}, {"rival_count", 1697}, {"start_cash_choice", 1699}});
    // The distance between two offsets gives an array's length: 390 - 246 is 144 bytes, or 36
    // numbers of four bytes for cash_history, and 534 - 390 is the same for value_history.
    expect_offsets(company_record_codec(), {{"cash", 10}, {"loan", 18}, {"month_start_cash", 22}, {"history", 55},
                                            {"rank_place", 148}, {"shares_held", 162}, {"month_profit", 242},
                                            {"cash_history", 246}, {"value_history", 390}, {"place_history", 534}});
    expect_offsets(park_stats_codec(), {{"entry_price", 29}, {"visitors_this_year", 42}, {"bus_capacity", 57},
                                        {"stock_limit", 60}, {"shares_total", 83}, {"share_price", 87},
                                        {"promotion_on", 103}, {"ride_count", 114}, {"staff_count", 174},
                                        {"research_rate", 250}, {"research_points", 262}, {"research_spent", 274}});
    // The carried bytes fill the eight places before player, so the command's own numbers begin at
    // 8 and end at 14.
    expect_offsets(player_command_codec(), {{"player", 8}, {"code", 9}, {"arg1", 10}, {"arg2", 12}});
    // Both footprint_tiles and border_masks have 22 entries: 96 to 140 is 44 bytes at two each,
    // and 140 to 162 is 22 bytes at one each. Changing either length moves price and what comes
    // after it.
    expect_offsets(ride_type_codec(), {{"type", 34}, {"footprint_tiles", 96}, {"border_masks", 140}, {"price", 162},
                                       {"research_cost", 168}, {"icon_anim", 189}, {"flags", 195},
                                       {"research_level", 196}, {"built_count", 197}});
    // Here cell_anims and cell_offsets have six two-byte entries each, 12 bytes from 43 to 55 and
    // 12 more up to build_cost at 67.
    expect_offsets(shop_type_codec(), {{"cell_anims", 43}, {"cell_offsets", 55}, {"build_cost", 67},
                                       {"research_cost", 92}, {"flags", 94}, {"stock_order", 95}});
    expect_offsets(staff_type_codec(), {{"wage", 36}, {"staff_class", 44}, {"speed", 49}, {"hired_count", 51}});
    expect_offsets(scenery_type_codec(), {{"placement", 38}, {"research_cost", 44}, {"flags", 52}, {"placed_count", 54}});
}

// Checks single bytes at known places first, then whole images. The first half pins the byte
// order, which a round trip alone cannot show: a writer and a reader that both put the high byte
// first would agree with each other.
TEST(Records, ByteImagesAreLittleEndianAndRoundTrip) {
    Thing t;
    // A negative number has to be stored as two's complement: -2 in two bytes is 0xFFFE, written
    // as FE and then FF.
    t.prev = -2;
    // The two halves differ, so exchanged bytes would show: the low byte 0x34 has to come at 6 and
    // the high byte 0x12 at 7.
    t.x = 0x1234;
    t.kind = M_STAFF;
    t.arrival_time = -1;
    // Entry 15 of two bytes starts at 175 + 15 x 2 = 205, so bytes 205 and 206 hold it.
    t.route[15] = -1;
    // The spare range starts at 236, so entry 13 is byte 249, the last of the 250. Spare bytes go
    // through the codec like other fields and have to be kept.
    t.spare_236[13] = 0xAB;
    const auto bytes = record_encode(thing_codec(), t);
    // A wrong size ends the test here, since the checks below index the vector as far as byte 249.
    ASSERT_EQ(bytes.size(), 250u);
    EXPECT_EQ(bytes[0], 0xFE);
    EXPECT_EQ(bytes[1], 0xFF);
    EXPECT_EQ(bytes[4], M_STAFF);
    EXPECT_EQ(bytes[6], 0x34);
    EXPECT_EQ(bytes[7], 0x12);
    for (int i = 92; i < 96; ++i) EXPECT_EQ(bytes[i], 0xFF);
    EXPECT_EQ(bytes[205], 0xFF);
    EXPECT_EQ(bytes[206], 0xFF);
    EXPECT_EQ(bytes[249], 0xAB);

    // Any byte image comes back unchanged through a record.
    std::vector<std::uint8_t> image(1712);
    // As 37 is odd, the pattern takes all 256 byte values before it repeats. Bytes with the top
    // bit set, which make signed fields negative, are thus covered as well.
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = std::uint8_t(i * 37 + 11);
    PlayerRecord p;
    ASSERT_TRUE(record_decode(player_record_codec(), image, p));
    // This holds only while each byte belongs to a field, spare ranges included, and no field is
    // narrowed or adjusted on the way through.
    EXPECT_EQ(record_encode(player_record_codec(), p), image);
    // The ledger starts at 103 and category is an entry's first byte, here 103 x 37 + 11 = 3822,
    // which is 238 in one byte.
    EXPECT_EQ(p.ledger[0].category, image[103]);
    // An entry is 7 bytes with amount after three single bytes, so the second one's amount starts
    // at 103 + 7 + 3 = 113. The expected number is put together by hand, low byte first, without
    // the codec. Byte 116 is 207, which sets the top bit, so amount is negative and its sign is
    // tested too.
    EXPECT_EQ(p.ledger[1].amount, std::int32_t(image[113] | image[114] << 8 | image[115] << 16 | image[116] << 24));

    std::vector<std::uint8_t> company(586), park(574);
    // Exclusive or with 0x5A gives every byte value once in each 256 bytes, starting at 90; the
    // multiplication by 7 below does the same from 0, as 7 is odd.
    for (std::size_t i = 0; i < company.size(); ++i) company[i] = std::uint8_t(i ^ 0x5A);
    for (std::size_t i = 0; i < park.size(); ++i) park[i] = std::uint8_t(i * 7);
    CompanyRecord c;
    ParkStats s;
    ASSERT_TRUE(record_decode(company_record_codec(), company, c));
    ASSERT_TRUE(record_decode(park_stats_codec(), park, s));
    EXPECT_EQ(record_encode(company_record_codec(), c), company);
    EXPECT_EQ(record_encode(park_stats_codec(), s), park);
}

// A decode that fails must change nothing, so that a caller can keep its old record when the bytes
// end early.
TEST(Records, TooFewBytesLeaveTheRecordAlone) {
    MapCell cell{5, 6, 7};
    const std::vector<std::uint8_t> short_image = {1, 2, 3};
    EXPECT_FALSE(record_decode(map_cell_codec(), short_image, cell));
    // Reading without the size test would have put the first two bytes here as 1 + 2 x 256 = 513,
    // so this field is enough to show a read begun from the front.
    EXPECT_EQ(cell.first, 5);
}

// Each record as its description lays it out, field by field in order and
// width, with a value of its own in every field.
using pc::testing::RecordImage;

// Describes one ledger line for the PlayerRecord image below, which hands this function to records
// for its ledger array. The number is the width in bytes, and the calls follow the stored order,
// since no offset is given.
void ledger_entry_image(RecordImage<LedgerEntry>& img) {
    using R = LedgerEntry;
    img.number(&R::category, 1).number(&R::day, 1).number(&R::month, 1).number(&R::amount, 4);
}

// Widths are per element, not per field: history is given 4, though together with current it fills
// 148 bytes, or 37 numbers.
void month_figure_image(RecordImage<MonthFigure>& img) {
    using R = MonthFigure;
    img.number(&R::current, 4).number(&R::history, 4);
}

// Each image is built from the order and widths written here, without the codec, and the codec is
// then held against it. That finds a table that reads and writes a field at the same wrong place,
// which a round trip would let pass. A field added to a record has to be added here too, in the
// same position.
TEST(Records, EachTableReadsAndWritesTheImageOfItsDescription) {
    {
        RecordImage<Thing> img;
        using R = Thing;
        // Offsets follow from the widths before them: prev, next, kind and flags take 2 + 2 + 1 +
        // 1 bytes, so x comes at 6, as KeyOffsets has it. An array such as route is given once,
        // with the width of one entry.
        img.number(&R::prev, 2).number(&R::next, 2).number(&R::kind, 1).number(&R::flags, 1).number(&R::x, 2)
            .number(&R::y, 2).number(&R::frame, 2).number(&R::state, 1).number(&R::return_state, 1)
            .number(&R::step_x, 2).number(&R::step_y, 2).number(&R::direction, 1).number(&R::speed, 1)
            .number(&R::timer, 2).number(&R::link, 2).number(&R::rides_tried, 4).number(&R::pay, 2)
            .number(&R::queue_next, 2).number(&R::queue_time, 4).number(&R::home_cell, 2).number(&R::figure, 2)
            .number(&R::stop_spacing, 2).number(&R::queue_length, 2).number(&R::boarding_count, 2).number(&R::wear, 2)
            .number(&R::riders, 2).number(&R::phase, 2).number(&R::gravity, 2).number(&R::task_counter, 2)
            .number(&R::pending_cost, 2).number(&R::remembered_cell, 2).number(&R::landing_counter, 2)
            .number(&R::build_time, 4).number(&R::second_counter, 2).number(&R::coaster_shape, 1)
            .number(&R::patience, 2).number(&R::next_rider, 2).number(&R::shop_cell, 2).number(&R::open, 1)
            .number(&R::queue_flag, 1).number(&R::stuck_return_state, 2).number(&R::owner, 1).number(&R::food, 1)
            .number(&R::drink, 1).number(&R::shops_used, 2).number(&R::mood, 2).number(&R::target_x, 1)
            .number(&R::target_y, 1).number(&R::saved_direction, 1).number(&R::bounces, 1).number(&R::look, 1)
            .number(&R::gesture, 1).number(&R::arrival_time, 4).number(&R::saved_frame, 2).number(&R::detour_end, 2)
            .number(&R::litter, 1).number(&R::airborne, 1).number(&R::vertical_speed, 1).number(&R::arrow, 1)
            .number(&R::slot_thing, 2).number(&R::money, 2).number(&R::idle_time, 2).number(&R::exit_cell, 2)
            .number(&R::treat_time, 4).number(&R::track_value, 1).number(&R::first_car, 2).number(&R::car_step, 2)
            .number(&R::mow_origin_x, 1).number(&R::mow_origin_y, 1).number(&R::mow_direction, 1).number(&R::rides_ridden, 1).number(&R::fatigue, 2).number(&R::crowd_mode, 1)
            .number(&R::previous_performer, 2).number(&R::overlay_frame_a, 2).number(&R::overlay_frame_b, 2)
            .number(&R::think_cooldown, 1).number(&R::carried_anim, 2).number(&R::second_anim, 2)
            .number(&R::alt_frame, 2).number(&R::seat_pose, 2).number(&R::games_won, 2).number(&R::bonus_time, 2)
            .number(&R::car_height, 2).number(&R::edited_pay, 2).number(&R::cycle_ticks, 2)
            .number(&R::cycle_length, 2).number(&R::capacity, 2).number(&R::boarding_countdown, 2)
            .number(&R::cycles_run, 2).number(&R::loops_shown, 2).number(&R::pause_countdown, 2)
            .number(&R::held_rider, 2).number(&R::sequence_pos, 1).number(&R::footprint_pos, 1).number(&R::route, 2)
            .number(&R::escort_first, 2).number(&R::edit_return_x, 1).number(&R::edit_return_y, 1).number(&R::route_index, 1).number(&R::settle_counter, 1)
            .number(&R::detour_return_state, 1).number(&R::mood_updates, 2).number(&R::walk_counter, 2).number(&R::mow_counter, 2)
            .number(&R::thought, 2).number(&R::thought_timer, 1).number(&R::last_thought, 1).number(&R::label_scroll, 1)
            .number(&R::state_before_thinking, 1).number(&R::edit_position, 1).number(&R::route_mark, 1).number(&R::settle_flag, 1)
            .number(&R::train_car_a, 2).number(&R::train_car_b, 2).number(&R::serving_mechanic, 2)
            .number(&R::puff_shrinking, 1).number(&R::spare_236, 1);
        EXPECT_TRUE(pc::testing::record_image_matches(thing_codec(), img.image.bytes, img.record)) << "Thing";
    }
    {
        RecordImage<MapCell> img;
        using R = MapCell;
        img.number(&R::first, 2).number(&R::tile, 1).number(&R::flags, 1);
        EXPECT_TRUE(pc::testing::record_image_matches(map_cell_codec(), img.image.bytes, img.record)) << "MapCell";
    }
    {
        RecordImage<DemoInputRecord> img;
        using R = DemoInputRecord;
        img.number(&R::scan, 1).number(&R::buttons, 1).number(&R::x, 2).number(&R::y, 2);
        EXPECT_TRUE(pc::testing::record_image_matches(demo_input_record_codec(), img.image.bytes, img.record)) << "DemoInputRecord";
    }
    {
        RecordImage<EndInfo> img;
        using R = EndInfo;
        // Five numbers of four bytes make up the 20 bytes of the record.
        img.number(&R::ride_count, 4).number(&R::cash, 4).number(&R::track_value, 4).number(&R::staff_count, 4)
            .number(&R::visitors, 4);
        EXPECT_TRUE(pc::testing::record_image_matches(end_info_codec(), img.image.bytes, img.record)) << "EndInfo";
    }
    {
        RecordImage<PlayerCommand> img;
        using R = PlayerCommand;
        // The carried bytes have width 1 and number eight, as player is at 8; then 1 + 1 + 2 + 2
        // ends the command at 14.
        img.number(&R::carried, 1).number(&R::player, 1).number(&R::code, 1).number(&R::arg1, 2).number(&R::arg2, 2);
        EXPECT_TRUE(pc::testing::record_image_matches(player_command_codec(), img.image.bytes, img.record)) << "PlayerCommand";
    }
    {
        RecordImage<PendingOrder> img;
        using R = PendingOrder;
        // Seven two-byte numbers make 14 bytes, so exchanging two of them would keep both size and
        // coverage. KeyOffsets does not list this record, so the distinct values in the image are
        // what tells them apart.
        img.number(&R::name_text, 2).number(&R::unit_price, 2).number(&R::stock_level, 2).number(&R::quantity, 2)
            .number(&R::second_quantity, 2).number(&R::delivery_time, 2).number(&R::elapsed, 2);
        EXPECT_TRUE(pc::testing::record_image_matches(pending_order_codec(), img.image.bytes, img.record)) << "PendingOrder";
    }
    {
        RecordImage<PlayerRecord> img;
        using R = PlayerRecord;
        // The ledger and the five month figures are nested records, so they go through records
        // with the functions above. Those two types have no block of their own and are compared as
        // part of this image. Spare ranges are listed too, since a skipped one would move the
        // fields after it.
        img.number(&R::name, 1).number(&R::second_name, 1).number(&R::save_name, 1).number(&R::company, 1)
            .number(&R::park, 1).number(&R::ledger_start_cash, 4).number(&R::ledger_count, 1)
            .records(&R::ledger, ledger_entry_image).number(&R::spare_453, 1).number(&R::credit_base, 4)
            .number(&R::message, 1).number(&R::month_flag, 1).number(&R::spare_722, 1).number(&R::mood_low_count, 2)
            .number(&R::mood_mid_count, 2).number(&R::mood_high_count, 2).number(&R::held_tile, 2)
            .number(&R::held_cell, 2).number(&R::bus_thing, 2).number(&R::bus_fill, 2).number(&R::spare_738, 1)
            .number(&R::signpost_target, 2).number(&R::exit_cell, 2).number(&R::spare_748, 1).number(&R::entry_price, 2)
            .number(&R::selected_thing, 2).records(&R::entry_takings, month_figure_image)
            .records(&R::shop_takings, month_figure_image).records(&R::staff_costs, month_figure_image)
            .records(&R::income, month_figure_image).records(&R::expenses, month_figure_image).number(&R::spare_1494, 1)
            .number(&R::marked_cell, 2).number(&R::marked_value, 1).number(&R::spare_1517, 1)
            .number(&R::bus_speed, 1).number(&R::start_value_b, 2).number(&R::saved_staff_state, 1)
            .number(&R::longest_loop_single, 2).number(&R::longest_loop_train, 2).number(&R::spare_1527, 1).number(&R::month_index, 1).number(&R::last_arrival_count, 1)
            .number(&R::arrivals_history, 1).number(&R::entertainer_pay, 2).number(&R::handyman_pay, 2)
            .number(&R::mechanic_pay, 2).number(&R::spare_1593, 1).number(&R::shop_type_counts, 1)
            .number(&R::queueing_total, 2).number(&R::leaving_count, 2).number(&R::seeking_count, 2)
            .number(&R::lost_count, 2).number(&R::bankruptcy_notice, 1).number(&R::share_buyer, 1)
            .number(&R::share_buy_time, 4).number(&R::share_buyer_percent, 1).number(&R::last_visited_thing, 2)
            .number(&R::entrance_anchor, 2).number(&R::award_a, 1).number(&R::award_b, 2).number(&R::award_c, 4)
            .number(&R::award_d, 2).number(&R::award_e, 2).number(&R::research_progress, 4)
            .number(&R::research_target, 4).number(&R::share_time, 4).number(&R::placement_rotation, 1)
            .number(&R::loan_mode, 1).number(&R::rival_count, 1).number(&R::spare_1698, 1)
            .number(&R::start_cash_choice, 1).number(&R::spare_1700, 1);
        EXPECT_TRUE(pc::testing::record_image_matches(player_record_codec(), img.image.bytes, img.record)) << "PlayerRecord";
    }
    {
        RecordImage<CompanyRecord> img;
        using R = CompanyRecord;
        // At width 2, shares_held runs from 162 to month_profit at 242, which is 80 bytes or 40
        // entries; that count comes from the member's type and is not written here.
        img.number(&R::state, 1).number(&R::name_index, 1).number(&R::park, 2).number(&R::reserved_4, 1)
            .number(&R::profile, 1).number(&R::opening_cash, 4).number(&R::cash, 4).number(&R::committed, 4)
            .number(&R::loan, 4).number(&R::month_start_cash, 4).number(&R::personality, 1).number(&R::level, 1)
            .number(&R::second_column, 1).number(&R::template_value, 1).number(&R::third_column, 1).number(&R::risk, 1)
            .number(&R::trait_weights, 1).number(&R::byte_38, 1).number(&R::traits, 1).number(&R::reserved_45, 1)
            .number(&R::period, 2).number(&R::trade_bonus, 2).number(&R::trade_favourite, 1).number(&R::tick_counter, 2)
            .number(&R::loan_pressure, 2).number(&R::history, 4).number(&R::spare_95, 1).number(&R::ride_bought_year, 1)
            .number(&R::shop_bought_year, 1).number(&R::rank_place, 2).number(&R::trait_bases, 1)
            .number(&R::level_orig, 1).number(&R::reserved_157, 1).number(&R::value_160, 2).number(&R::shares_held, 2)
            .number(&R::month_profit, 4).number(&R::cash_history, 4).number(&R::value_history, 4)
            .number(&R::place_history, 1).number(&R::reserved_570, 1);
        EXPECT_TRUE(pc::testing::record_image_matches(company_record_codec(), img.image.bytes, img.record)) << "CompanyRecord";
    }
    {
        RecordImage<ParkStats> img;
        using R = ParkStats;
        // From entry_price at 29 the widths 2 + 2 + 1 + 4 + 4 lead to visitors_this_year at 42,
        // with no padding before the four-byte takings.
        img.number(&R::mood_high_limit, 2).number(&R::mood_low_limit, 2).number(&R::appeal_factor, 2)
            .number(&R::price_tolerance, 2).number(&R::ride_mood_factor, 2).number(&R::need_penalty, 1)
            .number(&R::litter_penalty, 2).number(&R::crowd_factor, 2).number(&R::plan_ride_type, 1)
            .number(&R::plan_time, 4).number(&R::plan_budget, 4).number(&R::park_open, 1).number(&R::history_value, 4)
            .number(&R::entry_price, 2).number(&R::visitors_in_park, 2).number(&R::rank_bonus, 1)
            .number(&R::gate_takings, 4).number(&R::shop_takings, 4).number(&R::visitors_this_year, 2)
            .number(&R::ride_bonus_total, 4).number(&R::staff_costs, 4).number(&R::leaving_mood_total, 4)
            .number(&R::last_arrivals, 1).number(&R::bus_capacity, 1).number(&R::bus_level, 1)
            .number(&R::bus_research_level, 1).number(&R::stock_limit, 2).number(&R::research_counter, 1)
            .number(&R::research_level, 1).number(&R::spare_64, 1).number(&R::bus_capacity_avg, 1)
            .number(&R::spare_67, 1).number(&R::shares_outside, 2).number(&R::shares_own, 2).number(&R::shares_free, 2)
            .number(&R::shares_total, 2).number(&R::spare_85, 1).number(&R::share_price, 4)
            .number(&R::share_price_prev, 4).number(&R::market_value_high, 4).number(&R::market_value_low, 4)
            .number(&R::promotion_on, 1).number(&R::promotion_start, 4).number(&R::scenery_count, 2)
            .number(&R::land_count, 2).number(&R::litter_count, 2).number(&R::ride_count, 1)
            .number(&R::feature_count, 1).number(&R::feature_uses, 4).number(&R::ride_appeal_total, 4)
            .number(&R::ride_capacity_total, 2).number(&R::appeal_avg, 2).number(&R::speed_avg, 1)
            .number(&R::wear_limit_avg, 2).number(&R::cycle_length_avg, 2).number(&R::wear_avg, 4)
            .number(&R::repair_counter, 4).number(&R::wreck_count, 2).number(&R::accident_count, 2)
            .number(&R::most_worn_ride, 2).number(&R::coaster_size, 1).number(&R::byte_148, 1).number(&R::byte_149, 1)
            .number(&R::mood_total, 4).number(&R::mood_avg, 4).number(&R::food_level_avg, 2)
            .number(&R::drink_level_avg, 2).number(&R::money_avg, 4).number(&R::time_in_park_avg, 4)
            .number(&R::fatigue_avg, 4).number(&R::staff_count, 2).number(&R::staff_dismissed, 2)
            .number(&R::value_178, 4).number(&R::pay_attitude_a, 2).number(&R::mechanic_count, 2)
            .number(&R::mechanic_wage, 2).number(&R::handyman_count, 2).number(&R::handyman_wage, 2)
            .number(&R::entertainer_count, 2).number(&R::entertainer_wage, 4).number(&R::spare_198, 1)
            .number(&R::shop_count, 1).number(&R::value_205, 4).number(&R::pay_attitude_b, 2)
            .number(&R::service_shop_count, 1).number(&R::service_price_avg, 2).number(&R::service_base_price_avg, 2)
            .number(&R::food_shop_count, 1).number(&R::food_need_a_avg, 2).number(&R::food_need_b_avg, 2)
            .number(&R::food_price_avg, 2).number(&R::food_base_price_avg, 2).number(&R::drink_shop_count, 1)
            .number(&R::drink_need_a_avg, 2).number(&R::drink_need_b_avg, 2).number(&R::drink_price_avg, 2)
            .number(&R::drink_base_price_avg, 2).number(&R::chance_shop_count, 1).number(&R::game_value_total, 4)
            .number(&R::game_value_avg, 2).number(&R::win_chance_avg, 1).number(&R::prize_avg, 2)
            .number(&R::chance_price_avg, 2).number(&R::research_finished_sum, 2).number(&R::research_figure, 2)
            .number(&R::research_rate, 2).number(&R::research_points, 2).number(&R::research_spent, 4)
            .number(&R::spare_278, 1);
        EXPECT_TRUE(pc::testing::record_image_matches(park_stats_codec(), img.image.bytes, img.record)) << "ParkStats";
    }
    {
        RecordImage<RideType> img;
        using R = RideType;
        // From price at 162 the widths 2 + 2 + 1 + 1 lead to research_cost at 168, the offset
        // KeyOffsets expects.
        img.number(&R::name, 1).number(&R::type, 2).number(&R::idle_anim, 2).number(&R::running_anim, 2)
            .number(&R::end_anim, 2).number(&R::ride_cell_offset, 2).number(&R::ride_frac_x, 1)
            .number(&R::ride_frac_y, 1).number(&R::entrance_sprite, 2).number(&R::entrance_offset, 2)
            .number(&R::exit_offset, 2).number(&R::footprint_offsets, 2).number(&R::footprint_tiles, 2)
            .number(&R::border_masks, 1).number(&R::price, 2).number(&R::capacity, 2).number(&R::wear_limit, 1)
            .number(&R::appeal, 1).number(&R::research_cost, 2).number(&R::cycle_length, 2).number(&R::panel_value, 2)
            .number(&R::start_state, 1).number(&R::field_175, 1).number(&R::seat_style, 1).number(&R::rider_kind, 1)
            .number(&R::follow_tool, 2).number(&R::music, 1).number(&R::speed, 1).number(&R::field_183, 1)
            .number(&R::piece_cost, 2).number(&R::extra_anim, 2).number(&R::look, 1).number(&R::icon_anim, 2)
            .number(&R::visit_bit, 1).number(&R::field_192, 2).number(&R::wreck_kind, 1).number(&R::flags, 1)
            .number(&R::research_level, 1).number(&R::built_count, 1);
        EXPECT_TRUE(pc::testing::record_image_matches(ride_type_codec(), img.image.bytes, img.record)) << "RideType";
    }
    {
        RecordImage<ShopType> img;
        using R = ShopType;
        // The last five fields are single bytes, from flags at 94 to field_98 at 98, which ends
        // the record at 99.
        img.number(&R::name, 1).number(&R::type, 2).number(&R::kind, 1).number(&R::class_flags, 1)
            .number(&R::icon_anim, 2).number(&R::served_anim, 2).number(&R::cell_count, 1).number(&R::cell_anims, 2)
            .number(&R::cell_offsets, 2).number(&R::build_cost, 2).number(&R::base_price, 2).number(&R::price, 2)
            .number(&R::field_73, 2).number(&R::field_75, 2).number(&R::start_state, 1).number(&R::need_a, 1)
            .number(&R::need_b, 1).number(&R::service_bit, 2).number(&R::carried_anim, 2).number(&R::litter_bits, 1)
            .number(&R::win_chance, 1).number(&R::effect_case, 1).number(&R::effect_amount, 1).number(&R::field_88, 1)
            .number(&R::research_cost, 2).number(&R::flags, 1).number(&R::stock_order, 1).number(&R::built_count, 1)
            .number(&R::game_value, 1).number(&R::field_98, 1);
        EXPECT_TRUE(pc::testing::record_image_matches(shop_type_codec(), img.image.bytes, img.record)) << "ShopType";
    }
    {
        RecordImage<SceneryType> img;
        using R = SceneryType;
        img.number(&R::name, 1).number(&R::type, 2).number(&R::icon_anim, 2).number(&R::placement, 2)
            .number(&R::price, 2).number(&R::tool, 2).number(&R::research_cost, 2).number(&R::start_state, 1)
            .number(&R::field_47, 1).number(&R::ground_tile, 1).number(&R::use_time, 1).number(&R::dirt_limit, 1)
            .number(&R::cell_limit, 1).number(&R::flags, 1).number(&R::field_53, 1).number(&R::placed_count, 1);
        EXPECT_TRUE(pc::testing::record_image_matches(scenery_type_codec(), img.image.bytes, img.record)) << "SceneryType";
    }
    {
        RecordImage<StaffType> img;
        using R = StaffType;
        // From wage at 36, four two-byte fields lead to staff_class at 44.
        img.number(&R::name, 1).number(&R::type, 2).number(&R::wage, 2).number(&R::walk_anim, 2)
            .number(&R::idle_anim, 2).number(&R::work_anim, 2).number(&R::staff_class, 2).number(&R::panel_value, 2)
            .number(&R::field_48, 1).number(&R::speed, 1).number(&R::field_50, 1).number(&R::hired_count, 1);
        EXPECT_TRUE(pc::testing::record_image_matches(staff_type_codec(), img.image.bytes, img.record)) << "StaffType";
    }
    {
        RecordImage<PathStyle> img;
        using R = PathStyle;
        // Five two-byte fields and one byte of pad make 11. The size is odd, so in a packed row of
        // these records every second one starts at an odd offset.
        img.number(&R::type, 2).number(&R::icon_anim, 2).number(&R::base, 2).number(&R::price, 2).number(&R::tool, 2)
            .number(&R::pad, 1);
        EXPECT_TRUE(pc::testing::record_image_matches(path_style_codec(), img.image.bytes, img.record)) << "PathStyle";
    }
    {
        RecordImage<QueueStyle> img;
        using R = QueueStyle;
        img.number(&R::type, 2).number(&R::base_tile, 2).number(&R::price, 2).number(&R::pad, 1);
        EXPECT_TRUE(pc::testing::record_image_matches(queue_style_codec(), img.image.bytes, img.record)) << "QueueStyle";
    }
}

}  // namespace
}  // namespace wendmoor
