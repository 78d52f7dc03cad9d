/*
 * Copies a pixel block into one of seven other orientations. A single loop walks the source row by
 * row, and each public function supplies only the formula for a pixel's new place and the length
 * of a destination row. Source and destination must be separate blocks, since a copy in place
 * would read pixels already overwritten.
 */
#include "pirovane/platform/image_transform.h"

namespace pirovane {

namespace {
// Every source pixel (r, c) to the destination position `to` gives it, in
// a destination of `columns` bytes a row.
template <class To>
void transform(const std::uint8_t* source, std::uint8_t* destination, int width, int height, int columns, To to) {
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            auto [row, column] = to(r, c);
            destination[row * columns + column] = source[r * width + c];
        }
    }
}
struct At {
    int row, column;
};
}  // namespace

void image_mirror_horizontal(const std::uint8_t* s, std::uint8_t* d, int w, int h) {
    transform(s, d, w, h, w, [&](int r, int c) { return At{r, w - 1 - c}; });
}
void image_mirror_vertical(const std::uint8_t* s, std::uint8_t* d, int w, int h) {
    transform(s, d, w, h, w, [&](int r, int c) { return At{h - 1 - r, c}; });
}
void image_rotate_half(const std::uint8_t* s, std::uint8_t* d, int w, int h) {
    transform(s, d, w, h, w, [&](int r, int c) { return At{h - 1 - r, w - 1 - c}; });
}
void image_rotate_right(const std::uint8_t* s, std::uint8_t* d, int w, int h) {
    // The destination row is h long. For w = 3 and h = 2, source pixel (1, 2) at index 5 goes to
    // row 2, column 0, index 4.
    transform(s, d, w, h, h, [&](int r, int c) { return At{c, h - 1 - r}; });
}
void image_rotate_left(const std::uint8_t* s, std::uint8_t* d, int w, int h) {
    transform(s, d, w, h, h, [&](int r, int c) { return At{w - 1 - c, r}; });
}
void image_transpose(const std::uint8_t* s, std::uint8_t* d, int w, int h) {
    transform(s, d, w, h, h, [&](int r, int c) { return At{c, r}; });
}
void image_transpose_anti(const std::uint8_t* s, std::uint8_t* d, int w, int h) {
    transform(s, d, w, h, h, [&](int r, int c) { return At{w - 1 - c, h - 1 - r}; });
}

}  // namespace pirovane
