// What a sound device was asked to do that this machine does not model is
// reported once a run, on the machine's log channel.
#pragma once

namespace pc {
void report_unmodelled(const char* device, const char* what, unsigned value);
}  // namespace pc
