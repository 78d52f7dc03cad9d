// dovrake's sample banks (*.SB): whatever the file holds is loaded whole as
// the game loads its eight, started on its voice of the mixer beside a
// sample of the data set, and mixed for a while on the card.
#include "dovrake/sound/sample_bank.h"
#include "fuzz/support/fuzz_machine.h"
#include "pc/test_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::machine("env.BLASTER=A220 I5 D1 T6");
    fuzz::begin_input();
    static const std::uint8_t click[64] = {128, 255, 0, 255, 0, 128};
    fuzz::keep_file("C:\\CLICK.SB", {click, sizeof click});
    if (!fuzz::put_file("C:\\GUN.SB", {data, size})) return 0;
    dovrake::sample_bank = dovrake::SampleBankState{};
    if (dovrake::sample_bank_init()) {
        dovrake::sample_bank_load("gun.sb", 31, 150, 0);
        dovrake::sample_bank_load("click.sb", 63, 300, 3);
        dovrake::sample_bank_play("gun");
        dovrake::sample_bank_play("click");
        pc::test::run_for(100 * pc::ns_per_ms);
        dovrake::sample_bank_play_voice(1, 64, 1, "gun");
        pc::test::run_for(100 * pc::ns_per_ms);
        dovrake::sample_bank_shutdown();
    }
    fuzz::end_input();
    return 0;
}
