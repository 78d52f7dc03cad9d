// DOS paths on mapped drives: case, separators, drive letters, "..",
// 8.3 matching, names the host has that DOS cannot see, and links that
// would lead off the drive.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <thread>

#include "pc/dos/dos.h"
#include "pc/dos/services.h"
#include "pc/dos/state.h"
#include "pc/test_drive.h"

namespace pc::dos {
namespace {

struct PathTest : test::FreshDrivesTest {
    // A listing is kept once the host's clock has passed the directory's
    // last change: looks up a name not there (which lists the directory)
    // until DOS keeps C:'s listing.
    bool wait_until_root_listing_kept() {
        const std::string dir = std::filesystem::canonical(c).string();
        Resolved r;
        for (int tries = 0; tries < 200; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (resolve("MISSING.DAT", r) != ok) return false;
            auto it = state().dir_index.find(dir);
            if (it != state().dir_index.end() && it->second.trusted) return true;
        }
        return false;
    }
};

TEST(DeviceNames, WithOrWithoutAnExtensionInAnyCase) {
    using D = Device;
    const std::pair<const char*, Device> cases[] = {
        {"NUL", D::nul},      {"nul.dat", D::nul},  {"CON", D::con},     {"Con.Txt", D::con},   {"PRN", D::prn},
        {"AUX", D::aux},      {"COM1", D::aux},     {"com4.x", D::aux},  {"LPT1", D::prn},      {"lpt3", D::prn},
        {"NULL", D::none},    {"COM5", D::none},    {"LPT4", D::none},   {"CONSOLE", D::none},  {"PRNT.TXT", D::none},
        {"XNUL", D::none},    {"", D::none},        {"COM", D::none},    {"LPT", D::none},      {"AUX1", D::none},
        {"COM0", D::none},    {"LPT0", D::none},    {"CO", D::none},     {".NUL", D::none},     {"NUL.", D::nul},
        {"CLOCK$", D::clock}, {"clock$.x", D::clock}, {"CLOCK", D::none}, {"CLOCKS", D::none},  {"CLOCK$1", D::none},
    };
    for (auto [name, device] : cases) {
        EXPECT_EQ(device_of(name), device) << name;
        EXPECT_EQ(is_device_name(name), device != D::none) << name;
    }
}

// CLOCK$ is DOS's clock device in every directory: what is written to it
// makes no file, and a read gives the date and time record.
TEST_F(PathTest, TheClockDeviceIsNoFile) {
    for (const char* path : {"CLOCK$", "C:\\..\\clock$.txt"}) {
        SCOPED_TRACE(path);
        std::uint16_t h = 0;
        ASSERT_EQ(file_create(path, 0, false, h), ok);
        std::uint32_t done = 0;
        const std::uint8_t text[] = "hello";
        EXPECT_EQ(file_write(h, text, 5, done), ok);
        EXPECT_EQ(done, 5u);
        std::uint8_t record[8] = {};
        EXPECT_EQ(file_read(h, record, sizeof record, done), ok);
        EXPECT_EQ(done, 6u);
        // The profile's first day, 1995-06-01, is day 5630 since 1980, at 12:00.
        EXPECT_EQ(record[0] | record[1] << 8, 5630);
        EXPECT_EQ(record[3], 12);
        std::uint16_t info = 0;
        EXPECT_EQ(handle_info(h, info), ok);
        EXPECT_EQ(info & 0x8088, 0x8088);
        EXPECT_EQ(file_close(h), ok);
    }
    EXPECT_TRUE(std::filesystem::is_empty(c));
}

TEST_F(PathTest, ResolvesOntoTheDrivesHostTree) {
    put(c / "Data" / "level1.dat", "x");
    put(c / "README.TXT", "x");
    put(d / "saves" / "game1.gam", "x");
    put(c / "averylongname.txt", "x");   // not 8.3: DOS cannot see it
    put(c / "two.dots.txt", "x");
    put(c / "toolong.text", "x");

    struct Case {
        const char* path;
        std::uint16_t error;
        bool exists;
        const char* dos_path;
    };
    const Case cases[] = {
        {"DATA\\LEVEL1.DAT", ok, true, "C:\\DATA\\LEVEL1.DAT"},
        {"data/level1.dat", ok, true, "C:\\DATA\\LEVEL1.DAT"},
        {"c:\\Data\\Level1.Dat", ok, true, "C:\\DATA\\LEVEL1.DAT"},
        {"readme.txt", ok, true, "C:\\README.TXT"},
        {"d:saves\\GAME1.GAM", ok, true, "D:\\SAVES\\GAME1.GAM"},
        {"DATA\\..\\README.TXT", ok, true, "C:\\README.TXT"},
        {"..\\..\\..\\README.TXT", ok, true, "C:\\README.TXT"},  // ".." stops at the root
        {"\\..\\etc\\passwd", path_not_found, false, ""},
        {"C:\\DATA\\.\\LEVEL1.DAT", ok, true, "C:\\DATA\\LEVEL1.DAT"},
        {"averylongname.txt", ok, false, "C:\\AVERYLON.TXT"},     // cut to 8.3, and not there
        {"TOOLONG.TEXT", ok, false, "C:\\TOOLONG.TEX"},
        {"NEW.DAT", ok, false, "C:\\NEW.DAT"},
        {"NOSUCH\\NEW.DAT", path_not_found, false, ""},
        {"README.TXT\\X", path_not_found, false, ""},
        {"Q:\\X", path_not_found, false, ""},                    // an unmapped drive
        {"A<B.TXT", path_not_found, false, ""},
        {"", path_not_found, false, ""},
        {"C:\\", ok, true, "C:\\"},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.path);
        Resolved r;
        EXPECT_EQ(resolve(t.path, r), t.error);
        if (t.error != ok) continue;
        EXPECT_EQ(r.exists, t.exists);
        EXPECT_EQ(r.dos_path, t.dos_path);
    }
}

TEST_F(PathTest, NewFilesAreCreatedUpperCaseAndFoundInAnyCase) {
    std::uint16_t h = 0;
    ASSERT_EQ(file_create("data.sav", 0, false, h), ok);
    ASSERT_EQ(file_close(h), ok);
    EXPECT_TRUE(std::filesystem::exists(c / "DATA.SAV"));
    ASSERT_EQ(make_directory("d:\\newdir"), ok);
    EXPECT_TRUE(std::filesystem::is_directory(d / "NEWDIR"));
    ASSERT_EQ(file_open("Data.Sav", 0, h), ok);
    EXPECT_EQ(file_close(h), ok);
}

TEST_F(PathTest, TwoHostSpellingsOfOneNameShowAsOne) {
    put(c / "dup.txt", "lower");
    put(c / "DUP.TXT", "upper");
    put(c / "Mixed.Txt", "mixed");
    put(c / "mixed.txt", "lower mixed");
    auto entries = list_directory(c.string());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "DUP.TXT");
    EXPECT_EQ(entries[1].name, "MIXED.TXT");
    // The spelling first in byte order is the one DOS sees.
    Resolved r;
    ASSERT_EQ(resolve("dup.txt", r), ok);
    EXPECT_EQ(get(r.host_path), "upper");
    ASSERT_EQ(resolve("MIXED.TXT", r), ok);
    EXPECT_EQ(get(r.host_path), "mixed");
    EXPECT_EQ(entries[1].host_path, r.host_path);
}

