// The display as the game opens it: which driver file a mode index loads,
// the screen and font it fixes, the chip probes, and every way it fails.
#include "pc/video/vga.h"
#include "pirovane/platform/font.h"
#include "pirovane/testing/platform_fixture.h"
#include "pirovane/platform/video.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/startup.h"
#include "pirovane/platform/platform_state.h"

namespace pirovane {
namespace {

// Puts generated driver and font files on the test drive, in the directory the game loads from.
struct VideoTest : testing::PlatformFixture {
    void put_driver(const char* name) { put_file(std::string("GAME/") + name + ".386", vdriver::driver_file(name)); }
    void put_fonts() {
        for (const auto& f : pvdata::game_fonts) put_file(std::string("GAME/") + f.file, pvdata::font_file(f.width, f.height));
    }
};

// Only one driver is on the drive in each case, so loading succeeds only if the index leads to
// exactly that name. Indexes 30 and -7 lie outside the table and must both end at MCGA.
TEST_F(VideoTest, TheModeIndexPicksDriverScreenAndFont) {
    struct Case {
        int index;
        const char* font;
        const char* profile;
        const char* file;  // the only driver on the drive
        int width, height, cell_width, cell_height;
    } cases[] = {
        {3, nullptr, "", "VESA480", 640, 400, 12, 16},
        {30, nullptr, "", "MCGA", 320, 200, 6, 8},
        {-7, nullptr, "", "MCGA", 320, 200, 6, 8},
        {12, nullptr, "", "VS640480", 640, 480, 12, 16},
        {12, "CHAR1616", "", "VS640480", 640, 480, 16, 16},
        {0, "char610", "", "MCGA", 320, 200, 6, 10},
        {7, "CHAR1616", "video_chip=et4000", "TSENG4K", 640, 400, 16, 16},
        {21, "CHAR1616", "video_chip=s3", "S3640480", 640, 480, 16, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + " " + c.file);
        boot(c.profile);
        put_driver(c.file);
        put_fonts();
        // A known starting value, so that the last check can tell a restored byte from the 6 that
        // is there while the game runs.
        pc::mem_write8(0x449, 3);
        // exit_status gives -1 when the call returns without ending the program.
        EXPECT_EQ(exit_status([&] { video_init(c.index, c.font); }), -1) << console;
        EXPECT_EQ(platform.screen_width, c.width);
        EXPECT_EQ(platform.screen_height, c.height);
        EXPECT_EQ(platform.char_width, c.cell_width);
        EXPECT_EQ(platform.char_height, c.cell_height);
        EXPECT_EQ(font_height(platform.current_font), c.cell_height);
        EXPECT_EQ(pc::mem_read8(0x449), 6) << "the BIOS mode byte while the game runs";
        video_text_mode();
        EXPECT_TRUE(pc::vga()->text_mode());
        EXPECT_EQ(pc::mem_read8(0x449), 3);
    }
}

// Each case breaks one step of video_init, and the status tells which kind it was: 255 for a file
// that cannot be loaded, 1 for a mode that cannot be set.
TEST_F(VideoTest, EveryFailureToLoadOrSetTheModeEndsTheProgram) {
    struct Case {
        const char* what;
        int index;
        const char* profile;
        const char* driver;     // file put on the drive (as the index's name)
        int damage;             // 0 none, 1 cut to 40 bytes, 2 a foreign signature
        bool fonts;
        int status;
        const char* message;
    } cases[] = {
        {"missing", 1, "", nullptr, 0, true, 255, "Error loading VESA.386!\n"},
        {"no driver has that name", 22, "", nullptr, 0, true, 255, "Error loading CUSTOM.386!\n"},
        {"too short for its header", 12, "", "VS640480", 1, true, 255, "Error loading VS640480.386!\n"},
        {"not one of ours", 12, "", "VS640480", 2, true, 255, "Error loading VS640480.386!\n"},
        {"another chip", 7, "", "TSENG4K", 0, true, 1, "Error selecting graphics mode.\n"},
        {"no VESA BIOS", 12, "video_chip=none", "VS640480", 0, true, 1, "Error selecting graphics mode.\n"},
        // The mode fails before any font is read: none is on the drive.
        {"too little memory", 12, "video_memory_kb=256", "VS640480", 0, false, 1,
         "Error: insufficient video memory available.\n"},
        {"font missing", 12, "", "VS640480", 0, false, 255, "Error loading CHAR1616.FNT!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boot(c.profile);
        if (c.driver) {
            auto bytes = vdriver::driver_file(c.driver);
            // 40 bytes end before the header does, so the length check refuses the file before
            // anything in it is used.
            if (c.damage == 1) bytes.resize(40);
            // Changes one byte of the signature and keeps the length, so only driver_known can
            // refuse this file.
            if (c.damage == 2) bytes[0x4E] = 'Q';
            // The file is named after the index rather than after c.driver, so it is found and the
            // failure comes from its content or from the hardware.
            put_file(std::string("GAME/") + video_driver_names[c.index] + ".386", bytes);
        }
        if (c.fonts) put_fonts();
        EXPECT_EQ(exit_status([&] { video_init(c.index, "CHAR1616"); }), c.status);
        EXPECT_EQ(console, c.message);
    }
}

// Runs the whole program instead of video_init alone, covering an unknown mode argument, a machine
// where no probe answers, and a mode without enough memory.
TEST_F(VideoTest, TheGameEndsWithItsMessageWhenNoModeCanBeOpened) {
    struct Case {
        const char* profile;
        const char* argument;
        const char* message;
    } cases[] = {
        {"", "MODE7", "Error selecting graphics mode.\n"},
        {"video_chip=none", nullptr, "Game requires 512k SVGA card to run.  Try loading VESA driver."},
        {"video_chip=vesa101;video_memory_kb=256", nullptr, "Error: insufficient video memory available.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        boot(c.profile);
        game_state_reset();
        // With every driver and font on the drive, a missing file cannot be the reason for the
        // exit.
        for (const std::string& name : vdriver::driver_names()) put_driver(name.c_str());
        put_fonts();
        char argument[16] = "";
        if (c.argument) std::snprintf(argument, sizeof argument, "%s", c.argument);
        char* argv[] = {program_path, argument, nullptr};
        // argc is 1 when the case has no argument, so the empty string left in argv is not
        // counted.
        EXPECT_EQ(exit_status([&] { pirovane_main(c.argument ? 2 : 1, argv); }), 1);
        // Looks for the message anywhere in the output, as the program may print other lines
        // around it.
        EXPECT_NE(console.find(c.message), std::string::npos) << console;
    }
    // Clears what the last run left in the game state, which outlives the test.
    game_state_reset();
}

TEST_F(VideoTest, TheFontOfAnotherFileOrOneDamagedIsRefused) {
    put_driver("VS640480");
    auto font = pvdata::font_file(16, 16);
    // Three bytes short leaves the start of the file intact, so a check of the beginning alone
    // would accept it.
    font.resize(font.size() - 3);  // the last glyph's rows cut short
    put_file("GAME/CHAR1616.FNT", font);
    EXPECT_EQ(exit_status([] { video_init(12, "CHAR1616"); }), 255);
    EXPECT_EQ(console, "Error loading CHAR1616.FNT!\n");
}

// Seeds the registers with recognisable values, runs the detection, then compares them. The last
// case has both an ET4000 and a VESA BIOS and expects the VESA index, which fixes the order of the
// probes.
TEST_F(VideoTest, EachChipIsDetectedAsItsProbeSaysAndItsRegistersArePutBack) {
    struct Case {
        const char* profile;
        int for_640x400, for_640x480;
    } cases[] = {
        {"", 1, 12},
        {"video_chip=none", 0, 0},
        {"video_chip=vesa101", 3, 12},
        {"video_chip=cirrus542x", 9, 19},
        {"video_chip=cirrus5410", 10, 20},
        {"video_chip=ati", 2, 13},
        {"video_chip=wd", 4, 4},
        {"video_chip=et3000", 6, 16},
        {"video_chip=et4000", 7, 17},
        {"video_chip=headland", 8, 18},
        {"video_chip=trident", 5, 15},
        {"video_chip=s3", 11, 21},
        {"video_chip=et4000;vesa=1", 1, 12},
    };
    for (const Case& c : cases) {
        for (int mode : {0x100, 0x101}) {
            SCOPED_TRACE(std::string(c.profile) + (mode == 0x100 ? " 100h" : " 101h"));
            boot(c.profile);
            bool wd = std::string(c.profile) == "video_chip=wd";
            // Registers the probes change and must put back.
            vga_reg_write(0x3D4, 0x0C, 0x12);
            vga_reg_write(0x3C4, 0x0E, 0x05);
            // The value is read back instead of assumed to be 05h, because a Trident chip returns
            // bit 1 inverted.
            std::uint8_t trident_0e = vga_reg_read(0x3C4, 0x0E);
            // Register 09h accepts 33h only while 0Fh holds 5, so the lock is opened, the value
            // stored, and the lock then left at 02h for the probe to find.
            vga_reg_write(0x3CE, 0x0F, 5);
            vga_reg_write(0x3CE, 0x09, 0x33);
            vga_reg_write(0x3CE, 0x0F, 0x02);
            EXPECT_EQ(video_detect(mode), mode == 0x100 ? c.for_640x400 : c.for_640x480);
            EXPECT_EQ(vga_reg_read(0x3D4, 0x0C), 0x12);
            EXPECT_EQ(vga_reg_read(0x3C4, 0x0E), trident_0e);
            // These two registers are compared on the Western Digital chip only, where they act as
            // lock and locked register.
            if (wd) {
                EXPECT_EQ(vga_reg_read(0x3CE, 0x0F), 0x02);
                // The lock has to be opened again before 09h is read.
                vga_reg_write(0x3CE, 0x0F, 5);
                EXPECT_EQ(vga_reg_read(0x3CE, 0x09), 0x33);
            }
        }
    }
}

// Revision 4 takes its size from the register bits, and 256 KB is enough for mode 100h but not for
// 101h. The same board is therefore detected in the first call and ends the program in the second.
TEST_F(VideoTest, AnAtiBoardTooSmallForTheLargeModeEndsTheProgram) {
    boot("video_chip=ati;ati_revision=4;video_memory_kb=256");
    EXPECT_EQ(video_detect(0x100), 2);
    EXPECT_EQ(exit_status([] { video_detect(0x101); }), 1);
    EXPECT_EQ(console, "Error: insufficient video memory available.\n");
}

TEST_F(VideoTest, AVesaBiosWithoutItsModeListEndIsReadNoFurtherThanItsRom) {
    // The probe walks the list for 101h among FFFFh-less junk and gives up.
    boot("");
    std::uint8_t* rom = pc::linear(0xC0120);
    // Each word of the list now reads 4242h, which is neither the end mark nor a wanted mode. The
    // walk stops after its 1024 entries, 2048 bytes, and no later probe answers either.
    for (int i = 0; i < 0x1000; ++i) rom[i] = 0x42;
    EXPECT_EQ(video_detect(0x101), 0);
}

}  // namespace
}  // namespace pirovane
