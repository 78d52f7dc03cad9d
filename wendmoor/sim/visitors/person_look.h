// The animations of the eight visitor looks: per look 18 animation numbers.
// Entry 0 is the walking animation (the direction 0-3 is added to it); the
// others are the queueing, waiting, sick, thinking, gesture, riding and
// flung animations the visitors' states pick. The sample data draws every
// one of them.
#pragma once
#include <array>
#include <cstdint>

namespace wendmoor {

constexpr int person_look_entries = 18;

extern const std::array<std::array<std::uint16_t, person_look_entries>, 8> person_look_table;

// The animation number of a look's entry; look 0's for a look outside the
// table, 0 for an entry outside the record.
std::uint16_t person_look_anim(int look, int entry);

}  // namespace wendmoor
