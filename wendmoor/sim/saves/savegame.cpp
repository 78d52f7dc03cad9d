#include "wendmoor/sim/saves/savegame.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "pc/program.h"
#include "wendmoor/sim/saves/dosfile.h"
#include "wendmoor/sim/saves/save_slots.h"
#include "wendmoor/sim/sim_state.h"

namespace wendmoor {

namespace {

// The state a saved game is read into and written from.
struct GameState {
    Sim& sim;
};

struct Block {
    std::size_t size;
    std::function<void(const GameState&, std::uint8_t*)> put;
    std::function<void(GameState&, const std::uint8_t*)> get;
};

template <class T>
void put_le(std::uint8_t* out, T v, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) out[i] = std::uint8_t(std::uint64_t(v) >> (8 * i));
}
template <class T>
T get_le(const std::uint8_t* in, std::size_t bytes) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < bytes; ++i) v |= std::uint64_t(in[i]) << (8 * i);
    return T(v);
}

// A number of the state, by a function that finds it.
template <class F>
Block number(std::size_t bytes, F at) {
    using T = std::remove_reference_t<decltype(at(std::declval<GameState&>()))>;
    return {bytes, [at, bytes](const GameState& g, std::uint8_t* out) { put_le(out, at(const_cast<GameState&>(g)), bytes); },
            [at, bytes](GameState& g, const std::uint8_t* in) { at(g) = get_le<T>(in, bytes); }};
}

// A table of records through its codec.
template <class R, std::size_t N, class F>
Block table(const pc::RecordCodec<R>& codec, F at) {
    return {codec.size * N,
            [&codec, at](const GameState& g, std::uint8_t* out) {
                const std::array<R, N>& rows = at(const_cast<GameState&>(g));
                for (std::size_t i = 0; i < N; ++i) pc::record_write(codec, rows[i], out + i * codec.size);
            },
            [&codec, at](GameState& g, const std::uint8_t* in) {
                std::array<R, N>& rows = at(g);
                for (std::size_t i = 0; i < N; ++i) pc::record_read(codec, rows[i], in + i * codec.size);
            }};
}

// The thing table, the map, the companies and the parks of a new park are
// nearly all blank rows, and walking 1,200 empty things field by field was
// most of a load. A row of
// zero bytes reads as a fresh record and a fresh record writes as zero
// bytes (the tests hold both codecs to that), so blank rows are found a
// stretch at a time and only the rows in use walk the codec.
constexpr std::size_t rows_stretch = 32;

// A stretch of fresh records, value-initialised: every byte zero, padding
// too.
template <class R>
const R* blank_rows() {
    static const std::vector<R> blank(rows_stretch);
    return blank.data();
}

// Whether k records are all fresh ones, by their bytes. A fresh record
// whose padding was changed is taken as in use, which costs time only.
template <class R>
bool blank_stretch(const R* rows, std::size_t k) {
    return std::memcmp(static_cast<const void*>(rows), blank_rows<R>(), k * sizeof(R)) == 0;
}

template <class R>
void rows_read(const pc::RecordCodec<R>& codec, R* rows, std::size_t n, const std::uint8_t* in) {
    static const std::vector<std::uint8_t> zeros(codec.size * rows_stretch, 0);
    for (std::size_t i = 0; i < n; i += rows_stretch) {
        const std::size_t k = std::min(rows_stretch, n - i);
        const std::uint8_t* at = in + i * codec.size;
        if (std::memcmp(at, zeros.data(), k * codec.size) == 0) {
            std::copy_n(blank_rows<R>(), k, rows + i);  // one block move, not a fill per record
            continue;
        }
        for (std::size_t j = i; j < i + k; ++j, at += codec.size) {
            if (std::memcmp(at, zeros.data(), codec.size) == 0)
                rows[j] = R{};
            else
                pc::record_read(codec, rows[j], at);
        }
    }
}

