#include <gtest/gtest.h>

#include <cstring>

#include "pc/crt/crt.h"
#include "pc/input/bios_keyboard.h"
#include "pc/input/keyboard.h"
#include "pc/input/script.h"
#include "zr/lib/keyboard.h"
#include "zr/lib/test_machine.h"
#include "zr/lib/vbl.h"

namespace zr {
namespace {

// What the callbacks saw.
struct Calls {
    int pauses = 0, resumes = 0, breaks = 0;
    LibErrorCode break_code = 0;
    pc::Time paused_at = 0, resumed_at = 0;
};
Calls calls;

struct KeybTest : LibTest {
    void SetUp() override {
        LibTest::SetUp();
        calls = Calls{};
        // The frame timer's hooks as the library's start-up fills them.
        vbl.pause_flag = &keyb.pause_flag;
        vbl.hooks[0] = keyb_options_step;
        vbl.hooks[1] = keyb_poll;
        keyb.pause_callback = [] {
            ++calls.pauses;
            calls.paused_at = pc::now();
        };
        keyb.resume_callback = [] {
            ++calls.resumes;
            calls.resumed_at = pc::now();
        };
        keyb.break_callback = [](LibErrorCode code, const char* name) {
            ++calls.breaks;
            calls.break_code = code;
            EXPECT_EQ(name, nullptr);
            EXPECT_EQ(pc::machine().interrupt_depth, 0) << "the break runs in the program's own flow";
        };
        ASSERT_EQ(detect_vbl(), -1);
        ASSERT_EQ(Init_keyb_manager(4), 0u);
        ASSERT_EQ(Init_vbl_manager(4), 0u);
    }

