/*
 * Keeps machine time and the events due on it. Headless, time moves only when spend() or
 * advance_to() adds to it; in realtime it is drawn from the host's steady clock each time now() is
 * asked. Events lie in a map keyed by time and id, and a second map from id to time lets cancel()
 * rebuild that key, so both must change together.
 */
#include "pc/clock.h"

#include <chrono>
#include <cstdio>

namespace pc {

std::int64_t host_ns() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

Time Clock::host_time() const { return host_ns() - host_start_ns; }

// With the host at 50 ms, a machine time of 30 becomes 40, while one of 45 stays, so time never
// runs back.
Time Clock::follow_host_now() {
    Time t = host_time() - max_lag;
    if (t > time) time = t;
    return time;
}

void Clock::follow_host(bool keep_limit) {
    if (mode == ClockMode::realtime) return;
    // Makes host_time() equal the present machine time, so the switch causes no jump.
    host_start_ns = host_ns() - time;
    mode = ClockMode::realtime;
    if (!keep_limit) limit = 0;
}

namespace {
[[noreturn]] void limit_reached(Time limit) {
    char msg[96];
    std::snprintf(msg, sizeof msg, "machine time limit of %.3f s reached", double(limit) / double(ns_per_s));
    throw WatchdogExpired(msg);
}
}  // namespace

void Clock::check_limit() {
    if (limit > 0 && now() > limit) {
        time = limit;
        limit_reached(limit);
    }
}

void Clock::spend(Time cost) {
    if (mode == ClockMode::realtime) {
        check_limit();
        return;
    }
    advance_to(time + cost);
}

void Clock::advance_to(Time t) {
    if (t <= time) return;
    if (limit > 0 && t > limit) {
        time = limit;
        limit_reached(limit);
    }
    time = t;
}

Time Clock::next_event() const {
    return events.empty() ? -1 : events.begin()->first.first;
}

EventId Clock::schedule_at(Time when, EventFn fn) {
    EventId id = next_id++;
    events.emplace(std::make_pair(when, id), std::move(fn));
    due_of.emplace(id, when);
    return id;
}

EventId Clock::schedule_late_at(Time when, EventFn fn) {
    // Ids order the events of one time: these sort above every plain id.
    EventId id = (EventId(1) << 62) | next_id++;
    events.emplace(std::make_pair(when, id), std::move(fn));
    due_of.emplace(id, when);
    return id;
}

void Clock::cancel(EventId id) {
    auto it = due_of.find(id);
    if (it == due_of.end()) return;
    events.erase(std::make_pair(it->second, id));
    due_of.erase(it);
}

void Clock::run_events_due() {
    Time t = now();
    while (!events.empty() && events.begin()->first.first <= t) {
        // Taken out of both maps before it runs, so the handler may schedule or cancel freely.
        auto node = events.extract(events.begin());
        due_of.erase(node.key().second);
        node.mapped()(node.key().first);
    }
}

}  // namespace pc
