#include "sampledata/pirovane/cursor_writer.h"

#include <array>

namespace pvdata {

namespace {

struct Point {
    double x, y;
};

// The arrow on a 32-pixel grid: tip, down the left edge, in to the notch,
// the tail, and out to the right wing.
constexpr std::array<Point, 7> arrow_shape = {{
    {0.0, -1.0}, {0.0, 22.5}, {5.5, 17.5}, {9.5, 26.5}, {13.0, 25.0}, {9.5, 16.5}, {16.5, 16.5},
}};

bool inside(double x, double y, double scale) {
    bool in = false;
    for (std::size_t i = 0, j = arrow_shape.size() - 1; i < arrow_shape.size(); j = i++) {
        Point a{arrow_shape[i].x * scale, arrow_shape[i].y * scale};
        Point b{arrow_shape[j].x * scale, arrow_shape[j].y * scale};
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

}  // namespace

std::vector<std::uint8_t> cursor_arrow(int side, std::uint8_t body, std::uint8_t outline) {
    const double scale = side / 32.0;
    std::vector<bool> shape(std::size_t(side) * std::size_t(side));
    auto at = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < side && y < side && shape[std::size_t(y * side + x)];
    };
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) shape[std::size_t(y * side + x)] = inside(x + 0.5, y + 0.5, scale);
    // A one-pixel dark rim wherever the arrow meets the outside.
    std::vector<std::uint8_t> pixels(shape.size(), 0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            if (!at(x, y)) continue;
            bool rim = !at(x - 1, y) || !at(x + 1, y) || !at(x, y - 1) || !at(x, y + 1);
            pixels[std::size_t(y * side + x)] = rim ? outline : body;
        }
    return pixels;
}

}  // namespace pvdata