    // The game's frame loop with the keyboard hooks, until the machine time
    // has moved on by `ms`.
    static void frames_for(int ms) {
        pc::Time end = pc::now() + ms * pc::ns_per_ms;
        while (pc::now() < end) wait_vbl(1);
    }
    static void script(const char* text) { pc::load_script_text(text); }
    static pc::KeyboardController& controller() { return *pc::find_device<pc::KeyboardController>(); }
};

TEST_F(KeybTest, MakeAndBreakCodesSetAndClearTheMatrices) {
    struct Case {
        const char* script;
        std::uint8_t code;       // key matrix bit
        std::uint8_t character;  // character matrix bit
        bool held;
        std::uint8_t last_char;
    };
    const Case cases[] = {
        {"down q", 0x10, 'A', true, 'A'},  // the game's layout: this key is its A
        {"up q", 0x10, 'A', false, 'A' | 0x80},
        {"down m", 0x32, '?', true, '?'},
        {"down semicolon", 0x27, 'M', true, 'M'},
        {"down 2", 0x03, 0x82, true, 0x82},  // an accented letter has its own bit
        {"up 2", 0x03, 0x82, false, 0x82},   // a release sets bit 7, here already set
        {"down space", 0x39, ' ', true, ' '},
        {"down kp5", 0x4C, '5', true, '5'},
        {"down right", 0x4D, '6', true, '6'},  // E0h first: the key of the pad's 6
        {"up space", 0x39, ' ', false, ' ' | 0x80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        script(c.script);
        run_for(20 * pc::ns_per_ms);
        EXPECT_EQ(key_held(c.code), c.held);
        EXPECT_EQ(char_held(c.character), c.held);
        EXPECT_EQ(keyb.last_char, c.last_char);
        EXPECT_EQ(keyb.last_code, c.code | (c.held ? 0 : 0x80));
    }
    // The poll makes the last code the current one, and the one before previous.
    wait_vbl(1);
    wait_vbl(1);
    EXPECT_EQ(keyb.current_code, 0xB9);
    script("key p");
    frames_for(50);
    EXPECT_EQ(keyb.current_code, 0x19);
    EXPECT_EQ(keyb.current_char, 'P');
    frames_for(300);
    EXPECT_EQ(keyb.current_code, 0x99);
    EXPECT_EQ(keyb.previous_code, 0x99);
}

TEST_F(KeybTest, AnswerBytesAndUnusedCodesChangeNothing) {
    script("down q");
    run_for(20 * pc::ns_per_ms);
    KeybState before = keyb;
    for (std::uint8_t code : {0xFA, 0xFE, 0xEE, 0x61, 0x6F, 0x71, 0x7F, 0xE1, 0xEF, 0xF1, 0xFF}) {
        SCOPED_TRACE(int(code));
        key_event(code);
        EXPECT_EQ(keyb.last_code, before.last_code);
        EXPECT_EQ(keyb.last_char, before.last_char);
        EXPECT_EQ(std::memcmp(keyb.key_matrix, before.key_matrix, sizeof keyb.key_matrix), 0);
        EXPECT_EQ(std::memcmp(keyb.char_matrix, before.char_matrix, sizeof keyb.char_matrix), 0);
    }
    // The keyboard's answer to the lamp command is not a key either.
    keyb.options |= keyb_option::lamps;
    script("key capslock");
    frames_for(400);
    EXPECT_EQ(controller().leds & 4, 4);
    EXPECT_TRUE(key_held(0x10));
    EXPECT_EQ(keyb.current_code, 0xBA);
}

TEST_F(KeybTest, APressOfPPausesOnceAndAHeldPDoesNotResume) {
    keyb.options |= keyb_option::p_to_pause;
    // P held for 1.5 s (the keyboard repeats it), released, then pressed again.
    script("down p\nwait 1500\nup p\nwait 500\nkey p");
    pc::Time start = pc::now();
    frames_for(3000);
    EXPECT_EQ(calls.pauses, 1);
    EXPECT_EQ(calls.resumes, 1);
    EXPECT_LT(calls.paused_at - start, 100 * pc::ns_per_ms);
    // Resumed when the second press was released.
    EXPECT_GT(calls.resumed_at - start, 2100 * pc::ns_per_ms);
    EXPECT_LT(calls.resumed_at - start, 2300 * pc::ns_per_ms);
    EXPECT_EQ(keyb.pause_flag, 0);
    EXPECT_GT(controller().irq_count, 10u) << "the key repeated while held";
}

TEST_F(KeybTest, WhilePausedTheFramesStandStill) {
    keyb.options |= keyb_option::p_to_pause;
    script("key p\nwait 1000\nkey p");
    frames_for(40);  // the first press arrives and pauses inside this wait
    EXPECT_EQ(calls.pauses, 1);
    EXPECT_EQ(calls.resumes, 1);
    // The wait that held the pause returns one frame: the paused ones did not count.
    EXPECT_EQ(vbl.last_frame_count, 1);
}

TEST_F(KeybTest, HoldingRightShiftWithBackspacePausesUntilReleased) {
    keyb.options |= keyb_option::hold_to_pause;
    script("down rshift\nwait 100\ndown backspace\nwait 800\nup rshift\nwait 50\nup backspace");
    pc::Time start = pc::now();
    frames_for(1500);
    EXPECT_EQ(calls.pauses, 1);
    EXPECT_EQ(calls.resumes, 1);
    EXPECT_NEAR(double(calls.paused_at - start) / pc::ns_per_ms, 100.0, 40.0);
    EXPECT_NEAR(double(calls.resumed_at - start) / pc::ns_per_ms, 900.0, 40.0);
    EXPECT_EQ(keyb.pause_flag, 0);
}

TEST_F(KeybTest, TheSpaceLatchSetsOnlyOnANewPress) {
    int latched = 0;
    script("down space\nwait 1500\nup space\nwait 200\nkey space\nkey x\nkey space");
    pc::Time end = pc::now() + 2800 * pc::ns_per_ms;
    while (pc::now() < end) {
        wait_vbl(1);
        if (keyb.space_latch) {
            ++latched;
            keyb.space_latch = 0;
        }
    }
    EXPECT_EQ(latched, 3);
    keyb.options &= static_cast<std::uint16_t>(~keyb_option::space_latch);
    script("key space");
    frames_for(300);
    EXPECT_EQ(keyb.space_latch, 0);
}

TEST_F(KeybTest, BothBreakChordsReachTheCallback) {
    struct Case {
        const char* what;
        const char* keys;
        std::uint16_t option;
        int breaks;
    };
    const Case cases[] = {
        {"Esc+Tab+Ctrl, then Enter", "down esc\ndown tab\ndown ctrl\nkey enter", keyb_option::break_enter, 1},
        {"without the option", "down esc\ndown tab\ndown ctrl\nkey enter", 0, 0},
        {"Enter without Tab", "down esc\ndown ctrl\nkey enter", keyb_option::break_enter, 0},
        {"Enter first", "down enter\nwait 50\ndown esc\ndown tab\ndown ctrl", keyb_option::break_enter, 0},
        {"Ctrl+Alt+Del", "down ctrl\ndown alt\nkey del", keyb_option::break_ctrl_alt_del, 1},
        {"Ctrl+Alt+keypad dot", "down ctrl\ndown alt\nkey kpdot", keyb_option::break_ctrl_alt_del, 1},
        {"Ctrl+Del", "down ctrl\nkey del", keyb_option::break_ctrl_alt_del, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls = Calls{};
        keyb.options = c.option;
        script(c.keys);
        frames_for(150);
        if (c.breaks == 0) {
            EXPECT_EQ(calls.breaks, 0);
        } else {
            EXPECT_GE(calls.breaks, 1);
            EXPECT_EQ(calls.break_code, err::user_break);
        }
        script("up esc\nup tab\nup ctrl\nup alt\nup enter");
        frames_for(400);
    }
}

TEST_F(KeybTest, TheLampsFollowTheLockKeysAndTheBiosGetsThemBackAtExit) {
    // The BIOS turned Num Lock on at start.
    ASSERT_EQ(keyb.lamps, 2);
    struct Case {
        const char* key;
        std::uint8_t lamps;
    };
    for (Case c : {Case{"scrolllock", 3}, Case{"capslock", 7}, Case{"numlock", 5}, Case{"capslock", 1},
                   Case{"q", 1}}) {
        SCOPED_TRACE(c.key);
        script((std::string("key ") + c.key).c_str());
        frames_for(250);
        EXPECT_EQ(keyb.lamps, c.lamps);
        EXPECT_EQ(controller().leds, c.lamps);
    }
    // A held lock key toggles once.
    script("down capslock\nwait 1200\nup capslock");
    frames_for(1400);
    EXPECT_EQ(controller().leds, 5);

    pc::mem_write8(pc::bda_shift_flags, 0x8F);  // other bits kept, lock bits put back
    try {
        pc::crt::exit(0);
    } catch (const pc::ProgramExit&) {
    }
    EXPECT_EQ(pc::mem_read8(pc::bda_shift_flags), 0x8F | 0x50);
    EXPECT_FALSE(keyb_manager_installed());
}

TEST_F(KeybTest, HiddenCodesToggleTheDebugBits) {
    keyb.options = keyb_option::hidden_codes;
    // On the game's layout these keys type M A G I C, then Enter.
    script("key semicolon\nkey q\nkey g\nkey i\nkey c\nkey enter");
    frames_for(1400);
    EXPECT_EQ(keyb.debug_flags, 0x01);
    EXPECT_EQ(keyb.hidden_total, 0u);
    // Again: off. A word that is no code changes nothing.
    script("key semicolon\nkey q\nkey g\nkey i\nkey c\nkey enter\nkey a\nkey b\nkey enter");
    frames_for(2000);
    EXPECT_EQ(keyb.debug_flags, 0x00);
    // All eight at once, with the pause keys and hidden codes both on as in play.
    keyb.options |= keyb_option::p_to_pause | keyb_option::hold_to_pause;
    script("key w\nkey r\nkey d\nkey e\nkey b\nkey u\nkey g\nkey enter");
    frames_for(1800);
    EXPECT_EQ(keyb.debug_flags, 0xFF);
    EXPECT_EQ(calls.pauses, 0);
}

TEST_F(KeybTest, KeysDoNotReachTheBiosUntilTheManagerIsRemoved) {
    script("key q");
    frames_for(300);
    EXPECT_EQ(pc::mem_read16(pc::bda_kbd_head), pc::mem_read16(pc::bda_kbd_tail));
    Remove_keyb_manager();
    EXPECT_FALSE(keyb_manager_installed());
    script("key q");
    run_for(300 * pc::ns_per_ms);
    EXPECT_NE(pc::mem_read16(pc::bda_kbd_head), pc::mem_read16(pc::bda_kbd_tail));
    wait_vbl(1);
    EXPECT_EQ(pc::mem_read16(pc::bda_kbd_head), pc::mem_read16(pc::bda_kbd_tail)) << "the poll took it";

    // Without the manager the poll takes the BIOS's key: the first code
    // whose table character matches it.
    script("type Z");
    bool seen = false;
    pc::Time end = pc::now() + 300 * pc::ns_per_ms;
    while (pc::now() < end && !seen) {
        wait_vbl(1);
        seen = keyb.current_char == 'Z';
    }
    EXPECT_TRUE(seen);
    EXPECT_EQ(keyb.current_code, 0x11);
    // Installed again with the stored mode.
    EXPECT_EQ(Init_keyb_manager(0), 0u);
    EXPECT_TRUE(keyb_manager_installed());
}

TEST_F(KeybTest, ARealModeHandlerIsRefusedButTheKeysStillCome) {
    Remove_keyb_manager();
    keyb.mode = 0;
    EXPECT_EQ(Init_keyb_manager(irq_hook::real_mode_template | irq_hook::dos), err::keyb_real_mode);
    EXPECT_EQ(keyb.real_mode_code, &no_real_mode_code);
    script("down q");
    run_for(20 * pc::ns_per_ms);
    EXPECT_TRUE(key_held(0x10));
}

}  // namespace
}  // namespace zr
