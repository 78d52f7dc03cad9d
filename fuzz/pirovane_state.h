// The trading game's state as its fuzz targets start and leave it: what a
// game holds freed, the program's first state, and the program's directory
// on C:.
#pragma once
#include <cstring>

#include "pirovane/pending.h"
#include "pirovane/screens/church.h"
#include "pirovane/screens/politics.h"
#include "pirovane/platform/files.h"
#include "pirovane/test_support.h"
#include "pirovane/world/citylist.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/groups.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/world/mercs.h"
#include "pirovane/world/msgqueue.h"
#include "pirovane/world/route.h"
#include "pirovane/world/turnloop.h"
#include "pirovane/world/wars.h"

namespace fuzz {

inline void pirovane_fresh_state() {
    using namespace pirovane;
    mercs_free_all();
    wars_free_all();
    groups_free_all();
    church = ChurchBlock{};
    politics = PoliticsBlock{};
    msg_free_all();
    citylist_delete(game.city_list);
    game.city_list = nullptr;
    map_grids_free();
    route_buffers_free();
    game_state_reset();
    world = WorldGrid{};
    turn_state = TurnLoopState{};
    test_support_reset();
    // path_init keeps pointers into the program path: it must outlive the call.
    static char program[16];
    std::strcpy(program, "C:\\PIROVANE.EXE");
    char* argv[] = {program, nullptr};
    path_init(argv);
}

}  // namespace fuzz
