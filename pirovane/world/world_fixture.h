// Tests of the trading game's world: a fresh machine whose drive C: is a
// new temporary directory, a fresh game state, and helpers to put files
// there and to catch the program's end.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/crt/crt.h"
#include "pc/machine.h"
#include "pirovane/pending.h"
#include "pirovane/world/citylist.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/groups.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/world/msgqueue.h"
#include "pirovane/world/turnloop.h"

namespace pirovane::testing {

using Bytes = std::vector<std::uint8_t>;

struct WorldFixture : ::testing::Test {
    std::filesystem::path dir;
    std::string console;

    void SetUp() override {
        char tmpl[] = "/tmp/pirovane-test-XXXXXX";
        dir = ::mkdtemp(tmpl);
        pc::Profile p;
        p.time_limit_s = 100000;
        p.drives['C'] = dir.string();
        pc::boot(p);
        pc::machine().console_out = [this](std::string_view s) { console += s; };
        fresh_state();
        char program[] = "C:\\PIROVANE.EXE";
        char* argv[] = {program, nullptr};
        path_init(argv);
    }

    void TearDown() override {
        fresh_state();
        pc::shutdown();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Frees what a game holds and starts from the program's first state.
    static void fresh_state() {
        groups_free_all();
        msg_free_all();
        citylist_delete(game.city_list);
        game.city_list = nullptr;
        map_grids_free();
        game_state_reset();
        world = WorldGrid{};
        turn_state = TurnLoopState{};
        msgbox_shown.clear();
        msgbox_answers.clear();
        ai_turn_driver = nullptr;
        pending_call_log = nullptr;
    }

    void put(const std::string& name, const Bytes& bytes) {
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                           std::streamsize(bytes.size()));
    }
    Bytes get(const std::string& name) {
        std::ifstream in(dir / name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // The program's end code of a call that goes through the fatal exit.
    template <class F>
    int exit_code(F&& f) {
        try {
            f();
        } catch (const pc::ProgramExit& e) {
            return e.code;
        }
        return -1;
    }
};

// An open file of the machine, closed at the end of the scope.
struct OpenFile {
    pc::crt::FILE* f;
    OpenFile(const char* name, const char* mode) : f(pc::crt::fopen(name, mode)) {}
    ~OpenFile() {
        if (f) pc::crt::fclose(f);
    }
    operator pc::crt::FILE*() const { return f; }
};

}  // namespace pirovane::testing

namespace pirovane {
using testing::Bytes;
}  // namespace pirovane
