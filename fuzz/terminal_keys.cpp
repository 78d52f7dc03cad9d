// The terminal's key reader: bytes as a terminal or a pipe delivers them
// (characters, control keys, escape sequences with their numbers) become
// keys, which the keyboard then hands to the BIOS one after another.
#include "fuzz/support/fuzz_machine.h"
#include "pc/host/terminal.h"
#include "pc/regs.h"
#include "pc/test_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::machine();
    fuzz::begin_input();
    pc::terminal_send_bytes(fuzz::text({data, size}));
    // Every key typed, 20 ms apart, and read from the BIOS as it comes, as
    // a program waiting for keys would.
    const pc::Time end = pc::now() + pc::Time(size + 1) * 20 * pc::ns_per_ms;
    while (pc::now() < end) {
        pc::test::run_for(20 * pc::ns_per_ms);
        for (;;) {
            pc::Regs r;
            r.a.h(0x11);
            pc::int86(0x16, r);
            if (r.zf) break;
            r.a.h(0x10);
            pc::int86(0x16, r);
        }
    }
    fuzz::end_input();
    return 0;
}
