#include "pirovane/platform/resource_block.h"

#include "pirovane/platform/fatal.h"
#include "pirovane/platform/files.h"
#include "pirovane/platform/memory.h"

namespace pirovane {

std::uint8_t* resource_block = nullptr;
std::int32_t resource_block_refs = 0;

void resource_block_load() {
    if (resource_block_refs == 0) {
        resource_block = static_cast<std::uint8_t*>(mem_new(resource_block_size));
        if (!resource_block) fatal_exit("Critical memory shortage!");
        mem_fill(resource_block, 0, resource_block_size);
        file_read_exact("RESOURCE.BIN", resource_block, resource_block_size);
    }
    ++resource_block_refs;
}

void resource_block_release() {
    if (--resource_block_refs == 0) {
        mem_delete(resource_block);
        resource_block = nullptr;
    }
}

}  // namespace pirovane
