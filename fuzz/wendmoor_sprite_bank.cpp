// The park game's sprite banks: a .tab and its .dat as the load list leaves
// them, relocated in both display modes, every entry blitted with each
// effect and cut at the edges, into the work screen.
#include <vector>

#include "fuzz/support/fuzz_machine.h"
#include "fuzz/wendmoor_parts.h"
#include "wendmoor/platform/display.h"
#include "wendmoor/platform/sprite.h"
#include "wendmoor/platform/sprite_bank.h"
#include "wendmoor/sim/program.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace wendmoor;
    fuzz::machine();
    fuzz::begin_input();
    // The .tab comes first, then the .dat. The bank holds bare pointers into these copies, so they
    // must not be resized while either mode is drawn.
    auto files = fuzz::wendmoor::parts({data, size}, 2);
    // Sized once for both modes and kept between inputs, with whatever was drawn before still in
    // it.
    static std::vector<std::uint8_t> work(2 * hires_screen_bytes);
    static std::vector<std::uint8_t> shades(65536);
    for (std::uint16_t mode : {display_lowres, display_hires}) {
        program_reset();
        display_reset();
        program().display_mode = mode;
        work_screen_attach(work.data(), std::uint32_t(work.size()));
        Display& d = display();
        d.screen_pitch = mode == display_hires ? 640 : 320;
        d.screen_height = mode == display_hires ? 480 : 200;
        d.shade_table = shades.data();
        viewport_set(0, 0, int(d.screen_pitch), int(d.screen_height));
        SpriteBank bank;
        bank.tab = files[0].data();
        bank.tab_end = files[0].data() + files[0].size();
        bank.dat = files[1].data();
        bank.dat_end = files[1].data() + files[1].size();
        sprite_bank_attach(bank);
        sprite_tab_relocate(bank, 0, bank.count());
        // An entry gets one value in each mode, by i % 8: entry 7 is drawn with 16, entry 8 with 0
        // again.
        static constexpr std::uint16_t effects[] = {0, 1, 2, 4, 8, 32, 64, 16};
        for (std::size_t i = 0; i < bank.count() && i < 300; ++i) {
            const SpriteTabEntry* e = bank.entry(i);
            // x runs from -30 to 669 and y from -20 to 499, past the edges even at 640 by 480.
            // Entry 0 starts at (-30, -20), entry 18 at (636, 414), four pixels from the right
            // edge in hires.
            const int x = int(i * 37 % 700) - 30, y = int(i * 53 % 520) - 20;
            d.blit_flags = effects[i % 8];
            sprite_blit_rle(x, y, e, int(i % 4), int(i % 3));
            d.blit_flags = 0;
            sprite_draw_rows(x, y, e, int(i % 7) - 3);
        }
    }
    return 0;
}