TEST_F(PathTest, HostLinksLeadingOffTheDriveAreNotThere) {
    put(base / "outside" / "SECRET.TXT", "secret");
    put(c / "INSIDE" / "OK.TXT", "ok");
    std::filesystem::create_directory_symlink(base / "outside", c / "OUT");
    std::filesystem::create_symlink(base / "outside" / "SECRET.TXT", c / "LINK.TXT");
    std::filesystem::create_directory_symlink(c / "INSIDE", c / "ALIAS");

    Resolved r;
    EXPECT_EQ(resolve("OUT\\SECRET.TXT", r), path_not_found);
    ASSERT_EQ(resolve("LINK.TXT", r), ok);
    EXPECT_FALSE(r.exists);
    ASSERT_EQ(resolve("ALIAS\\OK.TXT", r), ok);  // a link within the drive is followed
    EXPECT_TRUE(r.exists);

    // Creating a file where the hidden link lies must not write through it.
    std::uint16_t h = 0;
    EXPECT_NE(file_create("LINK.TXT", 0, false, h), ok);
    EXPECT_EQ(get(base / "outside" / "SECRET.TXT"), "secret");
}

// A program word tried as .COM, .EXE and .BAT: the first candidate that
// resolve() finds as a file, the directories walked once for all.
TEST_F(PathTest, TheFirstOfSeveralNamesThatIsAFile) {
    put(c / "PROG.EXE", "x");
    put(c / "PROG.BAT", "x");
    put(c / "tools" / "run.bat", "x");
    std::filesystem::create_directories(c / "DIRCOM.COM");
    put(c / "DIRCOM.BAT", "x");
    std::filesystem::create_directories(c / "ONLYDIR.COM");
    put(c / "LONGPROG.COM", "x");
    put(d / "SAVES" / "X.COM", "x");
    put(base / "outside" / "SECRET.COM", "x");
    std::filesystem::create_symlink(base / "outside" / "SECRET.COM", c / "ESCAPE.COM");
    put(c / "ESCAPE.EXE", "x");
    static constexpr std::string_view any_kind[] = {".COM", ".EXE", ".BAT"};
    static constexpr std::string_view as_named[] = {""};
    struct Case {
        const char* path;
        bool named;  // the path names its extension
        int found;
        const char* dos_path;
    };
    const Case cases[] = {
        {"PROG", false, 1, "C:\\PROG.EXE"},
        {"prog", false, 1, "C:\\PROG.EXE"},
        {"TOOLS\\RUN", false, 2, "C:\\TOOLS\\RUN.BAT"},       // a lower-case host spelling
        {"tools/../PROG", false, 1, "C:\\PROG.EXE"},
        {"C:\\TOOLS\\..\\..\\PROG", false, 1, "C:\\PROG.EXE"},
        {"DIRCOM", false, 2, "C:\\DIRCOM.BAT"},                 // a directory is no program
        {"ONLYDIR", false, -1, ""},
        {"ESCAPE", false, 1, "C:\\ESCAPE.EXE"},                 // a link off the drive is not there
        {"LONGPROGRAM", false, 0, "C:\\LONGPROG.COM"},          // cut to 8.3
        {"NUL", false, -1, ""},
        {"CON", false, -1, ""},
        {"d:saves\\x", false, 0, "D:\\SAVES\\X.COM"},
        {"D:PROG", false, -1, ""},
        {"NOSUCH\\PROG", false, -1, ""},
        {"PROG.EXE\\PROG", false, -1, ""},
        {"Q:PROG", false, -1, ""},
        {"A<B", false, -1, ""},
        {"TOOLS\\", false, -1, ""},
        {"", false, -1, ""},
        {"PROG.BAT", true, 0, "C:\\PROG.BAT"},
        {"TOOLS\\RUN.BAT", true, 0, "C:\\TOOLS\\RUN.BAT"},
        {"TOOLS", true, -1, ""},
        {"..", true, -1, ""},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.path);
        std::span<const std::string_view> extensions = t.named ? std::span<const std::string_view>(as_named) : any_kind;
        Resolved r;
        const int found = first_file(t.path, extensions, r);
        EXPECT_EQ(found, t.found);
        if (found >= 0) {
            EXPECT_EQ(r.dos_path, t.dos_path);
            EXPECT_TRUE(r.exists);
            EXPECT_FALSE(r.is_dir);
        }
        // The same answer as resolving each candidate on its own.
        int one_by_one = -1;
        for (size_t i = 0; i < extensions.size() && one_by_one < 0; ++i) {
            Resolved each;
            std::string candidate = std::string(t.path) + std::string(extensions[i]);
            if (resolve(candidate, each) == ok && each.exists && !each.is_dir && each.device == Device::none) {
                one_by_one = int(i);
                EXPECT_EQ(each.dos_path, r.dos_path);
                EXPECT_EQ(each.host_path, r.host_path);
            }
        }
        EXPECT_EQ(one_by_one, found);
    }
}

