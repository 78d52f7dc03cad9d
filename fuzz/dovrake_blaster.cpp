// The BLASTER setting as dovrake reads it: the value in the machine's
// environment, the sample bank's start on the card it names (its mixer's
// buffers, interrupt and DMA), a sample played for a while, and the stop.
#include <string>

#include "dovrake/sound/sample_bank.h"
#include "fuzz/support/fuzz_machine.h"
#include "pc/test_machine.h"
#include "pc/crt/crt.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string value = fuzz::text({data, size}).substr(0, 127);
    value = value.substr(0, value.find_first_of(std::string("\0\r\n", 3)));
    fuzz::machine();
    fuzz::begin_input();
    static const std::uint8_t squeak[400] = {128, 200, 60, 200, 60};
    fuzz::keep_file("C:\\SQUEAK.SB", {squeak, sizeof squeak});
    std::string setting = "BLASTER=" + value;
    pc::crt::putenv(setting.c_str());
    dovrake::sample_bank = dovrake::SampleBankState{};
    // A setting that names another device's ports (a serial port at 2F8h
    // answers the card's status reads) keeps the card's counted waits
    // polling it, which the machine's time skipping stretches to its limit:
    // that ends the input, as a program's watchdog would end its run.
    try {
        if (dovrake::sample_bank_init()) {
            dovrake::sample_bank_load("squeak.sb", 63, 200, 2);
            dovrake::sample_bank_play("squeak");
            pc::test::run_for(50 * pc::ns_per_ms);
            dovrake::sample_bank_shutdown();
        }
    } catch (const pc::WatchdogExpired&) {
    }
    fuzz::end_input();
    return 0;
}
