// The mouse driver calls: the default range, kept for the numbers that keep
// theirs.
#include <gtest/gtest.h>

#include <vector>

#include "pc/machine.h"
#include "wendmoor/platform/input.h"
#include "wendmoor/platform/mouse.h"
#include "wendmoor/sim/program.h"

namespace wendmoor {
namespace {

struct Call {
    int fn, cx, dx;
    bool operator==(const Call&) const = default;
};

TEST(Mouse, TheDefaultRangeUnlessTheNumberKeepsItsOwn) {
    pc::Profile profile;
    profile.time_limit_s = 100000;
    pc::boot(profile);
    std::vector<Call> calls;
    pc::set_vector(0x33, [&](pc::Regs& r) { calls.push_back({r.a.x(), r.c.x(), r.d.x()}); });
    struct Case {
        int number;
        std::uint16_t mode;
        std::vector<Call> calls;
    };
    // The full range, cut to what the pointer may reach in the mode, in
    // driver units (eight a pixel in 640x480).
    const std::vector<Call> lowres = {{7, 0, 638}, {8, 0, 398}};
    const std::vector<Call> hires = {{7, 0, 638 * 8}, {8, 0, 478 * 8}};
    const Case cases[] = {
        {0, display_lowres, lowres}, {5, display_lowres, lowres}, {17, display_hires, hires},
        {1, display_lowres, {}},     {4, display_hires, {}},      {16, display_lowres, {}},
    };
    for (const Case& c : cases) {
        program_reset();
        program().display_mode = c.mode;
        calls.clear();
        mouse_ranges_default(c.number);
        EXPECT_EQ(calls, c.calls) << c.number;
    }
    pc::shutdown();
}

}  // namespace
}  // namespace wendmoor
