/*
 * Holds the game's cities in an array sorted by x and then y, and reads and writes it in three
 * forms: map, saved game and exchange. The sort order lets citylist_search find a cell by halving
 * and tells citylist_add where to insert. A map file also carries a table of travel costs, one
 * byte for each pair of cities, in the order of the file. citylist_read therefore adds the cities
 * first and then rearranges the table to match their final indices. Read and write errors are
 * counted rather than thrown, and the count is left in the list.
 */
#include "pirovane/world/citylist.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "pc/int_math.h"
#include "pirovane/gui/progress.h"
#include "pirovane/pending.h"
#include "pirovane/platform/fatal.h"
#include "pirovane/platform/memory.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/world/route.h"

namespace pirovane {

using pc::field;

namespace {

// Bits, so that one table entry can belong to several forms; they are separate from the city_form
// values that callers pass.
enum FormMask { in_map = 1, in_saved = 2, in_exchange = 4 };

struct TailEntry {
    pc::Field<CityRecord> field;
    int forms;
};

// The order of the entries is the order of the bytes in the file, so moving, adding or resizing
// one changes every form it belongs to. The offsets are all 0 because record_packed lays the
// fields end to end.
const std::vector<TailEntry>& tail_table() {
    static const std::vector<TailEntry> table = {
        {field("price", 0, 2, &CityRecord::price), in_map | in_saved | in_exchange},
        {field("base_price", 0, 2, &CityRecord::base_price), in_map | in_saved},
        {field("stock", 0, 2, &CityRecord::stock), in_map | in_saved | in_exchange},
        {field("normal_stock", 0, 2, &CityRecord::normal_stock), in_map | in_saved},
        {field("availability", 0, 1, &CityRecord::availability), in_map | in_saved},
        {field("good_flags", 0, 1, &CityRecord::good_flags), in_map | in_saved},
        {field("culture", 0, 1, &CityRecord::culture), in_map | in_saved},
        {field("relic", 0, 1, &CityRecord::relic), in_saved | in_exchange},
        {field("relic_factor", 0, 1, &CityRecord::relic_factor), in_saved | in_exchange},
        {field("plague", 0, 1, &CityRecord::plague), in_saved | in_exchange},
        {field("hire", 0, 1, &CityRecord::hire), in_map | in_saved | in_exchange},
        {field("open_to", 0, 1, &CityRecord::open_to), in_map | in_saved | in_exchange},
        {field("holder", 0, 1, &CityRecord::holder), in_map | in_saved | in_exchange},
        {field("damage", 0, 4, &CityRecord::damage), in_map | in_saved | in_exchange},
        {field("max_stock", 0, 1, &CityRecord::max_stock), in_saved | in_exchange},
        {field("warehouse_goods", 0, 1, &CityRecord::warehouse_goods), in_saved | in_exchange},
        {field("warehouse_quantity", 0, 2, &CityRecord::warehouse_quantity), in_saved | in_exchange},
        {field("warehouse_slots", 0, 1, &CityRecord::warehouse_slots), in_saved | in_exchange},
    };
    return table;
}

// Picks the fields of one form and keeps their order; reader and writer share the result, so the
// two cannot drift apart.
pc::RecordCodec<CityRecord> make_tail(int mask) {
    std::vector<pc::Field<CityRecord>> fields;
    for (const auto& e : tail_table())
        if (e.forms & mask) fields.push_back(e.field);
    return pc::record_packed("city", std::move(fields));
}

// The write modes have their own numbering. Mode 3, which also writes the travel table, falls to
// the map form by default.
int form_of_write_mode(int mode) {
    switch (mode) {
        case 1: return city_form_saved;
        case 2: return city_form_exchange;
        default: return city_form_map;
    }
}

bool position_on_map(int x, int y) { return x >= 0 && x < world.width && y >= 0 && y < world.height; }

// Values that later rules use as sizes or indices; a bad one counts a
// failure and is made harmless until the caller gives the load up.
int check_city(CityRecord& c, int mode) {
    int failures = 0;
    // The exchange form does not carry culture, so there is nothing newly read to check.
    if (mode != city_form_exchange && c.culture > 3) {
        ++failures;
        c.culture = 0;
    }
    for (auto& h : c.hire) {
        // The low seven bits are a unit type from 0 to 14 and the top bit may be set: 14 and 142
        // pass, 15 and 143 do not. 255 is the end mark, so a bad entry also ends the list there.
        if (h != 255 && (h & 127) > 14) {
            ++failures;
            h = 255;
        }
    }
    if (c.damage < 0) {
        ++failures;
        c.damage = 0;
    }
    if (mode == city_form_map) return failures;
    if (c.holder > 6) {
        ++failures;
        c.holder = 4;
    }
    for (int p = 0; p < 4; ++p) {
        if (c.warehouse_slots[p] > 32) {
            ++failures;
            c.warehouse_slots[p] = 0;
        }
        for (auto& slot : c.warehouse_goods[p]) {
            // A slot stores the good's number plus one, so goods_count itself is still valid and 0
            // means empty. The upper two bits are ignored here.
            if ((slot & 63) > goods_count) {
                ++failures;
                slot = 0;
            }
        }
    }
    return failures;
}

// Makes room for ten more cities by moving the array. Pointers to records taken before the call
// are no longer valid after it, while indices still are.
void grow(CityList* list) {
    int capacity = list->capacity + 10;
    auto* fresh = static_cast<CityRecord*>(heap_alloc_retry(sizeof(CityRecord) * std::size_t(capacity)));
    if (!fresh) fatal_exit("Critical memory shortage!");
    if (list->count) std::memcpy(fresh, list->cities, sizeof(CityRecord) * std::size_t(list->count));
    mem_delete(list->cities);
    list->cities = fresh;
    list->capacity = pc::s16(capacity);
}

}  // namespace

// The position is kept apart from the tail because the name, a string, stands between the two in
// the file, and because the exchange form leaves both out.
const pc::RecordCodec<CityRecord>& city_codec_head() {
    static const auto codec = pc::record_table<CityRecord>("city position", 4, {field("x", 0, 2, &CityRecord::x), field("y", 2, 2, &CityRecord::y)});
    return codec;
}

// Each form is built on first use and then kept. An unknown form gets the map layout.
const pc::RecordCodec<CityRecord>& city_codec_tail(int form) {
    static const pc::RecordCodec<CityRecord> map_form = make_tail(in_map);
    static const pc::RecordCodec<CityRecord> saved_form = make_tail(in_saved);
    static const pc::RecordCodec<CityRecord> exchange_form = make_tail(in_exchange);
    switch (form) {
        case city_form_saved: return saved_form;
        case city_form_exchange: return exchange_form;
        default: return map_form;
    }
}

// The new list has no array yet; citylist_create or citylist_read gives it one.
CityList* citylist_new() {
    void* mem = heap_alloc_retry(sizeof(CityList));
    if (!mem) fatal_exit("Critical memory shortage!");
    return new (mem) CityList{};
}

void citylist_delete(CityList* list) {
    if (!list) return;
    citylist_destroy(list);
    mem_delete(list);
}

// Overwrites the list without freeing what it held, so a list in use must go through
// citylist_destroy first. The array is raw memory: only the first count records hold cities.
void citylist_create(CityList* list, int capacity) {
    *list = CityList{};
    list->capacity = pc::s16(std::max(capacity, 1));
    list->cities = static_cast<CityRecord*>(heap_alloc_retry(sizeof(CityRecord) * std::size_t(list->capacity)));
    if (!list->cities) fatal_exit("Critical memory shortage!");
}

void citylist_destroy(CityList* list) {
    mem_delete(list->travel);
    mem_delete(list->cities);
    list->travel = nullptr;
    list->cities = nullptr;
    list->count = 0;
    list->capacity = 0;
}

// Reads one city and returns the number of failures. In the exchange form the file names no city,
// so the caller must pass the record that the data belongs to; its position and name stay as they
// are.
int city_read(CityRecord* city, File* f, int mode) {
    int failures = 0;
    if (mode == city_form_map || mode == city_form_saved) {
        failures += bin_read_record(city_codec_head(), *city, f);
        // The cell is marked only after a good read of a position on the map, since grid_cell
        // would otherwise be asked for a cell outside it.
        if (!failures && position_on_map(city->x, city->y)) {
            std::uint32_t* cell = grid_cell(world.terrain, city->x, city->y);
            map_cell_set(city->x, city->y, *cell | cell_city, 1, 1);
        } else if (!failures) {
            ++failures;  // a city off the map
        }
        failures += bin_read_string(city->name, sizeof city->name, f);
    }
    failures += bin_read_record(city_codec_tail(mode), *city, f);
    // The map form has no warehouse fields, so they are emptied here instead of keeping what the
    // record held before.
    if (mode == city_form_map) {
        std::memset(city->warehouse_goods, 0, sizeof city->warehouse_goods);
        std::memset(city->warehouse_quantity, 0, sizeof city->warehouse_quantity);
        std::memset(city->warehouse_slots, 0, sizeof city->warehouse_slots);
    }
    failures += check_city(*city, mode);
    return failures;
}

int city_write(const CityRecord* city, File* f, int mode) {
    int form = form_of_write_mode(mode);
    int failures = 0;
    // The scaling below works on a copy, so the running game keeps its full values.
    CityRecord stored = *city;
    if (form == city_form_map) {
        // The new-game set-up multiplies them back.
        for (int g = 0; g < goods_count; ++g) {
            // The divisions drop the remainder: a base price of 105 is stored as 10, and a normal
            // stock of 1300 as 5 (1300 / 256).
            stored.base_price[g] = pc::u16(stored.base_price[g] / 10);
            stored.normal_stock[g] = pc::u16(stored.normal_stock[g] >> 8);
        }
    }
    if (form != city_form_exchange) {
        failures += bin_write_record(city_codec_head(), stored, f);
        failures += bin_write_string(stored.name, f);
    }
    failures += bin_write_record(city_codec_tail(form), stored, f);
    return failures;
}

// Fills a list from a map or a saved game. The list always ends up with an array, even when the
// file is broken, and its failures field tells the caller whether to give the load up.
void citylist_read(CityList* list, File* f, int saved_game) {
    int failures = 0;
    std::uint16_t capacity = 0, count = 0;
    failures += bin_read_u16(&capacity, f);
    failures += bin_read_u16(&count, f);
    // No two cities share a cell, so a count beyond the map's cells is a
    // broken file; the allocation follows the count, not the word.
    if (failures || count > pc::u16(world.width * world.height)) {
        citylist_create(list, 10);
        list->failures = failures ? failures : 1;
        return;
    }
    // The array is sized for the cities that can really come, with 10 as the least: capacity 500
    // and count 12 give 12, capacity 500 and count 3 give 10.
    citylist_create(list, std::max<int>(10, std::min<int>(capacity, count)));
    int form = saved_game ? city_form_saved : city_form_map;
    // Where each record of the file stood (-1 for one left out), to put
    // the travel table, which follows the file's order, into the list's
    // sorted order.
    std::vector<std::pair<int, int>> file_cells;
    bool whole = true;
    for (int i = 0; i < count; ++i) {
        CityRecord c{};
        int fails = city_read(&c, f, form);
        failures += fails;
        // Only the end of the file stops the loop. Other failures are counted and reading goes on
        // with the next record.
        if (fails && pc::crt::feof(f)) {  // the file ended
            whole = false;
            break;
        }
        if (!position_on_map(c.x, c.y)) {
            whole = false;
            continue;
        }
        // A second city on a taken cell is left out; the first stays.
        if (citylist_index_at(list, c.x, c.y) >= 0) {
            // The placeholder keeps the later entries in step with the rows of the file's table,
            // so a duplicate does not cost the whole table.
            file_cells.emplace_back(-1, -1);
            continue;
        }
        citylist_add(list, c);
        // The cell is remembered rather than the index, because each later city may be inserted in
        // front and shift the indices.
        file_cells.emplace_back(c.x, c.y);
    }
    if (saved_game) {
        failures += bin_read_u16(&list->plague_timer, f);
    } else {
        std::size_t n = count;
        // The table kept is the list's size; it can only take the file's
        // rows when every record made it into the list. Otherwise the
        // file's table is only passed over, a piece at a time: a count
        // the records did not bear out (up to the map's cells) would
        // make it many megabytes.
        const bool taken = whole && file_cells.size() == n;
        // When the table is only passed over, this is a reused buffer: 100 cities make 10000
        // bytes, read as 4096, 4096 and 1808. With no cities both sizes are 0 and the loop does
        // not run.
        std::vector<std::uint8_t> table(taken ? n * n : std::min<std::size_t>(n * n, 4096), 0);
        for (std::size_t left = n * n; left > 0;) {
            const std::size_t piece = std::min(left, table.size());
            if (bin_read_bytes(table.data(), piece, f)) {
                ++failures;
                break;
            }
            left -= piece;
        }
        // From here n counts the file's rows and m the list's. They differ when duplicates were
        // left out, so each table needs its own row width.
        std::size_t m = std::size_t(list->count);
        std::size_t bytes = std::max<std::size_t>(m * m, 1);
        list->travel = static_cast<std::uint8_t*>(heap_alloc_retry(bytes));
        if (!list->travel) fatal_exit("Critical memory shortage!");
        std::memset(list->travel, 0, bytes);
        if (taken) {
            // Translates file rows to list indices. If the file has (5, 2) before (1, 3), sorting
            // swaps them and at becomes 1, 0; the file's entry for row 0, column 1 then lands at
            // row 1, column 0.
            std::vector<int> at(n, -1);
            for (std::size_t i = 0; i < n; ++i)
                if (file_cells[i].first >= 0) at[i] = citylist_index_at(list, file_cells[i].first, file_cells[i].second);
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t j = 0; j < n; ++j)
                    if (at[i] >= 0 && at[j] >= 0) list->travel[std::size_t(at[i]) * m + std::size_t(at[j])] = table[i * n + j];
        }
    }
    list->failures = failures;
}

}  // namespace pirovane