// What a program prints, as the printer file's place decides.
TEST_F(PathTest, PrintedTextStaysOnItsDrive) {
    put(base / "outside" / "TARGET.TXT", "kept");
    struct Case {
        const char* what;
        const char* link_to;     // where C:\PRINTER.OUT links, relative to base; "" none
        const char* printer;     // the dos.printer key; nullptr without it
        const char* written_to;  // relative to base; "" nowhere
    };
    const Case cases[] = {
        {"the drive's spool file", "", nullptr, "c/PRINTER.OUT"},
        {"a link off the drive is refused", "outside/TARGET.TXT", nullptr, ""},
        {"a dangling link off the drive is refused", "outside/NEW.TXT", nullptr, ""},
        {"a link within the drive is followed", "c/SPOOL/P.TXT", nullptr, "c/SPOOL/P.TXT"},
        {"the profile places it anywhere", "", "outside/PROFILE.OUT", "outside/PROFILE.OUT"},
        {"an empty key discards it", "", "", ""},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        std::filesystem::remove_all(c);
        std::filesystem::create_directories(c / "SPOOL");
        std::filesystem::remove(base / "outside" / "NEW.TXT");
        std::filesystem::remove(base / "outside" / "PROFILE.OUT");
        put(c / "SPOOL" / "P.TXT", "");
        if (*t.link_to) std::filesystem::create_symlink(base / t.link_to, c / "PRINTER.OUT");
        Profile p = profile();
        if (t.printer) p.set("dos.printer", *t.printer ? (base / t.printer).string() : "");
        reboot(p);
        std::uint16_t h = 0;
        ASSERT_EQ(file_open("PRN", 1, h), ok);
        std::uint32_t n = 0;
        EXPECT_EQ(file_write(h, reinterpret_cast<const std::uint8_t*>("page"), 4, n), ok);
        EXPECT_EQ(file_close(h), ok);
        EXPECT_EQ(get(base / "outside" / "TARGET.TXT"), "kept");
        EXPECT_FALSE(std::filesystem::exists(base / "outside" / "NEW.TXT"));
        if (*t.written_to) {
            EXPECT_EQ(get(base / t.written_to), "page");
        }
    }
}

