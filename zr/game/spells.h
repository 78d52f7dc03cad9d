// Spells and the capsules that bring them: a capsule falls from where it
// was released and, caught by the racket, runs its spell's handler with the
// capsule's strength.
#pragma once
#include <array>
#include <cstdint>

#include "zr/game/data_manifest.h"

namespace zr {

using SpellHandler = void (*)();

// Per spell: the capsule's image list, the handler, and whether the
// autopilot keeps away from its capsules.
struct SpellTable {
    const std::int32_t* images[data::spell_count];
    SpellHandler handlers[data::spell_count];
    bool harmful[data::spell_count];
};
extern const SpellTable spell_table;

// Set before a handler runs; the handlers that are another spell turned
// round negate it first.
extern std::int32_t spell_strength;

bool harmful_spell(int spell);

}  // namespace zr
