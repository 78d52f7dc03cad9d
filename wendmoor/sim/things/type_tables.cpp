/*
 * Builds the template tables from compact constant rows and describes the packed byte layout of
 * each record type. Data flows one way: a row array goes through its make function into a
 * TypeTables value, type_templates keeps one such value for the program's run, and
 * type_templates_copy overwrites a park's live tables from it. The copy takes whatever the shared
 * templates hold at that moment, so names have to be written into them before it runs. Row
 * position carries meaning, because a ride or shop link is the row index times the record size.
 */
#include "wendmoor/sim/things/type_tables.h"

namespace wendmoor {

using pc::field;

// The codec is built on the first call and every later call returns the same object by reference.
// It pairs members with byte offsets instead of relying on the struct's memory layout: follow_tool
// is two bytes wide at odd offset 179, where the compiler would insert padding.
const pc::RecordCodec<RideType>& ride_type_codec() {
    using R = RideType;
    // The offsets leave no holes, so a member's width fixes where the next one starts:
    // footprint_offsets takes 22 x 2 bytes from 52, which puts footprint_tiles at 96, and
    // built_count at 197 ends the record at 198. Changing a width or an offset changes the stored
    // format.
    static const auto codec = pc::record_table<RideType>("ride_type", ride_type_size, {
        field("name", 0, &R::name),
        field("type", 34, &R::type),
        field("idle_anim", 36, &R::idle_anim),
        field("running_anim", 38, &R::running_anim),
        field("end_anim", 40, &R::end_anim),
        field("ride_cell_offset", 42, &R::ride_cell_offset),
        field("ride_frac_x", 44, &R::ride_frac_x),
        field("ride_frac_y", 45, &R::ride_frac_y),
        field("entrance_sprite", 46, &R::entrance_sprite),
        field("entrance_offset", 48, &R::entrance_offset),
        field("exit_offset", 50, &R::exit_offset),
        field("footprint_offsets", 52, &R::footprint_offsets),
        field("footprint_tiles", 96, &R::footprint_tiles),
        field("border_masks", 140, &R::border_masks),
        field("price", 162, &R::price),
        field("capacity", 164, &R::capacity),
        field("wear_limit", 166, &R::wear_limit),
        field("appeal", 167, &R::appeal),
        field("research_cost", 168, &R::research_cost),
        field("cycle_length", 170, &R::cycle_length),
        field("panel_value", 172, &R::panel_value),
        field("start_state", 174, &R::start_state),
        field("field_175", 175, &R::field_175),
        field("seat_style", 177, &R::seat_style),
        field("rider_kind", 178, &R::rider_kind),
        field("follow_tool", 179, &R::follow_tool),
        field("music", 181, &R::music),
        field("speed", 182, &R::speed),
        field("field_183", 183, &R::field_183),
        field("piece_cost", 184, &R::piece_cost),
        field("extra_anim", 186, &R::extra_anim),
        field("look", 188, &R::look),
        field("icon_anim", 189, &R::icon_anim),
        field("visit_bit", 191, &R::visit_bit),
        field("field_192", 192, &R::field_192),
        field("wreck_kind", 194, &R::wreck_kind),
        field("flags", 195, &R::flags),
        field("research_level", 196, &R::research_level),
        field("built_count", 197, &R::built_count),
    });
    return codec;
}

const pc::RecordCodec<ShopType>& shop_type_codec() {
    using S = ShopType;
    // From cell_anims on, many two-byte members sit at odd offsets: six entries from 43 end at 55,
    // and six more end at 67. The four raw bytes of field_88 fill 88 to 91, so nothing between the
    // named members is dropped.
    static const auto codec = pc::record_table<ShopType>("shop_type", shop_type_size, {
        field("name", 0, &S::name),
        field("type", 34, &S::type),
        field("kind", 36, &S::kind),
        field("class_flags", 37, &S::class_flags),
        field("icon_anim", 38, &S::icon_anim),
        field("served_anim", 40, &S::served_anim),
        field("cell_count", 42, &S::cell_count),
        field("cell_anims", 43, &S::cell_anims),
        field("cell_offsets", 55, &S::cell_offsets),
        field("build_cost", 67, &S::build_cost),
        field("base_price", 69, &S::base_price),
        field("price", 71, &S::price),
        field("field_73", 73, &S::field_73),
        field("field_75", 75, &S::field_75),
        field("start_state", 77, &S::start_state),
        field("need_a", 78, &S::need_a),
        field("need_b", 79, &S::need_b),
        field("service_bit", 80, &S::service_bit),
        field("carried_anim", 82, &S::carried_anim),
        field("litter_bits", 84, &S::litter_bits),
        field("win_chance", 85, &S::win_chance),
        field("effect_case", 86, &S::effect_case),
        field("effect_amount", 87, &S::effect_amount),
        field("field_88", 88, &S::field_88),
        field("research_cost", 92, &S::research_cost),
        field("flags", 94, &S::flags),
        field("stock_order", 95, &S::stock_order),
        field("built_count", 96, &S::built_count),
        field("game_value", 97, &S::game_value),
        field("field_98", 98, &S::field_98),
    });
    return codec;
}

const pc::RecordCodec<SceneryType>& scenery_type_codec() {
    using C = SceneryType;
    // The nine single bytes from start_state at 46 to placed_count at 54 close the record at 55
    // bytes.
    static const auto codec = pc::record_table<SceneryType>("scenery_type", scenery_type_size, {
        field("name", 0, &C::name),
        field("type", 34, &C::type),
        field("icon_anim", 36, &C::icon_anim),
        field("placement", 38, &C::placement),
        field("price", 40, &C::price),
        field("tool", 42, &C::tool),
        field("research_cost", 44, &C::research_cost),
        field("start_state", 46, &C::start_state),
        field("field_47", 47, &C::field_47),
        field("ground_tile", 48, &C::ground_tile),
        field("use_time", 49, &C::use_time),
        field("dirt_limit", 50, &C::dirt_limit),
        field("cell_limit", 51, &C::cell_limit),
        field("flags", 52, &C::flags),
        field("field_53", 53, &C::field_53),
        field("placed_count", 54, &C::placed_count),
    });
    return codec;
}

const pc::RecordCodec<StaffType>& staff_type_codec() {
    using F = StaffType;
    // The members kept as plain field numbers still need their entries, since they hold bytes 48
    // and 50 of the 52.
    static const auto codec = pc::record_table<StaffType>("staff_type", staff_type_size, {
        field("name", 0, &F::name),
        field("type", 34, &F::type),
        field("wage", 36, &F::wage),
        field("walk_anim", 38, &F::walk_anim),
        field("idle_anim", 40, &F::idle_anim),
        field("work_anim", 42, &F::work_anim),
        field("staff_class", 44, &F::staff_class),
        field("panel_value", 46, &F::panel_value),
        field("field_48", 48, &F::field_48),
        field("speed", 49, &F::speed),
        field("field_50", 50, &F::field_50),
        field("hired_count", 51, &F::hired_count),
    });
    return codec;
}

const pc::RecordCodec<PathStyle>& path_style_codec() {
    using P = PathStyle;
    // The one-byte pad at 10 makes the record 11 bytes, an odd size that the struct in memory
    // cannot have.
    static const auto codec = pc::record_table<PathStyle>("path_style", path_style_size, {
        field("type", 0, &P::type),
        field("icon_anim", 2, &P::icon_anim),
        field("base", 4, &P::base),
        field("price", 6, &P::price),
        field("tool", 8, &P::tool),
        field("pad", 10, &P::pad),
    });
    return codec;
}

const pc::RecordCodec<QueueStyle>& queue_style_codec() {
    using Q = QueueStyle;
    // As with the path styles, the trailing pad byte belongs to the record and brings it to 7
    // bytes.
    static const auto codec = pc::record_table<QueueStyle>("queue_style", queue_style_size, {
        field("type", 0, &Q::type),
        field("base_tile", 2, &Q::base_tile),
        field("price", 4, &Q::price),
        field("pad", 6, &Q::pad),
    });
    return codec;
}

namespace {

// The 4 by 4 block the cycle rides stand on.
constexpr std::array<std::int16_t, 16> block_offsets = {-192, -193, -194, -195, -128, -129, -130, -131,
                                                        -64,  -65,  -66,  -67,  0,    -1,   -2,   -3};
// Runs parallel to block_offsets: entry i is the tile for the cell at offset i. The corners are
// 165, 164, 166 and 163, and the four inner cells share 171, the tile a one-cell ride also uses.
constexpr std::array<std::int16_t, 16> block_tiles = {165, 170, 170, 164, 167, 171, 171, 169,
                                                      167, 171, 171, 169, 166, 168, 168, 163};
// One bit for each outer side of the block: 1 for the -192 row, 2 for the column at 0, 4 for the
// row at 0 and 8 for the column at -3. Corners add two bits, so the last cell has 4 + 8 = 12, and
// the inner cells have 0.
constexpr std::array<std::uint8_t, 16> block_masks = {3, 1, 1, 9, 2, 0, 0, 8, 2, 0, 0, 8, 6, 4, 4, 12};

// The columns that differ between rides; make_ride supplies the rest. Rows are filled by position,
// so a member moved here needs the same move in every row of ride_rows.
struct RideRow {
    std::int16_t type;
    std::uint8_t start_state;
    std::uint16_t price, piece_cost;
    std::int16_t capacity, cycle;
    std::uint8_t wear_limit, appeal;
    std::uint16_t research;
    std::uint8_t music;
    std::int16_t tool;
    bool available;
    std::uint16_t idle, running, end, icon;
    std::uint8_t visit_bit, rider_kind, seat_style, wreck_kind;
    bool one_cell;
};

// Array order is table order, and links count rows. A ride inserted before the end shifts the
// links of all rides after it, so new rows belong at the end.
constexpr RideRow ride_rows[] = {
    {30, 2, 4000, 0, 1, 1300, 80, 25, 0, 5, 5, true, 355, 385, 385, 355, 1, 255, 5, 1, false},
    {101, 2, 20000, 0, 5, 1250, 80, 35, 0, 4, 5, true, 325, 333, 392, 325, 5, 255, 5, 5, false},
    {21, 4, 5000, 500, 25, 1000, 80, 65, 21, 9, 4, false, 0, 0, 0, 316, 7, 0, 3, 7, true},
    {18, 2, 5000, 0, 4, 600, 80, 10, 0, 1, 5, true, 95, 0, 0, 95, 13, 255, 0, 13, false},
    {20, 2, 2000, 0, 4, 300, 40, 30, 0, 15, 5, true, 96, 96, 463, 96, 14, 255, 9, 14, false},
    {212, 2, 17000, 0, 6, 600, 80, 45, 38, 17, 5, false, 363, 363, 363, 363, 20, 255, 0, 21, false},
};

// Starts from a RideType whose members are all zero, so what is not set here, such as the name,
// research_level and built_count, stays zero in the template.
RideType make_ride(const RideRow& r) {
    RideType t;
    t.type = r.type;
    t.idle_anim = r.idle;
    t.running_anim = r.running;
    t.end_anim = r.end;
    t.entrance_sprite = 1;
    t.exit_offset = no_exit;
    if (r.one_cell) {
        // One cell, bordered on every side; the loop of line pieces lies beside it.
        t.ride_cell_offset = 0;
        t.ride_frac_x = 128;
        t.ride_frac_y = 128;
        t.entrance_offset = 0;
        t.footprint_offsets[0] = 0;
        t.footprint_tiles[0] = 171;
        t.border_masks[0] = 15;
    } else {
        // -66 is one row of 64 and two columns back from the clicked cell, which lands on entry 10
        // of block_offsets, one of the four inner cells.
        t.ride_cell_offset = -66;
        t.ride_frac_x = 128;
        t.ride_frac_y = 255;
        t.entrance_offset = 0;
        // Fills 16 of the 22 entries. The other six keep tile 0, which marks them unused; the
        // offset cannot tell, because 0 is also the real offset of entry 12.
        for (std::size_t i = 0; i < block_offsets.size(); ++i) {
            t.footprint_offsets[i] = block_offsets[i];
            t.footprint_tiles[i] = block_tiles[i];
            t.border_masks[i] = block_masks[i];
        }
    }
    t.price = r.price;
    t.capacity = r.capacity;
    t.wear_limit = r.wear_limit;
    t.appeal = r.appeal;
    t.research_cost = r.research;
    t.cycle_length = r.cycle;
    t.panel_value = 6;
    t.start_state = r.start_state;
    t.seat_style = r.seat_style;
    t.rider_kind = r.rider_kind;
    t.follow_tool = r.tool;
    t.music = r.music;
    t.speed = 4;
    t.piece_cost = r.piece_cost;
    t.icon_anim = r.icon;
    t.visit_bit = r.visit_bit;
    t.field_192 = 1000;
    t.wreck_kind = r.wreck_kind;
    t.flags = r.available ? type_available : 0;
    return t;
}

// Positional like RideRow. One anim column feeds both the icon and the first cell's animation in
// make_shop.
struct ShopRow {
    std::int16_t type;
    std::uint8_t kind, class_flags;
    std::uint16_t build_cost, base_price, price;
    std::int8_t stock_order;
    bool available;
    std::uint16_t anim, served, field_75;
    std::uint8_t field_98;
    // Not settled by the shipped data; ours (see docs/wendmoor-type-tables.md).
    std::uint16_t research;
    std::int8_t need_a, need_b;
    std::uint16_t service_bit;
    std::uint8_t litter_bits;
};

// Braces reject a constant that does not fit its column, so a price typed into a one-byte column
// fails to compile. A swap between two columns of the same type, such as base_price and price,
// goes through.
constexpr ShopRow shop_rows[] = {
    {33, 1, 3, 2000, 20, 25, 0, true, 294, 185, 59, 0, 0, 30, 20, 0, 1},
    {34, 1, 1, 3000, 35, 45, 1, false, 295, 185, 64, 1, 20, 50, 0, 0, 1},
    {32, 2, 2, 3000, 30, 40, 3, false, 104, 185, 58, 4, 25, 0, 50, 0, 2},
    {228, 4, 4, 2000, 10, 15, -1, true, 426, 0, 61, 8, 0, 0, 0, 1, 0},
};

ShopType make_shop(const ShopRow& r) {
    ShopType t;
    t.type = r.type;
    t.kind = r.kind;
    t.class_flags = r.class_flags;
    t.icon_anim = r.anim;
    t.served_anim = r.served;
    // Three cells are occupied: the clicked one and its neighbours at -1 and +1. Only
    // cell_anims[0] is set, so just the clicked cell gets a shop thing, and the last three offsets
    // lie beyond cell_count.
    t.cell_count = 3;
    t.cell_anims[0] = r.anim;
    t.cell_offsets = {0, -1, 1, 0, 0, 0};
    t.build_cost = r.build_cost;
    t.base_price = r.base_price;
    t.price = r.price;
    t.field_73 = 40;
    t.field_75 = r.field_75;
    t.start_state = 2;
    t.need_a = r.need_a;
    t.need_b = r.need_b;
    t.service_bit = r.service_bit;
    t.litter_bits = r.litter_bits;
    t.research_cost = r.research;
    t.flags = r.available ? type_available : 0;
    t.stock_order = r.stock_order;
    t.field_98 = r.field_98;
    return t;
}

// placement is signed because the rows with tool 7 carry negative static ids, while the other
// tools use positive tile or animation numbers.
struct SceneryRow {
    std::int16_t type;
    std::int16_t placement;
    std::uint16_t price, tool, research, icon;
    std::uint8_t start_state, ground, use_time, dirt_limit, cell_limit, field_53;
    bool available;
};

// The feature rows repeat their icon number as placement, and only they set the start state,
// ground tile, use time and limits. All 15 rows have a type other than 0, which keeps the count of
// rows in use from stopping early.
constexpr SceneryRow scenery_rows[] = {
    {36, -1, 100, 7, 31, 110, 0, 0, 0, 0, 0, 0, false},
    {37, -2, 200, 7, 41, 111, 0, 0, 0, 0, 0, 1, false},
    {38, -3, 50, 7, 25, 112, 0, 0, 0, 0, 0, 2, false},
    {39, -4, 75, 7, 0, 313, 0, 0, 0, 0, 0, 3, false},
    {40, -5, 75, 7, 10, 314, 0, 0, 0, 0, 0, 4, false},
    {41, -6, 100, 7, 0, 315, 0, 0, 0, 0, 0, 5, false},
    {172, -7, 150, 7, 15, 113, 0, 0, 0, 0, 0, 6, false},
    {171, -8, 200, 7, 45, 114, 0, 0, 0, 0, 0, 7, false},
    {173, -9, 50, 7, 21, 115, 0, 0, 0, 0, 0, 8, false},
    {272, -11, 200, 7, 51, 534, 0, 0, 0, 0, 0, 9, false},
    {42, 184, 2000, 12, 0, 431, 0, 0, 0, 0, 0, 10, false},
    {45, 53, 75, 1, 55, 428, 0, 0, 0, 0, 0, 13, false},
    {46, 69, 60, 1, 18, 429, 0, 0, 0, 0, 0, 14, false},
    // The cell limits of the two features are ours.
    {300, 593, 2000, 15, 32, 593, 2, 103, 50, 50, 4, 15, false},
    {320, 632, 750, 15, 0, 632, 2, 103, 150, 20, 4, 16, true},
};

// The name, field_47 and placed_count are left at their zero defaults.
SceneryType make_scenery(const SceneryRow& r) {
    SceneryType t;
    t.type = r.type;
    t.icon_anim = r.icon;
    t.placement = r.placement;
    t.price = r.price;
    t.tool = r.tool;
    t.research_cost = r.research;
    t.start_state = r.start_state;
    t.ground_tile = r.ground;
    t.use_time = r.use_time;
    t.dirt_limit = r.dirt_limit;
    t.cell_limit = r.cell_limit;
    t.flags = r.available ? type_available : 0;
    t.field_53 = r.field_53;
    return t;
}

// All columns after type share one type, so the compiler cannot notice two of them swapped.
struct StaffRow {
    std::int16_t type;
    std::uint16_t wage, walk, idle, work, staff_class, panel;
};

constexpr StaffRow staff_rows[] = {
    {52, 50, 72, 336, 76, 2, 8},
    {56, 250, 186, 199, 199, 8, 12},
    {57, 100, 191, 191, 195, 22, 13},
};

// Sets the same speed of 16 for all staff; field_48, field_50 and hired_count stay 0.
StaffType make_staff(const StaffRow& r) {
    StaffType t;
    t.type = r.type;
    t.wage = r.wage;
    t.walk_anim = r.walk;
    t.idle_anim = r.idle;
    t.work_anim = r.work;
    t.staff_class = r.staff_class;
    t.panel_value = r.panel;
    t.speed = 16;
    return t;
}

}  // namespace

// Makes a fresh value on each call, so changes to the result never reach the shared templates.
TypeTables type_templates_shipped() {
    TypeTables t;
    // The index is not checked against the table, so the row array must not outgrow it: 6 of 32
    // rides are used here. The untouched rows keep type 0, and the first of them ends the table.
    for (std::size_t i = 0; i < std::size(ride_rows); ++i) t.rides[i] = make_ride(ride_rows[i]);
    for (std::size_t i = 0; i < std::size(shop_rows); ++i) t.shops[i] = make_shop(shop_rows[i]);
    for (std::size_t i = 0; i < std::size(scenery_rows); ++i) t.scenery[i] = make_scenery(scenery_rows[i]);
    for (std::size_t i = 0; i < std::size(staff_rows); ++i) t.staff[i] = make_staff(staff_rows[i]);
    // Values follow the member order of PathStyle: type, icon, base, price, tool, pad. The fourth
    // row stays zero and ends the table.
    t.paths[0] = PathStyle{47, 430, 85, 50, 2, 0};
    t.paths[1] = PathStyle{49, 599, 599, 200, 13, 0};
    t.paths[2] = PathStyle{50, 433, 173, 220, 14, 0};
    t.queues[0] = QueueStyle{51, 121, 50, 0};
    return t;
}

// Returns the one writable instance, filled on the first call. Whatever a caller writes stays for
// the rest of the run and reaches every park copied later.
TypeTables& type_templates() {
    static TypeTables templates = type_templates_shipped();
    return templates;
}

RideType* ride_type_of_link(TypeTables& t, std::uint16_t link) {
    // Both tests are needed. 199 leaves a remainder of 1 and points between rows, while 32 x 198 =
    // 6336 divides evenly but names row 32, one past the last. A row with type 0 still passes, so
    // callers that need a filled row must look at its type.
    if (link % ride_type_size != 0 || link / ride_type_size >= std::size_t(ride_type_rows)) return nullptr;
    return &t.rides[link / ride_type_size];
}

ShopType* shop_type_of_link(TypeTables& t, std::uint16_t link) {
    // Same checks with 99-byte rows: 297 gives row 3, and 17 x 99 = 1683 is refused.
    if (link % shop_type_size != 0 || link / shop_type_size >= std::size_t(shop_type_rows)) return nullptr;
    return &t.shops[link / shop_type_size];
}

ResearchTotals type_templates_copy(TypeTables& live) {
    // The tables are held by value, so this assignment copies every row and discards all counts
    // and research progress in the old live tables. The sums must follow it, because they read the
    // live rows.
    live = type_templates();
    ResearchTotals totals;
    // Costs are summed unscaled in the rows and scaled here: the shipped rides give 21 x 256 + 38
    // x 256 = 15104. Even 32 rows at the largest 16-bit cost stay within 32 bits.
    for (int i = 0; i < type_rows_used(live.rides); ++i) totals.rides += std::int32_t(live.rides[i].research_cost) * 256;
    for (int i = 0; i < type_rows_used(live.shops); ++i) totals.shops += std::int32_t(live.shops[i].research_cost) * 256;
    for (int i = 0; i < type_rows_used(live.scenery); ++i)
        totals.scenery += std::int32_t(live.scenery[i].research_cost) * 64;
    return totals;
}

}  // namespace wendmoor