template <class R>
void rows_write(const pc::RecordCodec<R>& codec, const R* rows, std::size_t n, std::uint8_t* out) {
    for (std::size_t i = 0; i < n; i += rows_stretch) {
        const std::size_t k = std::min(rows_stretch, n - i);
        std::uint8_t* at = out + i * codec.size;
        if (blank_stretch(rows + i, k)) {
            std::memset(at, 0, k * codec.size);
            continue;
        }
        for (std::size_t j = i; j < i + k; ++j, at += codec.size) {
            if (blank_stretch(rows + j, 1))
                std::memset(at, 0, codec.size);
            else
                pc::record_write(codec, rows[j], at);
        }
    }
}

// A table of records most of which are blank in a new park.
template <class R, std::size_t N, class F>
Block rows(const pc::RecordCodec<R>& codec, F at) {
    return {codec.size * N,
            [&codec, at](const GameState& g, std::uint8_t* out) { rows_write(codec, at(const_cast<GameState&>(g)).data(), N, out); },
            [&codec, at](GameState& g, const std::uint8_t* in) { rows_read(codec, at(g).data(), N, in); }};
}

// Bytes kept for blocks that nothing reads: from the first of them on.
Block kept(std::size_t first, std::size_t bytes) {
    return {bytes, [first, bytes](const GameState& g, std::uint8_t* out) {
                std::copy_n(g.sim.saved_values.begin() + std::ptrdiff_t(first), bytes, out);
            },
            [first, bytes](GameState& g, const std::uint8_t* in) {
                std::copy_n(in, bytes, g.sim.saved_values.begin() + std::ptrdiff_t(first));
            }};
}

const std::vector<Block>& blocks() {
    static const std::vector<Block> table_of_blocks = [] {
        std::vector<Block> b;
        b.push_back(rows<CompanyRecord, company_count>(company_record_codec(), [](GameState& g) -> auto& { return g.sim.companies; }));
        b.push_back(rows<MapCell, map_cells>(map_cell_codec(), [](GameState& g) -> auto& { return g.sim.map; }));
        b.push_back({thing_capacity * thing_record_size,
                     [](const GameState& g, std::uint8_t* out) {
                         rows_write(thing_codec(), g.sim.things.data(), thing_capacity, out);
                     },
                     [](GameState& g, const std::uint8_t* in) {
                         rows_read(thing_codec(), g.sim.things.data(), thing_capacity, in);
                     }});
        b.push_back(number(2, [](GameState& g) -> auto& { return g.sim.view.view_origin_column; }));
        b.push_back(number(2, [](GameState& g) -> auto& { return g.sim.view.view_origin_row; }));
        for (std::size_t i = 0; i < 4; ++i) b.push_back(kept(2 * i, 2));  // pointer and view values
        b.push_back(number(4, [](GameState& g) -> auto& { return g.sim.game_clock; }));
        b.push_back(number(4, [](GameState& g) -> auto& { return g.sim.random_seed; }));
        b.push_back(kept(8, 2));
        b.push_back(kept(10, 2));
        b.push_back(table<PlayerCommand, player_slots>(player_command_codec(), [](GameState& g) -> auto& { return g.sim.commands; }));
        b.push_back(table<PlayerRecord, player_slots>(player_record_codec(), [](GameState& g) -> auto& { return g.sim.players; }));
        b.push_back(number(2, [](GameState& g) -> auto& { return g.sim.current_player; }));
        b.push_back(number(2, [](GameState& g) -> auto& { return g.sim.view.pointer_cell; }));
        b.push_back(number(2, [](GameState& g) -> auto& { return g.sim.view.tool_mode; }));
        b.push_back(number(2, [](GameState& g) -> auto& { return g.sim.redraw_flag; }));
        b.push_back(kept(12, 2));
        b.push_back(number(2, [](GameState& g) -> auto& { return g.sim.view.selected_thing; }));
        b.push_back(number(2, [](GameState& g) -> auto& { return g.sim.entrance_values[0]; }));
        b.push_back(number(2, [](GameState& g) -> auto& { return g.sim.entrance_values[1]; }));
        b.push_back(kept(14, 1));
        b.push_back(kept(15, 2));
        for (std::size_t i = 0; i < 3; ++i) b.push_back(kept(17 + 2 * i, 2));  // selection values
        b.push_back(kept(23, 2));  // the shop type picked for building
        b.push_back(number(2, [](GameState& g) -> auto& { return g.sim.view.selected_scenery_type; }));
        b.push_back(kept(25, 2));
        b.push_back(kept(27, 2));
        b.push_back(kept(29, 1));
        b.push_back(rows<ParkStats, park_count>(park_stats_codec(), [](GameState& g) -> auto& { return g.sim.parks; }));
        b.push_back(number(1, [](GameState& g) -> auto& { return g.sim.view.panel_visibility; }));
        b.push_back(number(2, [](GameState& g) -> auto& { return g.sim.view.view_left_offset; }));
        b.push_back(kept(30, 1));
        b.push_back(number(2, [](GameState& g) -> auto& { return g.sim.view.advisor_message; }));
        b.push_back(table<RideType, ride_type_rows>(ride_type_codec(), [](GameState& g) -> auto& { return g.sim.types.rides; }));
        b.push_back(table<ShopType, shop_type_rows>(shop_type_codec(), [](GameState& g) -> auto& { return g.sim.types.shops; }));
        b.push_back(table<SceneryType, scenery_type_rows>(scenery_type_codec(), [](GameState& g) -> auto& { return g.sim.types.scenery; }));
        b.push_back(table<PathStyle, path_style_rows>(path_style_codec(), [](GameState& g) -> auto& { return g.sim.types.paths; }));
        b.push_back(table<QueueStyle, queue_style_rows>(queue_style_codec(), [](GameState& g) -> auto& { return g.sim.types.queues; }));
        b.push_back(table<StaffType, staff_type_rows>(staff_type_codec(), [](GameState& g) -> auto& { return g.sim.types.staff; }));
        b.push_back(table<PendingOrder, pending_order_rows>(pending_order_codec(), [](GameState& g) -> auto& { return g.sim.orders; }));
        b.push_back(number(1, [](GameState& g) -> auto& { return g.sim.research_news; }));
        b.push_back(number(2, [](GameState& g) -> auto& { return g.sim.game_speed; }));
        return b;
    }();
    return table_of_blocks;
}

