/*
 * Gives configuration texts: two from the data set's writer, then hand-written ones for the keys,
 * an early end mark and a long line.
 */
#include <string>

#include "fuzz/support/seeds.h"
#include "sampledata/pirovane/sound_writer.h"

FUZZ_SEEDS(pirovane_sound_config) {
    using namespace std::string_literals;
    sink.add("sb16-defaults", pvdata::sound_config_sb16_defaults());
    sink.add("with-blaster", pvdata::sound_config_text("A220 I5 D1 H5 P330 T6"));
    sink.add("every-key", "wave=none\nmidi=none\nultradir=c:\\ultrasnd\nultrasnd=240,1,1,11,5\nultramid=x\nmpuio=330\n"
                          "mpuirq=2\nmpusynth=1\nwss_io=530\nio=604\nirq=5\ndma=1\ndma1=5\nmpuinio=300\nmpuinirq=9\nawe=1\n"
                          "sbemul=1\noldirqs=1\ntune=-3\nfmspeed=16\nram=D000\n16bit\nnoauto\nbitmode=8\nextrawaitstates=2\nnovds\n"s);
    // 1Ah is the DOS end-of-text mark, so a text-mode read stops after irq=5. The hex escape ends
    // before wave only because w is no hex digit.
    sink.add("ctrl-z", "irq=5\n\x1Awave=none\n"s);
    sink.add("long-line", "ultradir=" + std::string(200, 'x') + "\n");
}
