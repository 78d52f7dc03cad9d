/*
 * Puts events in from both sides, posted by the main line or raised by simulated key presses and
 * disk errors, and checks what event_get hands out and which boxes it opens on the way. Most tests
 * start the devices they need with input_init, let machine time pass so that the handlers can run,
 * then empty the queue with drain. Boxes do not wait for a person: msgbox_answers or msgbox_driver
 * supplies the answer, and msgbox_shown keeps the texts for comparison. A test that may end the
 * program runs inside exit_status, where -1 means it went on.
 */
#include "pirovane/platform/events.h"

#include "pc/dos/dos.h"
#include "pc/input/keyboard.h"
#include "pirovane/testing/test_support.h"
#include "pirovane/platform/gui_message.h"
#include "pirovane/testing/platform_fixture.h"
#include "pirovane/platform/platform_state.h"

namespace pirovane {
namespace {

// One event_get result as a value, so that whole runs of events can be compared with a single
// EXPECT_EQ.
struct Event {
    NORMAL* window;
    int message, a, b;
    bool operator==(const Event&) const = default;
};

// Prints a in hex because key events carry a code and modifier bits there. std::dec afterwards
// matters: hex sticks to the stream and would change b and whatever the test library prints next.
std::ostream& operator<<(std::ostream& os, const Event& e) {
    return os << "{" << e.window << ", " << e.message << ", 0x" << std::hex << e.a << ", " << std::dec << e.b << "}";
}

struct EventsTest : testing::PlatformFixture {
    void SetUp() override {
        PlatformFixture::SetUp();
        test_support_reset();
    }
    // The drivers are lambdas that hold references to a test's local variables, so msgbox_driver
    // has to be emptied before another test can open a box.
    void TearDown() override {
        boxes_answered_by_tests = false;
        msgbox_driver = nullptr;
        msgbox_shown.clear();
        msgbox_answers.clear();
        PlatformFixture::TearDown();
    }

    // Every event event_get hands out until it has none.
    static std::vector<Event> drain() {
        std::vector<Event> out;
        Event e{};
        while (event_get(&e.window, &e.message, &e.a, &e.b)) out.push_back(e);
        return out;
    }

