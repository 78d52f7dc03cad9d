// The fuzz targets the replay program holds, by name (the table is written
// by the build from the targets it has).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz {

struct ReplayTarget {
    const char* name;
    int (*one_input)(const std::uint8_t* data, std::size_t size);
};

const std::vector<ReplayTarget>& replay_targets();

}  // namespace fuzz
