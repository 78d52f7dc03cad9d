#include "pirovane/world/chart.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "pc/program.h"
#include "pirovane/world/citylist.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/world/tiles.h"

namespace pirovane {

namespace {

int rnd() { return pc::crt::rand(); }

// The neighbour of a work cell; false off a map that does not wrap.
bool step(int& x, int& y, int dx, int dy) {
    int nx = map_wrap_x(x, dx), ny = map_wrap_y(y, dy);
    if (nx < 0 || ny < 0) return false;
    x = nx;
    y = ny;
    return true;
}

std::uint32_t work_kind(ChartWork& w, int x, int y) { return w.at(x, y) & cell_kind_bits; }

// Venice's side of a line decides the far side that moves.
bool far_side(int c, int line, int venice) { return venice < line ? c > line : c < line; }

int shear_offset(int c, const ChartPass& p) { return std::abs(c - p.line) * (p.factor - 128) / 128; }

// A cell whose source lies in one of the three outermost lines of the map
// is kept only by chance, so that the chart's edges dissolve into sea.
bool survives_edge(int source, int size) {
    int edge = std::min(source, size - 1 - source);
    static const int keep[3] = {33, 65, 97};
    if (edge > 2) return true;
    return rnd() % 128 < keep[edge];
}

void take(ChartWork& from, ChartWork& to, int x, int y, int sx, int sy, int moved, int size) {
    if (sx < 0 || sx >= from.width || sy < 0 || sy >= from.height || !survives_edge(moved, size)) {
        to.at(x, y) = kind_sea;
        return;
    }
    to.at(x, y) = from.at(sx, sy);
}

// The inverse of a stretch: where a far-side coordinate of the old grid
// lands.
int stretch_inverse(int c, int line, int factor, int venice) {
    if (!far_side(c, line, venice)) return c;
    if (c > line) return line + ((c - line) * 128 + factor / 2) / factor;
    return line - ((line - c) * 128 + factor / 2) / factor;
}

}  // namespace

int chart_line_pick(int distortion, int size, int venice) {
    (void)distortion;
    int span = size - 20;
    if (span < 1) return -1;  // too small a map to distort along this axis
    int line = 10 + rnd() % span;
    if (std::abs(line - venice) < 8) line = 10 + rnd() % span;
    if (std::abs(line - venice) < 5) line = 10 + rnd() % span;
    return line;
}

int chart_map_x(int x, const ChartPass& p) {
    if (!far_side(x, p.line, game.venice_x)) return x;
    if (x > p.line) return p.line + ((x - p.line) * p.factor + 64) / 128;
    return p.line - ((p.line - x) * p.factor + 64) / 128;
}

int chart_map_y(int y, const ChartPass& p) {
    if (!far_side(y, p.line, game.venice_y)) return y;
    if (y > p.line) return p.line + ((y - p.line) * p.factor + 64) / 128;
    return p.line - ((p.line - y) * p.factor + 64) / 128;
}

int chart_shear_map_y(int x, const ChartPass& p) { return far_side(x, p.line, game.venice_x) ? shear_offset(x, p) : 0; }

int chart_shear_map_x(int y, const ChartPass& p) { return far_side(y, p.line, game.venice_y) ? shear_offset(y, p) : 0; }

namespace {

// Rows first to last (not included) of a column copied unchanged: the near
// side of a pass is most of the map, and a copy cell by cell was most of
// the chart's making.
void copy_rows(const ChartWork& from, ChartWork& to, int x, int first, int last) {
    if (first >= last) return;
    std::memcpy(to.cells.data() + std::size_t(x) * std::size_t(to.height) + std::size_t(first),
                from.cells.data() + std::size_t(x) * std::size_t(from.height) + std::size_t(first),
                sizeof(std::uint32_t) * std::size_t(last - first));
}

// The rows of a map on the near side of a pass's line (Venice's side and
// the line itself): the first and the one past the last.
void near_rows(int line, int venice, int height, int& first, int& last) {
    first = 0;
    last = height;
    if (venice < line) last = std::min(height, line + 1);
    else first = std::max(0, line);
}

// Whether a source line lies inside the three outermost lines of the map,
// where take draws a random number to keep it.
bool at_edge(int source, int size) { return std::min(source, size - 1 - source) <= 2; }

// The fast paths below are for two grids of one size, as the chart's own
// passes use them; they take what take takes, drawing the same numbers in
// the same order (a cell copied or left to sea draws none).
bool same_size(const ChartWork& a, const ChartWork& b) { return a.width == b.width && a.height == b.height; }

}  // namespace

void chart_stretch_x(ChartWork& from, ChartWork& to, const ChartPass& p) {
    const bool fast = same_size(from, to);
    for (int x = 0; x < to.width; ++x) {
        if (!far_side(x, p.line, game.venice_x)) {
            copy_rows(from, to, x, 0, to.height);
            continue;
        }
        int sx = chart_map_x(x, p);
        if (fast && (sx < 0 || sx >= from.width)) {
            std::fill_n(to.cells.data() + std::size_t(x) * std::size_t(to.height), std::size_t(to.height), std::uint32_t(kind_sea));
            continue;
        }
        if (fast && !at_edge(sx, from.width)) {
            std::memcpy(to.cells.data() + std::size_t(x) * std::size_t(to.height),
                        from.cells.data() + std::size_t(sx) * std::size_t(from.height),
                        sizeof(std::uint32_t) * std::size_t(to.height));
            continue;
        }
        for (int y = 0; y < to.height; ++y) take(from, to, x, y, sx, y, sx, from.width);
    }
}

void chart_stretch_y(ChartWork& from, ChartWork& to, const ChartPass& p) {
    // The near rows draw no random numbers, so copying them first leaves
    // the far rows' draws in their order.
    int first = 0, last = 0;
    near_rows(p.line, game.venice_y, to.height, first, last);
    if (!same_size(from, to) || to.height > map_max_height) {
        for (int x = 0; x < to.width; ++x) {
            copy_rows(from, to, x, first, last);
            for (int y = 0; y < to.height; ++y) {
                if (!far_side(y, p.line, game.venice_y)) continue;
                int sy = chart_map_y(y, p);
                take(from, to, x, y, x, sy, sy, from.height);
            }
        }
        return;
    }
    // Where each far row comes from, the same in every column: its source
    // row, or -1 for sea (off the map), or -2 - source for a source at the
    // edge, kept by chance.
    const int h = to.height;
    int source[map_max_height];
    for (int y = 0; y < h; ++y) {
        if (!far_side(y, p.line, game.venice_y)) {
            source[y] = y;
            continue;
        }
        const int sy = chart_map_y(y, p);
        source[y] = sy < 0 || sy >= h ? -1 : at_edge(sy, h) ? -2 - sy : sy;
    }
    std::uint32_t from_column[map_max_height], to_column[map_max_height];
    const std::size_t column_bytes = sizeof(std::uint32_t) * std::size_t(h);
    for (int x = 0; x < to.width; ++x) {
        std::memcpy(from_column, from.cells.data() + std::size_t(x) * std::size_t(h), column_bytes);
        for (int y = 0; y < h; ++y) {
            const int s = source[y];
            if (s >= 0) to_column[y] = from_column[s];
            else if (s == -1) to_column[y] = kind_sea;
            else to_column[y] = survives_edge(-2 - s, h) ? from_column[-2 - s] : std::uint32_t(kind_sea);
        }
        std::memcpy(to.cells.data() + std::size_t(x) * std::size_t(h), to_column, column_bytes);
    }
}

void chart_shear_columns(ChartWork& from, ChartWork& to, const ChartPass& p) {
    const bool fast = same_size(from, to);
    for (int x = 0; x < to.width; ++x) {
        if (!far_side(x, p.line, game.venice_x)) {
            copy_rows(from, to, x, 0, to.height);
            continue;
        }
        int shift = chart_shear_map_y(x, p);
        if (!fast) {
            for (int y = 0; y < to.height; ++y) take(from, to, x, y, x, y + shift, y + shift, from.height);
            continue;
        }
        // The rows whose source lies clear of the edges are a copy; the
        // others go through take in their order.
        const int h = to.height;
        const int first = std::max(0, 3 - shift), last = std::min(h, h - 3 - shift);
        if (first < last)
            std::memcpy(to.cells.data() + std::size_t(x) * std::size_t(h) + std::size_t(first),
                        from.cells.data() + std::size_t(x) * std::size_t(h) + std::size_t(first + shift),
                        sizeof(std::uint32_t) * std::size_t(last - first));
        for (int y = 0; y < h; ++y)
            if (y < first || y >= last) take(from, to, x, y, x, y + shift, y + shift, from.height);
    }
}

void chart_shear_rows(ChartWork& from, ChartWork& to, const ChartPass& p) {
    // As above: the near rows first, then the far ones row by row.
    int first = 0, last = 0;
    near_rows(p.line, game.venice_y, to.height, first, last);
    for (int x = 0; x < to.width; ++x) copy_rows(from, to, x, first, last);
    const bool fast = same_size(from, to);
    const std::size_t h = std::size_t(to.height);
    for (int y = 0; y < to.height; ++y) {
        if (!far_side(y, p.line, game.venice_y)) continue;
        int shift = chart_shear_map_x(y, p);
        for (int x = 0; x < to.width; ++x) {
            const int sx = x + shift;
            if (fast && sx >= 3 && sx < from.width - 3) to.cells[std::size_t(x) * h + std::size_t(y)] = from.cells[std::size_t(sx) * h + std::size_t(y)];
            else take(from, to, x, y, sx, y, sx, from.width);
        }
    }
}

bool chart_point_move(int& x, int& y, const ChartPass& p, int width, int height) {
    switch (p.distortion) {
        case 0: x = stretch_inverse(x, p.line, p.factor, game.venice_x); break;
        case 1: y = stretch_inverse(y, p.line, p.factor, game.venice_y); break;
        case 2: y -= chart_shear_map_y(x, p); break;
        default: x -= chart_shear_map_x(y, p); break;
    }
    return x >= 0 && x < width && y >= 0 && y < height;
}

void chart_river_trace(ChartWork& work, std::vector<ChartNode>& nodes, int x, int y) {
    for (;;) {
        int kind = int(work_kind(work, x, y));
        nodes.push_back({x, y, {-1, -1, -1, -1}, kind});
        std::size_t self = nodes.size() - 1;
        if (kind == kind_sea) return;
        work.at(x, y) = kind_open_land;
        int links = 0;
        auto link_next = [&] {
            if (links < 4) nodes[self].links[links++] = int(nodes.size());
        };
        // S, N, E, W
        static const int ox[4] = {0, 0, 1, -1};
        static const int oy[4] = {1, -1, 0, 0};
        auto qualifies = [&](int d, int& nx, int& ny) {
            nx = x;
            ny = y;
            if (!step(nx, ny, ox[d], oy[d])) return false;
            std::uint32_t k = work_kind(work, nx, ny);
            return k == kind_large_river || k == kind_mouth || (kind == kind_mouth && k == kind_sea);
        };
        int count = 0, nx, ny;
        for (int d = 0; d < 4; ++d) count += qualifies(d, nx, ny) ? 1 : 0;
        if (count == 0) return;
        if (count == 1) {
            for (int d = 0; d < 4; ++d) {
                if (qualifies(d, nx, ny)) {
                    link_next();
                    x = nx;
                    y = ny;
                    break;
                }
            }
            continue;
        }
        for (int d = 0; d < 3; ++d) {
            if (qualifies(d, nx, ny)) {
                link_next();
                chart_river_trace(work, nodes, nx, ny);
            }
        }
        if (!qualifies(3, nx, ny)) return;
        link_next();
        x = nx;
        y = ny;
    }
}

namespace {

struct CityCopy {
    int x, y;
    int culture;
    bool off;
};

void fix_mouth(ChartWork& w, const ChartNode& n) {
    w.at(n.x, n.y) = kind_mouth;
    struct Side {
        bool on;
        int x, y;
    };
    auto side = [&](int dx, int dy) {
        Side s{true, n.x, n.y};
        s.on = step(s.x, s.y, dx, dy);
        return s;
    };
    Side N = side(0, -1), S = side(0, 1), E = side(1, 0), W = side(-1, 0);
    auto is = [&](const Side& s, int k) { return s.on && int(work_kind(w, s.x, s.y)) == k; };
    auto set = [&](const Side& s, int k) {
        if (s.on) w.at(s.x, s.y) = std::uint32_t(k);
    };
    // The mouth keeps one river on one side and the sea facing it.
    // A river coming from the north or south also loses its side arms.
    auto fix = [&](const Side& facing, const Side& a, const Side& b, bool side_arms) {
        if (is(facing, kind_large_river)) set(facing, kind_open_land);
        if (side_arms && is(a, kind_large_river)) set(a, kind_open_land);
        if (side_arms && is(b, kind_large_river)) set(b, kind_open_land);
        if (is(facing, kind_sea)) {
            if (is(a, kind_sea)) set(a, kind_open_land);
            if (is(b, kind_sea)) set(b, kind_open_land);
        } else if (is(a, kind_sea) && is(b, kind_sea)) {
            set(a, kind_open_land);
        } else if (!is(a, kind_sea) && !is(b, kind_sea)) {
            set(facing, kind_sea);
        }
    };
    if (is(N, kind_large_river)) fix(S, W, E, true);
    else if (is(S, kind_large_river)) fix(N, W, E, true);
    else if (is(W, kind_large_river)) fix(E, N, S, false);
    else if (is(E, kind_large_river)) fix(W, N, S, false);
}

}  // namespace

void chart_build() {
    int W = world.width, H = world.height;
    if (W <= 0 || H <= 0 || W > map_max_width || H > map_max_height) return;
    ChartWork work{W, H, std::vector<std::uint32_t>(std::size_t(W) * std::size_t(H), 0)};

    // 1. Work copy of the kinds the chart shows, a column at a time (a
    //    column copied is far cheaper than its cells read one by one).
    std::uint32_t column[map_max_height];
    const std::size_t column_bytes = sizeof(std::uint32_t) * std::size_t(H);
    for (int x = 0; x < W; ++x) {
        std::memcpy(column, world.terrain.columns[x], column_bytes);
        for (int y = 0; y < H; ++y) {
            const std::uint32_t k = column[y] & cell_kind_bits;
            column[y] = (k >= 1 && k <= 6) || k == kind_mouth ? k : 0;
        }
        std::memcpy(work.cells.data() + std::size_t(x) * std::size_t(H), column, column_bytes);
    }
    // 2. Mouths: one without a river becomes land, one without the sea a
    //    plain river; the ones kept reach the sea.
    for (int x = 0; x < W; ++x) {
        for (int y = 0; y < H; ++y) {
            if (work_kind(work, x, y) != kind_mouth) continue;
            bool river = false, sea = false;
            static const int ox[4] = {-1, 1, 0, 0};  // W, E, N, S
            static const int oy[4] = {0, 0, -1, 1};
            for (int d = 0; d < 4; ++d) {
                int nx = x, ny = y;
                if (!step(nx, ny, ox[d], oy[d])) continue;
                std::uint32_t k = work_kind(work, nx, ny);
                river |= k == kind_large_river;
                sea |= k == kind_sea;
            }
            if (!river) work.at(x, y) = kind_open_land;
            else if (!sea) work.at(x, y) = kind_large_river;
        }
    }
    // 3, 4. The rivers as node lists, taken out of the work copy.
    std::vector<ChartNode> nodes;
    for (int x = 0; x < W; ++x) {
        for (int y = 0; y < H; ++y) {
            std::uint32_t k = work_kind(work, x, y);
            if (k == kind_large_river || k == kind_mouth) chart_river_trace(work, nodes, x, y);
        }
    }
    // 5. The cities.
    std::vector<CityCopy> cities;
    if (game.city_list) {
        for (int i = 0; i < game.city_list->count; ++i) {
            const CityRecord& c = game.city_list->cities[i];
            cities.push_back({c.x, c.y, c.culture, false});
        }
    }
    // 6. Distortions, each keeping Venice's side of its line as it is.
    ChartWork other = work;
    int passes = 10 + 2 * (rnd() % 4);
    int previous = -1;
    for (int i = 0; i < passes; ++i) {
        int d;
        do d = rnd() % 4;
        while (d == previous);
        previous = d;
        int size = d == 0 ? W : H;
        int line = chart_line_pick(d, size, d == 0 ? game.venice_x : game.venice_y);
        int factor = rnd() % 40 + 108;
        factor = factor < 128 ? factor - 22 : factor + 22;
        if (line < 0) continue;
        ChartPass pass{d, line, factor};
        switch (d) {
            case 0: chart_stretch_x(work, other, pass); break;
            case 1: chart_stretch_y(work, other, pass); break;
            case 2: chart_shear_columns(work, other, pass); break;
            default: chart_shear_rows(work, other, pass); break;
        }
        std::swap(work.cells, other.cells);
        for (auto& c : cities)
            if (!c.off) c.off = !chart_point_move(c.x, c.y, pass, W, H);
        for (auto& n : nodes)
            if (n.kind != kind_off_map && !chart_point_move(n.x, n.y, pass, W, H)) n.kind = kind_off_map;
    }
    // 7. Thin the terrain.
    for (auto& c : work.cells) {
        std::uint32_t k = c & cell_kind_bits;
        if (k == kind_forest || k == kind_hill || k == kind_mountain) {
            if (rnd() % 4 != 0) c = kind_open_land;
        } else if (k == kind_desert) {
            if (rnd() % 16 != 0) c = kind_open_land;
        }
    }
    // 8. Redraw the rivers along their courses.
    for (const auto& n : nodes) {
        if (n.kind == kind_off_map) continue;
        work.at(n.x, n.y) = std::uint32_t(n.kind);
        int px = n.x, py = n.y;
        for (int link : n.links) {
            if (link < 0 || std::size_t(link) >= nodes.size()) continue;
            const ChartNode& t = nodes[std::size_t(link)];
            if (t.kind == kind_off_map) continue;
            std::uint32_t v = t.kind == kind_sea ? kind_sea : kind_large_river;
            while (py != t.y) {
                py += py < t.y ? 1 : -1;
                work.at(px, py) = v;
            }
            while (px != t.x) {
                px += px < t.x ? 1 : -1;
                work.at(px, py) = v;
            }
        }
    }
    // 9. Each mouth meets the sea once.
    for (const auto& n : nodes)
        if (n.kind == kind_mouth) fix_mouth(work, n);
    // 10. Lone river cells go.
    for (int x = 0; x < W; ++x) {
        for (int y = 0; y < H; ++y) {
            if (work_kind(work, x, y) != kind_large_river) continue;
            bool joined = false;
            static const int ox[4] = {0, 0, 1, -1};
            static const int oy[4] = {-1, 1, 0, 0};
            for (int d = 0; d < 4; ++d) {
                int nx = x, ny = y;
                if (!step(nx, ny, ox[d], oy[d])) continue;
                std::uint32_t k = work_kind(work, nx, ny);
                joined |= k == kind_large_river || k == kind_mouth;
            }
            if (!joined) work.at(x, y) = kind_open_land;
        }
    }
    // 11. Cities near Venice are almost always known, far ones seldom.
    for (const auto& c : cities) {
        if (c.off) continue;
        int d = std::abs(c.x - game.venice_x) + std::abs(c.y - game.venice_y);
        if (rnd() % (d + 25) > 20) continue;
        std::uint32_t k = work_kind(work, c.x, c.y);
        if (k != kind_open_land && k != kind_large_river && k != kind_mouth) k = kind_open_land;
        int culture = c.culture == 3 || c.culture > 3 ? 0 : c.culture;
        int picture = rnd() % 2 ? culture + 4 : culture + 1;
        work.at(c.x, c.y) = k | std::uint32_t(picture) << 13;
    }
    // 12. The chart grid and its tiles.
    for (int x = 0; x < W; ++x)
        std::memcpy(world.chart.columns[x], work.cells.data() + std::size_t(x) * std::size_t(H), column_bytes);
    chart_tile_choose_all();
    for (int x = 0; x < W; ++x) {
        // Each cell changes only itself, so a copy of its column taken
        // first reads as the grid would.
        std::memcpy(column, world.chart.columns[x], column_bytes);
        for (int y = 0; y < H; ++y) {
            const std::uint32_t k = column[y] & cell_kind_bits;
            const std::uint32_t tile = (column[y] >> 7) & 15;
            if (!(k == kind_mouth && tile == 0) && !(k == kind_sea && tile == 5)) continue;
            std::uint32_t& c = *grid_cell(world.chart, x, y);
            if (k == kind_mouth && tile == 0) {
                c = (c & ~cell_kind_bits) | kind_open_land;
                chart_tile_choose(x, y);
            } else if (k == kind_sea && tile == 5 && rnd() < 1000) {
                std::uint32_t odd = rnd() <= 16000 ? 7 : 6;
                c = (c & ~(15u << 7)) | odd << 7;
            }
        }
    }
}

}  // namespace pirovane
