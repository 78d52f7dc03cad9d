#include "wendmoor/sim/visitors/person_look.h"

namespace wendmoor {

namespace {

// Each look owns a block of 18 animation numbers from its walking base: the
// base + direction walks, base + 4 .. base + 13 the entries 1 to 10, base +
// 15 .. base + 17 the entries 13 to 15. The two riding animations (entries
// 11, 12) and the two flung ones (16, 17) are shared by every look.
constexpr std::array<std::uint16_t, 8> walking_bases = {0, 18, 36, 54, 219, 237, 255, 273};

constexpr std::array<std::uint16_t, person_look_entries> record(std::uint16_t b) {
    return {b,
            std::uint16_t(b + 4),
            std::uint16_t(b + 5),
            std::uint16_t(b + 6),
            std::uint16_t(b + 7),
            std::uint16_t(b + 8),
            std::uint16_t(b + 9),
            std::uint16_t(b + 10),
            std::uint16_t(b + 11),
            std::uint16_t(b + 12),
            std::uint16_t(b + 13),
            251,
            328,
            std::uint16_t(b + 15),
            std::uint16_t(b + 16),
            std::uint16_t(b + 17),
            521,
            522};
}

}  // namespace

const std::array<std::array<std::uint16_t, person_look_entries>, 8> person_look_table = {
    record(walking_bases[0]), record(walking_bases[1]), record(walking_bases[2]), record(walking_bases[3]),
    record(walking_bases[4]), record(walking_bases[5]), record(walking_bases[6]), record(walking_bases[7]),
};

std::uint16_t person_look_anim(int look, int entry) {
    if (entry < 0 || entry >= person_look_entries) return 0;
    if (look < 0 || look >= int(person_look_table.size())) look = 0;
    return person_look_table[std::size_t(look)][std::size_t(entry)];
}

}  // namespace wendmoor
