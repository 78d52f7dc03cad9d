#include <gtest/gtest.h>

#include <vector>

#include "pc/input/mouse.h"
#include "pc/input/press_hold.h"
#include "pc/machine.h"
#include "pc/test_machine.h"

namespace pc {
namespace {

// A program that looks at its input once a frame, as the games do: its
// keyboard handler keeps which keys are down; each frame (at the retrace)
// it notes them and the mouse's buttons.
struct FramePoller {
    bool down[128] = {};
    std::vector<std::uint8_t> bytes;  // every byte from port 60h
    struct Frame {
        bool key;
        unsigned buttons;
    };
    std::vector<Frame> frames;

    FramePoller() {
        Regs r;
        r.a.x(0x13);
        int86(0x10, r);
        r.a.x(0x0000);
        int86(0x33, r);
        // It looks at the byte, then hands it on to the BIOS's handler.
        set_vector(0x09, [this, bios = get_vector(0x09)](Regs& r) {
            std::uint8_t b = inp(0x60);
            bytes.push_back(b);
            if (b != 0xE0) down[b & 0x7F] = !(b & 0x80);
            bios(r);
        });
    }
    void frame(std::uint8_t key) {
        while (inp(0x3DA) & 0x08) {
        }
        while (!(inp(0x3DA) & 0x08)) {
        }
        Regs r;
        r.a.x(0x0003);
        int86(0x33, r);
        frames.push_back({down[key], r.b.x()});
    }
    int frames_with_key() const {
        int n = 0;
        for (const Frame& f : frames) n += f.key;
        return n;
    }
    int frames_with_button() const {
        int n = 0;
        for (const Frame& f : frames) n += f.buttons != 0;
        return n;
    }
};

struct PressHoldTest : ::testing::Test {
    void SetUp() override { test::boot_with(""); }
    void TearDown() override { shutdown(); }
};

// A tap or a click that comes and goes at once is seen in a frame, and let
// go within a few frames.
TEST_F(PressHoldTest, APressShorterThanAFrameIsSeenInAFrame) {
    FramePoller p;
    for (int i = 0; i < 3; ++i) p.frame(0x1E);
    host_key(0x1E, true);
    host_key(0x1E, false);
    host_buttons(1);
    host_buttons(0);
    for (int i = 0; i < 30; ++i) p.frame(0x1E);
    EXPECT_GE(p.frames_with_key(), 1);
    EXPECT_LE(p.frames_with_key(), 6);
    EXPECT_GE(p.frames_with_button(), 1);
    EXPECT_LE(p.frames_with_button(), 6);
    EXPECT_FALSE(p.frames.back().key);
    EXPECT_EQ(p.frames.back().buttons, 0u);
    EXPECT_FALSE(host_presses_held());
    Regs r;
    r.a.x(0x0005);
    r.b.x(0);
    int86(0x33, r);
    EXPECT_EQ(r.b.x(), 1) << "one press counted";
}

// Two taps of one key, and a capital typed with Shift, come to the
// program as made: two presses with a release between, and the Shift let
// go only after the letter.
TEST_F(PressHoldTest, WhatComesAfterAHeldReleaseWaitsInOrder) {
    FramePoller p;
    host_key(0x1E, true);
    host_key(0x1E, false);
    host_key(0x1E, true);
    host_key(0x1E, false);
    host_key(0x2A, true);
    host_key(0x30, true);
    host_key(0x30, false);
    host_key(0x2A, false);
    host_key(0x48, true, true);
    host_key(0x48, false, true);
    for (int i = 0; i < 60; ++i) p.frame(0x1E);
    EXPECT_EQ(p.bytes, (std::vector<std::uint8_t>{0x1E, 0x9E, 0x1E, 0x9E, 0x2A, 0x30, 0xB0, 0xAA, 0xE0, 0x48, 0xE0,
                                                  0xC8}));
    EXPECT_FALSE(host_presses_held());
    // The BIOS buffer has the keys as typed: a, a, B, up.
    std::vector<std::uint16_t> keys;
    for (;;) {
        Regs r;
        r.a.h(0x11);
        int86(0x16, r);
        if (r.zf) break;
        r.a.h(0x10);
        int86(0x16, r);
        keys.push_back(r.a.x());
    }
    EXPECT_EQ(keys, (std::vector<std::uint16_t>{0x1E61, 0x1E61, 0x3042, 0x48E0}));
}

// A program that masked the keyboard never takes the key: its release is
// let go all the same, and the host's later keys are not held for ever.
TEST_F(PressHoldTest, APressTheProgramNeverTakesIsLetGo) {
    outp(0x21, 0x02);
    host_key(0x1E, true);
    host_key(0x1E, false);
    EXPECT_TRUE(host_presses_held());
    test::run_for(400 * ns_per_ms);
    EXPECT_FALSE(host_presses_held());
}

}  // namespace
}  // namespace pc
