// Drawing the things of a cell, each by the drawer of its kind. Every
// drawer gets the thing and its cell's screen x and row top y, turns the
// thing's position, state and animation fields into frames, adds overlays
// (carried items, selection marker, signs, labels), plays a few effects and
// hands the thing to the pick while the left button is held. Some drawers
// step animations and draw numbers from the simulation's generator, so a
// replay comes out the same only when it draws the same frames.
#pragma once
#include <array>
#include <cstdint>

namespace wendmoor {

struct Thing;

// By kind.
void thing_draw(Thing& t, int x, int y);
void person_draw(Thing& t, int x, int y);
void ride_draw(Thing& t, int x, int y);
void ride_entrance_draw(Thing& t, int x, int y);
void staff_draw(Thing& t, int x, int y);
void shop_draw(Thing& t, int x, int y);
void vehicle_draw(Thing& t, int x, int y);
void coaster_piece_draw(Thing& t, int x, int y);
void special_thing_draw(Thing& t, int x, int y);
void feature_draw(Thing& t, int x, int y);
void thug_draw(Thing& t, int x, int y);
// The cars of a coaster piece.
void coaster_train_draw(Thing& piece, int x, int y, int lift);
// A static scenery item (codes 1 to 11) at the cell's mark point.
void scenery_item_draw(int code, int x, int y);

// The cell's centre (where things of a cell stand) and mark point.
struct ViewPoint {
    int x = 0, y = 0;
};
ViewPoint cell_centre(int x, int y);
ViewPoint cell_mark_point(int x, int y);

// The animations of the static scenery items by code (1 to 11).
extern const std::array<std::uint16_t, 11> scenery_item_anims;
// The animation a carried item shows, by bit of the carried set (0 none).
extern const std::array<std::uint16_t, 12> carried_item_anims;

// A coaster family's piece shapes: a foot and a support animation, a car
// animation per direction, the slopes along x and y, a base offset and the
// sound a car makes, as the drawers read them.
struct CoasterShape {
    std::int16_t foot = 0;
    std::int16_t support = 0;
    std::uint8_t unused4 = 0;
    std::array<std::uint16_t, 4> car{};  // bytes 5-12, by direction
    std::array<std::uint8_t, 5> unused13{};
    std::int8_t slope_x = 0;  // byte 18
    std::int8_t slope_y = 0;  // byte 19
    std::int8_t base = 0;     // byte 20
    std::array<std::uint8_t, 4> sound{};  // bytes 21-24, by direction
};
constexpr int coaster_shapes = 23;
using CoasterFamily = std::array<CoasterShape, coaster_shapes>;
// Families 1 to 3.
extern const std::array<CoasterFamily, 3> coaster_families;

}  // namespace wendmoor
