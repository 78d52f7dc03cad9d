/*
 * Keeps input events in a fixed pool of records linked by index and hands them out one at a time.
 * event_post moves a record from the free list to the tail of the waiting list with interrupts
 * off, and event_get takes from the head. When nothing waits, event_get tries the GUI timer, then
 * the mouse position, and halts until the next interrupt if neither has anything. The queue has to
 * be built, by input_init or event_queue_init, before anything is posted.
 */
#include "pirovane/platform/events.h"

#include "pc/program.h"
#include "pirovane/gui/caret.h"
#include "pirovane/gui/msgbox.h"
#include "pirovane/pending.h"
#include "pirovane/platform/dpmi.h"
#include "pirovane/platform/gui_message.h"
#include "pirovane/platform/keyboard.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/timer.h"
#include "pirovane/platform/video.h"
#include "pirovane/platform/platform_state.h"

namespace pirovane {


namespace {

constexpr std::uint32_t event_alloc_code_bytes = 0x100;

const char* const critical_error_texts[13] = {
    "Attempt to write to a\nwrite-protected disk",
    "unknown unit",
    "Drive not ready",
    "Unknown command",
    "Cyclic-redundancy-check\n(CRC) error in data",
    "Bad drive-request\nstructure length",
    "Seek error",
    "Unknown media type",
    "Sector not found",
    "Printer out of paper",
    "Write fault",
    "Read fault",
    "General failure",
};

void queue_build() {
    InputQueue& q = platform.input_queue;
    // Record 0 stays unused, so that index 0 can mean none and end a chain.
    for (int i = 1; i <= event_queue_capacity; ++i) q.records[i].next = i < event_queue_capacity ? i + 1 : 0;
    q.free_head = 1;
    q.free_tail = event_queue_capacity;
    q.head = q.tail = 0;
}

bool ctrl_alt_delete(int message, int a) {
    // Needs one bit from each pair, 0x200 or 0x1000 and 0x400 or 0x2000, together with code 0x53;
    // the mask ignores bit 7 of the code.
    return message == msg_key_down && (a & 0x7F) == 0x53 && (a & (0x200 | 0x1000)) && (a & (0x400 | 0x2000));
}

void ctrl_alt_delete_question() {
    InputQueue& q = platform.input_queue;
    // event_get asks no second question while this is set, even if the keys are pressed again with
    // the box open.
    q.question_open = true;
    if (msgbox_show(nullptr, 98, "It's not nice to use those keys\non such a fine game.\nDo you really want to exit?")) {
        mouse_hide();
        video_text_mode();
        pc::crt::exit(0);
    }
    q.question_open = false;
}

}  // namespace

void page_lock_failure_exit() {
    video_text_mode();
    pc::crt::printf("ERROR: Unable to page lock memory!\n");
    pc::crt::exit(1);
}

int input_init(std::uint32_t devices, std::size_t mouse_bytes) {
    InputQueue& q = platform.input_queue;
    // Each bit of started records a part already set up, so later calls can add devices without
    // rebuilding a queue in use.
    if (!(q.started & input_queue_built)) {
        queue_build();
        critical_error_install();
        // Memory used while an interrupt is served must not be paged out. The locks therefore come
        // before the devices below are started.
        if (!dpmi_lock(dpmi_linear(q.records), sizeof q.records) ||
            !dpmi_lock(dpmi_linear(reinterpret_cast<const void*>(&event_alloc)), event_alloc_code_bytes))
            page_lock_failure_exit();
        q.started |= input_queue_built;
    }
    if ((devices & input_keyboard) && !(q.started & input_keyboard)) {
        keyboard_init();
        q.started |= input_keyboard;
    }
    if ((devices & input_mouse) && !(q.started & input_mouse)) {
        mouse_init(mouse_bytes);
        q.started |= input_mouse;  // also when no driver answered
    }
    if ((devices & input_timer) && !(q.started & input_timer)) {
        timer_tick_start();
        q.started |= input_timer;
    }
    return 1;
}

void event_queue_init() {
    queue_build();
    critical_error_install();
}

int event_alloc() {
    InputQueue& q = platform.input_queue;
    int i = q.free_head;
    if (!i) return 0;
    q.free_head = q.records[i].next;
    // Both ends of the free list become 0 together; event_drop goes by free_tail to decide between
    // appending and starting a new list.
    if (!q.free_head) q.free_tail = 0;
    q.records[i].next = 0;
    if (q.tail) q.records[q.tail].next = i;
    else q.head = i;
    // The record is now in the waiting list with its old contents, which is why event_post keeps
    // interrupts off until it has filled the fields.
    q.tail = i;
    return i;
}

int event_post(NORMAL* window, int message, int a, int b) {
    bool flags = pc::save_flags();
    pc::cli();
    int i = event_alloc();
    if (!i) {
        // With the pool used up, the oldest event is given up for the new one; the freed record
        // makes the second event_alloc succeed.
        event_drop();
        i = event_alloc();
    }
    InputEvent& e = platform.input_queue.records[i];
    e.window = window;
    e.message = message;
    e.a = a;
    e.b = b;
    pc::restore_flags(flags);
    return i;
}

int event_drop() {
    InputQueue& q = platform.input_queue;
    // The flag is saved and put back rather than simply switched on, so that a call from
    // event_post leaves interrupts off.
    bool flags = pc::save_flags();
    pc::cli();
    int i = q.head;
    if (i) {
        q.head = q.records[i].next;
        if (!q.head) q.tail = 0;
        q.records[i].next = 0;
        if (q.free_tail) q.records[q.free_tail].next = i;
        else q.free_head = i;
        q.free_tail = i;
    }
    pc::restore_flags(flags);
    return i;
}

int event_get(NORMAL** window, int* message, int* a, int* b) {
    InputQueue& q = platform.input_queue;
    caret_blink();
    if (platform.timer_state.callback_count) poll_callbacks_run();
    *window = nullptr;
    while (int i = q.head) {
        InputEvent& e = q.records[i];
        // A key byte that keyboard_translate turns down is dropped unseen, and the loop goes on to
        // the next record.
        if (e.message == msg_key_byte && !keyboard_translate(e)) {
            event_drop();
            continue;
        }
        if (e.message == msg_critical_error) {
            // Copied before the drop, since a freed record can be reused at once. The drop
            // precedes the report so that the same error is not at the head if events are fetched
            // while the box is open.
            unsigned error_word = unsigned(e.a), code = unsigned(e.b);
            event_drop();
            critical_error_report(error_word, code);
            continue;
        }
        *message = e.message;
        *a = e.a;
        *b = e.b;
        event_drop();
        q.last_event_tick = platform.timer_ticks;
        if (ctrl_alt_delete(*message, *a) && !q.question_open) ctrl_alt_delete_question();
        return 1;
    }
    NORMAL* timer_window = nullptr;
    std::int32_t elapsed = 0, period = 0;
    if ((q.started & input_timer) && gui_timer_poll(&timer_window, &elapsed, &period)) {
        *window = timer_window;
        *message = msg_timer;
        *a = 0;
        *b = period;
        q.last_event_tick = platform.timer_ticks;
        return 1;
    }
    // Reports the position only after more than one tick without an event: last at 100, nothing at
    // 101, a report at 102. The mask keeps the difference usable when the tick counter wraps.
    if ((q.started & input_mouse) && platform.mouse.present && ((platform.timer_ticks - q.last_event_tick) & 0x7FFFFFFFu) > 1) {
        q.last_event_tick = platform.timer_ticks;
        *message = msg_mouse_position;
        mouse_get_position(a, b);
        return 1;
    }
    // Nothing to hand out: let machine time move on, as a waiting PC would.
    pc::halt();
    return 0;
}

void critical_error_install() {
    pc::crt::harderr([](unsigned error_word, unsigned code, unsigned) {
        return critical_error_handler(error_word, code & 0xFF);
    });
}

// Runs inside DOS's critical-error call, where DOS cannot be entered again, so it only queues the
// error for event_get to show and makes the failing call return. With no free record the error
// goes unshown.
int critical_error_handler(unsigned error_word, unsigned code) {
    if (int i = event_alloc()) {
        InputEvent& e = platform.input_queue.records[i];
        e.window = nullptr;
        e.message = msg_critical_error;
        e.a = int(error_word);
        e.b = int(code);
    }
    return pc::crt::_HARDERR_FAIL;
}

void critical_error_report(unsigned, unsigned code) {
    InputQueue& q = platform.input_queue;
    // A further error that arrives while the box is open is passed over instead of opening another
    // box.
    if (q.report_open) return;
    q.report_open = true;
    // Leaves 0 to 15: codes 0 to 12 have a text, 13 to 15 take the general one.
    unsigned k = code & 0x0F;
    // DOS has no text of its own for codes past General failure.
    msgbox_show(nullptr, 1, k < 13 ? critical_error_texts[k] : "Unknown disk error");
    q.report_open = false;
}

}  // namespace pirovane
