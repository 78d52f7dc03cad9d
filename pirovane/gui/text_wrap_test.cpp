// Line breaking for the message boxes: breaks at line ends and spaces, cut
// words, dropped lines past the maximum, and the longest line.
#include "pirovane/gui/text_wrap.h"

#include <string>
#include <vector>

#include "pirovane/testing/platform_fixture.h"

namespace pirovane {
namespace {

using TextWrapTest = testing::PlatformFixture;

TEST_F(TextWrapTest, BreaksAtLineEndsAndSpacesAndCutsLongWords) {
    struct Case {
        const char* text;
        int width, maximum;
        std::vector<std::string> lines;
        int longest;
    };
    const Case cases[] = {
        {"", 10, 12, {""}, 0},
        {"Venice", 10, 12, {"Venice"}, 6},
        {"first\nsecond", 20, 12, {"first", "second"}, 6},
        {"one\r\ntwo", 20, 12, {"one", "", "two"}, 3},
        {"ends\n", 20, 12, {"ends", ""}, 4},
        // The line breaks at its last space, and the spaces after it go.
        {"the doge is   dead", 9, 12, {"the doge", "is   dead"}, 9},
        {"ab cd ef", 5, 12, {"ab cd", "ef"}, 5},
        // A word longer than the width is cut there; its rest may break at
        // its own spaces later on.
        {"Constantinople is far", 8, 12, {"Constant", "inople", "is far"}, 8},
        {"abcdefghijklmnopqrst", 5, 12, {"abcde", "fghij", "klmno", "pqrst"}, 5},
        // Past the maximum the rest of the text is dropped.
        {"a\nb\nc\nd", 10, 2, {"a", "b"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char* lines[12] = {};
        int longest = -1;
        int n = text_wrap(c.text, lines, c.width, c.maximum, &longest);
        ASSERT_EQ(n, int(c.lines.size()));
        for (int i = 0; i < n; ++i) EXPECT_EQ(lines[i], c.lines[std::size_t(i)]) << "line " << i;
        EXPECT_EQ(longest, c.longest);
        mem_delete(lines[0]);
    }
}

}  // namespace
}  // namespace pirovane