bool link_ok(int link) { return link >= 0 && link < thing_capacity; }

// What a game must hold before it is taken: every index the simulation
// follows lies in its table and the cell lists are linked both ways.
bool state_ok(const Sim& s) {
    if (s.current_player >= player_slots) return false;
    for (const CompanyRecord& c : s.companies)
        if (c.park >= park_count) return false;
    for (const PlayerRecord& p : s.players)
        if (p.company >= company_count || p.park >= park_count || p.ledger_count > ledger_listed_max) return false;
    // A blank cell or thing passes every check and leads to no other, so
    // stretches of them (most of a new park) are passed over.
    for (std::size_t c = 0; c < map_cells; ++c) {
        if (c % rows_stretch == 0 && blank_stretch(&s.map[c], std::min(rows_stretch, map_cells - c))) {
            c += rows_stretch - 1;
            continue;
        }
        const MapCell& cell = s.map[c];
        if (cell.first < -11 || cell.first >= thing_capacity) return false;
        if (cell.first > 0 && s.things[std::size_t(cell.first)].prev != 0) return false;
    }
    for (int i = 0; i < thing_capacity; ++i) {
        if (i % int(rows_stretch) == 0 &&
            blank_stretch(&s.things[std::size_t(i)], std::min(rows_stretch, std::size_t(thing_capacity - i)))) {
            i += int(rows_stretch) - 1;
            continue;
        }
        const Thing& t = s.things[std::size_t(i)];
        if (t.kind % 2 != 0 || t.kind > 26) return false;
        if (!link_ok(t.prev) || t.next < -11 || t.next >= thing_capacity) return false;
        if (t.next > 0 && s.things[std::size_t(t.next)].prev != i) return false;
        if (t.prev > 0 && s.things[std::size_t(t.prev)].next != i) return false;
        if (t.kind == M_RIDE && (t.link % ride_type_size != 0 || t.link >= ride_type_rows * ride_type_size)) return false;
        if (t.kind == M_SHOP && (t.link % shop_type_size != 0 || t.link >= shop_type_rows * shop_type_size)) return false;
    }
    return true;
}

