// Machine time. Every device schedules its events here; the program's own
// thread runs them at the points where it touches the machine.
#pragma once
#include <cstdint>
#include <climits>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

namespace pc {

using Time = std::int64_t;  // machine nanoseconds since boot
constexpr Time ns_per_us = 1000;
constexpr Time ns_per_ms = 1000 * ns_per_us;
constexpr Time ns_per_s = 1000 * ns_per_ms;
// A time that never comes: what a device answers for a register that does not
// change by itself.
constexpr Time time_never = INT64_MAX;

// The host's steady clock in nanoseconds (what realtime machine time and
// the window's pacing follow).
std::int64_t host_ns();

enum class ClockMode { headless, realtime };

using EventId = std::uint64_t;
using EventFn = std::function<void(Time due)>;

// Thrown when a headless run passes its machine-time limit; run_program turns
// it into a message and an exit status.
struct WatchdogExpired : std::runtime_error {
    explicit WatchdogExpired(const std::string& what) : std::runtime_error(what) {}
};

struct Clock {
    ClockMode mode = ClockMode::headless;
    Time time = 0;             // the current machine time
    Time limit = 0;            // watchdog; 0 means none
    std::int64_t host_start_ns = 0;
    EventId next_id = 1;
    std::map<std::pair<Time, EventId>, EventFn> events;
    std::map<EventId, Time> due_of;  // for cancel

    // The clock of the machine booted now. Following the host, machine time
    // keeps within a few milliseconds of the host's clock: it skips ahead
    // of it while the program waits (see pc::halt), and a host that did not
    // run the machine for a moment leaves it up to max_lag behind, so that
    // it goes through what came meanwhile (a retrace, a tick) in its order
    // rather than jumping over it.
    Time now() { return mode == ClockMode::realtime ? follow_host_now() : time; }
    static constexpr Time max_lag = 10 * ns_per_ms;
    // The host's clock on the machine's scale (realtime).
    Time host_time() const;
    // Headless: moves time on by a cost (a port access, a service call).
    // Realtime: time follows the host clock and costs are what they are.
    void spend(Time cost);
    // From now on machine time follows the host clock, going on from where
    // it stands; the headless watchdog no longer applies unless kept (then
    // spend() and check_limit() end the run at the limit).
    void follow_host(bool keep_limit = false);
    // WatchdogExpired once machine time has passed the limit.
    void check_limit();
    // Moves time forward to t (never back). Headless only.
    void advance_to(Time t);
    // The earliest pending event, or -1.
    Time next_event() const;
    EventId schedule_at(Time when, EventFn fn);
    // An event that runs after every event scheduled with schedule_at for
    // the same time, whenever either was scheduled: what arrives from
    // outside the machine (a line's frames, read at host moments) then
    // lands in the same order among the machine's own events every run.
    EventId schedule_late_at(Time when, EventFn fn);
    void cancel(EventId id);
    // Runs every event due at or before now, in time order. Events may
    // schedule further events; those due already run in the same pass.
    void run_due() {
        if (!events.empty() && events.begin()->first.first <= now()) run_events_due();
    }

  private:
    Time follow_host_now();
    void run_events_due();
};

}  // namespace pc
