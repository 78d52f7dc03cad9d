// The one queue all input reaches the game through: the keyboard, mouse and
// DOS critical-error handlers append at interrupt time, the main line posts
// too, and event_get hands the events out, turning raw key bytes into key
// messages, showing critical errors, guarding Ctrl+Alt+Del, delivering due
// toolkit timers and, when nothing else waits, reporting where the mouse is.
#pragma once
#include <cstddef>
#include <cstdint>

namespace pirovane {

struct NORMAL;

struct InputEvent {
    std::int32_t next;  // index of the next record in its list, 0 for none
    NORMAL* window;     // whom the poster named; 0 from the handlers
    std::int32_t message;
    std::int32_t a, b;
};

constexpr int event_queue_capacity = 100;

// Devices input_init starts.
enum InputDevice : std::uint32_t {
    input_queue_built = 1,
    input_keyboard = 2,
    input_mouse = 4,
    input_timer = 0x100,
};

struct InputQueue {
    InputEvent records[event_queue_capacity + 1] = {};  // record 0 is "none"
    std::int32_t free_head = 0, free_tail = 0;
    std::int32_t head = 0, tail = 0;
    std::uint32_t started = 0;
    std::uint32_t last_event_tick = 0;
    bool question_open = false;  // the Ctrl+Alt+Del question
    bool report_open = false;    // a critical-error report
};

// Starts the queue on the first call, then each requested device not
// started yet: keyboard, mouse (with a cursor buffer of mouse_bytes), timer.
int input_init(std::uint32_t devices, std::size_t mouse_bytes);

// Rebuilds the free list and the empty queue and installs the
// critical-error handler again.
void event_queue_init();

// A record taken from the free list and appended to the queue, or 0. Handlers
// call it with interrupts off.
int event_alloc();
// Queues an event from the main line; a full queue loses its oldest event.
int event_post(NORMAL* window, int message, int a, int b);
// Moves the queue's head back to the free list; its index, or 0 when empty.
int event_drop();

// 1 with the next event, 0 when there is none (after the machine idled).
int event_get(NORMAL** window, int* message, int* a, int* b);

// DOS critical errors: queued at interrupt time and always failed, shown
// the next time event_get runs.
void critical_error_install();
int critical_error_handler(unsigned error_word, unsigned code);
void critical_error_report(unsigned error_word, unsigned code);

// A page lock refused at start: text mode, the message, exit code 1.
[[noreturn]] void page_lock_failure_exit();

}  // namespace pirovane
