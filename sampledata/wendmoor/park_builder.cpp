#include "sampledata/wendmoor/park_builder.h"

#include <tuple>

#include "wendmoor/pending.h"
#include "wendmoor/sim/building/building.h"
#include "wendmoor/sim/building/cell_clear.h"
#include "wendmoor/sim/game/player_commands.h"
#include "wendmoor/sim/map/map_access.h"
#include "wendmoor/sim/map/tile_joins.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/things/bus.h"
#include "wendmoor/sim/things/thing_table.h"

namespace sampledata::wendmoor {

namespace wm = ::wendmoor;

namespace {

constexpr std::uint16_t cell(int x, int y) { return std::uint16_t(y * wm::map_width + x); }

// A day of the ledger is at most 35 ticks: items this far apart are booked
// on days of their own.
constexpr int item_spacing = 36;
constexpr std::uint8_t gate_tile = 5;
// The demonstration's ride (a 4 by 4 cycle ride) and food stall.
constexpr std::uint16_t ride_row_demo = 4;
constexpr int shop_row_demo = 0;

class Plan {
public:
    std::vector<BuildFrame> frames;

    void none(int n = 1) { frames.insert(frames.end(), n, BuildFrame{}); }
    // A drag through the given cells (each an L from the one before).
    void drag(std::uint8_t code, std::initializer_list<std::pair<int, int>> cells, std::uint16_t arg2 = 0) {
        for (auto [x, y] : cells) frames.push_back({code, cell(x, y), arg2});
        none();
    }
    void one(std::uint8_t code, int x, int y, int scenery = -1, bool gate = false) {
        frames.push_back({code, cell(x, y), 0, scenery, gate});
        none();
    }
};

}  // namespace

namespace {

void park_ground(Plan& p) {
    // A channel first, so that the paths laid over it bridge it.
    p.drag(wm::command_line_lay, {{36, 37}, {36, 53}});
    // The path loop and the two paths from the entrance to it.
    p.drag(wm::command_path_lay, {{24, 40}, {40, 40}, {40, 50}, {24, 50}, {24, 40}});
    p.drag(wm::command_path_lay, {{31, 51}, {31, 53}});
    p.drag(wm::command_path_lay, {{33, 51}, {33, 53}});
    // A queue up from the loop, where a ride will stand.
    p.drag(wm::command_queue_lay, {{28, 39}, {28, 36}}, wm::queue_base_tile);
    // A pond of two land patterns.
    p.one(wm::command_land_lay, 29, 45);
    p.one(wm::command_land_lay, 31, 45);
    // Two hedges of different kinds, joined where they meet.
    p.drag(wm::command_joined_lay, {{26, 42}, {29, 42}}, 53);
    p.drag(wm::command_joined_lay, {{30, 42}, {34, 42}}, 69);
}

// A feature beside the loop's left side, facing it; a signpost on the
// right side pointing to the gate, and a one-way arrow on the left side.
void park_furniture(Plan& p) {
    p.one(wm::command_feature_place, 25, 47, 14);
    p.one(wm::command_signpost, 40, 45, -1, true);
    p.one(wm::command_one_way, 24, 45);
}

// Staff of each type row hired at a cell; an entertainer (row 0) stays
// where it is hired, the others are carried and put down on the row 40 path
// above their cell.
struct StaffPlace {
    int row, x, y;
};
void park_staff(Plan& p, std::initializer_list<StaffPlace> staff) {
    for (const StaffPlace& s : staff) {
        p.frames.push_back({wm::command_staff_hire, cell(s.x, s.y), std::uint16_t(s.row)});
        p.none();
        if (s.row == 0) continue;
        BuildFrame drop{wm::command_staff_drop, cell(s.x, 40)};
        drop.drop_carried = true;
        p.frames.push_back(drop);
        p.none();
    }
}

}  // namespace

std::vector<BuildFrame> demo_park_frames() {
    Plan p;
    park_ground(p);
    // Scenery items, a day apart so that each has its own ledger entry.
    for (auto [x, y, type] : {std::tuple{26, 47, 0}, std::tuple{27, 48, 1}, std::tuple{38, 44, 6}, std::tuple{38, 47, 8}}) {
        p.one(wm::command_scenery_place, x, y, type);
        p.none(item_spacing);
    }
    park_furniture(p);
    return p.frames;
}

std::vector<BuildFrame> demo_saved_park_frames() {
    Plan p;
    p.frames = demo_park_frames();
    // A cycle ride whose entrance, its block's lower right cell, meets the
    // queue's top; a food stall of three cells below the loop's lower side.
    p.frames.push_back({wm::command_ride_place, cell(28, 35), ride_row_demo});
    p.none();
    p.frames.push_back({wm::command_shop_place, cell(38, 51), 0, -1, false, shop_row_demo});
    p.none();
    park_staff(p, {{0, 30, 50}, {1, 26, 50}, {2, 34, 50}});
    return p.frames;
}

std::vector<BuildFrame> visitor_park_frames() {
    Plan p;
    park_ground(p);
    park_furniture(p);
    return p.frames;
}

std::vector<BuildFrame> rides_park_frames() {
    Plan p;
    park_ground(p);
    park_furniture(p);
    // The ride's entrance at the top of the queue, the ride above it.
    p.frames.push_back({wm::command_ride_place, cell(28, 35), rides_park_ride_row});
    p.none();
    // The queue's top piece laid again, now joining the entrance.
    p.one(wm::command_cell_click, 28, 36);
    p.drag(wm::command_queue_lay, {{28, 36}}, wm::queue_base_tile);
    BuildFrame shop{wm::command_shop_place, cell(32, 39)};
    shop.shop_type = rides_park_shop_row;
    p.frames.push_back(shop);
    p.none();
    park_staff(p, {{0, 30, 50}, {1, 26, 50}, {2, 38, 44}});
    return p.frames;
}

void visitor_park_open(int ride_type_row) {
    wm::ParkStats& park = wm::current_park();
    park.park_open = 1;
    if (ride_type_row >= 0) {
        park.ride_count = 1;
        park.ride_appeal_total = wm::sim().types.rides[std::size_t(ride_type_row)].appeal;
    }
    wm::Thing* bus = wm::thing_at(wm::current_player_record().bus_thing);
    if (bus && bus->kind == wm::M_SPARE && bus->state != wm::bus_waiting_off_map && bus->next_rider == 0) {
        wm::thing_unlink(wm::current_player_record().bus_thing);
        bus->state = wm::bus_waiting_off_map;
    }
}

void build_frame_apply(const BuildFrame& f) {
    wm::Sim& s = wm::sim();
    if (f.scenery_type >= 0) wm::sim().view.selected_scenery_type = std::uint16_t(f.scenery_type);
    if (f.shop_type >= 0) wm::sim().view.selected_shop_type = std::uint16_t(f.shop_type);
    if (f.target_gate) {
        const int gate = wm::cell_find_thing_of_kind(cell(32, 58), wm::M_SPECIAL);
        wm::current_player_record().signpost_target = std::uint16_t(gate);
    }
    wm::PlayerCommand& c = s.commands[s.current_player < wm::player_slots ? s.current_player : 0];
    c.code = f.code;
    c.arg1 = f.arg1;
    c.arg2 = f.drop_carried ? wm::sim().view.picked_thing : f.arg2;
}

std::string park_map_picture(int first_row, int last_row) {
    const wm::Sim& s = wm::sim();
    std::string picture;
    for (int y = first_row; y <= last_row; ++y) {
        for (int x = 0; x < wm::map_width; ++x) {
            const int c = y * wm::map_width + x;
            const wm::MapCell& m = s.map[c];
            const std::uint16_t f = wm::tile_family(m.tile);
            const bool item = m.first < 0 || [&] {
                for (int t = m.first, n = 0; wm::thing_at(t) && n < wm::thing_capacity; ++n) {
                    if (s.things[t].next < 0) return true;
                    t = s.things[t].next;
                }
                return false;
            }();
            char ch = '.';
            if (item) ch = '*';
            else if (wm::cell_find_thing_of_kind(c, wm::M_FEATURE) || (f & wm::tile_feature_ground)) ch = 'F';
            else if (m.tile == gate_tile || (f == 0 && wm::cell_find_thing_of_kind(c, wm::M_SPECIAL))) ch = 'G';
            else if ((f & wm::tile_line) && (f & (wm::tile_path | wm::tile_queue))) ch = '+';
            else if (f & wm::tile_path) ch = '#';
            else if (f & wm::tile_queue) ch = 'q';
            else if (f & wm::tile_land) ch = '~';
            else if (f & wm::tile_line) ch = '=';
            else if (f & wm::tile_joined) ch = m.tile >= 199 && m.tile <= 204 ? 'B' : 'h';
            else if (m.tile == wm::exit_cell_tile) ch = 'S';
            else if (m.tile >= 237 && m.tile <= 242) ch = 'r';
            picture += ch;
        }
        picture += '\n';
    }
    return picture;
}

std::vector<DemoFrame> demo_park_recording(std::size_t build_frames, int ticks) {
    constexpr std::uint8_t scan_esc = 0x01, scan_f1 = 0x3B, scan_f2 = 0x3C, scan_f4 = 0x3E, alt = 4;
    std::vector<DemoFrame> frames;
    auto key = [&](std::uint8_t scan, std::uint8_t modifiers = 0) { frames.push_back({scan, modifiers, 0, 320, 200}); };
    auto idle = [&](std::size_t n) { frames.insert(frames.end(), n, DemoFrame{0, 0, 0, 320, 200}); };
    key(scan_f1);
    key(scan_f1);
    idle(build_frames + 5);  // one tick a frame while the park is built
    for (int i = 0; i < 3; ++i) key(scan_f4);
    idle((std::size_t(ticks) - build_frames) / 4);  // four ticks a frame
    key(scan_esc, alt);
    key(scan_f2);
    return frames;
}

const std::string& demo_park_picture() {
    static const std::string picture =
        "B..............................................................B\n"
        "B..............................................................B\n"
        "B...........................q..................................B\n"
        "B...........................q.......=..........................B\n"
        "B...........................q.......=..........................B\n"
        "B...........................q.......=..........................B\n"
        "B.......................############+####......................B\n"
        "B.......................#...........=...#......................B\n"
        "B.......................#.hhhhhhhhh.=...#......................B\n"
        "B.......................#...........=...#......................B\n"
        "B.......................#...~~~~~...=.*.#......................B\n"
        "B.......................#...~~~~~...=...#......................B\n"
        "B.......................#...~~~~~...=...#......................B\n"
        "B.......................#F*.........=.*.#......................B\n"
        "B.......................#..*........=...#......................B\n"
        "B.......................#...........=...#......................B\n"
        "B.......................############+####......................B\n"
        "B..............................#.#..=..........................B\n"
        "B..............................#.#..=..........................B\n"
        "B..............................#.#..=..........................B\n"
        "B..............................#.#.............................B\n"
        "B..............................#.#.............................B\n"
        "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB#.#BBBBBBBBBBBBBBBBBBBBBBBBBBBBBB\n"
        "..............................B#.#B.............................\n"
        "..............................G#G#G.............................\n"
        "...............................###..............................\n"
        "rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrSrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr\n"
        "rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr\n"
        "rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr\n"
        "rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr\n";
    return picture;
}

}  // namespace sampledata::wendmoor
