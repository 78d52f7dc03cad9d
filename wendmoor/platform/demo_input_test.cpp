#include "wendmoor/platform/demo_input.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "pc/machine.h"
#include "pc/test_drive.h"
#include "wendmoor/program/startup.h"

namespace wendmoor {
namespace {

// A recording that cannot be played back ends the run at once, with the
// reason on the console, instead of an idle game nobody can stop; and the
// file stays as it was.
TEST(DemoPlayBack, ARecordingThatCannotPlayEndsTheRun) {
    struct Case {
        const char* what;
        std::optional<std::string> file;  // none: no RECORD.GAM
        const char* reason;
    } cases[] = {
        {"missing", std::nullopt, "there is no such file"},
        {"empty", std::string(), "it is empty"},
        {"cut short", std::string(6 * 10 + 4, '\1'), "it is cut short or damaged"},
        {"too long", std::string(demo_buffer_size + 6, '\0'), "it is longer than a recording can be"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pc::test::TempDirectory dir{"wendmoor-playback"};
        std::filesystem::path record = dir.path / "RECORD.GAM";
        if (c.file) pc::test::put(record, *c.file);
        pc::Profile p;
        p.time_limit_s = 100;
        p.drives['C'] = dir.path.string();
        pc::boot(p);
        std::string console;
        pc::machine().console_out = [&console](std::string_view s) { console += s; };
        const char* args[] = {"WENDMOOR", "-P"};
        EXPECT_EQ(wendmoor_main(2, const_cast<char**>(args)), 1);
        EXPECT_EQ(console.rfind(std::string("RECORD.GAM cannot be played back: ") + c.reason, 0), 0u) << console;
        EXPECT_EQ(console.find('\n'), console.size() - 1) << console;
        pc::shutdown();
        if (c.file) EXPECT_EQ(pc::test::get(record), *c.file);
        else EXPECT_FALSE(std::filesystem::exists(record));
    }
}

}  // namespace
}  // namespace wendmoor
