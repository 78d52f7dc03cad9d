/*
 * Checks lib_error_text against a table of codes, both those with a message and those that must
 * give nullptr. Many cases sit on the edges of the lookup: the last entry of a table, the number
 * just past it, number 0 and the first category without a table.
 */
#include <gtest/gtest.h>

#include <string>

#include "zr/lib/lib_error.h"

namespace zr {
namespace {

TEST(LibError, CodesFindTheirMessagesByCategoryAndNumber) {
    struct Case {
        LibErrorCode code;
        const char* text;  // nullptr: no message
    };
    const Case cases[] = {
        {0x000, nullptr},
        {0x101, "Program interrupted by User.\n"},
        {0x102, nullptr},
        {0x201, "FILE ERROR: Open file: "},
        {0x20A, "FILE ERROR: "},
        {0x20B, nullptr},
        {0x707, "FILE ERROR: Buffer overflow in file: "},  // category 7 shares the file table
        {0x303, "FORMAT ERROR: "},
        {0x408, "BOB ERROR: You try to draw BOB without any Video Mode Set"},
        {0x503, "FUNCTION ERROR: Init_vm()\n\tThe Video Mode required is UNKNOWN."},
        {0x608, "SOUND ERROR: Module: Cannot reserve B-mem for Buffer\n"},
        {0x806, "IFF ERROR: "},
        {0x909, "GIF ERROR: Not enough mem to reserve buffer: "},
        {0xA02, "PCX ERROR: "},
        {0xB01, nullptr},
        {0x100, nullptr},
        {0x10203, "FILE ERROR: Read file: "},  // only the low 16 bits count
    };
    for (const Case& c : cases) {
        // Shown in hex so that a failure names the code as the table above writes it.
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        const char* text = lib_error_text(c.code);
        if (!c.text) {
            EXPECT_EQ(text, nullptr);
        } else {
            // A missing text ends the whole test here, so later cases do not run.
            ASSERT_NE(text, nullptr);
            EXPECT_STREQ(text, c.text);
        }
    }
}

}  // namespace
}  // namespace zr
