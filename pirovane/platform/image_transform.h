// Mirrored and rotated copies of a pixel block of height rows of width
// bytes: the map view draws its tiles' other orientations with them. The
// mirrors and the half turn keep the block's shape; the others give width
// rows of height bytes.
#pragma once
#include <cstdint>

namespace pirovane {

void image_mirror_horizontal(const std::uint8_t* source, std::uint8_t* destination, int width, int height);
void image_mirror_vertical(const std::uint8_t* source, std::uint8_t* destination, int width, int height);
void image_rotate_half(const std::uint8_t* source, std::uint8_t* destination, int width, int height);
// 90 degrees clockwise.
void image_rotate_right(const std::uint8_t* source, std::uint8_t* destination, int width, int height);
// 90 degrees counter-clockwise.
void image_rotate_left(const std::uint8_t* source, std::uint8_t* destination, int width, int height);
// Rows become columns (over the main diagonal)...
void image_transpose(const std::uint8_t* source, std::uint8_t* destination, int width, int height);
// ...or over the other diagonal.
void image_transpose_anti(const std::uint8_t* source, std::uint8_t* destination, int width, int height);

}  // namespace pirovane
