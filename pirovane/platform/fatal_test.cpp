/*
 * Fills the clean-up table, starts the timer and leaves through fatal_exit with several formats,
 * then checks the exit code, the console text, the order of the clean-ups and that the timer
 * hardware is back with the BIOS.
 */
#include "pirovane/platform/fatal.h"

#include <string>

#include "pc/bios_timer.h"
#include "pirovane/testing/platform_fixture.h"
#include "pirovane/platform/platform_state.h"

namespace pirovane {
namespace {

using FatalTest = testing::PlatformFixture;

// Each clean-up appends its letter, so the string records which ran and in what order.
std::string ran;
void cleanup_a() { ran += "a"; }
void cleanup_b() { ran += "b"; }
void cleanup_k() { ran += "k"; }

TEST_F(FatalTest, RunsTheCleanUpsRemovesTheTimerAndPrintsItsMessage) {
    const std::string long_text(200, 'x');
    struct Case {
        const char* format;
        const char* argument;
        std::string printed;
    } cases[] = {
        {nullptr, "", "Critical Memory Error!\n"},
        {"%s", "", "\n"},
        {"Error loading %s!", "WORLD.MAP", "Error loading WORLD.MAP!\n"},
        {"%s", long_text.c_str(), std::string(127, 'x') + "\n"},  // cut to what its buffer holds
    };
    for (const Case& c : cases) {
        boot("");
        ran.clear();
        // Even turns register a and odd ones b, which fills the ten places as "ababababab";
        // cleanup_k is then refused.
        for (int i = 0; i < 10; ++i) EXPECT_EQ(fatal_register_cleanup(i % 2 ? cleanup_b : cleanup_a), 1);
        EXPECT_EQ(fatal_register_cleanup(cleanup_k), 0);
        timer_tick_start();
        int status = exit_status([&] { fatal_exit(c.format, c.argument); });
        EXPECT_EQ(status, 1);
        EXPECT_EQ(console, c.printed);
        EXPECT_EQ(ran, "ababababab") << "in order, and never the eleventh";

        // INT 8 is the BIOS's again and counter 0 runs at its full count.
        EXPECT_EQ(pc::machine().pit.ch[0].reload, 0xFFFFu);
        // Over one more second the game's tick count must stand still while the BIOS count rises
        // by about 18.
        std::uint32_t ticks = platform.timer_ticks, bios = pc::bios_tick_count();
        run_for(pc::ns_per_s);
        EXPECT_EQ(platform.timer_ticks, ticks);
        EXPECT_NEAR(double(pc::bios_tick_count() - bios), 18.2, 1.0);
    }
}

}  // namespace
}  // namespace pirovane
