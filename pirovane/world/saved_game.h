// What a saved game holds, wherever it lives: the running game, or a copy
// a load reads into and takes only when the whole file proved sound. The
// blocks' readers and writers work on it rather than on the running game.
// It is a view of references, passed by value as a span is.
#pragma once
#include <cstdint>

#include "pirovane/world/threat.h"

namespace pirovane {

struct GameState;
struct WorldGrid;
struct PoliticsBlock;
struct ChurchBlock;
struct MercCompany;
struct WarRecord;
struct EventMessage;

struct SavedGame {
    // The families, the turn, the settings, the sound choices, Venice, the
    // security block, and the city and group lists.
    GameState& game;
    WorldGrid& world;
    PoliticsBlock& politics;
    ChurchBlock& church;
    std::uint8_t (&threat_map)[threat_map_size];
    MercCompany*& merc_list;
    MercCompany*& merc_home_army;
    MercCompany*& merc_home_fleet;
    WarRecord*& war_list;
    EventMessage*& msg_queue;
};

// The running game as a saved game holds it.
SavedGame saved_game_running();

}  // namespace pirovane
