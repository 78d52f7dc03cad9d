// The rat game's animation files, read onto a figure of three tagged parts
// as the game reads chappy.cav; the tracks and the kit go again after.
#include <memory>

#include "dovrake/cav.h"
#include "fuzz/support/fuzz_machine.h"
#include "kits/kit3d/state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::machine();
    fuzz::begin_input();
    if (!fuzz::put_file("C:\\FIGURE.CAV", {data, size})) return 0;
    auto root = std::make_unique<kit3d::Clump>();
    for (int tag : {1, 2, 3}) {
        auto part = std::make_unique<kit3d::Clump>();
        part->tag = tag;
        part->parent = root.get();
        root->children.push_back(std::move(part));
    }
    kit3d::Clump* figure = kit3d::clump_register(std::move(root));
    dovrake::cav_load(figure, "FIGURE.CAV", 0);
    for (int i = 0; i < 4; ++i) kit3d::clump_for_all_clumps(figure, dovrake::cav_step_clump);
    dovrake::cav_free(figure);
    kit3d::kit_reset();
    return 0;
}