namespace pirovane {

// Updates a list that is already loaded. The data has neither count nor positions, so both sides
// must hold the same cities in the same order.
int citylist_read_transfer(CityList* list, File* f) {
    int failures = 0;
    for (int i = 0; i < list->count; ++i) failures += city_read(&list->cities[i], f, city_form_exchange);
    failures += bin_read_u16(&list->plague_timer, f);
    list->failures = failures;
    return failures;
}

// Modes 1 and 2 end with the plague timer and mode 3 with a freshly computed travel table; any
// other mode writes the cities alone.
int citylist_write(CityList* list, File* f, int mode) {
    int failures = 0;
    int n = list->count;
    if (mode != 2) {
        // The count goes out twice because citylist_read expects a capacity before it; the written
        // capacity is just the number of cities.
        failures += bin_write_u16(pc::u16(n), f);
        failures += bin_write_u16(pc::u16(n), f);
    }
    for (int i = 0; i < n; ++i) failures += city_write(&list->cities[i], f, mode);
    if (mode == 1 || mode == 2) {
        failures += bin_write_u16(list->plague_timer, f);
    } else if (mode == 3) {
        std::size_t cells = std::size_t(n) * std::size_t(n);
        auto* table = static_cast<std::uint8_t*>(heap_alloc_retry(std::max<std::size_t>(cells, 1)));
        if (!table) {
            list->failures = 1;
            return 1;
        }
        std::memset(table, 0, std::max<std::size_t>(cells, 1));
        progress_open(nullptr, "Please wait while\nre-generating economy.", 54);
        for (int j = 0; j < n; ++j) {
            progress_update(unsigned(j));
            for (int i = 0; i < n; ++i) {
                std::uint8_t& entry = table[std::size_t(j) * std::size_t(n) + std::size_t(i)];
                if (i == j) {
                    entry = 0;
                    continue;
                }
                // Rows are filled from the top, so the mirrored entry for a lower i is already
                // there and saves a route search. A mirrored 0 does not count as an answer: the
                // route is then searched from the other side.
                if (i < j) entry = table[std::size_t(i) * std::size_t(n) + std::size_t(j)];
                if (entry == 0) {
                    const CityRecord& c = list->cities[i];
                    entry = std::uint8_t(city_distance(&list->cities[j], c.x, c.y, 1));
                }
            }
        }
        failures += bin_write_bytes(table, cells, f);
        mem_delete(table);
    }
    list->failures = failures;
    return failures;
}

// Inserts at the sorted place and returns the index, or -1 when the cell is taken. The city passed
// in must not be a record of this same list, since growing frees the old array before the copy.
// Cities behind the new one move up by one, so indices to them change.
int citylist_add(CityList* list, const CityRecord& city) {
    std::uint32_t status = 0;
    int at = citylist_search(list, city.x, city.y, &status, 0);
    if (status == 0) return -1;
    if (list->count >= list->capacity) grow(list);
    std::memmove(&list->cities[at + 1], &list->cities[at], sizeof(CityRecord) * std::size_t(list->count - at));
    list->cities[at] = city;
    ++list->count;
    return at;
}

// Two searches in one. Modes 1 to 3 return the nearest city and put its distance in status. Any
// other mode looks for the exact cell: status 0 means found, 1 means absent, and the result is
// then the place where such a city would go.
int citylist_search(const CityList* list, int x, int y, std::uint32_t* status, int mode) {
    if (mode >= 1 && mode <= 3) {
        if (list->count == 0) {
            *status = 65535;
            return -1;
        }
        int best = 0;
        int best_d = city_distance(&list->cities[0], x, y, 0);
        for (int i = 1; i < list->count; ++i) {
            int d = city_distance(&list->cities[i], x, y, 0);
            // Strictly less, so of two cities equally near the one earlier in the list wins.
            if (d < best_d) {
                best = i;
                best_d = d;
            }
        }
        *status = std::uint32_t(best_d);
        return best;
    }
    int lo = 0, n = list->count;
    // The answer stays within lo and lo + n. With cities at (1, 1) and (4, 1), a search for (2, 5)
    // first looks at index 1 and goes left, then at index 0 and goes right, and ends with lo at 1,
    // between the two.
    while (n > 0) {
        int half = n / 2;
        const CityRecord& c = list->cities[lo + half];
        if (c.x == x && c.y == y) {
            *status = 0;
            return lo + half;
        }
        if (x < c.x || (x == c.x && y < c.y)) {
            n = half;
        } else {
            lo += half + 1;
            n -= half + 1;
        }
    }
    *status = 1;
    return lo;
}

int citylist_index_at(const CityList* list, int x, int y) {
    if (!list) return -1;
    std::uint32_t status = 0;
    int at = citylist_search(list, x, y, &status, 0);
    return status == 0 ? at : -1;
}

// Matches the beginning of a name without regard to case, so "ve" finds "Venice". The first match
// in list order wins, and an empty text matches the first city.
CityRecord* citylist_find_by_name(CityList* list, const char* text) {
    if (!list) return nullptr;
    std::size_t n = std::strlen(text);
    for (int i = 0; i < list->count; ++i) {
        const char* name = list->cities[i].name;
        std::size_t k = 0;
        // The casts are needed because toupper is undefined for the negative values that a signed
        // char may hold.
        while (k < n && name[k] && std::toupper(static_cast<unsigned char>(name[k])) ==
                                         std::toupper(static_cast<unsigned char>(text[k])))
            ++k;
        if (k == n) return &list->cities[i];
    }
    return nullptr;
}

// Mode 1 asks the route finder for the cost of travelling to the city. Other modes give the larger
// of the two coordinate differences, so a diagonal step counts as one: from (1, 3) to a city at
// (4, 1) is 3.
int city_distance(const CityRecord* city, int x, int y, int mode) {
    if (mode == 1) return map_route_cost(x, y, city->x, city->y, 6);
    return std::max(std::abs(x - city->x), std::abs(y - city->y));
}

// The pointer leads into the list's array, so it should not be kept across a citylist_add, which
// may move or shift the records.
CityRecord* city_at(int x, int y) {
    int i = citylist_index_at(game.city_list, x, y);
    return i < 0 ? nullptr : &game.city_list->cities[i];
}

}  // namespace pirovane
