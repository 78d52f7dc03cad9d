// The machine's calendar: the date and time a profile gives (so that a run
// is the same every time), moved on by machine time.
#include <cstdio>

#include "pc/dos/state.h"
#include "pc/machine.h"

namespace pc::dos {

// Counts days from 1970-01-01 with the year starting in March, so a leap day falls at its end and
// needs no case of its own. 1970-01-01 becomes year 1969, era 4, yoe 369, doy 306, doe 135080; 4 *
// 146097 + 135080 - 719468 gives 0.
std::int64_t days_from_civil(int y, int m, int d) {
    y -= m <= 2;
    // Division truncates toward zero; taking 399 off a negative year rounds it down, which keeps
    // yoe within 0-399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * static_cast<unsigned>(m + (m > 2 ? -3 : 9)) + 2) / 5 + static_cast<unsigned>(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civil_from_days(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365. On the last day of an era, doe 146096, this
    // is (146096 - 100 + 4 - 1) / 365 = 399; without the final term it would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

// Years before 1980 pack as 1980 but keep their month and day. 1995-01-01 gives 15 << 9 | 1 << 5 |
// 1 = 1E21h.
std::uint16_t pack_date(const DateTime& t) {
    int y = t.year < 1980 ? 0 : t.year - 1980;
    return static_cast<std::uint16_t>((y << 9) | (t.month << 5) | t.day);
}

std::uint16_t pack_time(const DateTime& t) {
    return static_cast<std::uint16_t>((t.hour << 11) | (t.minute << 5) | (t.second / 2));
}

void dos_stamp(std::int64_t seconds, std::uint16_t& time, std::uint16_t& date) {
    if (seconds < 315532800) seconds = 315532800;  // DOS dates begin in 1980
    DateTime t;
    std::int64_t days = seconds / 86400, rest = seconds % 86400;
    civil_from_days(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    time = pack_time(t);
    date = pack_date(t);
}

std::int64_t seconds_since_1970() {
    return (state().calendar_base_ns + now()) / ns_per_s;
}

DateTime local_time() {
    std::int64_t ns = state().calendar_base_ns + now();
    std::int64_t secs = ns / ns_per_s;
    std::int64_t days = secs / 86400, rest = secs % 86400;
    DateTime t;
    civil_from_days(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    t.hundredths = static_cast<int>(ns % ns_per_s / (10 * ns_per_ms));
    // Day 0 gives 11 % 7 = 4. Adding 11 rather than 4 keeps a negative remainder from yielding a
    // negative weekday: day -1 gives 10 % 7 = 3.
    t.day_of_week = static_cast<int>((days % 7 + 11) % 7);  // 1970-01-01 was a Thursday
    return t;
}

}  // namespace pc::dos
