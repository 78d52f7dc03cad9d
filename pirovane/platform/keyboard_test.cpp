/*
 * Plays scripted key strokes into an emulated keyboard controller and compares the events that
 * come out of the queue, along with the lights and the BIOS's own key buffer. Most of the tests go
 * through the real interrupt path; the last one replaces the ports to count status reads in
 * keyboard_send.
 */
#include "pirovane/platform/keyboard.h"

#include "pc/input/keyboard.h"
#include "pirovane/platform/gui_message.h"
#include "pirovane/testing/platform_fixture.h"
#include "pirovane/platform/platform_state.h"

namespace pirovane {
namespace {

// An event as event_get returns it: a holds the scan code with the modifiers above it, b the
// character or 0.
struct Key {
    int message, a, b;
    bool operator==(const Key&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Key& k) {
    return os << "{" << k.message << ", 0x" << std::hex << k.a << ", '" << char(k.b) << "'}" << std::dec;
}

// What the keyboard does in a case: keys pressed and released, with time
// passing after each.
struct Stroke {
    std::uint8_t code;
    bool down;
    bool extended = false;
    // 10 ms is too short for a held key to repeat; the case that wants repeats holds for 1500.
    int hold_ms = 10;
};

struct KeyboardTest : testing::PlatformFixture {
    // Events are collected only after the last stroke, while the handler flips the lock bits as
    // the strokes arrive. Records therefore show the lock state at the end of the list, not the
    // one at their own stroke.
    std::vector<Key> type(const std::vector<Stroke>& strokes) {
        input_init(input_keyboard, 0);
        for (const Stroke& s : strokes) {
            pc::key_event(s.code, s.down, s.extended);
            run_for(s.hold_ms * pc::ns_per_ms);
        }
        std::vector<Key> out;
        NORMAL* w;
        Key k{};
        while (event_get(&w, &k.message, &k.a, &k.b)) out.push_back(k);
        return out;
    }
    static pc::KeyboardController& kbc() { return *pc::find_device<pc::KeyboardController>(); }
};

constexpr int down = msg_key_down, up = msg_key_up;
// KeyModifier bits moved up by 8, as they stand in an event: key_num_lock, 80h, becomes 8000h.
constexpr int num = 0x8000, caps = 0x4000, lshift = 0x800;

// The grey Up case shows how the prefix is handled: the press gives 48h | 80h = C8h and no
// character, but the release has lost its prefix and reads as number-pad 8. In the last case the
// second right Ctrl press is a repeat and vanishes, and 600h is right Ctrl (2) with right Alt (4).
TEST_F(KeyboardTest, TranslatesScanSequences) {
    struct Case {
        const char* what;
        bool num_lock;
        std::vector<Stroke> strokes;
        // Shorter than strokes where presses are swallowed, such as Caps Lock going down.
        std::vector<Key> keys;
    } cases[] = {
        {"grey Up arrow (E0 48, E0 C8)", true, {{0x48, true, true}, {0x48, false, true}},
         {{down, 0xC8 | num, 0}, {up, 0x48 | num, '8'}}},
        {"number-pad 8, Num Lock on", true, {{0x48, true}, {0x48, false}}, {{down, 0x48 | num, '8'}, {up, 0x48 | num, '8'}}},
        {"number-pad 8, Num Lock off", false, {{0x48, true}, {0x48, false}}, {{down, 0x48, 0}, {up, 0x48, 0}}},
        {"number-pad minus, Num Lock off", false, {{0x4A, true}, {0x4A, false}}, {{down, 0x4A, '-'}, {up, 0x4A, '-'}}},
        {"left Shift held while it repeats", true, {{0x2A, true, false, 1500}, {0x2A, false}},
         {{down, 0x2A | lshift | num, 0}, {up, 0x2A | num, 0}}},
        {"Shift with a letter and a digit", true, {{0x2A, true}, {0x1E, true}, {0x1E, false}, {0x02, true}, {0x02, false}, {0x2A, false}},
         {{down, 0x2A | lshift | num, 0}, {down, 0x1E | lshift | num, 'A'}, {up, 0x1E | lshift | num, 'A'},
          {down, 0x02 | lshift | num, '!'}, {up, 0x02 | lshift | num, '!'}, {up, 0x2A | num, 0}}},
        {"Caps Lock, then Shift: letters stay capital, digits shift", false,
         {{0x3A, true}, {0x3A, false}, {0x1E, true}, {0x2A, true}, {0x1E, true}, {0x02, true}, {0x2A, false}, {0x02, true}},
         {{up, 0x3A | caps, 0}, {down, 0x1E | caps, 'A'}, {down, 0x2A | caps | lshift, 0},
          {down, 0x1E | caps | lshift, 'A'}, {down, 0x02 | caps | lshift, '!'}, {up, 0x2A | caps, 0},
          {down, 0x02 | caps, '1'}}},
        {"the left Windows key (E0 5B), past the tables", true, {{0x5B, true, true}, {0x5B, false, true}},
         {{down, 0xDB | num, 0}, {up, 0x5B | num, 0}}},
        {"right Ctrl and right Alt (E0 1D, E0 38)", false,
         {{0x1D, true, true}, {0x1D, true, true}, {0x38, true, true}, {0x38, false, true}, {0x1D, false, true}},
         {{down, 0x9D | 0x200, 0}, {down, 0xB8 | 0x600, 0}, {up, 0x38 | 0x200, 0}, {up, 0x1D, 0}}},
    };
    for (const Case& c : cases) {
        // Booting for each case keeps a lock or a held modifier from carrying over into the next.
        boot(c.num_lock ? "numlock=1" : "numlock=0");
        EXPECT_EQ(type(c.strokes), c.keys) << c.what;
    }
}

TEST_F(KeyboardTest, CapsAndNumLockToggleTheirLightsAndNeverReachTheQueueWhenPressed) {
    boot("numlock=1");
    EXPECT_EQ(type({{0x3A, true}}), std::vector<Key>{});
    EXPECT_EQ(platform.keyboard.modifiers & (key_caps_lock | key_num_lock), key_caps_lock | key_num_lock);
    // 4 for Caps Lock and 2 for Num Lock, the latter on since boot.
    EXPECT_EQ(kbc().leds, 0x06);
    // The Caps Lock release came first, yet it carries no Num Lock bit: the handler had already
    // cleared that bit when the record was translated.
    EXPECT_EQ(type({{0x3A, false}, {0x45, true}}), (std::vector<Key>{{up, 0x3A | caps, 0}}));
    EXPECT_EQ(kbc().leds, 0x04);
    EXPECT_EQ(platform.keyboard.modifiers & key_num_lock, 0);
}

TEST_F(KeyboardTest, LeavesTheBiosAloneAndPutsItsHandlerAndLightsBack) {
    boot("numlock=1");
    type({{0x1E, true}, {0x1E, false}, {0x3A, true}});
    // Equal head and tail pointers mean an empty buffer, so the game's handler did not pass the
    // keys on.
    EXPECT_EQ(pc::mem_read16(0x41A), pc::mem_read16(0x41C)) << "nothing in the BIOS keyboard buffer";
    EXPECT_EQ(kbc().leds, 0x06);
    keyboard_shutdown();
    // Caps Lock was pressed only under the game's handler, so its light goes out.
    EXPECT_EQ(kbc().leds, 0x02) << "the BIOS's own Num Lock";
    pc::key_event(0x1E, true);
    run_for(20 * pc::ns_per_ms);
    EXPECT_NE(pc::mem_read16(0x41A), pc::mem_read16(0x41C)) << "the BIOS takes keys again";
}

TEST_F(KeyboardTest, AFullQueueLosesTheKeyButNotTheLights) {
    input_init(input_keyboard, 0);
    for (int i = 0; i < event_queue_capacity; ++i) event_post(nullptr, 1000, 0, 0);
    // Cleared by hand, so that a lit Num Lock afterwards proves the handler sent the lights again.
    kbc().leds = 0;
    pc::key_event(0x1E, true);
    run_for(20 * pc::ns_per_ms);
    EXPECT_EQ(kbc().leds, 0x02) << "sent again";
    // The oldest record is still the posted one: the lost key overwrote nothing.
    EXPECT_EQ(platform.input_queue.records[platform.input_queue.tail].message, 1000);
}

TEST_F(KeyboardTest, AKeyboardThatNeverAcknowledgesCostsOneBudgetOfStatusReads) {
    // A controller that takes every byte and never answers.
    int status_reads = 0;
    // Status 0 satisfies the first wait in one read and never the second, which spends the other
    // 32766; attempts two and three then read no status at all.
    pc::map_ports(0x60, 0x64, [&](std::uint16_t port) -> std::uint8_t {
        if (port == 0x64) ++status_reads;
        return port == 0x64 ? 0x00 : 0xFE;
    }, [](std::uint16_t, std::uint8_t) {});
    EXPECT_EQ(keyboard_send(0xED), 0);
    EXPECT_EQ(status_reads, keyboard_send_budget);

    // One that answers at once.
    status_reads = 0;
    pc::map_ports(0x60, 0x64, [&](std::uint16_t port) -> std::uint8_t {
        if (port == 0x64) ++status_reads;
        return port == 0x64 ? 0x01 : 0xFA;
    }, [](std::uint16_t, std::uint8_t) {});
    EXPECT_EQ(keyboard_send(0xED), 1);
    // One read for each of the two waits, with the first attempt acknowledged.
    EXPECT_EQ(status_reads, 2);
}

}  // namespace
}  // namespace pirovane