// Reads a file whole, in pieces the run-time's calls take; one byte more
// than a saved game is asked for, so a longer file shows. The buffer is
// kept from load to load: a fresh one, zeroed, for every load cost more
// than reading the file into it.
std::span<const std::uint8_t> file_read(const std::string& path, bool& opened) {
    static std::vector<std::uint8_t> bytes(savegame_size + 1);
    opened = false;
    // Read only: a saved game in a run directory that cannot be written
    // (or a file marked read-only) still loads.
    const int h = dosfile_open(path.c_str(), dosfile_read_only);
    if (h < 0) return {};
    opened = true;
    std::size_t got = 0;
    while (got < bytes.size()) {
        const unsigned piece = unsigned(std::min<std::size_t>(bytes.size() - got, 32768));
        const int n = dosfile_read(h, bytes.data() + got, piece);
        if (n <= 0) break;
        got += std::size_t(n);
    }
    dosfile_close(h);
    return {bytes.data(), got};
}

}  // namespace

const std::array<std::size_t, savegame_blocks> savegame_block_sizes = [] {
    std::array<std::size_t, savegame_blocks> sizes{};
    for (std::size_t i = 0; i < sizes.size() && i < blocks().size(); ++i) sizes[i] = blocks()[i].size;
    return sizes;
}();

void savegame_encode(std::span<std::uint8_t, savegame_size> out) {
    const GameState g{sim()};
    std::size_t at = 0;
    for (const Block& b : blocks()) {
        if (at + b.size > out.size()) break;
        b.put(g, out.data() + at);
        at += b.size;
    }
}

std::vector<std::uint8_t> savegame_encode() {
    std::vector<std::uint8_t> out(savegame_size, 0);
    savegame_encode(std::span<std::uint8_t, savegame_size>(out.data(), savegame_size));
    return out;
}

namespace {

// The file decoded into a copy of the running game, checked: true when the
// bytes are exactly one saved game that passes every check. The copy is
// kept from load to load: a park with its 1,200 things made anew and given
// back for every load was a good part of a load's time, and copying into
// one of the same size allocates nothing.
bool savegame_stage(std::span<const std::uint8_t> bytes, Sim& staged_sim) {
    // A table cut short by the start-up's fallback cannot take the file's.
    if (bytes.size() != savegame_size || sim().things.size() < std::size_t(thing_capacity) ||
        sim().thing_end < thing_table_end)
        return false;
    staged_sim = sim();
    GameState g{staged_sim};
    std::size_t at = 0;
    for (const Block& b : blocks()) {
        b.get(g, bytes.data() + at);
        at += b.size;
    }
    return at == savegame_size && state_ok(staged_sim);
}

Sim& staged() {
    static Sim staged_sim;
    return staged_sim;
}

}  // namespace

bool savegame_whole(std::span<const std::uint8_t> bytes) { return savegame_stage(bytes, staged()); }

bool savegame_decode(std::span<const std::uint8_t> bytes) {
    Sim& staged_sim = staged();
    if (!savegame_stage(bytes, staged_sim)) return false;
    // Command 40 loads inside the command loop: the file's commands must
    // not run in the slots after it.
    for (PlayerCommand& c : staged_sim.commands) c.code = 0;
    staged_sim.slow_anim_counter = 0;
    staged_sim.redraw_flag = 1;
    sim() = staged_sim;
    return true;
}

int savegame_load(int slot) {
    const std::string path = savegame_file_name(slot);
    if (path.empty()) return 0;
    bool opened = false;
    const std::span<const std::uint8_t> bytes = file_read(path, opened);
    return opened && savegame_decode(bytes) ? 1 : 0;
}

int savegame_write(int slot, ReplaceResult* why) {
    const std::string path = savegame_file_name(slot);
    if (path.empty()) {
        if (why) *why = {ReplaceFault::create, pc::crt::einval};
        return 0;
    }
    const ReplaceResult r = file_replace(path, savegame_encode());
    if (why) *why = r;
    return r ? 1 : 0;
}

}  // namespace wendmoor
