/*
 * Makes a random world and places the listed cities in it. world_generate runs the Generator's
 * steps on a grid of its own: land and sea, mountains, forest, hills, deserts, rivers, then
 * cities. Each step builds on the kinds the earlier ones left, so their order matters. When no
 * city would do as Venice's site, everything is made again from the city list as it was read. The
 * map cells and Venice's position are written only after a try succeeds; a failure puts the city
 * list back.
 */
#include "pirovane/world/worldgen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pc/program.h"
#include "pirovane/gui/msgbox.h"
#include "pirovane/gui/progress.h"
#include "pirovane/pending.h"
#include "pirovane/platform/fatal.h"
#include "pirovane/world/citylist.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/mapgrid.h"

namespace pirovane {

namespace {

// Growth directions by index, as (dx, dy).
constexpr int dir_x[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
// The indexes go clockwise from the north-west, so d and (d + 4) % 8 are opposite and (d + 2) % 8
// is a right angle. mountains relies on this order.
constexpr int dir_y[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
// The four sides: west, east, north, south.
constexpr int side_x[4] = {-1, 1, 0, 0};
constexpr int side_y[4] = {0, 0, -1, 1};

// Worlds without a site for Venice are made again this often at most.
constexpr int world_tries = 25;

// Gives 0 to n - 1. For n of 0 or less it gives 0 without drawing, which also avoids a division by
// zero.
int gen_random(int n) { return n > 0 ? pc::crt::rand() % n : 0; }

// A cell that growth can start from. The preferred direction, 0 to 7, is used by mountains; the
// other lists carry 0.
struct Site {
    int x, y, preferred;
};

// Both grids are stored row by row, cell (x, y) at y * w + x. The kinds live here until
// world_generate copies them to the map, so a failed try leaves the map alone.
struct Generator {
    int w, h;
    std::vector<std::uint8_t> kind;  // plain kinds while generating
    std::vector<std::uint8_t> city;  // a city stands on the cell
    // Small rivers still to be made. It is set before rivers runs, and a large river that splits
    // into two small ones takes two away.
    int small_budget = 0;

    Generator(int width, int height)
        : w(width), h(height), kind(std::size_t(width * height)), city(std::size_t(width * height)) {}

    bool on_map(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    // Off the map reads as kind 11.
    int at(int x, int y) const { return on_map(x, y) ? int(kind[std::size_t(y * w + x)]) : int(kind_off_map); }
    // Does not check the position; callers make sure that the cell is on the map.
    void set(int x, int y, int k) { kind[std::size_t(y * w + x)] = std::uint8_t(k); }
    bool has_city(int x, int y) const { return on_map(x, y) && city[std::size_t(y * w + x)]; }

    // Grows a value from listed cells in random directions onto cells that
    // may take it, until target cells were grown or attempts run out.
    template <class May>
    int grow(std::vector<Site>& list, int value, int target, int attempts, May&& may_take) {
        int grown = 0;
        for (int a = 0; a < attempts && grown < target && !list.empty(); ++a) {
            // A copy, because push_back below may move the list's storage.
            const Site s = list[std::size_t(gen_random(int(list.size())))];
            const int d = gen_random(8);
            const int nx = s.x + dir_x[d], ny = s.y + dir_y[d];
            // A miss still uses up an attempt, so the loop ends even when the listed cells have no
            // room left around them.
            if (!on_map(nx, ny) || at(nx, ny) == value || !may_take(at(nx, ny))) continue;
            set(nx, ny, value);
            // New cells can grow in turn, which makes patches spread outwards from their seeds.
            list.push_back({nx, ny, s.preferred});
            ++grown;
        }
        return grown;
    }

    // Turns lone cells of the key kind into the other value. The sweep changes the grid as it
    // goes, so cells turned earlier count for their later neighbours.
    void gen_smooth(int key, int value) {
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) {
                if (at(x, y) != key) continue;
                int others = 0;
                for (int s = 0; s < 4; ++s) {
                    const int nx = x + side_x[s], ny = y + side_y[s];
                    // Sides off the map do not count. A corner cell therefore reaches 2 at most
                    // and never changes.
                    if (on_map(nx, ny) && at(nx, ny) != key) ++others;
                }
                // Three foreign sides turn a cell in 80 of 128 cases, four in 120 of 128, so a few
                // spits and single cells survive.
                if ((others == 3 && gen_random(128) < 80) || (others == 4 && gen_random(128) < 120)) set(x, y, value);
            }
    }

    void land_and_sea(const WorldParams& p) {
        // The scarcer of the two is grown into the other, which needs fewer steps. With ocean 60
        // the map starts as sea and land grows.
        const int grown_value = p.ocean >= 50 ? kind_open_land : kind_sea;
        std::fill(kind.begin(), kind.end(), std::uint8_t(p.ocean >= 50 ? kind_sea : kind_open_land));
        std::fill(city.begin(), city.end(), std::uint8_t(0));
        progress_update(1);
        // The division comes first and rounds down: 80 by 50 cells and ocean 60 give 4000 / 100 *
        // 40 = 1600 cells. The scattered seeds come on top of that.
        const int target = w * h / 100 * std::min(p.ocean, 100 - p.ocean);
        std::vector<Site> list;
        for (int i = 0; i < p.scatter; ++i) {
            const int x = gen_random(w), y = gen_random(h);
            set(x, y, grown_value);
            list.push_back({x, y, 0});
        }
        grow(list, grown_value, target, 32001, [](int) { return true; });
        const int other = grown_value == kind_sea ? kind_open_land : kind_sea;
        // The second pass can leave new lone cells of the grown kind, so that kind is smoothed
        // again at the end.
        gen_smooth(grown_value, other);
        gen_smooth(other, grown_value);
        gen_smooth(grown_value, other);
    }

    // Seeds at random land cells, at most a number of attempts.
    std::vector<Site> seeds_on_land(int count, int value, bool preferred) {
        // Gives fewer seeds than asked for when open land is so rare that the draws run out.
        std::vector<Site> list;
        for (int a = 0; a < 5001 && int(list.size()) < count; ++a) {
            const int x = gen_random(w), y = gen_random(h);
            if (at(x, y) != kind_open_land) continue;
            set(x, y, value);
            // The cell has just changed its kind, so it cannot be drawn again as a second seed.
            list.push_back({x, y, preferred ? gen_random(8) : 0});
        }
        return list;
    }

    void mountains(int land, int percent) {
        // The land figure comes from the ocean parameter, not from a count of the cells actually
        // grown.
        const int target = land / 100 * percent;
        std::vector<Site> list = seeds_on_land(target / 10, kind_mountain, true);
        int grown = int(list.size());
        for (int a = 0; a < 32001 && grown < target && !list.empty(); ++a) {
            const Site s = list[std::size_t(gen_random(int(list.size())))];
            const int p = s.preferred;
            // Of the ten draws, three end up as the preferred direction and three as its opposite,
            // since 8, 9 and both right angles are turned into these. The four slanting directions
            // keep one draw each. With p = 3, east, a drawn 1 (north) becomes 3 and a drawn 5
            // (south) becomes 7.
            int d = gen_random(10);
            d = d == 8 ? p : d == 9 ? (p + 4) % 8 : d;
            // Ranges grow along a line.
            if (d == (p + 6) % 8) d = p;
            else if (d == (p + 2) % 8) d = (p + 4) % 8;
            const int nx = s.x + dir_x[d], ny = s.y + dir_y[d];
            // Everything except mountain is taken, sea included, so a range can run out into the
            // water.
            if (!on_map(nx, ny) || at(nx, ny) == kind_mountain) continue;
            set(nx, ny, kind_mountain);
            // The new cell inherits the direction, which keeps the whole range on one line.
            list.push_back({nx, ny, p});
            ++grown;
        }
    }

    void forest(int land, int percent) {
        const int target = land / 100 * percent;
        std::vector<Site> list = seeds_on_land(target / 10, kind_forest, false);
        // The seeds already count towards the target. Forest spreads over open land alone, so
        // mountains and sea keep their shape.
        grow(list, kind_forest, target - int(list.size()), 32001, [](int k) { return k == kind_open_land; });
    }

    void hill_block(int x, int y, int& count) {
        // The block is two by two with (x, y) as its lower right corner. That cell is a hill
        // already and fails the test for open land.
        for (int bx = x - 1; bx <= x; ++bx)
            for (int by = y - 1; by <= y; ++by)
                if (on_map(bx, by) && at(bx, by) == kind_open_land && gen_random(2) == 0) {
                    set(bx, by, kind_hill);
                    ++count;
                }
    }

    void hills(int land, int weight) {
        // One unit of weight is a quarter of a percent: 2000 cells of land and weight 20 give 5 *
        // 20 = 100 hills. The last block may overshoot this by up to three.
        const int target = land / 400 * weight;
        int count = 0;
        for (int tries = 0; tries <= 10000 && count < target; ++tries) {
            const int x = gen_random(w), y = gen_random(h);
            if (at(x, y) != kind_open_land) continue;
            set(x, y, kind_hill);
            ++count;
            hill_block(x, y, count);
        }
    }

    void foothills() {
        // The outermost ring is left out, so the neighbours looked at below are on the map.
        for (int x = 1; x <= w - 2; ++x)
            for (int y = 1; y <= h - 2; ++y) {
                const int k = at(x, y);
                if (k == kind_sea) continue;
                if (k != kind_mountain) {
                    // Away from mountains, one land cell in a hundred becomes a hill.
                    if (gen_random(100) == 0) set(x, y, kind_hill);
                    continue;
                }
                // Looks at the mountain cell and the three cells to its west, north and
                // north-west. The sweep has already passed those, so a hill made there is not
                // visited again.
                for (int bx = x - 1; bx <= x; ++bx)
                    for (int by = y - 1; by <= y; ++by) {
                        const int n = at(bx, by);
                        if (n == kind_sea) {
                            // At the coast the mountain itself is lowered, once in a while, and
                            // the sea cell is kept.
                            if (gen_random(10) < 3) set(x, y, kind_hill);
                        } else if (n != kind_mountain) {
                            // Towards land it is the neighbour that becomes a hill, and the
                            // mountain stays.
                            if (gen_random(10) < 4) set(bx, by, kind_hill);
                        }
                    }
            }
    }

    bool beside_mountain(int x, int y) const {
        for (int d = 0; d < 8; ++d)
            if (at(x + dir_x[d], y + dir_y[d]) == kind_mountain) return true;
        return false;
    }

    void deserts(int land, int percent) {
        const int target = land / 100 * percent;
        std::vector<Site> list;
        int failures = 0;
        // Only failures are counted; a success lengthens the list, so the loop ends either way. A
        // target below 50 cells gives no seed and thus no desert.
        while (int(list.size()) < target / 50 && failures < 5000) {
            const int x = gen_random(w), y = gen_random(h);
            if (!beside_mountain(x, y)) {
                ++failures;
                continue;
            }
            set(x, y, kind_desert);
            list.push_back({x, y, 0});
        }
        if (list.empty()) return;
        // Desert also spreads over forest and hills; sea and mountains stop it.
        grow(list, kind_desert, target - int(list.size()), 5000,
             [](int k) { return k != kind_sea && k != kind_mountain; });
    }

    bool is_sea(int x, int y) const { return at(x, y) == kind_sea; }

    bool mouth_beside(int x, int y, int except_x, int except_y) const {
        for (int s = 0; s < 4; ++s) {
            const int nx = x + side_x[s], ny = y + side_y[s];
            // Leaves out the cell the river comes from, since the first step away from a mouth
            // would otherwise be refused because of that same mouth.
            if (nx == except_x && ny == except_y) continue;
            if (at(nx, ny) == kind_mouth) return true;
        }
        return false;
    }

    bool gen_river_step_allowed(int x, int y, int dx, int dy) const {
        const int tx = x + dx, ty = y + dy;
        // Keeps rivers off the outermost ring of the map.
        if (tx < 1 || ty < 1 || tx > w - 2 || ty > h - 2) return false;
        const int k = at(tx, ty);
        // Running into water of whatever kind is refused, so a river neither reaches the sea a
        // second time nor crosses another one.
        if (k == kind_sea || k == kind_large_river || k == kind_small_river || k == kind_mouth || k == kind_off_map)
            return false;
        return !mouth_beside(tx, ty, x, y);
    }

    // A random side that is not the way back.
    static void gen_turn(int& dx, int& dy) {
        // Going straight on stays possible, with a chance of one in three like either turn. The
        // way back is simply drawn again.
        for (;;) {
            const int s = gen_random(4);
            if (side_x[s] == -dx && side_y[s] == -dy) continue;
            dx = side_x[s];
            dy = side_y[s];
            return;
        }
    }

    // Two different new sides, neither the way back.
    static void two_turns(int dx, int dy, int& ax, int& ay, int& bx, int& by) {
        ax = dx, ay = dy;
        gen_turn(ax, ay);
        // Three sides remain without the way back, so a second, different one is always found.
        do {
            bx = dx, by = dy;
            gen_turn(bx, by);
        } while (bx == ax && by == ay);
    }

    // Draws a river cell by cell from (x, y), which is already set, until a step is refused, a
    // draw ends it or it splits. A split hands over to recursive calls and ends this stretch. The
    // age grows by one each step and governs both the end and the splitting.
    void gen_river_draw(int x, int y, int dx, int dy, int age, int river) {
        for (;;) {
            if (!gen_river_step_allowed(x, y, dx, dy)) {
                const int tx = x + dx, ty = y + dy;
                // Where the river would break through to the sea, that sea cell becomes land and
                // closes it off, unless a mouth lies beside it. The position -100 matches no cell,
                // so no side is left out.
                if (is_sea(tx, ty) && !mouth_beside(tx, ty, -100, -100)) set(tx, ty, kind_open_land);
                return;
            }
            x += dx;
            y += dy;
            set(x, y, river);
            // The chance of ending grows with the distance of age + 1 from zero: a / 80 for a
            // large river, a / 40 for a small one. At a = 8 that is one in ten and one in five.
            const int a = std::abs(age + 1);
            if (river == kind_large_river) {
                if (gen_random(80) < a) return;
                // One large river cell in eight may become a fork of two small rivers, if small
                // rivers are left to spend and the stretch is past its start.
                if (gen_random(8) == 0 && a > 1 && small_budget != 0) {
                    int ax, ay, bx, by;
                    two_turns(dx, dy, ax, ay, bx, by);
                    bool sea_side = false;
                    for (int s = 0; s < 4; ++s) sea_side |= is_sea(x + side_x[s], y + side_y[s]);
                    // Both arms must have room and no side may touch the sea before the cell is
                    // made a mouth.
                    if (gen_river_step_allowed(x, y, ax, ay) && gen_river_step_allowed(x, y, bx, by) && !sea_side) {
                        set(x, y, kind_mouth);
                        // Each arm tests its first step again, because the first arm may by now
                        // have grown into the second one's way.
                        gen_river_draw(x, y, ax, ay, a, kind_small_river);
                        gen_river_draw(x, y, bx, by, a, kind_small_river);
                        small_budget -= 2;
                        return;
                    }
                }
                if (gen_random(10) == 0 && age + 1 > 1) {
                    branch(x, y, dx, dy, age, river);
                    return;
                }
            } else {
                if (gen_random(40) < a) return;
                if (gen_random(10) == 0 && age + 1 > 0) {
                    branch(x, y, dx, dy, age, river);
                    return;
                }
            }
            int same = 0;
            // The cell just left normally counts as one. A second one means that the river has
            // come alongside itself or another of its kind, and it ends there.
            for (int s = 0; s < 4; ++s) same += at(x + side_x[s], y + side_y[s]) == river;
            if (same > 1) return;
            if (gen_random(3) == 0) gen_turn(dx, dy);
            ++age;
        }
    }

    void branch(int x, int y, int dx, int dy, int age, int river) {
        int ax, ay, bx, by;
        two_turns(dx, dy, ax, ay, bx, by);
        // Branches start with a negative age: 9 gives -15. The chance of ending is then 14 / 80 at
        // the first step of a large branch, falls to nothing and rises again. It also keeps the
        // branch from splitting until its age is above zero again.
        const int young = -(age + 1) - 5;
        gen_river_draw(x, y, ax, ay, young, river);
        gen_river_draw(x, y, bx, by, young, river);
    }

    // Starts rivers at the coast and draws them inland. The large ones come first, so small_budget
    // can still shrink while they fork.
    void rivers(int large) {
        int started = 0;
        // Read anew each time: with 4 large and 6 small rivers, one fork lowers the number of
        // starts from 10 to 8.
        for (int tries = 0; tries < 30000 && started < large + small_budget; ++tries) {
            const int x = 1 + gen_random(w - 2), y = 1 + gen_random(h - 2);
            if (at(x, y) != kind_open_land) continue;
            int seas = 0, sea_side = -1;
            bool river_beside = false;
            for (int s = 0; s < 4; ++s) {
                const int k = at(x + side_x[s], y + side_y[s]);
                if (k == kind_sea) {
                    ++seas;
                    sea_side = s;
                }
                river_beside |= k == kind_large_river || k == kind_small_river || k == kind_mouth;
            }
            // A mouth needs exactly one side on the sea and no other river next to it.
            if (seas != 1 || river_beside) continue;
            // Not a single-cell inlet: the sea goes on beside that cell.
            const int sx = x + side_x[sea_side], sy = y + side_y[sea_side];
            bool open_sea = false;
            for (int s = 0; s < 4; ++s) {
                const int nx = sx + side_x[s], ny = sy + side_y[s];
                if (!(nx == x && ny == y) && is_sea(nx, ny)) open_sea = true;
            }
            if (!open_sea) continue;
            // Normally the river leaves straight away from the sea. One time in three a side is
            // drawn instead, and the sea side is replaced by the one after it.
            int dx = -side_x[sea_side], dy = -side_y[sea_side];
            if (gen_random(3) >= 2) {
                int s = gen_random(4);
                if (s == sea_side) s = (s + 1) % 4;
                dx = side_x[s];
                dy = side_y[s];
            }
            // Checked before the mouth is set, so a refused start leaves no mouth behind.
            if (!gen_river_step_allowed(x, y, dx, dy)) continue;
            set(x, y, kind_mouth);
            gen_river_draw(x, y, dx, dy, 0, started < large ? kind_large_river : kind_small_river);
            ++started;
        }
    }

    void gen_thin_rivers(int river) {
        auto of_kind = [&](int x, int y) { return at(x, y) == river; };
        for (int x = 1; x <= w - 2; ++x)
            for (int y = 1; y <= h - 2; ++y) {
                // Looks for blocks of two by two cells that are all of this river kind.
                if (!(of_kind(x, y) && of_kind(x + 1, y) && of_kind(x, y + 1) && of_kind(x + 1, y + 1))) continue;
                for (int i = 0; i < 20; ++i) {
                    // Bit 0 of the draw picks the column and bit 1 the row, so 3 is the lower
                    // right cell.
                    const int c = gen_random(4);
                    const int cx = x + (c & 1), cy = y + (c >> 1);
                    int n = 0;
                    for (int s = 0; s < 4; ++s) {
                        const int k = at(cx + side_x[s], cy + side_y[s]);
                        n += k == river || k == kind_mouth;
                    }
                    // Two is just the neighbours within the block, so nothing beyond hangs on this
                    // cell and the river stays connected without it. If twenty draws find no such
                    // cell, the block stays.
                    if (n == 2) {
                        set(cx, cy, kind_open_land);
                        break;
                    }
                }
            }
    }

    // Decides by chance whether a city may stand here, after refusing sites with another city
    // within two cells.
    bool gen_city_site_ok(int x, int y) const {
        for (int bx = x - 2; bx <= x + 2; ++bx)
            for (int by = y - 2; by <= y + 2; ++by)
                if (has_city(bx, by)) return false;
        int f = 0;
        const int k = at(x, y);
        // The chance in percent from the ground alone. A city on sea is rare, and place_cities
        // then turns its cell into land.
        switch (k) {
            case kind_sea: f = 1; break;
            case kind_large_river: f = 80; break;
            case kind_small_river: f = 85; break;
            case kind_mouth: f = 40; break;
            case kind_open_land: f = 18; break;
            case kind_forest: f = 8; break;
            case kind_desert: f = 3; break;
            case kind_hill: f = 10; break;
            case kind_mountain: f = 5; break;
            default: f = 0; break;
        }
        if (k == kind_open_land || k == kind_forest || k == kind_desert || k == kind_hill || k == kind_mountain) {
            bool sea = false, large = false, small = false;
            // The coast counts on all eight neighbours, a river only on the four sides.
            for (int d = 0; d < 8; ++d) sea |= is_sea(x + dir_x[d], y + dir_y[d]);
            for (int s = 0; s < 4; ++s) {
                large |= at(x + side_x[s], y + side_y[s]) == kind_large_river;
                small |= at(x + side_x[s], y + side_y[s]) == kind_small_river;
            }
            // The gains add up: open land by the sea and a large river gives 18 + 65 + 50 = 133,
            // which always passes; a hill at a small river gives 50.
            if (sea) f += 65;
            f += large ? 50 : small ? 40 : 0;
        }
        return gen_random(100) < f;
    }

    void place_cities(CityList* list) {
        for (int i = 0; i < list->count; ++i) {
            int x = 0, y = 0;
            bool accepted = false;
            for (int draws = 0; draws <= 5000 && !accepted; ++draws) {
                // Keeps two cells away from the edge. The width and height must be above 4 for
                // this draw, which world_generate checks.
                x = 2 + gen_random(w - 4);
                y = 2 + gen_random(h - 4);
                accepted = gen_city_site_ok(x, y);
            }
            // After so many refusals the last site drawn is taken; should a
            // city already stand there, the next free cell is.
            for (int n = 0; n < w * h && has_city(x, y); ++n) {
                if (++x >= w) {
                    x = 0;
                    y = (y + 1) % h;
                }
            }
            if (at(x, y) == kind_sea) set(x, y, kind_open_land);
            city[std::size_t(y * w + x)] = 1;
            list->cities[i].x = std::int16_t(x);
            list->cities[i].y = std::int16_t(y);
        }
        // Sorting by column and then row changes the cities' indexes, so pointers and indexes
        // taken before this call may mean another city.
        std::sort(list->cities, list->cities + list->count, [](const CityRecord& a, const CityRecord& b) {
            return a.x != b.x ? a.x < b.x : a.y < b.y;
        });
    }

    // Regions of connected water or land inside the border, and the
    // candidates for Venice's site among the cities.
    std::vector<int> venice_candidates(const CityList* list, int ocean) {
        // No region can get this number, as the search stops at 100 regions.
        constexpr int none = 255;
        const int aw = w - 2, ah = h - 2;
        std::vector<std::uint8_t> region(std::size_t(w * h), none);
        std::vector<bool> water_region;
        // Large rivers and mouths join the water, small rivers the land.
        auto water = [](int k) { return k == kind_sea || k == kind_large_river || k == kind_mouth; };
        auto land = [](int k) {
            return k == kind_open_land || k == kind_forest || k == kind_desert || k == kind_hill ||
                   k == kind_mountain || k == kind_small_river;
        };
        auto idx = [&](int x, int y) { return std::size_t(y * w + x); };
        std::vector<std::pair<int, int>> queue;
        for (int y = 1; y <= h - 2 && int(water_region.size()) < 100; ++y)
            for (int x = 1; x <= w - 2 && int(water_region.size()) < 100; ++x) {
                // City cells belong to no region and block the fill, so cities are matched to
                // regions through their neighbours instead.
                if (region[idx(x, y)] != none || has_city(x, y)) continue;
                const bool is_water = water(at(x, y));
                if (!is_water && !land(at(x, y))) continue;
                const auto n = std::uint8_t(water_region.size());
                water_region.push_back(is_water);
                region[idx(x, y)] = n;
                queue.assign(1, {x, y});
                while (!queue.empty()) {
                    auto [cx, cy] = queue.back();
                    queue.pop_back();
                    for (int s = 0; s < 4; ++s) {
                        // Neighbours wrap within the area.
                        const int nx = 1 + ((cx - 1 + side_x[s] + aw) % aw);
                        // Adding the size first keeps the remainder from going negative. With h =
                        // 30, a step north from row 1 gives 1 + (0 - 1 + 28) % 28 = 28, the last
                        // row inside the border.
                        const int ny = 1 + ((cy - 1 + side_y[s] + ah) % ah);
                        if (region[idx(nx, ny)] != none || has_city(nx, ny)) continue;
                        const int k = at(nx, ny);
                        if (is_water ? !water(k) : !land(k)) continue;
                        // Marked when it is put on the list, so that a cell is not listed twice.
                        region[idx(nx, ny)] = n;
                        queue.push_back({nx, ny});
                    }
                }
            }
        // Gives each region next to a city once, however many of its eight neighbours belong to
        // it.
        auto regions_beside = [&](const CityRecord& c) {
            std::vector<int> out;
            for (int d = 0; d < 8; ++d) {
                const int nx = c.x + dir_x[d], ny = c.y + dir_y[d];
                if (nx < 1 || ny < 1 || nx > w - 2 || ny > h - 2) continue;
                const int r = region[idx(nx, ny)];
                if (r != none && std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
            }
            return out;
        };
        // For each region, the number of cities beside it, as a measure of how many can be reached
        // over it.
        std::vector<int> counts(water_region.size(), 0);
        for (int i = 0; i < list->count; ++i)
            for (int r : regions_beside(list->cities[i])) ++counts[std::size_t(r)];
        std::vector<int> candidates;
        for (int i = 0; i < list->count; ++i) {
            const CityRecord& c = list->cities[i];
            int water_sum = 0, land_sum = 0;
            for (int r : regions_beside(c)) (water_region[std::size_t(r)] ? water_sum : land_sum) += counts[std::size_t(r)];
            // Counts cities less than 20 cells away in both directions. The city itself is among
            // them, so 10 means nine others.
            int near = 0;
            for (int j = 0; j < list->count; ++j)
                near += std::abs(list->cities[j].x - c.x) < 20 && std::abs(list->cities[j].y - c.y) < 20;
            // The wetter the world, the more cities must be in reach by water and the fewer by
            // land. With ocean 60 it takes 60 * 3 / 20 = 9 by water and 14 - 9 = 5 by land.
            if (water_sum >= ocean * 3 / 20 && land_sum >= 14 - ocean * 3 / 20 && near >= 10) candidates.push_back(i);
        }
        return candidates;
    }
};

}  // namespace

// Null, text without a number and values up to 2 give the default 20; larger ones are capped, so
// 75 gives 50.
int world_scatter_from_text(const char* text) {
    const long n = std::strtol(text ? text : "", nullptr, 10);
    if (n <= 2) return 20;
    return int(std::min(n, 50L));
}

int world_generate(const WorldParams& p) {
    CityList* list = game.city_list;
    // Smaller maps would leave place_cities no room to draw a site in.
    if (!list || world.width <= 4 || world.height <= 4) return 0;
    // Checked up front, because Venice is looked up again below and used without a test.
    if (!citylist_find_by_name(list, "Venice")) fatal_exit("No Venetian city!");
    Generator g(world.width, world.height);
    progress_open(nullptr, "Please wait while\ngenerating a new world.", 60);
    const int land = g.w * g.h / 100 * (100 - p.ocean);
    // Each try overwrites the positions and sorts the list, so the first state is kept to start
    // from again.
    std::vector<CityRecord> as_read(list->cities, list->cities + list->count);
    std::vector<int> candidates;
    for (int attempt = 0; attempt < world_tries && candidates.empty(); ++attempt) {
        std::copy(as_read.begin(), as_read.end(), list->cities);
        g.land_and_sea(p);
        progress_update(2);
        g.mountains(land, p.mountains);
        progress_update(3);
        g.forest(land, p.forest);
        progress_update(4);
        g.hills(land, p.hills);
        g.foothills();
        progress_update(5);
        g.deserts(land, p.desert);
        progress_update(6);
        // Set again for each try, because the rivers of the one before may have used some of it
        // up.
        g.small_budget = p.small_rivers;
        g.rivers(p.large_rivers);
        g.gen_thin_rivers(kind_large_river);
        g.gen_thin_rivers(kind_small_river);
        progress_update(7);
        g.place_cities(list);
        candidates = g.venice_candidates(list, p.ocean);
    }
    if (candidates.empty()) {
        std::copy(as_read.begin(), as_read.end(), list->cities);
        msgbox_show(nullptr, 1, "No site for Venice\nin this world.\nTry other parameters.");
        return 0;
    }
    // Looked up here because place_cities has sorted the records and may have moved Venice.
    CityRecord* venice = citylist_find_by_name(list, "Venice");
    CityRecord* site = &list->cities[candidates[std::size_t(gen_random(int(candidates.size())))]];
    // The two records change places in the list but leave the coordinates where they were. Venice
    // thus gets the chosen site, the other city gets Venice's, and the list stays sorted by
    // position.
    if (site != venice) {
        CityRecord moved = *site;
        moved.x = venice->x;
        moved.y = venice->y;
        CityRecord v = *venice;
        v.x = site->x;
        v.y = site->y;
        *site = v;
        *venice = moved;
        venice = site;
    }
    game.venice_x = venice->x;
    game.venice_y = venice->y;
    for (int x = 0; x < g.w; ++x)
        for (int y = 0; y < g.h; ++y)
            map_cell_set(x, y, std::uint32_t(g.at(x, y)) | (g.has_city(x, y) ? cell_city : 0u), 1, 0);
    // The table has one byte for each pair of cities, and entries for the old sites no longer
    // hold.
    if (list->travel) std::memset(list->travel, 0, std::size_t(list->count) * std::size_t(list->count));
    progress_update(9);
    return 1;
}

// Answer 1 makes the world with the default parameters; other answers lead to the parameter
// dialog. Its result is passed on as it is.
int world_generate_ask() {
    if (msgbox_show(nullptr, 3, "Use default parameters for map?") == 1) {
        // Started again from the seed it holds, which is where it stands.
        pc::crt::srand(pc::crt::rand_generator().seed);
        return world_generate(world_default_params);
    }
    return world_params_dialog();
}

}  // namespace pirovane
