// What a saved game holds, wherever it lives: the running game, or a copy
// a load reads into and takes only when the whole file proved sound. The
// blocks' readers and writers work on it rather than on the running game.
// It is a view of references, passed by value as a span is.
#pragma once

namespace pirovane {

struct GameState;
struct WorldGrid;

struct SavedGame {
    // The families, the turn, the settings, the sound choices, Venice, the
    // security block, the politics, the church, the threats, and the lists
    // of cities, groups, companies, wars and messages.
    GameState& game;
    WorldGrid& world;
};

// The running game as a saved game holds it.
SavedGame saved_game_running();

}  // namespace pirovane