// DOS keeps an index of each directory's names; what the host changes
// behind its back must show at the next lookup. (A directory's time moves
// in clock ticks, so each change here moves it on by a second, as a later
// tick would.)
TEST_F(PathTest, HostChangesBetweenLookupsAreSeen) {
    auto next_tick = [this] {
        static int tick = 1;
        auto t = std::filesystem::last_write_time(c);
        std::filesystem::last_write_time(c, t + std::chrono::seconds(tick++));
    };
    std::uint16_t h = 0;
    ASSERT_EQ(file_create("OWN.DAT", 0, true, h), ok);  // DOS's own change, kept in the index
    ASSERT_EQ(file_close(h), ok);
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* name;
        bool exists;
    };
    const Case cases[] = {
        {"a new lower-case file", [this] { put(c / "late.txt", "x"); }, "LATE.TXT", true},
        {"a mixed-case directory", [this] { std::filesystem::create_directory(c / "Saves"); }, "SAVES", true},
        {"a file removed", [this] { std::filesystem::remove(c / "late.txt"); }, "LATE.TXT", false},
        {"a file renamed by case", [this] { std::filesystem::rename(c / "OWN.DAT", c / "own.dat"); }, "OWN.DAT", true},
        {"a file renamed away", [this] { std::filesystem::rename(c / "own.dat", c / "gone.longname"); }, "OWN.DAT", false},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        Resolved r;
        ASSERT_EQ(resolve(t.name, r), ok);  // looked up before the change
        t.change();
        next_tick();
        ASSERT_EQ(resolve(t.name, r), ok);
        EXPECT_EQ(r.exists, t.exists);
    }
    // DOS's own changes are in the index at once.
    ASSERT_EQ(make_directory("NEWDIR"), ok);
    Resolved r;
    ASSERT_EQ(resolve("newdir", r), ok);
    EXPECT_TRUE(r.is_dir);
    ASSERT_EQ(file_rename("GONE", "NEWDIR\\X"), file_not_found);
    ASSERT_EQ(remove_directory("NEWDIR"), ok);
    ASSERT_EQ(resolve("NEWDIR", r), ok);
    EXPECT_FALSE(r.exists);
    // A file removed and made again, as a program rewriting its files does,
    // then one under a new name, which takes the room the last one left:
    // each is found under its own name only.
    const char* rounds[] = {"AGAIN.DAT", "AGAIN.DAT", "OTHER.DAT"};
    for (const char* name : rounds) {
        SCOPED_TRACE(name);
        ASSERT_EQ(file_create(name, 0, true, h), ok);
        ASSERT_EQ(file_close(h), ok);
        ASSERT_EQ(resolve(name, r), ok);
        EXPECT_TRUE(r.exists);
        EXPECT_EQ(std::filesystem::path(r.host_path).filename(), name);
        ASSERT_EQ(resolve(std::string_view(name) == "AGAIN.DAT" ? "OTHER.DAT" : "AGAIN.DAT", r), ok);
        EXPECT_FALSE(r.exists);
        ASSERT_EQ(file_delete(name), ok);
        ASSERT_EQ(resolve(name, r), ok);
        EXPECT_FALSE(r.exists);
    }
}

