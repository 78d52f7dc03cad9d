/*
 * Feeds key presses into code_entry_key and short ramp tables into build_colour_ramps, then
 * compares the resulting state or bytes with values worked out by hand. The code entry keeps its
 * text and position in the global menu, so each case starts from a fresh MenuState and the test
 * leaves a fresh one behind. The ramp checks write to a buffer and never touch the DAC.
 */
#include "zr/game/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zr {
namespace {

constexpr std::uint8_t backspace = 14, enter = 28;

// Keys in the order typed: a scan code and the character it gives.
struct Key {
    std::uint8_t scan, character;
};

TEST(CodeEntry, DigitsFillFourPlacesBackspaceAndReturnEditAndEnd) {
    struct Case {
        const char* what;
        std::vector<Key> keys;
        const char* text;
        std::int32_t position;
    };
    // The position stops at 3, the last place, so a fifth digit overwrites the fourth. Backspace
    // steps back from 3 to 2 and cuts there, which takes both the third and the fourth digit.
    const Case cases[] = {
        {"four digits", {{2, '1'}, {3, '2'}, {0x1E, 'A'}, {0x20, 'F'}}, "12AF", 3},
        {"a fifth replaces the fourth", {{2, '1'}, {3, '2'}, {4, '3'}, {5, '4'}, {6, '5'}}, "1235", 3},
        {"backspace after four leaves two", {{2, '1'}, {3, '2'}, {4, '3'}, {5, '4'}, {backspace, 0}}, "12", 2},
        {"backspace on nothing", {{backspace, 0}, {backspace, 0}}, "", 0},
        {"other characters are not taken", {{0x22, 'G'}, {2, '1'}, {0x0C, '-'}, {0x39, ' '}, {0x13, 'R'}}, "1", 1},
        {"return ends the entry", {{2, '1'}, {enter, 13}}, "1", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        menu = MenuState{};
        for (const Key& k : c.keys) code_entry_key(k.scan, k.character);
        EXPECT_EQ(std::string(menu.code), c.text);
        EXPECT_EQ(menu.code_position, c.position);
    }
    menu = MenuState{};
}

}  // namespace
}  // namespace zr

namespace zr {
namespace {

TEST(ColourRamps, EachRampStopsOneStepShortOfItsEndAndTheTableEndsAtItsMark) {
    const PaletteRamp ramps[] = {
        {10, 13, {0, 0, 0}, {63, 32, 8}},  // four colours, upwards
        {5, 4, {8, 8, 8}, {0, 0, 0}},      // two colours, downwards
        {-1, 0, {1, 1, 1}, {1, 1, 1}},
        {0, 3, {9, 9, 9}, {9, 9, 9}},      // after the end: not read
    };
    // The two ramps before the mark fill 4 + 2 colours; the seventh keeps its 0xEE unless the
    // table is read too far.
    std::vector<std::uint8_t> buffer(3 * 7, 0xEE);
    build_colour_ramps(ramps, buffer.data());
    const std::vector<std::uint8_t> expected = {
        0, 0, 0, 15, 8, 2, 31, 16, 4, 47, 24, 6,  // (63 x i / 4, 32 x i / 4, 8 x i / 4)
        8, 8, 8, 4, 4, 4,                         // 8 - 8 x i / 2
        0xEE, 0xEE, 0xEE,
    };
    EXPECT_EQ(buffer, expected);
    // The bad last index rejects the whole ramp; it is not cut down to 250-255.
    const PaletteRamp outside[] = {{250, 300, {1, 2, 3}, {4, 5, 6}}, {-1, 0, {}, {}}};
    std::vector<std::uint8_t> untouched(6, 0xEE);
    build_colour_ramps(outside, untouched.data());
    EXPECT_EQ(untouched, std::vector<std::uint8_t>(6, 0xEE)) << "an index outside 0-255 ends the table";
}

}  // namespace
}  // namespace zr
