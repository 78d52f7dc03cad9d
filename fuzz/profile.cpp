// The machine profile (PC_PROFILE): every device reads its keys at boot, so
// this target boots once per input (what it loads is the whole machine),
// then touches what reads the numbers later: the retrace, the calendar,
// the timer and the mouse.
#include "fuzz/support/fuzz_machine.h"
#include "pc/crt/crt.h"
#include "pc/profile.h"
#include "pc/regs.h"
#include "pc/test_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pc::Profile p;
    p.time_limit_s = 5;
    try {
        p.parse_settings(fuzz::text({data, size}));
        p.drives.clear();  // the drives are not the profile's to choose here
        // Names of host files are the person's choice, not bytes to fuzz.
        p.settings.erase("dos.printer");
        pc::boot(p);
        pc::machine().console_out = [](std::string_view) {};
        for (int i = 0; i < 64; ++i) pc::inp(0x3DA);
        pc::crt::dosdate_t d;
        pc::crt::_dos_getdate(&d);
        pc::crt::dostime_t t;
        pc::crt::_dos_gettime(&t);
        pc::Regs r;
        r.a.x(0);
        pc::int86(0x33, r);
        pc::test::run_for(30 * pc::ns_per_ms);
    } catch (const pc::ProfileError&) {
    } catch (const pc::WatchdogExpired&) {
    }
    pc::shutdown();
    return 0;
}