// A search looks at a drive's root once while it runs; once it is over,
// the next look-up, or the next search, sees what the host changed in the
// root since, also where DOS keeps the root's listing.
TEST_F(PathTest, AHostChangeAfterASearchIsSeen) {
    Resolved r;
    for (bool by_search : {false, true}) {
        SCOPED_TRACE(by_search ? "the next search" : "the next look-up");
        std::filesystem::remove(c / "LATER.TXT");
        ASSERT_TRUE(wait_until_root_listing_kept());
        {
            OneSearch search;
            ASSERT_EQ(resolve("LATER.TXT", r), ok);
            EXPECT_FALSE(r.exists);
            ASSERT_EQ(resolve("C:\\LATER.TXT", r), ok);
            EXPECT_FALSE(r.exists);
        }
        put(c / "LATER.TXT", "x");
        std::optional<OneSearch> next;
        if (by_search) next.emplace();
        ASSERT_EQ(resolve("LATER.TXT", r), ok);
        EXPECT_TRUE(r.exists);
    }
}

// A name looked up in a directory whose listing is kept answers from the
// index what its entry was, but only while the directory's times stand: an
// entry the host replaces by another kind under the same name is seen as
// it now is.
TEST_F(PathTest, AnEntryTheHostReplacesIsSeenAsItNowIs) {
    struct Case {
        const char* what;
        bool dir_before;
    };
    const Case cases[] = {{"a file replaced by a directory", false}, {"a directory replaced by a file", true}};
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        std::filesystem::remove_all(c / "ENTRY.DAT");
        if (t.dir_before) std::filesystem::create_directory(c / "ENTRY.DAT");
        else put(c / "ENTRY.DAT", "x");
        Resolved r;
        ASSERT_TRUE(wait_until_root_listing_kept());
        for (int look = 0; look < 2; ++look) {  // found on the host, then answered by the index
            ASSERT_EQ(resolve("ENTRY.DAT", r), ok);
            EXPECT_TRUE(r.exists);
            EXPECT_EQ(r.is_dir, t.dir_before);
        }
        std::filesystem::remove_all(c / "ENTRY.DAT");
        if (t.dir_before) put(c / "ENTRY.DAT", "y");
        else std::filesystem::create_directory(c / "ENTRY.DAT");
        ASSERT_EQ(resolve("ENTRY.DAT", r), ok);
        EXPECT_TRUE(r.exists);
        EXPECT_EQ(r.is_dir, !t.dir_before);
    }
}

