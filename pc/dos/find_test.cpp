// Find first/next: DOS wildcards with their implicit extension rules, the
// attribute filter, names as DOS shows them, a stable order.
#include <gtest/gtest.h>

#include <cstring>

#include "pc/dos/dos.h"
#include "pc/dos/services.h"
#include "pc/test_drive.h"

namespace pc::dos {
namespace {

// Puts real files on the test drives, runs searches over them and compares the names that come
// back, in order, with expected lists. The helper drives a whole search, find_first and then
// find_next on one transfer area until a call fails, and joins the names with spaces. The wildcard
// and attribute tests feed it tables of cases. Where the raw area, the return codes or the
// interleaving of two searches matter, the tests call the two functions directly and read the area
// by byte offset.
struct FindTest : test::FreshDrivesTest {
    // Every name a search yields, in order.
    std::string found(const char* pattern, std::uint16_t attrib = 0) {
        std::uint8_t dta[43];
        std::string out;
        // Any result other than ok ends the loop, so an empty string can mean an error such as
        // path_not_found as well as no match.
        for (std::uint16_t e = find_first(pattern, attrib, dta); e == ok; e = find_next(dta)) {
            if (!out.empty()) out += ' ';
            // The name starts at offset 30. The search clears the field and copies at most 12
            // characters, so a zero byte ends it.
            out += reinterpret_cast<const char*>(dta + 30);
        }
        return out;
    }
};

TEST_F(FindTest, WildcardsFollowDosRules) {
    // The last two names do not fit 8.3 and appear in no expected list, not even under "*.*" or
    // "*.dat".
    for (const char* n : {"readme.txt", "A.TXT", "ab.txt", "abc.txt", "MAKEFILE", "x.dat", "Merc1.STS", "MERC22.STS",
                          "archive.tar.gz", "verylongname.dat"})
        put(c / n, "x");
    std::filesystem::create_directory(c / "SUBDIR");

    struct Case {
        const char* pattern;
        const char* names;
    };
    const Case cases[] = {
        {"*.*", "A.TXT AB.TXT ABC.TXT MAKEFILE MERC1.STS MERC22.STS README.TXT X.DAT"},
        {"*", "MAKEFILE"},                 // no dot: only names without an extension
        {"*.", "MAKEFILE"},
        {"*.txt", "A.TXT AB.TXT ABC.TXT README.TXT"},
        {"A?.TXT", "A.TXT AB.TXT"},        // '?' also matches nothing at the end
        {"A??.TXT", "A.TXT AB.TXT ABC.TXT"},
        {"?.TXT", "A.TXT"},
        {"Merc*.STS", "MERC1.STS MERC22.STS"},
        {"M*E", "MAKEFILE"},               // after '*' the field is all wildcards: "M*E" is "M*"
        {"M*", "MAKEFILE"},
        {"a*x.txt", "A.TXT AB.TXT ABC.TXT"},
        {"README.TXT", "README.TXT"},
        {"nothing.*", ""},
        {"c:\\*.dat", "X.DAT"},
        {"SUBDIR\\*.*", ""},               // "." and ".." only with the directory bit
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.pattern);
        EXPECT_EQ(found(t.pattern), t.names);
    }
}

TEST_F(FindTest, AttributesFilterWhatIsFound) {
    put(c / "PLAIN.TXT", "12345");
    put(c / "RO.TXT", "x");
    put(c / "HID.TXT", "x");
    put(c / "SYS.TXT", "x");
    std::filesystem::create_directories(c / "DIR" / "INNER");
    put(c / "DIR" / "F.TXT", "x");
    // Read-only is outside the filter's mask 0x16: 0x21 & 0x16 is 0, so this file is found even
    // with attribute 0. The hidden 0x22 leaves 0x02 and the system 0x24 leaves 0x04, which the
    // caller must ask for.
    ASSERT_EQ(set_attributes("RO.TXT", 0x21), ok);
    ASSERT_EQ(set_attributes("HID.TXT", 0x22), ok);
    ASSERT_EQ(set_attributes("SYS.TXT", 0x24), ok);

    struct Case {
        const char* pattern;
        std::uint16_t attrib;
        const char* names;
    };
    const Case cases[] = {
        {"*.*", 0x00, "PLAIN.TXT RO.TXT"},
        {"*.*", 0x21, "PLAIN.TXT RO.TXT"},
        {"*.*", 0x02, "HID.TXT PLAIN.TXT RO.TXT"},
        {"*.*", 0x06, "HID.TXT PLAIN.TXT RO.TXT SYS.TXT"},
        {"*.*", 0x10, "DIR PLAIN.TXT RO.TXT"},
        {"DIR\\*.*", 0x10, ". .. F.TXT INNER"},
        {"*.*", 0x08, ""},  // volume labels: there are none
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(std::string(t.pattern) + " " + std::to_string(t.attrib));
        EXPECT_EQ(found(t.pattern, t.attrib), t.names);
    }

    std::uint8_t dta[43];
    ASSERT_EQ(find_first("PLAIN.TXT", 0, dta), ok);
    EXPECT_EQ(dta[21], 0x20);  // archive
    EXPECT_EQ(dta[26], 5);     // size
    ASSERT_EQ(find_first("RO.TXT", 0, dta), ok);
    EXPECT_EQ(dta[21], 0x21);
}

TEST_F(FindTest, SearchesSurviveChangesAndInterleave) {
    for (const char* n : {"A.TXT", "B.TXT", "C.TXT"}) put(c / n, "x");
    for (const char* n : {"X.DAT", "Y.DAT"}) put(d / n, "x");
    std::uint8_t one[43], two[43];
    ASSERT_EQ(find_first("*.TXT", 0, one), ok);
    ASSERT_EQ(find_first("D:*.DAT", 0, two), ok);
    EXPECT_STREQ(reinterpret_cast<char*>(one + 30), "A.TXT");
    EXPECT_STREQ(reinterpret_cast<char*>(two + 30), "X.DAT");
    // Deleting the entry just found does not skip or repeat the others.
    ASSERT_EQ(file_delete("A.TXT"), ok);
    // The saved index is 1 and the listing dates from find_first, so B.TXT is next. A listing read
    // again after the delete would have C.TXT at index 1.
    ASSERT_EQ(find_next(one), ok);
    EXPECT_STREQ(reinterpret_cast<char*>(one + 30), "B.TXT");
    ASSERT_EQ(find_next(two), ok);
    EXPECT_STREQ(reinterpret_cast<char*>(two + 30), "Y.DAT");
    ASSERT_EQ(find_next(one), ok);
    EXPECT_STREQ(reinterpret_cast<char*>(one + 30), "C.TXT");
    EXPECT_EQ(find_next(one), no_more_files);
    // A finished search stores the entry count as its index, so asking again gives the same
    // answer.
    EXPECT_EQ(find_next(one), no_more_files);
    EXPECT_EQ(find_first("NOPE\\*.*", 0, one), path_not_found);
    EXPECT_EQ(find_first("*.XYZ", 0, one), no_more_files);
}

}  // namespace
}  // namespace pc::dos
