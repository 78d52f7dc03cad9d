/*
 * Checks text layout by position instead of by pixels. The fixture builds a font of boxes and
 * draws in record mode, which leaves an entry in a restore list for each glyph; the tests print
 * and compare the positions read back from that list. The returned pointer is checked as an offset
 * into the text.
 */
#include "zr/lib/text.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "sampledata/zr/bob_writer.h"
#include "zr/lib/bob.h"
#include "zr/lib/test_machine.h"
#include "zr/lib/video.h"

namespace zr {
namespace {

// Glyphs as filled boxes, each character's box its own size: width 4 + c % 3
// ("A" 6, "B" 4, "C" 5, ...), height 7; "A" may carry hot spots.
struct TextTest : LibTest {
    zrdata::BobFile file;
    std::array<std::int32_t, 512> table{};
    std::array<DrawEntry, 256> list{};
    std::array<RestoreEntry, 256> a{}, b{};

    static int width_of(char c) { return 4 + static_cast<unsigned char>(c) % 3; }

    // Adds a new set of images and points the table at them, so one test can change fonts between
    // cases. The font is set after the loop, when the file has its final size and its data address
    // can be kept.
    void make_font(std::uint8_t proportional, std::int32_t spacing, std::int32_t line_height, zrdata::HotSpots a_hot = {}) {
        for (int c = '0'; c <= 'z'; ++c) {
            zrdata::Picture8 p(width_of(static_cast<char>(c)), 7, static_cast<std::uint8_t>(c));
            table[std::size_t(2 * c)] = static_cast<std::int32_t>(file.add(zrdata::bob_image(p, 1, c == 'A' ? a_hot : zrdata::HotSpots{})));
        }
        set_font(table.data(), file.bytes.data(), proportional, spacing, line_height);
    }

    void SetUp() override {
        LibTest::SetUp();
        ASSERT_EQ(Init_vm(1), 0u);
        init_draw_table(list.data(), 256, draw_mode::record, a.data(), b.data());
    }

    // The glyphs drawn, as "x,y" of their top-left corners, in order.
    std::vector<std::string> drawn() const {
        // Offsets count bytes in lines of 320, so 3212 becomes "12,10".
        std::vector<std::string> out;
        const RestoreList& l = draw_table.lists[draw_table.in_use];
        for (int i = 0; i < l.count; ++i)
            out.push_back(std::to_string(l.entries[i].offset % 320) + "," + std::to_string(l.entries[i].offset / 320));
        return out;
    }
};

TEST_F(TextTest, PrintTextPlacesGlyphsWrapsWordsAndStops) {
    struct Case {
        const char* what;
        std::uint8_t proportional;
        std::int32_t spacing, line_height;
        TextWindow window;
        std::int32_t x, y;
        const char* text;
        std::vector<std::string> glyphs;
        int rest;  // offset of the returned position, -1 for none
    };
    const Case cases[] = {
        {"fixed advance", 0, 10, 3, {0, 319, 0, 199}, 5, 5, "AB", {"5,5", "15,5"}, -1},
        {"proportional: glyph width plus the gap", 1, 1, 3, {0, 319, 0, 199}, 5, 5, "AB", {"5,5", "12,5"}, -1},
        {"space and tab advance by the reference glyph", 0, 10, 3, {0, 319, 0, 199}, 0, 0, "A A\tA",
         {"0,0", "20,0", "110,0"}, -1},
        {"a new line goes back to the window's left", 0, 10, 5, {20, 319, 0, 199}, 50, 0, "AB\nC",
         {"50,0", "60,0", "20,5"}, -1},
        {"proportional lines add the reference height", 1, 1, 3, {0, 319, 0, 199}, 0, 0, "A\nB", {"0,0", "0,10"}, -1},
        {"a word that passes the right edge moves down whole", 0, 10, 10, {0, 55, 0, 199}, 0, 0, "AB CDE",
         {"0,0", "10,0", "0,10", "10,10", "20,10"}, -1},
        {"a glyph that passes the edge moves down", 0, 2, 10, {0, 5, 0, 199}, 0, 0, "AC", {"0,0", "0,10"}, -1},
        {"code 18 ends a part: the rest follows it", 0, 10, 3, {0, 319, 0, 199}, 0, 0, "AB\x12" "CD", {"0,0", "10,0"}, 3},
        {"a word wider than the window never fits", 0, 10, 10, {0, 25, 0, 30}, 0, 0, "ABCD", {}, 0},
        {"passing the bottom stops the text", 0, 10, 10, {0, 319, 0, 15}, 0, 0, "A\nB\nC", {"0,0", "0,10"}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make_font(c.proportional, c.spacing, c.line_height);
        set_text_window(c.window.right, c.window.bottom, c.window.left, c.window.top);  // sorted when set
        // Emptied for each case, or the glyphs of the case before would be counted too.
        draw_table.lists[draw_table.in_use].count = 0;
        const char* rest = print_text(c.x, c.y, c.text);
        EXPECT_EQ(drawn(), c.glyphs);
        EXPECT_EQ(rest ? static_cast<int>(rest - c.text) : -1, c.rest);
    }
}

// A reference glyph with a negative hot spot moves the cursor so that the
// glyph's top-left lands at the position asked.
TEST_F(TextTest, ANegativeReferenceHotSpotMovesTheCursor) {
    // The cursor starts at 12,13 and "A" is drawn 2 left and 3 up of it, at 10,10. "B" has no hot
    // spot, so it shows the shifted cursor one advance further on.
    make_font(0, 10, 3, {-2, -3, 0, 0});
    set_text_window(0, 0, 319, 199);
    print_text(10, 10, "AB");
    EXPECT_EQ(drawn(), (std::vector<std::string>{"10,10", "22,13"}));
}

TEST_F(TextTest, PrintValuePadsWithZerosInItsRadix) {
    // Six digits of 8 starting at 100 end at 147, inside the window, so wrapping cannot disturb
    // the counts.
    make_font(0, 8, 8);
    set_text_window(0, 0, 319, 199);
    struct Case {
        std::int32_t value;
        int radix, width;
        int glyphs;
        // The character expected first, compared by the width of its box: "0" is 4 wide, "1" and
        // "a" are 5 and "A" is 6, so padding and a wrong letter case both show.
        std::uint8_t first_colour;
    };
    const Case cases[] = {
        {42, 10, 6, 6, '0'},      // 000042
        {123456, 10, 2, 6, '1'},  // a width smaller than the digits prints them all
        {255, 16, 4, 4, '0'},     // 00ff
        {0xAB, 16, 0, 2, 'a'},    // lower case above 9
        {0, 10, 1, 1, '0'},
    };
    for (const Case& c : cases) {
        draw_table.lists[draw_table.in_use].count = 0;
        print_value(100, 50, c.value, c.radix, c.width);
        EXPECT_EQ(static_cast<int>(drawn().size()), c.glyphs) << c.value;
        const RestoreEntry& first = draw_table.lists[draw_table.in_use].entries[0];
        EXPECT_EQ(first.width, width_of(static_cast<char>(c.first_colour))) << c.value;
    }
}

}  // namespace
}  // namespace zr