// The host's write permission on an entry is what DOS reports and keeps
// to at the next call, also in a directory whose listing is kept (a chmod
// leaves the directory's times as they were) and for a link's target.
TEST_F(PathTest, TheHostsWritePermissionIsSeenAtTheNextCall) {
    put(c / "ENTRY.DAT", "x");
    std::filesystem::create_symlink("ENTRY.DAT", c / "LINK.DAT");
    ASSERT_TRUE(wait_until_root_listing_kept());
    struct Call {
        const char* what;
        std::function<std::uint16_t(const char*)> call;
    };
    const Call calls[] = {
        {"open for writing", [](const char* name) {
             std::uint16_t h = 0;
             std::uint16_t e = file_open(name, 1, h);
             return e ? e : file_close(h);
         }},
        {"create over it", [](const char* name) {
             std::uint16_t h = 0;
             std::uint16_t e = file_create(name, 0, false, h);
             return e ? e : file_close(h);
         }},
    };
    for (const char* name : {"ENTRY.DAT", "LINK.DAT"}) {
        for (bool read_only : {true, false, true}) {
            SCOPED_TRACE(std::string(name) + (read_only ? " read-only" : " writable"));
            std::filesystem::permissions(c / "ENTRY.DAT", read_only ? std::filesystem::perms(0444)
                                                                    : std::filesystem::perms(0644));
            std::uint16_t attrib = 0;
            ASSERT_EQ(get_attributes(name, attrib), ok);
            EXPECT_EQ(attrib & 0x01, read_only ? 0x01 : 0x00);
            for (const Call& t : calls) {
                SCOPED_TRACE(t.what);
                EXPECT_EQ(t.call(name), read_only ? access_denied : ok);
            }
        }
    }
    std::filesystem::permissions(c / "ENTRY.DAT", std::filesystem::perms(0444));
    EXPECT_EQ(file_delete("ENTRY.DAT"), access_denied);
    std::filesystem::permissions(c / "ENTRY.DAT", std::filesystem::perms(0644));
    EXPECT_EQ(file_delete("ENTRY.DAT"), ok);
}

// A listing is kept only once no change in the same clock tick of the host
// could hide behind unchanged directory times.
// A file the host drops into a directory just before one of DOS's own
// changes there (the times that change leaves would otherwise stand for a
// listing that lacks it) is seen at the next look-up.
TEST_F(PathTest, AHostChangeJustBeforeDosChangesIsSeen) {
    struct Case {
        const char* what;
        std::function<std::uint16_t()> dos_change;
    };
    const Case cases[] = {
        {"a file deleted", [] { return file_delete("OLD.DAT"); }},
        {"a file renamed", [] { return file_rename("OLD.DAT", "NEW.DAT"); }},
        {"a directory made", [] { return make_directory("NEWDIR"); }},
        {"a file made", [] {
             std::uint16_t h = 0;
             std::uint16_t e = file_create("NEW.DAT", 0, true, h);
             return e ? e : file_close(h);
         }},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        std::filesystem::remove_all(c);
        std::filesystem::create_directories(c);
        put(c / "OLD.DAT", "x");
        ASSERT_TRUE(wait_until_root_listing_kept());
        Resolved r;
        put(c / "late.txt", "x");
        ASSERT_EQ(t.dos_change(), ok);
        ASSERT_EQ(resolve("LATE.TXT", r), ok);
        EXPECT_TRUE(r.exists);
    }
}

TEST(DirectoryListing, KeptOnceTheClockHasPassedTheLastChange) {
    constexpr long ms = 1'000'000;
    auto at = [](time_t s, long ns) { return timespec{s, ns}; };
    struct Case {
        const char* what;
        timespec modified, changed, listed;
        bool kept;
    };
    const Case cases[] = {
        {"listed in the tick of the change", at(100, 4 * ms), at(100, 4 * ms), at(100, 4 * ms), false},
        {"listed a tick later", at(100, 4 * ms), at(100, 4 * ms), at(100, 8 * ms), true},
        {"an attribute changed after the last write", at(100, 4 * ms), at(100, 8 * ms), at(100, 8 * ms), false},
        {"listed after the attribute change", at(100, 4 * ms), at(100, 8 * ms), at(100, 12 * ms), true},
        {"a time in the future", at(200, 0 * ms + 1), at(100, 4 * ms), at(100, 8 * ms), false},
        {"whole seconds: within the file system's two", at(100, 0), at(100, 0), at(101, 999 * ms), false},
        {"whole seconds: two seconds on", at(100, 0), at(100, 0), at(102, 1), true},
    };
    for (const Case& t : cases) {
        struct stat st {};
        st.st_mtim = t.modified;
        st.st_ctim = t.changed;
        EXPECT_EQ(listing_settled(st, t.listed), t.kept) << t.what;
    }
}

