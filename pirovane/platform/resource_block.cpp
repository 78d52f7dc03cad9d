/*
 * Keeps one copy of RESOURCE.BIN in the platform state under a reference count; every load needs
 * its own release, because the one that reaches zero frees the memory for all holders.
 */
#include "pirovane/platform/resource_block.h"

#include "pirovane/platform/fatal.h"
#include "pirovane/platform/files.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/platform_state.h"

namespace pirovane {


void resource_block_load() {
    if (platform.resource_block_refs == 0) {
        platform.resource_block = static_cast<std::uint8_t*>(mem_new(resource_block_size));
        if (!platform.resource_block) fatal_exit("Critical memory shortage!");
        // Cleared before the read, so that bytes the file does not supply are zero and not old
        // heap contents.
        mem_fill(platform.resource_block, 0, resource_block_size);
        file_read_exact("RESOURCE.BIN", platform.resource_block, resource_block_size);
    }
    ++platform.resource_block_refs;
}

void resource_block_release() {
    if (--platform.resource_block_refs == 0) {
        mem_delete(platform.resource_block);
        platform.resource_block = nullptr;
    }
}

}  // namespace pirovane
