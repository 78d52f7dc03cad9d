// The park game's start-up over a data set from the input: the load lists
// read every file (a file that fails is reported and waits for a Return,
// typed ahead by the harness), the banks are relocated, the animation
// tables read and the looks adjusted; when the start-up goes on, the park
// is drawn in both display modes.
#include <array>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_machine.h"
#include "fuzz/wendmoor_parts.h"
#include "fuzz/wendmoor_state.h"
#include "pc/program.h"
#include "wendmoor/platform/display.h"
#include "wendmoor/platform/display_mode.h"
#include "wendmoor/platform/pool.h"
#include "wendmoor/platform/sprite_bank.h"
#include "wendmoor/program/startup.h"
#include "wendmoor/sim/program.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/view/anim.h"
#include "wendmoor/view/park_view.h"
#include "wendmoor/view/presentation.h"

namespace {

// The files of the start-up's sprite list and of the panel list, in order.
const char* const names[] = {"MSPR-0.INF",   "MDSPR-0.DAT", "MDSPR-0.TAB", "MDFRA-0.ANI", "MDSTA-0.ANI", "MDELE-0.ANI",
                             "MDBLK-0.DAT",  "MDBLK-0.TAB", "MPALETTE.DAT", "MPOINTER.DAT", "MPOINTER.TAB", "MFONT-0.DAT",
                             "MFONT-0.TAB",  "MREQ-0.DAT",  "MREQ-0.TAB",  "MGLASS-0.DAT", "MPANEL-0.DAT", "MPANEL-0.TAB"};

// The Returns an input may still type: one for each file of the lists and
// one more, as many as the start-up can ask for.
std::size_t returns_left = 0;
pc::EventId typing = 0;

// Types Returns into the keyboard buffer as the keyboard BIOS's function
// 05h stores a key, until it is full, and again every 200 ms of machine
// time while the input runs and has Returns left.
void type_returns(pc::Time = 0) {
    pc::Regs r;
    for (; returns_left > 0; --returns_left) {
        r.a.h(0x05);
        r.c.x(0x1C0D);
        pc::int86(0x16, r);
        if (r.a.l() != 0) break;
    }
    pc::Clock& clock = pc::machine().clock;
    if (returns_left > 0) typing = clock.schedule_at(clock.now() + 200 * pc::ns_per_ms, type_returns);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace wendmoor;
    pc::Machine& m = fuzz::machine();
    fuzz::begin_input();
    // The start-up's reports go to NUL, as its output would with "> NUL" on
    // the command line: each is still made (the same printf, the same DOS
    // write to standard output), but is not drawn character by character on
    // a text screen nobody reads, which was a fifth of the target's time.
    // The Return each report waits for is still typed by the script.
    static const bool quiet = [] {
        const int nul = pc::crt::open("NUL", pc::crt::O_WRONLY);
        if (nul < 0) return false;
        pc::Regs r;
        r.a.h(0x46);  // force-duplicate onto standard output
        r.b.x(std::uint16_t(nul));
        r.c.x(1);
        pc::int86(0x21, r);
        pc::crt::close(nul);
        return !r.cf;
    }();
    (void)quiet;
    std::array<fuzz::Input, std::size(names)> files;
    fuzz::wendmoor::part_views({data, size}, files);
    // The files stay from input to input: only what differs from the last
    // input's files is written again (most inputs differ from the last in
    // one file), and those this input has not are removed.
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> p;
        for (const char* n : names) p.push_back("C:\\DATA\\" + std::string(n));
        return p;
    }();
    static std::array<bool, std::size(names)> present{};
    // C:\DATA is made when a file cannot be put there (it stays from input
    // to input) and when no file is, as the program looks there either way.
    bool data_there = false;
    for (std::size_t i = 0; i < std::size(names); ++i) {
        if (!files[i].empty()) {
            present[i] = fuzz::update_file(paths[i].c_str(), files[i]);
            if (!present[i] && !data_there) {
                pc::crt::mkdir("C:\\DATA");
                present[i] = fuzz::update_file(paths[i].c_str(), files[i]);
            }
            if (!present[i]) return 0;
            data_there = true;
        } else if (present[i]) {
            fuzz::remove_updated(paths[i].c_str());
            present[i] = false;
        }
    }
    if (!data_there) pc::crt::mkdir("C:\\DATA");

    program_reset();
    fuzz::wendmoor::fresh_sim();
    presentation_reset();
    display_reset();
    sprite_banks_reset();
    anim_tables_reset();
    park_view_reset();
    program().demo_mode = demo_play_back;
    // The Return each failing file's report waits for is typed ahead into
    // the keyboard buffer, as many as it holds (fifteen), and the rest when
    // the start-up has taken some and waits. Typed by an input script
    // through the keyboard controller, each Return cost 200 ms of machine
    // time with the keyboard's and the timer's interrupts on the way.
    returns_left = std::size(names) + 1;
    typing = 0;
    type_returns();
    try {
        if (park_startup()) {
            for (std::uint16_t mode : {display_lowres, display_hires}) {
                display_mode_switch(mode);
                sim().redraw_flag = 1;
                parkview_redraw();
                parkview_redraw();
            }
            park_shutdown();
        }
    } catch (const pc::ProgramExit&) {
    }
    park_data_free();
    fuzz::wendmoor::pools_empty();
    // What the start-up made is given back within the input: an input that
    // leaves more blocks than it found is run again by the fuzzer to look
    // for a leak.
    sprite_banks_reset();
    anim_tables_reset();
    park_view_reset();
    m.clock.cancel(typing);
    // Keys typed and not read stay for no one.
    pc::Regs r;
    for (int i = 0; i < 32; ++i) {
        r.a.h(0x11);
        pc::int86(0x16, r);
        if (r.zf) break;
        r.a.h(0x10);
        pc::int86(0x16, r);
    }
    return 0;
}
