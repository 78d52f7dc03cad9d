// The steps of one game that the play loop runs in turn.
#pragma once
#include <array>
#include <cstdint>

#include "zr/game/data_manifest.h"
#include "zr/lib/digit.h"

namespace zr {

// The effect table: entries point into the loaded effect samples.
extern std::array<EffectEntry, data::effect_count> game_effects;
// Loads zr_main.dig (with a sound card) beyond the arena pointer and points
// the effect table into it.
void load_effects();
void relocate_effects(const std::uint8_t* file, std::int32_t size);

// The files of a level: the palette and the bricks kept, the patterns, the
// fonts, the levels and the tune beyond the arena pointer; after the intro
// the sprites kept and the effects beyond.
void load_level_files();
void load_kept_files();
void advance_level();
bool play_level_intro();
void show_level_number();
void end_level();
void pause_draw();
void pause_end();

}  // namespace zr
