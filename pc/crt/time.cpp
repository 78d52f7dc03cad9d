// Time and date on the machine's clock and calendar.
#include "pc/crt/runtime.h"
#include "pc/dos/dos.h"
#include "pc/machine.h"

namespace pc::crt {

long time(long* t) {
    long now = static_cast<long>(dos::seconds_since_1970());
    if (t) *t = now;
    return now;
}

long clock() {
    Time elapsed = now() - runtime().start_time;
    return static_cast<long>(elapsed / (ns_per_s / clocks_per_sec));
}

void _dos_getdate(dosdate_t* d) {
    Regs r;
    r.a.h(0x2A);
    int86(0x21, r);
    d->year = r.c.x();
    d->month = r.d.h();
    d->day = r.d.l();
    d->dayofweek = r.a.l();
}

void _dos_gettime(dostime_t* t) {
    Regs r;
    r.a.h(0x2C);
    int86(0x21, r);
    t->hour = r.c.h();
    t->minute = r.c.l();
    t->second = r.d.h();
    t->hsecond = r.d.l();
}

void delay(unsigned ms) {
    Time end = now() + Time(ms) * ns_per_ms;
    // An event at the end wakes the halt exactly then, even with every
    // other device quiet.
    EventId wake = machine().clock.schedule_at(end, [](Time) {});
    try {
        while (now() < end) halt();
    } catch (...) {
        machine().clock.cancel(wake);
        throw;
    }
    machine().clock.cancel(wake);
}

}  // namespace pc::crt
