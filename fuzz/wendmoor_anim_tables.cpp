// The park game's animation tables (frames, elements, the first frame of
// each animation number, the sprite information): read, scaled both ways,
// animation chains walked and drawn with the walkers, a ride drawn with
// riders in its seats, the looks adjusted.
//
// A fifth part chooses the view: which walker draws the first frame of
// animation 0 (byte 0; each frame after it, and each animation after it,
// takes the next walker in turn) and the first animation drawn (bytes 1-2,
// little-endian), from which up to 128 animations are drawn until their
// frames have visited 8,192 elements. Drawing every animation of a full
// table with every walker took thousands of draws an input; this way each
// input draws a few hundred at most, and every animation and frame still
// meets every walker under some view.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/support/fuzz_machine.h"
#include "fuzz/wendmoor_parts.h"
#include "fuzz/wendmoor_state.h"
#include "wendmoor/platform/display.h"
#include "wendmoor/platform/sprite_bank.h"
#include "wendmoor/sim/program.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/things/anim_chain.h"
#include "wendmoor/view/anim.h"

namespace {

constexpr std::size_t animations_drawn = 128;
constexpr int walkers = 6;
// Elements visited by the draws of one input, at most (the frame that
// passes it is still drawn). A chain that loops is walked as many steps as
// the table has elements, and the inputs the fuzzer keeps are full of them:
// a few such frames show what every later one would.
constexpr std::size_t elements_visited = 8192;

// The elements a walk of the frame visits: its chain, ended as the walkers
// end it.
std::size_t chain_length(std::uint16_t frame) {
    using namespace wendmoor;
    const AnimFrame* f = anim_frame(frame);
    std::size_t n = 0;
    if (!f) return 0;
    for (std::uint16_t e = f->first_element; e != 0 && n < anim_tables().elements.size(); ++n) {
        const AnimElement* el = anim_element(e);
        if (!el) break;
        e = el->next;
    }
    return n;
}

// What no input changes, made once: a thing bank of one opaque 2 x 2 sprite
// at every entry up to 400, relocated for 640x480, and a ride of four
// rotating seats with five people on board. The walkers only read them.
void fixture() {
    using namespace wendmoor;
    static std::vector<std::uint8_t> dat = {2, 5, 6, 0, 2, 7, 8, 0};
    static std::vector<std::uint8_t> tab = [] {
        std::vector<std::uint8_t> t;
        for (int i = 0; i < 400; ++i) t.insert(t.end(), {0, 0, 0, 0, 2, 2});
        return t;
    }();
    program_reset();
    program().display_mode = display_hires;
    sprite_banks_reset();
    SpriteBank& things = sprite_banks().things;
    things.dat = dat.data();
    things.dat_end = dat.data() + dat.size();
    things.tab = tab.data();
    things.tab_end = tab.data() + tab.size();
    sprite_bank_attach(things);
    sprite_tab_relocate(things, 0, things.count());

    fuzz::wendmoor::fresh_sim();
    Sim& s = sim();
    type_templates_copy(s.types);
    Thing& ride = s.things[1];
    ride.kind = M_RIDE;
    ride.link = std::uint16_t(3 * ride_type_size);  // four rotating seats
    ride.next_rider = 2;
    for (int i = 2; i < 7; ++i) {
        s.things[std::size_t(i)].kind = M_PERSON;
        s.things[std::size_t(i)].look = std::uint8_t(i);
        s.things[std::size_t(i)].next_rider = std::int16_t(i < 6 ? i + 1 : 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace wendmoor;
    fuzz::machine();
    fuzz::begin_input();
    static const bool made = (fixture(), true);
    (void)made;
    static std::vector<std::uint8_t> work(2 * hires_screen_bytes);
    auto files = fuzz::wendmoor::parts({data, size}, 5);
    const std::vector<std::uint8_t>& view = files[4];
    const int first_walker = view.empty() ? 0 : view[0] % walkers;
    const std::size_t first_animation = view.size() < 3 ? 0 : std::size_t(view[1] | view[2] << 8);

    display_reset();
    work_screen_attach(work.data(), std::uint32_t(work.size()));
    display().screen_pitch = 640;
    display().screen_height = 480;
    viewport_set(0, 0, 640, 480);

    AnimTables& a = anim_tables();
    a.frames_file = files[0].data();
    a.frames_end = files[0].data() + files[0].size();
    a.elements_file = files[1].data();
    a.elements_end = files[1].data() + files[1].size();
    a.starts_file = files[2].data();
    a.starts_end = files[2].data() + files[2].size();
    a.sprite_info = files[3].data();
    a.sprite_info_end = files[3].data() + files[3].size();
    anim_tables_attach();
    sprite_inf_apply();
    anim_tables_scale_double();
    anim_tables_scale_halve();

    Thing& ride = sim().things[1];
    const std::size_t end = std::min(a.starts.size(), first_animation + animations_drawn);
    std::size_t visited = 0;
    for (std::size_t n = first_animation; n < end && visited < elements_visited; ++n) {
        std::uint16_t f = anim_first_frame(std::uint16_t(n));
        for (int step = 0; step < 40 && f != 0 && visited < elements_visited; ++step) {
            visited += chain_length(f);
            const int x = int(n * 7 % 640), y = int(n * 11 % 480);
            switch ((first_walker + int(n % walkers) + step) % walkers) {
                case 0: anim_frame_draw(f, x, y); break;
                case 1: anim_frame_draw_range(f, step % 3, 2, x, y); break;
                case 2: anim_frame_draw_below(f, x, y); break;
                case 3: anim_frame_draw_visible(f, x, y); break;
                case 4: anim_frame_draw_look(f, step % 9, x, y); break;
                default:
                    ride.frame = f;
                    ride.queue_time = std::uint32_t(step);
                    ride.seat_pose = std::int16_t(step % 2 ? -1 : 0);
                    ride_riders_draw(ride, x, y);
                    break;
            }
            if (anim_is_last_frame(f)) break;
            f = anim_next_frame(f);
        }
    }
    // What the input made is given back within it: an input that leaves
    // more blocks than it found is run again by the fuzzer to look for a
    // leak.
    anim_tables_reset();
    return 0;
}