    // Press and release, so one call makes two events. The 20 ms of machine time let the keyboard
    // interrupts happen before the test looks at the queue.
    static void key(std::uint8_t code, bool extended = false) {
        pc::key_event(code, true, extended);
        pc::key_event(code, false, extended);
        run_for(20 * pc::ns_per_ms);
    }
};

// A made-up address to tell windows apart by, window(7) being 0x7000. There is no object behind
// it.
NORMAL* window(int n) { return reinterpret_cast<NORMAL*>(std::uintptr_t(0x1000 * n)); }

TEST_F(EventsTest, AFullQueueLosesItsOldestPostedEvent) {
    input_init(0, 0);
    // Posts 101 events into 100 records: number 1000 is dropped to make room and 1001 to 1100
    // remain. They come back with a null window although window(1) was named.
    for (int i = 0; i < event_queue_capacity + 1; ++i) event_post(window(1), 1000 + i, i, -i);
    std::vector<Event> want;
    for (int i = 1; i < event_queue_capacity + 1; ++i) want.push_back({nullptr, 1000 + i, i, -i});
    EXPECT_EQ(drain(), want) << "in order, and whatever window the poster named";
    // Every record is free again.
    for (int i = 0; i < event_queue_capacity; ++i) EXPECT_NE(event_alloc(), 0);
    // The 100 allocations above emptied the free list. Had drain lost a record, one of them would
    // have failed; had it freed one twice, this one could succeed.
    EXPECT_EQ(event_alloc(), 0);
}

TEST_F(EventsTest, ShowsInjectedCriticalErrorsOneAfterTheOtherAndFailsTheirCalls) {
    input_init(0, 0);
    put_file("GAME/A.DAT", {1, 2, 3});
    // The error injected last strikes first.
    pc::dos::inject_critical_error({'C', "", 12, pc::dos::Access::any, 1});
    // Code 14 is injected after code 12, so the first fopen meets 14 and the second 12, which
    // gives the order of the two texts below. Both injections are then used up and the third fopen
    // succeeds.
    pc::dos::inject_critical_error({'C', "", 14, pc::dos::Access::any, 1});
    EXPECT_EQ(pc::crt::fopen("A.DAT", "rb"), nullptr);
    EXPECT_EQ(pc::crt::fopen("A.DAT", "rb"), nullptr);
    // The reports come up inside event_get and are not handed out as events, so the drained list
    // is empty while two boxes have been shown.
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(msgbox_shown, (std::vector<std::string>{"Unknown disk error", "General failure"}));
    File* f = pc::crt::fopen("A.DAT", "rb");
    EXPECT_NE(f, nullptr);
    pc::crt::fclose(f);
}

TEST_F(EventsTest, EveryCriticalErrorCodeHasAText) {
    const char* texts[16] = {
        "Attempt to write to a\nwrite-protected disk", "unknown unit", "Drive not ready", "Unknown command",
        "Cyclic-redundancy-check\n(CRC) error in data", "Bad drive-request\nstructure length", "Seek error",
        "Unknown media type", "Sector not found", "Printer out of paper", "Write fault", "Read fault",
        "General failure", "Unknown disk error", "Unknown disk error", "Unknown disk error",
    };
    for (unsigned code = 0; code < 16; ++code) {
        msgbox_shown.clear();
        // For example 0x3C has the low bits 12 and gives "General failure".
        critical_error_report(0, code + 0x30);  // only the low four bits count
        EXPECT_EQ(msgbox_shown, std::vector<std::string>{texts[code]}) << code;
    }
}

TEST_F(EventsTest, AReportOpenAlreadyShowsNoSecond) {
    int nested = 0;
    // Stands in for the open box and asks for another report from inside it. If that one opened
    // too, the driver would be entered again and msgbox_shown would hold a second text.
    msgbox_driver = [&](const char*) {
        critical_error_report(0, 2);
        ++nested;
        return 1;
    };
    critical_error_report(0, 12);
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(msgbox_shown, std::vector<std::string>{"General failure"});
}

const char* const question = "It's not nice to use those keys\non such a fine game.\nDo you really want to exit?";

TEST_F(EventsTest, CtrlAltDeleteAsksWhetherToLeave) {
    struct Case {
        std::uint8_t ctrl, alt;
        bool ctrl_ext, alt_ext;
        int answer;
        int status;  // -1: the game goes on
    } cases[] = {
        {0x1D, 0x38, false, false, 0, -1},
        {0x1D, 0x38, true, true, 0, -1},
        {0x1D, 0x38, false, true, 1, 0},
    };
    // Each case boots afresh, since the one answered with 1 ends the program and the chord's keys
    // are never released. The extended flags cover the left and right Ctrl and Alt keys.
    for (const Case& c : cases) {
        boot("");
        input_init(input_keyboard, 0);
        msgbox_shown.clear();
        msgbox_answers = {c.answer};
        pc::key_event(c.ctrl, true, c.ctrl_ext);
        pc::key_event(c.alt, true, c.alt_ext);
        pc::key_event(0x53, true, true);
        run_for(20 * pc::ns_per_ms);
        std::vector<Event> got;
        int status = exit_status([&] { got = drain(); });
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(msgbox_shown, std::vector<std::string>{question});
        if (status == -1) {
            // Ctrl, Alt and Del, one key-down each. The extended 0x53 arrives as 0xD3, which is
            // 0x53 with bit 7 set.
            ASSERT_EQ(got.size(), 3u);
            EXPECT_EQ(got[2].message, msg_key_down) << "the chord itself still comes";
            EXPECT_EQ(got[2].a & 0xFF, 0xD3);
        }
    }
}

TEST_F(EventsTest, ASecondChordWhileTheQuestionIsOpenIsAPlainKey) {
    input_init(input_keyboard, 0);
    std::vector<Event> inside;
    // Ctrl and Alt are still down when the box opens, so this Del completes the chord again. It
    // must come out of the inner drain as an ordinary press and release and open no second
    // question.
    msgbox_driver = [&](const char*) {
        // The box's own loop takes events meanwhile.
        key(0x53, true);
        inside = drain();
        return 0;
    };
    pc::key_event(0x1D, true);
    pc::key_event(0x38, true);
    pc::key_event(0x53, true, true);
    run_for(20 * pc::ns_per_ms);
    std::vector<Event> got = drain();
    EXPECT_EQ(msgbox_shown, std::vector<std::string>{question});
    ASSERT_EQ(inside.size(), 2u);
    EXPECT_EQ(inside[0].message, msg_key_down);
    // The mask drops the top two bits; 0x3000 is left for the two modifiers and 0xD3 for the key.
    EXPECT_EQ(inside[0].a & 0x3FFF, 0x30D3) << "Ctrl and Alt held";
    EXPECT_EQ(got.size(), 3u);  // Ctrl, Alt, Del
}

TEST_F(EventsTest, DeliversDueToolkitTimersToTheirWindowsOnceTheTimerRuns) {
    platform.timer_ticks = 10;
    gui_timer_add(window(7), 5);
    platform.timer_ticks = 20;
    input_init(0, 0);
    EXPECT_TRUE(drain().empty()) << "the timer device is not started";
    input_init(input_timer, 0);
    Event e{};
    ASSERT_EQ(event_get(&e.window, &e.message, &e.a, &e.b), 1);
    EXPECT_EQ(e, (Event{window(7), msg_timer, 0, 5}));
    // Queued events come first.
    event_post(nullptr, 1, 2, 3);
    // Lets the timer fall due again while the posted event waits, so both are ready at once and
    // the order of the next two calls shows which has precedence.
    run_for(100 * pc::ns_per_ms);
    ASSERT_EQ(event_get(&e.window, &e.message, &e.a, &e.b), 1);
    EXPECT_EQ(e, (Event{nullptr, 1, 2, 3}));
    ASSERT_EQ(event_get(&e.window, &e.message, &e.a, &e.b), 1);
    EXPECT_EQ(e.message, msg_timer);
}

int polled = 0;
void poll_counter() { ++polled; }

TEST_F(EventsTest, RunsThePolledCallbacksAndIdlesTheMachineWhenNothingIsThere) {
    input_init(input_timer, 0);
    poll_callback_add(poll_counter);
    polled = 0;
    pc::Time t0 = pc::now();
    Event e{};
    for (int i = 0; i < 50; ++i) EXPECT_EQ(event_get(&e.window, &e.message, &e.a, &e.b), 0);
    EXPECT_EQ(polled, 50);
    // Each empty call waits for the next tick rather than spinning.
    EXPECT_NEAR(double(pc::now() - t0) / pc::ns_per_ms, 500.0, 15.0);
}

TEST_F(EventsTest, APageLockRefusedAtStartEndsTheProgram) {
    // The locks in order: the records, event_alloc, the keyboard handler,
    // the modifier byte, the mouse handler, the tick handler.
    for (int granted = 0; granted <= 6; ++granted) {
        // Grants the first locks and refuses the next. With 0 to 5 granted one of the six is
        // refused and the start ends with code 1; with 6 it goes through and prints nothing.
        boot("dpmi.lock_fail_after=" + std::to_string(granted));
        int status = exit_status([] { input_init(input_keyboard | input_mouse | input_timer, 1024); });
        EXPECT_EQ(status, granted < 6 ? 1 : -1) << granted;
        EXPECT_EQ(console, granted < 6 ? "ERROR: Unable to page lock memory!\n" : "") << granted;
    }
}

}  // namespace
}  // namespace pirovane
