// The small pictures of RESOURCE.BIN, loaded once and shared by the screens
// that draw them; each brackets its work with a load and a release.
#pragma once
#include <cstddef>
#include <cstdint>

namespace pirovane {

constexpr std::size_t resource_block_size = 0xB000;


// Takes one reference, reading the file on the first. A missing or short
// file leaves zeros where its bytes would be.
void resource_block_load();
// Drops one reference; the last one frees the block.
void resource_block_release();

}  // namespace pirovane
