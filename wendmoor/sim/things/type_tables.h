// The type tables: everything the player can build or hire is a row of one
// of them. The program carries a template of each; a new park copies them
// into the live tables, which research and building change and saved games
// store whole. A table ends at its first row with type number 0 (path and
// queue styles: 0 or -1).
#pragma once
#include <array>
#include <cstdint>
#include <type_traits>

#include "pc/record_codec.h"

namespace wendmoor {

constexpr int ride_type_rows = 32;
constexpr int shop_type_rows = 17;
constexpr int scenery_type_rows = 19;
constexpr int staff_type_rows = 9;
constexpr int path_style_rows = 4;
constexpr int queue_style_rows = 2;

constexpr std::size_t ride_type_size = 198;
constexpr std::size_t shop_type_size = 99;
constexpr std::size_t scenery_type_size = 55;
constexpr std::size_t staff_type_size = 52;
constexpr std::size_t path_style_size = 11;
constexpr std::size_t queue_style_size = 7;

constexpr std::int16_t roller_coaster_type = 219;
constexpr std::int16_t no_exit = -9999;

// Availability flags of ride, shop and scenery rows.
constexpr std::uint8_t type_available = 0x01;
constexpr std::uint8_t type_announce = 0x02;
constexpr std::uint8_t type_improved = 0x04;

using TypeText = std::array<char, 34>;

struct RideType {
    TypeText name{};
    std::int16_t type = 0;                 // also the text number of the name
    std::uint16_t idle_anim = 0;
    std::uint16_t running_anim = 0;
    std::uint16_t end_anim = 0;
    std::int16_t ride_cell_offset = 0;     // the ride thing's cell from the clicked cell
    std::uint8_t ride_frac_x = 0;
    std::uint8_t ride_frac_y = 0;
    std::int16_t entrance_sprite = 0;      // 0: the entrance has no sprite
    std::int16_t entrance_offset = 0;
    std::int16_t exit_offset = 0;          // no_exit none
    std::array<std::int16_t, 22> footprint_offsets{};
    std::array<std::int16_t, 22> footprint_tiles{};    // 0: entry unused
    std::array<std::uint8_t, 22> border_masks{};
    std::uint16_t price = 0;
    std::int16_t capacity = 0;
    std::uint8_t wear_limit = 0;
    std::uint8_t appeal = 0;
    std::uint16_t research_cost = 0;
    std::int16_t cycle_length = 0;
    std::int16_t panel_value = 0;
    std::uint8_t start_state = 0;
    std::array<std::uint8_t, 2> field_175{};  // kept as stored
    std::uint8_t seat_style = 0;           // kept as stored
    std::uint8_t rider_kind = 0;
    std::int16_t follow_tool = 0;
    std::uint8_t music = 0;
    std::uint8_t speed = 0;
    std::uint8_t field_183 = 0;            // kept as stored
    std::uint16_t piece_cost = 0;
    std::uint16_t extra_anim = 0;
    std::uint8_t look = 0;
    std::uint16_t icon_anim = 0;
    std::uint8_t visit_bit = 0;
    std::uint16_t field_192 = 0;           // kept as stored
    std::uint8_t wreck_kind = 0;           // how a worn-out ride ends (3 smokes first, 14 flies off)
    std::uint8_t flags = 0;
    std::uint8_t research_level = 0;
    std::uint8_t built_count = 0;
};

struct ShopType {
    TypeText name{};
    std::int16_t type = 0;
    std::uint8_t kind = 0;                 // 1, 2, 4 or 8
    std::uint8_t class_flags = 0;          // 1 food, 2 drink, 4 service, 8 game of chance
    std::uint16_t icon_anim = 0;
    std::uint16_t served_anim = 0;
    std::uint8_t cell_count = 0;
    std::array<std::uint16_t, 6> cell_anims{};     // 0: no shop thing there
    std::array<std::int16_t, 6> cell_offsets{};
    std::uint16_t build_cost = 0;
    std::uint16_t base_price = 0;
    std::uint16_t price = 0;
    std::uint16_t field_73 = 0;            // kept as stored
    std::uint16_t field_75 = 0;            // kept as stored
    std::uint8_t start_state = 0;
    std::int8_t need_a = 0;
    std::int8_t need_b = 0;
    std::uint16_t service_bit = 0;
    std::uint16_t carried_anim = 0;
    std::uint8_t litter_bits = 0;
    std::uint8_t win_chance = 0;
    std::uint8_t effect_case = 0;
    std::uint8_t effect_amount = 0;
    std::array<std::uint8_t, 4> field_88{};  // kept as stored
    std::uint16_t research_cost = 0;
    std::uint8_t flags = 0;
    std::int8_t stock_order = 0;           // -1 none
    std::uint8_t built_count = 0;
    std::uint8_t game_value = 0;
    std::uint8_t field_98 = 0;             // kept as stored
};

struct SceneryType {
    TypeText name{};
    std::int16_t type = 0;
    std::uint16_t icon_anim = 0;
    std::int16_t placement = 0;            // static id, base tile or animation base
    std::uint16_t price = 0;
    std::uint16_t tool = 0;                // 7 static, 1 joined, 12 land, 15 feature
    std::uint16_t research_cost = 0;
    std::uint8_t start_state = 0;
    std::uint8_t field_47 = 0;             // kept as stored
    std::uint8_t ground_tile = 0;
    std::uint8_t use_time = 0;
    std::uint8_t dirt_limit = 0;
    std::uint8_t cell_limit = 0;
    std::uint8_t flags = 0;
    std::uint8_t field_53 = 0;             // kept as stored
    std::uint8_t placed_count = 0;
};

struct StaffType {
    TypeText name{};
    std::int16_t type = 0;
    std::uint16_t wage = 0;
    std::uint16_t walk_anim = 0;           // + direction
    std::uint16_t idle_anim = 0;           // + direction
    std::uint16_t work_anim = 0;           // also the catalogue icon
    std::uint16_t staff_class = 0;         // also the start state
    std::uint16_t panel_value = 0;
    std::uint8_t field_48 = 0;
    std::uint8_t speed = 0;
    std::uint8_t field_50 = 0;
    std::uint8_t hired_count = 0;
};

struct PathStyle {
    std::int16_t type = 0;
    std::uint16_t icon_anim = 0;
    std::uint16_t base = 0;  // base tile or animation base
    std::uint16_t price = 0;
    std::uint16_t tool = 0;
    std::uint8_t pad = 0;
};

struct QueueStyle {
    std::int16_t type = 0;
    std::uint16_t base_tile = 0;
    std::uint16_t price = 0;
    std::uint8_t pad = 0;
};

const pc::RecordCodec<RideType>& ride_type_codec();
const pc::RecordCodec<ShopType>& shop_type_codec();
const pc::RecordCodec<SceneryType>& scenery_type_codec();
const pc::RecordCodec<StaffType>& staff_type_codec();
const pc::RecordCodec<PathStyle>& path_style_codec();
const pc::RecordCodec<QueueStyle>& queue_style_codec();

struct TypeTables {
    std::array<RideType, ride_type_rows> rides{};
    std::array<ShopType, shop_type_rows> shops{};
    std::array<SceneryType, scenery_type_rows> scenery{};
    std::array<StaffType, staff_type_rows> staff{};
    std::array<PathStyle, path_style_rows> paths{};
    std::array<QueueStyle, queue_style_rows> queues{};
};

// The program's templates (the game set-up writes the names into them).
TypeTables& type_templates();
// The templates as the program carries them, before any name is written.
TypeTables type_templates_shipped();

// Rows in use: up to the first row with type number 0 (path and queue
// styles: 0 or -1), never past the table.
template <class Row, std::size_t N>
int type_rows_used(const std::array<Row, N>& rows) {
    int n = 0;
    while (n < int(N) && rows[n].type != 0 && !(std::is_same_v<Row, PathStyle> && rows[n].type == -1) &&
           !(std::is_same_v<Row, QueueStyle> && rows[n].type == -1))
        ++n;
    return n;
}

// A thing's link to its ride or shop row is the row's byte offset; these
// turn it back into a row, or nullptr when it points outside the table or
// between rows.
RideType* ride_type_of_link(TypeTables& t, std::uint16_t link);
ShopType* shop_type_of_link(TypeTables& t, std::uint16_t link);

// Research totals of a new park: the sums over the rows in use of each
// ride's research cost x 256, each shop's x 256 and each scenery type's x 64.
struct ResearchTotals {
    std::int32_t rides = 0, shops = 0, scenery = 0;
};

// Copies the templates whole into the live tables and returns the research
// totals of the copied rows.
ResearchTotals type_templates_copy(TypeTables& live);

}  // namespace wendmoor
