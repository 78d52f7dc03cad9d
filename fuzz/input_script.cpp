// Input scripts (PC_SCRIPT): parsed, then run for a little machine time so
// that their keys, mouse moves and clicks reach the devices. What an input
// leaves scheduled is cancelled, and the keys and buttons it holds are let
// go, so the next input starts from the same machine.
#include <vector>

#include "fuzz/support/fuzz_machine.h"
#include "pc/input/keyboard.h"
#include "pc/input/mouse.h"
#include "pc/input/script.h"
#include "pc/test_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pc::Machine& m = fuzz::machine();
    fuzz::begin_input();
    m.profile.snap_dir = fuzz::drive_c();
    pc::EventId first = m.clock.next_id;
    pc::EventId after = first;
    try {
        pc::load_script_text(fuzz::text({data, size}));
        after = m.clock.next_id;
        pc::test::run_for(300 * pc::ns_per_ms);
    } catch (const pc::ScriptError&) {
    } catch (const pc::ProgramExit&) {
    }
    if (after == first) after = m.clock.next_id;
    std::vector<pc::EventId> left;
    for (auto& [id, due] : m.clock.due_of)
        if (id >= first && id < after) left.push_back(id);
    for (pc::EventId id : left) m.clock.cancel(id);
    if (auto* kc = pc::find_device<pc::KeyboardController>())
        if (kc->repeat_code) pc::key_event(kc->repeat_code, false, kc->repeat_extended);
    pc::mouse_buttons(0);
    pc::test::run_for(50 * pc::ns_per_ms);
    return 0;
}
