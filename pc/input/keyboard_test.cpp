/*
 * Drives the keyboard from key_event through the controller and IRQ 1 to either a game-style
 * handler or the BIOS, on a machine booted anew for each test. Key events only queue bytes, so a
 * test must let time pass with run_for before it looks at the results. Tests of the controller
 * record raw bytes in seen; tests of the BIOS read key codes back through int 16h or look at its
 * data area.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "pc/input/bios_keyboard.h"
#include "pc/input/keyboard.h"
#include "pc/machine.h"
#include "pc/test_machine.h"

namespace pc {
namespace {

struct KeyboardTest : ::testing::Test {
    void SetUp() override { boot_with(""); }
    void TearDown() override { shutdown(); }
    static void boot_with(const std::string& settings) { test::boot_with(settings); }
    static void run_for(Time t) { test::run_for(t); }
    static KeyboardController& kbc() { return *find_device<KeyboardController>(); }

    // A game's own IRQ 1 handler: reads the byte, acknowledges through port
    // 61h, sends the end of interrupt; never chains to the BIOS.
    std::vector<std::uint8_t> seen;
    // Called after the acknowledge but before the end of interrupt, so a test can send keyboard
    // commands from inside the handler.
    std::function<void(std::uint8_t)> on_byte;
    void install_game_handler() {
        set_vector(0x09, [this](Regs&) {
            // This read empties the output buffer, which lets the controller schedule the next
            // byte.
            std::uint8_t b = inp(0x60);
            seen.push_back(b);
            std::uint8_t v = inp(0x61);
            outp(0x61, v | 0x80);
            outp(0x61, v & 0x7F);
            if (on_byte) on_byte(b);
            outp(0x20, 0x20);
        });
    }
    // The game's keyboard_send: polls the controller, at most 32767 status
    // reads in all, three attempts.
    static bool keyboard_send(std::uint8_t byte) {
        // The budget is shared by all three attempts, so the polling stays bounded even if no
        // answer ever comes.
        int budget = 32767;
        for (int attempt = 0; attempt < 3; ++attempt) {
            while ((inp(0x64) & 2) && budget-- > 0) {}
            outp(0x60, byte);
            while (!(inp(0x64) & 1) && budget-- > 0) {}
            // The read also consumes the reply, leaving the buffer free for the next key byte.
            if (inp(0x60) == 0xFA) return true;
        }
        return false;
    }

    // The BIOS keyboard services.
    static Regs kbd(std::uint8_t fn) {
        Regs r;
        r.a.h(fn);
        int86(0x16, r);
        return r;
    }
    // Function fn + 1 only looks at the buffer and sets ZF when it is empty. Asking it first keeps
    // the read fn from waiting for a key: 11h goes with 10h, 01h with 00h.
    static std::vector<std::uint16_t> drain(std::uint8_t fn = 0x10) {
        std::vector<std::uint16_t> keys;
        while (!kbd(static_cast<std::uint8_t>(fn + 1)).zf) keys.push_back(kbd(fn).a.x());
        return keys;
    }
    // No time passes between press and release; both wait in the keyboard's queue.
    static void tap(std::uint8_t code, bool ext = false) {
        key_event(code, true, ext);
        key_event(code, false, ext);
    }
};

TEST_F(KeyboardTest, OneScanBytePerInterrupt) {
    install_game_handler();
    key_event(0x48, true, true);
    key_event(0x48, false, true);
    key_event(0x1E, true);
    run_for(20 * ns_per_ms);
    // Five bytes at 1 ms each fit well inside the 20 ms.
    EXPECT_EQ(seen, (std::vector<std::uint8_t>{0xE0, 0x48, 0xE0, 0xC8, 0x1E}));
    EXPECT_EQ(kbc().irq_count, 5u);
    // A byte waits in the keyboard until the one before it was read.
    cli();
    // With interrupts off, 9Eh reaches the output buffer and stays unread, so 30h has to remain in
    // pending. After sti the handler reads 9Eh, and that read lets 30h follow.
    key_event(0x1E, false);
    key_event(0x30, true);
    run_for(20 * ns_per_ms);
    EXPECT_EQ(inp(0x64) & 1, 1);
    EXPECT_EQ(kbc().pending.size(), 1u);
    sti();
    run_for(20 * ns_per_ms);
    EXPECT_EQ(seen.back(), 0x30);
}

TEST_F(KeyboardTest, LightsCommandAnsweredToPollingReadsOnly) {
    install_game_handler();
    bool sent = false;
    on_byte = [&](std::uint8_t b) {
        // The two FAh replies are read by keyboard_send itself, so seen holds just the press and
        // release of Caps Lock.
        if (b == 0x3A) sent = keyboard_send(0xED) && keyboard_send(0x04);  // Caps Lock light
    };
    tap(0x3A);
    run_for(20 * ns_per_ms);
    EXPECT_TRUE(sent);
    EXPECT_EQ(kbc().leds, 0x04);
    EXPECT_EQ(seen, (std::vector<std::uint8_t>{0x3A, 0xBA}));

    // Written without waiting for the answer: the reply never reaches the
    // handler and the next key still does.
    outp(0x60, 0xED);
    // This second reply overwrites the first unread FAh, and is itself replaced when the key byte
    // 10h loads.
    outp(0x60, 0x07);
    EXPECT_EQ(kbc().leds, 0x07);
    tap(0x10);
    run_for(20 * ns_per_ms);
    EXPECT_EQ(seen, (std::vector<std::uint8_t>{0x3A, 0xBA, 0x10, 0x90}));
}

TEST_F(KeyboardTest, Port61SpeakerGatesAndAcknowledge) {
    outp(0x61, 0x03);
    EXPECT_TRUE(machine().pit.ch[2].gate);
    EXPECT_EQ(inp(0x61) & 0x03, 0x03);
    // Bits 0 and 1 are clear in 80h, so the acknowledge value alone also closes the gate.
    outp(0x61, 0x80);
    EXPECT_FALSE(machine().pit.ch[2].gate);
    EXPECT_EQ(inp(0x61) & 0x03, 0x00);
}

TEST_F(KeyboardTest, HeldKeyRepeatsItsMakeCode) {
    install_game_handler();
    key_event(0x2A, true);
    run_for(ns_per_s);
    key_event(0x2A, false);
    run_for(20 * ns_per_ms);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.back(), 0xAA);
    // Repeats fall at 500, 592, 684, 776, 868 and 960 ms: 500 / 92 + 1 = 6, and the first press
    // makes 7.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 0x2A), 1 + (1000 - 500) / 92 + 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 0xAA), 1);
}

TEST_F(KeyboardTest, BiosCodesForModifierCombinations) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> held;  // modifiers held around the key
        std::uint8_t key;
        bool ext;
        std::uint16_t code;
    };
    // Extended keys carry E0h in the low byte, which tells Ctrl+Del (93E0h) from Ctrl with the
    // keypad's Del (9300h). The keypad 8 case relies on Num Lock being on at power-on.
    for (Case c : {Case{"a", {}, 0x1E, false, 0x1E61}, Case{"Shift+a", {0x2A}, 0x1E, false, 0x1E41},
                   Case{"Ctrl+a", {0x1D}, 0x1E, false, 0x1E01}, Case{"Alt+a", {0x38}, 0x1E, false, 0x1E00},
                   Case{"Alt+1", {0x38}, 0x02, false, 0x7800}, Case{"Alt+=", {0x38}, 0x0D, false, 0x8300},
                   Case{"Ctrl+Del", {0x1D}, 0x53, true, 0x93E0}, Case{"Ctrl+keypad Del", {0x1D}, 0x53, false, 0x9300},
                   Case{"Up", {}, 0x48, true, 0x48E0}, Case{"Ctrl+Left", {0x1D}, 0x4B, true, 0x73E0},
                   Case{"Shift+F1", {0x2A}, 0x3B, false, 0x5400}, Case{"Alt+F10", {0x38}, 0x44, false, 0x7100},
                   Case{"F11", {}, 0x57, false, 0x8500}, Case{"keypad 8, Num Lock on", {}, 0x48, false, 0x4838},
                   Case{"keypad Enter", {}, 0x1C, true, 0xE00D}, Case{"Esc", {}, 0x01, false, 0x011B}}) {
        SCOPED_TRACE(c.name);
        // Modifiers go down before the key and up after it, so their flags are set when its scan
        // byte is handled.
        for (auto m : c.held) key_event(m, true);
        tap(c.key, c.ext);
        for (auto m : c.held) key_event(m, false);
        run_for(50 * ns_per_ms);
        EXPECT_EQ(drain(), (std::vector<std::uint16_t>{c.code}));
    }
}

TEST_F(KeyboardTest, OlderFunctionsTranslateOrSkipEnhancedCodes) {
    tap(0x48, true);  // grey Up
    tap(0x57);        // F11: the older keyboard had none
    tap(0x1C, true);  // keypad Enter
    run_for(50 * ns_per_ms);
    // Grey Up's 48E0h becomes 4800h, F11 is skipped, and keypad Enter's E00Dh becomes 1C0Dh.
    EXPECT_EQ(drain(0x00), (std::vector<std::uint16_t>{0x4800, 0x1C0D}));
}

TEST_F(KeyboardTest, ShiftFlagsLocksAndBuffer) {
    key_event(0x1D, true);        // left Ctrl
    key_event(0x38, true, true);  // right Alt
    run_for(20 * ns_per_ms);
    Regs r = kbd(0x12);
    EXPECT_EQ(r.a.l() & 0x0C, 0x0C);
    // In AH, bit 0 is left Ctrl and bit 3 right Alt; the Ctrl and Alt bits of AL do not tell the
    // sides apart.
    EXPECT_EQ(r.a.h() & 0x0F, 0x09);  // left Ctrl, right Alt
    EXPECT_EQ(kbd(0x02).a.l() & 0x0C, 0x0C);
    key_event(0x1D, false);
    key_event(0x38, false, true);
    run_for(20 * ns_per_ms);
    EXPECT_EQ(mem_read8(bda_shift_flags) & 0x0C, 0);

    // Caps Lock toggles once per press however long it repeats, with its light.
    EXPECT_EQ(mem_read8(bda_shift_flags) & 0x60, 0x20);  // Num Lock on at power-on
    // Holding for 800 ms passes the 500 ms delay, so four repeated make codes arrive that must not
    // toggle the lock again.
    key_event(0x3A, true);
    run_for(800 * ns_per_ms);
    key_event(0x3A, false);
    run_for(20 * ns_per_ms);
    EXPECT_EQ(mem_read8(bda_shift_flags) & 0x40, 0x40);
    // 06h is Num Lock (bit 1) plus Caps Lock (bit 2).
    EXPECT_EQ(kbc().leds, 0x06);
    tap(0x1E);
    run_for(20 * ns_per_ms);
    // One key is one word: the head stays at 1Eh and the tail moves on by two. This holds because
    // nothing but modifiers and locks was pressed before.
    EXPECT_EQ(mem_read16(bda_kbd_head), 0x1E);
    EXPECT_EQ(mem_read16(bda_kbd_tail), 0x20);
    EXPECT_EQ(mem_read16(bda_kbd_buffer), 0x1E41);  // capital with Caps Lock on
    drain();

    // Fifteen keys fit; the sixteenth is lost.
    for (int i = 0; i < 16; ++i) {
        tap(0x10);
        // Time must pass after each tap. Sixteen taps are 32 bytes, which would overrun the
        // keyboard's own 16-byte queue before the BIOS buffer filled.
        run_for(10 * ns_per_ms);
    }
    EXPECT_EQ(drain().size(), 15u);
}

TEST_F(KeyboardTest, NumLockOffAtPowerOnByProfile) {
    // Boots again over the machine from SetUp, as the setting is read from the profile at boot.
    boot_with("numlock=0");
    tap(0x48);
    run_for(20 * ns_per_ms);
    EXPECT_EQ(drain(), (std::vector<std::uint16_t>{0x4800}));
    EXPECT_EQ(kbc().leds, 0x00);
}

TEST_F(KeyboardTest, ProgramsChainToTheBiosHandler) {
    Vector bios = get_vector(0x09);
    int mine = 0;
    set_vector(0x09, [&](Regs& r) {
        ++mine;
        bios(r);
    });
    tap(0x2C);
    run_for(20 * ns_per_ms);
    // Two interrupts, one for the press and one for the release, but only the press yields a key
    // code.
    EXPECT_EQ(mine, 2);
    EXPECT_EQ(drain(), (std::vector<std::uint16_t>{0x2C7A}));
}

TEST_F(KeyboardTest, WaitingReadReturnsWhenAKeyArrives) {
    // The key comes from a clock event while the read below is waiting, so the test passes only if
    // that wait lets the clock advance.
    machine().clock.schedule_at(now() + 300 * ns_per_ms, [](Time) { tap(0x39); });
    Time start = now();
    Regs r = kbd(0x00);
    EXPECT_EQ(r.a.x(), 0x3920);
    EXPECT_GE(now() - start, 300 * ns_per_ms);
    EXPECT_TRUE(interrupts_enabled());
}

}  // namespace
}  // namespace pc