// The drive's root is looked up once, but a root that is gone, or a link
// that now names another directory, is seen at the next call.
TEST_F(PathTest, TheRootIsFollowedWhenItChanges) {
    std::filesystem::path a = base / "root-a", b = base / "root-b", link = base / "root-link";
    std::filesystem::create_directories(a);
    std::filesystem::create_directories(b);
    put(a / "A.TXT", "a");
    put(b / "B.TXT", "b");
    std::filesystem::create_directory_symlink(a, link);
    state().roots['E'] = link.string();
    Resolved r;
    ASSERT_EQ(resolve("E:\\A.TXT", r), ok);
    EXPECT_TRUE(r.exists);
    std::filesystem::remove(link);
    EXPECT_EQ(resolve("E:\\A.TXT", r), path_not_found);
    std::filesystem::create_directory_symlink(b, link);
    ASSERT_EQ(resolve("E:\\B.TXT", r), ok);
    EXPECT_TRUE(r.exists);
    EXPECT_EQ(r.host_path, (std::filesystem::canonical(b) / "B.TXT").string());
    ASSERT_EQ(resolve("E:\\A.TXT", r), ok);
    EXPECT_FALSE(r.exists);
    // The root's directory itself moved away and another made in its place
    // before DOS looks again: entries are looked up in the one the root
    // names now. Then the root gone.
    std::filesystem::create_directories(b / "SUB");
    put(b / "SUB" / "IN.TXT", "b");
    ASSERT_EQ(resolve("E:\\SUB\\IN.TXT", r), ok);
    EXPECT_TRUE(r.exists);
    std::filesystem::rename(b, base / "root-b-away");
    std::filesystem::create_directories(b / "SUB");
    put(b / "SUB" / "NEW.TXT", "n");
    ASSERT_EQ(resolve("E:\\SUB\\IN.TXT", r), ok);
    EXPECT_FALSE(r.exists);
    ASSERT_EQ(resolve("E:\\SUB\\NEW.TXT", r), ok);
    EXPECT_TRUE(r.exists);
    ASSERT_EQ(resolve("E:\\B.TXT", r), ok);
    EXPECT_FALSE(r.exists);
    std::filesystem::rename(b, base / "root-b-gone");
    EXPECT_EQ(resolve("E:\\SUB\\NEW.TXT", r), path_not_found);
}

TEST_F(PathTest, CurrentDirectoryIsKeptPerDrive) {
    put(c / "GAME" / "SUB" / "F.TXT", "x");
    put(d / "OTHER" / "G.TXT", "x");
    ASSERT_EQ(change_directory("\\GAME"), ok);
    ASSERT_EQ(change_directory("D:OTHER"), ok);
    EXPECT_EQ(current_drive(), 'C');
    EXPECT_EQ(current_directory('C'), "GAME");
    EXPECT_EQ(current_directory('D'), "OTHER");
    Resolved r;
    ASSERT_EQ(resolve("SUB\\F.TXT", r), ok);
    EXPECT_TRUE(r.exists);
    ASSERT_EQ(resolve("D:G.TXT", r), ok);
    EXPECT_TRUE(r.exists);
    EXPECT_EQ(change_directory("NOWHERE"), path_not_found);
    EXPECT_EQ(current_directory('C'), "GAME");

    // Selecting a drive that is not mapped changes nothing.
    select_drive(3);  // D:
    EXPECT_EQ(current_drive(), 'D');
    select_drive(16);  // Q:
    EXPECT_EQ(current_drive(), 'D');
    DiskFree f;
    EXPECT_EQ(disk_free(17, f), invalid_drive);
    EXPECT_EQ(disk_free(3, f), ok);
}

TEST_F(PathTest, StartsOnTheDriveTheProfileNames) {
    struct Case {
        const char* start_drive;
        char current;
    };
    const Case cases[] = {{"", 'C'}, {"D", 'D'}, {"d", 'D'}, {"Q", 'C'}, {"DD", 'C'}};
    for (const Case& t : cases) {
        SCOPED_TRACE(t.start_drive);
        Profile p = profile();
        p.set("dos.start_drive", t.start_drive);
        reboot(p);
        EXPECT_EQ(current_drive(), t.current);
    }
}

}  // namespace
}  // namespace pc::dos
