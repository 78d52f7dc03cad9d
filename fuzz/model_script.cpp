// The 3D kit's model scripts, read as the rat game reads its models; what
// was read is destroyed again.
#include "fuzz/support/fuzz_machine.h"
#include "kits/kit3d/clump.h"
#include "kits/kit3d/state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::machine();
    fuzz::begin_input();
    if (!fuzz::put_file("C:\\MODEL.MSX", {data, size})) return 0;
    if (kit3d::Clump* c = kit3d::clump_read("MODEL.MSX")) kit3d::clump_destroy(c);
    kit3d::kit_reset();
    return 0;
}
