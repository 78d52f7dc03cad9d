// The park game's packed data files, loaded as a load list loads them (the
// file's in-memory size asked, a pool block taken, the file read whole and
// unpacked in place) and unpacked from one buffer into another.
#include <vector>

#include "fuzz/support/fuzz_machine.h"
#include "wendmoor/platform/load_list.h"
#include "wendmoor/platform/packed_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::machine();
    fuzz::begin_input();
    if (!fuzz::put_file("C:\\FILE.DAT", {data, size})) return 0;
    std::uint8_t *start = nullptr, *end = nullptr;
    wendmoor::LoadListEntry entry = wendmoor::load_file("FILE.DAT", &start, &end);
    wendmoor::loadlist_load_entry(entry);
    wendmoor::loadlist_entry_free(entry);
    std::vector<std::uint8_t> out(1 << 16);
    wendmoor::pack_unpack(data, size, out.data(), out.size());
    return 0;
}
