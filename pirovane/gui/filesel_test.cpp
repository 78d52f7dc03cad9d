// The file selector over a test drive, driven by scripted keys: a new
// pattern, picking from the file list, the pattern's extension added, a
// missing file, the overwrite question, the save probe, ".." at the root,
// and a single diskette drive.
#include "pirovane/gui/filesel.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "pirovane/testing/gui_fixture.h"
#include "pirovane/gui/scroll.h"
#include "pirovane/gui/toolkit_state.h"
#include "sampledata/pirovane/toolkit_art.h"

namespace pirovane {
namespace {

int dialogs_opened = 0;
void count_open(std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*) { ++dialogs_opened; }

struct FileselTest : testing::ToolkitFixture {
    char out[144] = {};

    void SetUp() override {
        ToolkitFixture::SetUp();
        start();
    }
    void start() {
        open(12);
        boxes_answered_by_tests = false;
        testing::toolkit_colours_set();
        put_file("GAME/UpArw16.bin", pvdata::arrow_picture(pvdata::Arrow::up));
        put_file("GAME/DnArw16.bin", pvdata::arrow_picture(pvdata::Arrow::down));
        put_file("GAME/YnYng16.bin", pvdata::thumb_picture());
        put_file("GAME/ONE.MAP", std::vector<std::uint8_t>{1});
        put_file("GAME/TWO.MAP", std::vector<std::uint8_t>{2});
        put_file("GAME/A.GAM", std::vector<std::uint8_t>{3});
        std::filesystem::create_directory(dir / "GAME" / "SAVES");
        dialogs_opened = 0;
        toolkit.gui_open_hook = count_open;
    }
    void TearDown() override {
        forget_pictures();
        ToolkitFixture::TearDown();
    }
    static void forget_pictures() {
        if (pc::machine_booted())
            for (std::uint8_t* p : {toolkit.scroll_pictures.up, toolkit.scroll_pictures.down, toolkit.scroll_pictures.thumb}) mem_delete(p);
        toolkit.scroll_pictures = ScrollPictures{};
    }
    std::set<std::string> host_files() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir.parent_path() / dir.filename()))
            names.insert(e.path().lexically_relative(dir).string());
        return names;
    }
    int run(const char* pattern, int save, const std::string& keys) {
        script("wait 50\n" + keys);
        int r = filesel_run(nullptr, pattern, out, save);
        pc::test::run_for(2 * pc::ns_per_s);
        return r;
    }
};

TEST_F(FileselTest, ANewPatternRefillsTheListWithoutClosing) {
    // "*.map" and Enter change the list; Tab to it, Down picks the first map
    // (in the first list it would have been A.GAM) and Enter takes it.
    EXPECT_EQ(run("*.gam", 0, "type *.map\nkey enter\nwait 100\nkey tab\nkey down\nkey enter\n"), 1);
    EXPECT_STREQ(out, "ONE.MAP");
    EXPECT_STREQ(toolkit.filesel_state.pattern, "*.map");
    EXPECT_EQ(dialogs_opened, 1);
}

TEST_F(FileselTest, TypedNamesAreFoundWithThePatternsExtension) {
    EXPECT_EQ(run("*.map", 0, "type two\nkey enter\n"), 1);
    EXPECT_STREQ(out, "two.map");
    // A default name opens the selector with a pattern of its extension.
    EXPECT_EQ(run("GAME1.GAM", 0, "key enter\nwait 300\nkey enter\nwait 100\nkey esc\n"), 0);
    EXPECT_STREQ(toolkit.filesel_state.pattern, "*.GAM");
}

TEST_F(FileselTest, AMissingFileIsReportedInLoadMode) {
    EXPECT_EQ(run("*.map", 0, "type nope\nkey enter\nwait 300\nkey enter\nwait 100\nkey esc\n"), 0);
    EXPECT_EQ(dialogs_opened, 2);  // the selector and "File not found."
}

TEST_F(FileselTest, SavingOverAFileAsksFirstAndCancelSavesNothing) {
    const auto before = host_files();
    EXPECT_EQ(run("*.gam", 1, "type a.gam\nkey enter\nwait 300\nkey c\n"), 0);
    EXPECT_EQ(dialogs_opened, 2);
    EXPECT_EQ(pc::test::get(dir / "GAME" / "A.GAM"), std::string(1, '\3'));
    EXPECT_EQ(run("*.gam", 1, "type a.gam\nkey enter\nwait 300\nkey o\n"), 1);
    EXPECT_STREQ(out, "a.gam");

    // A new name is tried by making it and taking it away again.
    EXPECT_EQ(run("*.gam", 1, "type new\nkey enter\n"), 1);
    EXPECT_STREQ(out, "new.gam");
    EXPECT_EQ(host_files(), before);
}

TEST_F(FileselTest, DotDotStopsAtTheRootOfTheDrive) {
    const auto before = host_files();
    EXPECT_EQ(run("*.map", 0, "type ..\\..\\..\\*.*\nkey enter\nwait 100\nkey esc\n"), 0);
    EXPECT_STREQ(toolkit.filesel_state.directory, "C:\\");
    EXPECT_STREQ(toolkit.filesel_state.pattern, "*.*");
    EXPECT_EQ(host_files(), before);
}

TEST_F(FileselTest, ASingleDisketteDriveHidesDriveB) {
    pc::test::TempDirectory a{"pirovane-a"}, b{"pirovane-b"};
    struct Case {
        std::uint16_t equipment;
        std::uint32_t drives;
    } cases[] = {
        {0x0001, 0b101},  // one diskette: B is A again
        {0x0041, 0b111},  // two
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.equipment);
        forget_pictures();
        testing::toolkit_forget(true);
        testing::platform_fresh();
        pc::shutdown();
        temp.clear();
        std::filesystem::create_directory(dir / "GAME");
        pc::Profile p;
        p.drives['A'] = a.path.string();
        p.drives['B'] = b.path.string();
        p.drives['C'] = dir.string();
        pc::test::boot_with("", p);
        testing::platform_fresh();
        std::snprintf(program_path, sizeof program_path, "C:\\GAME\\PIROVANE.EXE");
        char* argv[] = {program_path, nullptr};
        path_init(argv);
        test_support_reset();
        start();
        pc::mem_write16(0x410, std::uint16_t((pc::mem_read16(0x410) & ~0xC1) | c.equipment));
        EXPECT_EQ(run("*.map", 0, "key esc\n"), 0);
        EXPECT_EQ(toolkit.filesel_state.drives, c.drives);
    }
}

}  // namespace
}  // namespace pirovane
