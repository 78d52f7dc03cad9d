// The stored records: sizes, layouts without gaps or overlaps, the offsets
// other records and files rely on, and byte images through the codecs.
#include <gtest/gtest.h>

#include <string>

#include "wendmoor/sim/company_record.h"
#include "wendmoor/sim/demo_input.h"
#include "wendmoor/sim/end_info.h"
#include "wendmoor/sim/park_map.h"
#include "wendmoor/sim/park_stats.h"
#include "wendmoor/sim/player_command.h"
#include "wendmoor/sim/player_record.h"
#include "wendmoor/sim/stock_orders.h"
#include "wendmoor/sim/thing.h"
#include "wendmoor/sim/type_tables.h"

namespace wendmoor {
namespace {

template <class R>
void expect_layout(const pc::RecordCodec<R>& codec, std::size_t size, const char* what) {
    std::string why;
    EXPECT_EQ(codec.size, size) << what;
    EXPECT_TRUE(record_layout_check(codec, &why)) << what << ": " << why;
}

TEST(Records, EveryRecordCoversItsBytesExactly) {
    expect_layout(thing_codec(), 250, "Thing");
    expect_layout(map_cell_codec(), 4, "MapCell");
    expect_layout(player_record_codec(), 1712, "PlayerRecord");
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

struct Offset {
    const char* field;
    long offset;
};

template <class R>
void expect_offsets(const pc::RecordCodec<R>& codec, std::initializer_list<Offset> offsets) {
    for (const Offset& o : offsets) EXPECT_EQ(record_field_offset(codec, o.field), o.offset) << o.field;
}

TEST(Records, KeyOffsets) {
    expect_offsets(thing_codec(), {{"next", 2}, {"kind", 4}, {"x", 6}, {"y", 8}, {"link", 22}, {"rides_tried", 24},
                                   {"queue_time", 32}, {"build_time", 62}, {"next_rider", 71}, {"owner", 79},
                                   {"mood", 84}, {"look", 90}, {"arrival_time", 92}, {"money", 112},
                                   {"treat_time", 118}, {"track_value", 122}, {"fatigue", 131}, {"route", 175},
                                   {"route_index", 211}, {"mood_updates", 214}, {"thought", 220}, {"puff_shrinking", 235}});
    expect_offsets(player_record_codec(),
                   {{"save_name", 64}, {"company", 96}, {"ledger_count", 102}, {"ledger", 103}, {"credit_base", 461},
                    {"message", 465}, {"month_flag", 721}, {"bus_thing", 734}, {"entry_takings", 754},
                    {"income", 1198}, {"expenses", 1346}, {"month_index", 1549}, {"arrivals_history", 1551},
                    {"queueing_total", 1613}, {"share_buy_time", 1623}, {"research_progress", 1643},
                    {"research_target", 1667}, {"loan_mode", 1696}, {"rival_count", 1697}, {"start_cash_choice", 1699}});
    expect_offsets(company_record_codec(), {{"cash", 10}, {"loan", 18}, {"month_start_cash", 22}, {"history", 55},
                                            {"rank_place", 148}, {"shares_held", 162}, {"month_profit", 242},
                                            {"cash_history", 246}, {"value_history", 390}, {"place_history", 534}});
    expect_offsets(park_stats_codec(), {{"entry_price", 29}, {"visitors_this_year", 42}, {"bus_capacity", 57},
                                        {"stock_limit", 60}, {"shares_total", 83}, {"share_price", 87},
                                        {"promotion_on", 103}, {"ride_count", 114}, {"staff_count", 174},
                                        {"research_rate", 250}, {"research_points", 262}, {"research_spent", 274}});
    expect_offsets(player_command_codec(), {{"player", 8}, {"code", 9}, {"arg1", 10}, {"arg2", 12}});
    expect_offsets(ride_type_codec(), {{"type", 34}, {"footprint_tiles", 96}, {"border_masks", 140}, {"price", 162},
                                       {"research_cost", 168}, {"icon_anim", 189}, {"flags", 195},
                                       {"research_level", 196}, {"built_count", 197}});
    expect_offsets(shop_type_codec(), {{"cell_anims", 43}, {"cell_offsets", 55}, {"build_cost", 67},
                                       {"research_cost", 92}, {"flags", 94}, {"stock_order", 95}});
    expect_offsets(staff_type_codec(), {{"wage", 36}, {"staff_class", 44}, {"speed", 49}, {"hired_count", 51}});
    expect_offsets(scenery_type_codec(), {{"placement", 38}, {"research_cost", 44}, {"flags", 52}, {"placed_count", 54}});
}

TEST(Records, ByteImagesAreLittleEndianAndRoundTrip) {
    Thing t;
    t.prev = -2;
    t.x = 0x1234;
    t.kind = M_STAFF;
    t.arrival_time = -1;
    t.route[15] = -1;
    t.spare_236[13] = 0xAB;
    const auto bytes = record_encode(thing_codec(), t);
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
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = std::uint8_t(i * 37 + 11);
    PlayerRecord p;
    ASSERT_TRUE(record_decode(player_record_codec(), image, p));
    EXPECT_EQ(record_encode(player_record_codec(), p), image);
    EXPECT_EQ(p.ledger[0].category, image[103]);
    EXPECT_EQ(p.ledger[1].amount, std::int32_t(image[113] | image[114] << 8 | image[115] << 16 | image[116] << 24));

    std::vector<std::uint8_t> company(586), park(574);
    for (std::size_t i = 0; i < company.size(); ++i) company[i] = std::uint8_t(i ^ 0x5A);
    for (std::size_t i = 0; i < park.size(); ++i) park[i] = std::uint8_t(i * 7);
    CompanyRecord c;
    ParkStats s;
    ASSERT_TRUE(record_decode(company_record_codec(), company, c));
    ASSERT_TRUE(record_decode(park_stats_codec(), park, s));
    EXPECT_EQ(record_encode(company_record_codec(), c), company);
    EXPECT_EQ(record_encode(park_stats_codec(), s), park);
}

TEST(Records, TooFewBytesLeaveTheRecordAlone) {
    MapCell cell{5, 6, 7};
    const std::vector<std::uint8_t> short_image = {1, 2, 3};
    EXPECT_FALSE(record_decode(map_cell_codec(), short_image, cell));
    EXPECT_EQ(cell.first, 5);
}

}  // namespace
}  // namespace wendmoor
