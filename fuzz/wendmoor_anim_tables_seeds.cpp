#include "fuzz/support/seeds.h"
#include "fuzz/wendmoor_parts.h"
#include "sampledata/wendmoor/park_art.h"

FUZZ_SEEDS(wendmoor_anim_tables) {
    using namespace sampledata::wendmoor;
    ThingArt art = thing_art();
    const fuzz::Bytes whole =
        fuzz::wendmoor::join({art.anims.frames_bytes(), art.anims.elements_bytes(), art.anims.starts_bytes(), art.sprite_info});
    sink.add("park", whole);
    // The same tables under other views: the walkers moved on by three, and
    // the animations from 300 on.
    sink.add("park-later-view", fuzz::wendmoor::join({art.anims.frames_bytes(), art.anims.elements_bytes(),
                                                      art.anims.starts_bytes(), art.sprite_info, {3, 300 % 256, 300 / 256}}));
    fuzz::Bytes cut = whole;
    cut.resize(cut.size() * 2 / 3);
    sink.add("park-cut-short", cut);
    // Two frames pointing at each other, one element pointing at itself.
    AnimWriter w;
    const std::uint16_t a = w.frame({{1, 0, 0, 0}, {2, 1, 1, 0x80}}, 4, 4);
    const std::uint16_t b = w.frame({{3, -5, -5, 0}}, 4, 4);
    w.animation(1, {a, b});
    w.elements[1].next = 1;
    sink.add("loops", fuzz::wendmoor::join({w.frames_bytes(), w.elements_bytes(), w.starts_bytes(), {}}));
}
