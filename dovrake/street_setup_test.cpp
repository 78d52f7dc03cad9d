// Set-up failures as the player sees them: the open's reason, the report
// the kit's last error selects with the file that failed (a texture, not
// the model that names it), a missing or damaged palette told apart, and a
// missing board or muzzle texture named instead of used as nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dovrake/dovrake.h"
#include "pc/run.h"
#include "pc/test_drive.h"

namespace dovrake {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status;
    std::string console;
};

// Runs the game on a copy of the data set changed by `change`, with
// profile settings and arguments; Esc is pressed at once in case it starts.
Outcome run(const std::string& settings, std::vector<std::string> args,
            void (*change)(const fs::path&) = nullptr) {
    pc::test::TempDirectory drive("dovrake-setup");
    fs::copy(DOVRAKE_DATA_SET, drive.path, fs::copy_options::recursive);
    fs::remove_all(drive.path / "tour");
    if (change) change(drive.path);
    pc::test::put(drive.path / "esc.script", "wait 1\nkey esc\nwait 500\n");
    pc::Profile p;
    p.time_limit_s = 60;
    p.drives['C'] = drive.path.string();
    p.script = (drive.path / "esc.script").string();
    p.parse_settings(settings);
    std::vector<char*> argv{const_cast<char*>("DOVRAKE")};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    int status = pc::run_program(p, dovrake_main, int(argv.size()) - 1, argv.data());
    return {status, testing::internal::GetCapturedStdout()};
}

TEST(StreetSetup, TheDeviceOpensReason) {
    struct Case {
        const char* settings;
        std::vector<std::string> args;
        const char* line;
    } cases[] = {
        {"vesa=0", {"-hires"}, "A VESA bios is unavailable on this machine.\n"},
        {"vesa_version=0x0090", {"-hires"}, "The VESA bios on this machine is not of high enough version "},
        {"vesa_modes=100", {"-hicol"}, "The installed VESA card is unable to switch to the resolution requested.\n"},
        {"mouse=0", {}, "No Microsoft compatible mouse driver present.\n"},
    };
    for (const Case& c : cases) {
        Outcome o = run(c.settings, c.args);
        EXPECT_EQ(o.status, 255) << c.settings;  // -1
        EXPECT_EQ(o.console.rfind("Unable to access the 3D kit!!\n", 0), 0u) << o.console;
        EXPECT_NE(o.console.find(c.line), std::string::npos) << c.settings << ": " << o.console;
    }
}

TEST(StreetSetup, AFailedLoadIsReportedWithItsFile) {
    struct Case {
        const char* name;
        void (*change)(const fs::path&);
        std::vector<std::string> args;
        const char* line;  // empty: the game starts
    } cases[] = {
        {"a missing model", [](const fs::path& d) { fs::remove(d / "SCRIPTS" / "CITY.MSX"); }, {},
         "Unable to access (city.msx)\n"},
        {"a broken model", [](const fs::path& d) { pc::test::put(d / "SCRIPTS" / "BIN.MSX", "msx 1\npart 0\nvertex 1\n"); },
         {}, "Error reading script (SCRIPTS\\bin.msx)\n"},
        {"a broken picture", [](const fs::path& d) { pc::test::put(d / "TITLE.BMP", "BM broken"); }, {},
         "Error reading (.\\title.bmp)\n"},
        {"the figure's walk missing", [](const fs::path& d) { fs::remove(d / "CHAPPY.CAV"); }, {},
         "(Unable to access .\\chappy.cav)"},
        {"the palette missing", [](const fs::path& d) { fs::remove(d / "VORNHALE.PAL"); }, {},
         "(Cannot access .\\vornhale.pal)"},
        {"the palette missing in 16-bit colour", [](const fs::path& d) { fs::remove(d / "VORNHALE.PAL"); },
         {"-hicol"}, ""},
        // A texture is read with the model that uses it: the texture is
        // named, not the model whose script is as it should be.
        {"the muzzle texture missing", [](const fs::path& d) { fs::remove(d / "TEXTURES" / "GUN.RAS"); }, {},
         "Unable to access (gun)\n"},
        {"the muzzle texture damaged", [](const fs::path& d) { pc::test::put(d / "TEXTURES" / "GUN.RAS", "RAS0"); },
         {}, "Error reading (TEXTURES\\gun.ras)\n"},
        {"a board's texture missing", [](const fs::path& d) { fs::remove(d / "TEXTURES" / "BBRITE.RAS"); }, {},
         "Unable to access (bbrite)\n"},
        // The tally's pictures, found on the shape paths.
        {"a tally label damaged", [](const fs::path& d) { pc::test::put(d / "T1.RAS", "broken"); }, {},
         "Error reading (.\\t1.ras)\n"},
        {"a rat face damaged", [](const fs::path& d) { pc::test::put(d / "RATFACE1.BMP", "BM broken"); }, {},
         "Error reading (.\\ratface1.bmp)\n"},
        {"a rat face missing", [](const fs::path& d) { fs::remove(d / "RATFACE3.BMP"); }, {},
         "Unable to access (ratface3.bmp)\n"},
        // A file that is there but damaged is not said to be missing.
        {"the palette damaged", [](const fs::path& d) { pc::test::put(d / "VORNHALE.PAL", "JASC-PAL\n0100\n300\n"); },
         {}, "(.\\vornhale.pal is not a palette file)"},
    };
    for (const Case& c : cases) {
        Outcome o = run("", c.args, c.change);
        if (!*c.line) {
            EXPECT_EQ(o.status, 0) << c.name << ": " << o.console;
            continue;
        }
        EXPECT_EQ(o.status, 255) << c.name;
        EXPECT_NE(o.console.find(c.line), std::string::npos) << c.name << ": " << o.console;
    }
}

}  // namespace
}  // namespace dovrake
