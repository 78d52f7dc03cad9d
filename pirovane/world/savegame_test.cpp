#include "pirovane/world/savegame.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>

#include "pc/dos/dos.h"
#include "pirovane/world/church.h"
#include "pirovane/world/politics.h"
#include "pirovane/serial/crc16.h"
#include "pirovane/world/gameend.h"
#include "pirovane/world/mapfile.h"
#include "pirovane/testing/world_fixture.h"
#include "pirovane/world/gamestate.h"
#include "sampledata/pirovane/historic_world.h"
#include "sampledata/pirovane/sample_game.h"

namespace pirovane {
namespace {

using testing::OpenFile;

struct Crc16Test : testing::WorldFixture {};

TEST_F(Crc16Test, TheTableGivesTheStandardCheckValue) {
    std::uint16_t* table = crc16_table_build(0x1021);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table[1], 0x1021);
    EXPECT_EQ(table[255], 0x1EF0);
    std::uint16_t crc = 0;
    for (char c : std::string("123456789")) crc = crc16_step(table, crc, std::uint8_t(c));
    EXPECT_EQ(crc, 0x31C3);
    mem_delete(table);
}

struct SaveGameTest : testing::WorldFixture {
    void SetUp() override {
        WorldFixture::SetUp();
        put_historic_world();
        ASSERT_TRUE(computer_new_game());
        game.settings.game_length = 30;
        game.game_turn = 4;
        game.current_player = 2;
        game.families[1].money = 12345;
        game.families[3].popularity = 77;
        msg_post(0x05, 1, 7, "a message kept in the game", -1, 99);
        game.politics.seats[3].holder = 1;
        game.politics.seats[3].pay = 300;
        game.church.votes[1] = 6;
        std::snprintf(game.game_file_name, sizeof game.game_file_name, "C:\\GAME.GAM");
    }
    void TearDown() override {
        pc::dos::clear_critical_errors();
        game.politics = PoliticsBlock{};
        game.church = ChurchBlock{};
        WorldFixture::TearDown();
    }

    Bytes saved(const char* name = "C:\\GAME.GAM") {
        EXPECT_EQ(savegame_write(nullptr, name), 0);
        return get(std::string(name + 3));
    }

    // Where each block of a saved game of the running game starts.
    struct Offsets {
        std::size_t families, turn, politics, settings, venice;
    };
    Offsets offsets() {
        auto size_of = [this](auto writer) {
            {
                OpenFile f("C:\\PART.BIN", "wb");
                writer(f.f);
            }
            return get("PART.BIN").size();
        };
        Offsets o{};
        o.families = 98 + size_of([](File* f) { map_write(f, 1); }) +
                     size_of([](File* f) { citylist_write(game.city_list, f, 1); });
        o.turn = o.families + 5 * 224;
        o.politics = o.turn + 4 + size_of([](File* f) { groups_write(saved_game_running(), f); }) +
                     size_of([](File* f) { map_explored_write(f); });
        o.settings = o.politics + 84 + size_of([](File* f) { mercs_write(saved_game_running(), f); }) +
                     size_of([](File* f) { wars_write(saved_game_running(), f); }) + 690;
        const std::size_t messages = size_of([](File* f) { msg_write_file(game.msg_queue, f); });
        o.venice = o.settings + 8 + messages + 108 + 18;
        return o;
    }
};

TEST_F(SaveGameTest, SaveLoadAndSaveAgainGiveTheSameBytes) {
    const Bytes first = saved();
    ASSERT_EQ(std::string(first.begin(), first.begin() + 8), std::string("KD_GOLD\0", 8));
    EXPECT_STREQ(reinterpret_cast<const char*>(&first[8]), "C:\\GAME.GAM");
    const auto o = offsets();
    EXPECT_EQ(first[o.turn + 2], 4);
    EXPECT_EQ(first[o.politics + 16 + 3 * 6], 1);  // seat 3's holder
    EXPECT_EQ(first[o.settings + 6], 30);
    EXPECT_EQ(first[o.venice] | first[o.venice + 1] << 8, game.venice_x);
    EXPECT_EQ(o.venice + 4, first.size());

    game_reset();
    ASSERT_EQ(savegame_load_file(nullptr, "C:\\GAME.GAM"), 0);
    EXPECT_TRUE(msgbox_shown.empty());
    EXPECT_EQ(game.current_player, 2);
    EXPECT_EQ(game.families[1].money, 12345);
    EXPECT_EQ(game.politics.seats[3].pay, 300);
    EXPECT_EQ(game.church.votes[1], 6);
    ASSERT_NE(game.msg_queue, nullptr);
    EXPECT_STREQ(game.msg_queue->text, "a message kept in the game");
    EXPECT_EQ(saved(), first);
}

TEST_F(SaveGameTest, TheMagicIsMatchedWhateverItsCase) {
    Bytes bytes = saved();
    std::memcpy(bytes.data(), "kd_Gold", 7);
    put("LOWER.GAM", bytes);
    EXPECT_EQ(savegame_load_file(nullptr, "C:\\LOWER.GAM"), 0);
    // The game is named after the file read, not the name inside it.
    EXPECT_STREQ(game.game_file_name, "C:\\LOWER.GAM");
}

TEST_F(SaveGameTest, APlainGameClearsTheSecurityOfTheGameBeforeIt) {
    saved();
    game.security = SecurityBlock{{11, 22, 33, 44}, 1, 1};
    const Bytes secured = saved("C:\\SECURE.GAM");
    ASSERT_EQ(std::string(secured.begin(), secured.begin() + 7), "KD_MULT");
    ASSERT_EQ(savegame_load_file(nullptr, "C:\\SECURE.GAM"), 0);
    EXPECT_TRUE(msgbox_shown.empty());
    EXPECT_EQ(game.security.password[2], 33);
    EXPECT_EQ(game.security.checksum, 1);

    ASSERT_EQ(savegame_load_file(nullptr, "C:\\GAME.GAM"), 0);
    const SecurityBlock none{};
    EXPECT_EQ(std::memcmp(&game.security, &none, sizeof none), 0);
}

TEST_F(SaveGameTest, AChangedPriceWarnsAtThisLoadAndEveryLaterOne) {
    // Where the first city's first price lies: the one byte two saves
    // differing only in it differ in.
    const Bytes a = saved("C:\\A.GAM");
    game.city_list->cities[0].price[0] = std::uint16_t(game.city_list->cities[0].price[0] ^ 0x40);
    const Bytes b = saved("C:\\B.GAM");
    game.city_list->cities[0].price[0] = std::uint16_t(game.city_list->cities[0].price[0] ^ 0x40);
    ASSERT_EQ(a.size(), b.size());
    std::size_t at = 0;
    while (a[at] == b[at]) ++at;

    game.security = SecurityBlock{{1, 2, 3, 4}, 1, 1};
    Bytes secured = saved("C:\\SECURE.GAM");
    ASSERT_EQ(savegame_load_file(nullptr, "C:\\SECURE.GAM"), 0);
    EXPECT_TRUE(msgbox_shown.empty()) << "a true file passes";
    secured[at] ^= 0x40;
    put("SECURE.GAM", secured);
    for (int load = 0; load < 2; ++load) {
        msgbox_shown.clear();
        ASSERT_EQ(savegame_load_file(nullptr, "C:\\SECURE.GAM"), 0);
        EXPECT_EQ(msgbox_shown, std::vector<std::string>{"WARNING:\nFile fails multiplayer security checksum."});
        EXPECT_EQ(game.security.checksum, 0);
        // Saved again, the file keeps a zero word: it warns at every load.
        const Bytes again = saved("C:\\SECURE.GAM");
        EXPECT_EQ(again[again.size() - 1], 0);
        EXPECT_EQ(again[again.size() - 2], 0);
    }
}

TEST_F(SaveGameTest, ABadFileIsRefusedAndTheRunningGameGoesOn) {
    const Bytes good = saved();
    const auto o = offsets();
    const Bytes running = saved("C:\\RUNNING.GAM");
    struct Case {
        const char* what;
        std::size_t offset;  // SIZE_MAX: cut the file here instead
        std::uint8_t value;
        std::size_t cut;
        const char* message;
    };
    const char* unknown = "ERROR: Unknown file format.";
    const char* broken = "Critical Error Loading Game.";
    const std::size_t none = SIZE_MAX;
    const std::size_t family1 = o.families + 224;
    const Case cases[] = {
        {"another magic", 0, 'X', none, unknown},
        {"a file of four bytes", none, 0, 4, unknown},
        {"cut in the map", none, 0, 300, broken},
        {"cut in the families", none, 0, o.families + 500, broken},
        {"cut in the politics", none, 0, o.politics + 40, broken},
        {"cut before Venice", none, 0, o.venice + 1, broken},
        {"a player type of 7", family1 + 192, 7, none, broken},
        {"a start option of 3", family1 + 193, 3, none, broken},
        {"popularity 4", family1 + 198, 4, none, broken},
        {"popularity 96", family1 + 198, 96, none, broken},
        {"crest 4", family1 + 221, 4, none, broken},
        {"current player 4", o.turn, 4, none, broken},
        {"turn 0", o.turn + 2, 0, none, broken},
        {"turn past the game's length", o.turn + 2, 31, none, broken},
        {"a Doge of 5", o.politics + 8, 5, none, broken},
        {"loyalty 95", o.politics + 17, 95, none, broken},
        {"a faction of 15", o.politics + 20, 15, none, broken},
        {"a tax of 9", o.politics + 10, 9, none, broken},
        {"storms 3", o.settings, 3, none, broken},
        {"a game length of 16", o.settings + 6, 16, none, broken},
        {"the church's house of 40", o.venice - 18 - 108 + 15, 40, none, broken},
        {"a computer player's record", o.venice - 2, 1, none, broken},
        {"Venice off the map", o.venice + 1, 0x7F, none, broken},
    };
    for (const Case& c : cases) {
        Bytes bad = good;
        if (c.cut != none) bad.resize(c.cut);
        else bad[c.offset] = c.value;
        put("BAD.GAM", bad);
        msgbox_shown.clear();
        EXPECT_NE(savegame_load_file(nullptr, "C:\\BAD.GAM"), 0) << c.what;
        EXPECT_EQ(msgbox_shown, std::vector<std::string>{c.message}) << c.what;
        EXPECT_STREQ(game.game_file_name, "C:\\GAME.GAM") << c.what;
        EXPECT_EQ(saved("C:\\RUNNING.GAM"), running) << c.what << ": the running game changed";
    }
    // A name in the file with no end is no reason to refuse it: the game is
    // named after the file read.
    Bytes long_name = good;
    std::fill(long_name.begin() + 8, long_name.begin() + 88, 'A');
    put("LONG.GAM", long_name);
    EXPECT_EQ(savegame_load_file(nullptr, "C:\\LONG.GAM"), 0);
}

// What a load must leave as it was when it refuses a file: the running
// game's saved form, the very lists and grids it holds, and what the file
// does not hold.
struct RunningGame {
    Bytes saved;
    const void* lists[7];
    std::string file_name;
    std::int32_t switches[3];
    bool operator==(const RunningGame&) const = default;
};

TEST_F(SaveGameTest, EachBlockCutShortOrDamagedIsRefusedAndTheRunningGameStays) {
    game.security = SecurityBlock{{1, 2, 3, 4}, 1, 1};  // so that the security block is there too
    game.music_switch = 0;
    game.video_mode_index = 2;
    const Bytes good = saved();
    // Where each block lies in the file: the magic, then each block as its
    // own put writes it.
    struct Span {
        std::size_t start, size;
    };
    std::map<std::string, Span> spans;
    std::size_t at = 8;
    for (const SaveBlock& block : savegame_blocks()) {
        {
            OpenFile f("C:\\PART.BIN", "wb");
            EXPECT_EQ(block.put(saved_game_running(), f), 0) << block.name;
        }
        const std::size_t size = get("PART.BIN").size();
        ASSERT_GT(size, 1u) << block.name;
        spans[block.name] = {at, size};
        at += size;
    }
    ASSERT_EQ(at, good.size());
    pc::crt::remove("C:\\PART.BIN");

    // A byte in each block that its get refuses, where there is one.
    struct Damage {
        std::size_t offset;  // in the block
        std::uint8_t value;
    };
    const std::map<std::string, Damage> damages = {
        {"map", {0, 0}},                     // the map's magic
        {"cities", {3, 0xFF}},               // more cities than the map has cells
        {"families", {224 + 192, 7}},        // a player type of 7
        {"turn", {0, 4}},                    // current player 4
        {"groups", {2 + 4, 0xFF}},           // a type mask its units do not match
        {"politics", {8, 5}},                // a Doge of 5
        {"mercenaries", {2 + 21, 0}},        // a company of no units
        {"wars", {2 + 3, 0x7F}},             // a war from a city past the list
        {"settings", {0, 3}},                // storms 3
        {"messages", {0, 43}},               // a message type no reader knows
        {"church", {15, 40}},                // a house of 40
        {"computer players", {0, 1}},        // a record the game does not have
        {"Venice", {1, 0x7F}},               // Venice off the map
    };
    // Blocks that take any bytes: the file's name, the sound choices, the
    // explored cells and the threats; a security block that fails its
    // check loads with a warning.
    const std::set<std::string> any_bytes = {"name", "sounds", "exploration", "threats", "security"};

    auto running = [this] {
        RunningGame r;
        r.saved = saved("C:\\RUNNING.GAM");
        pc::crt::remove("C:\\RUNNING.GAM");
        const void* lists[7] = {game.city_list, game.group_list, game.merc_list, game.war_list, game.msg_queue, world.terrain.block,
                                world.chart.block};
        std::copy(std::begin(lists), std::end(lists), r.lists);
        r.file_name = game.game_file_name;
        r.switches[0] = game.music_switch;
        r.switches[1] = game.video_mode_index;
        r.switches[2] = game.current_player;
        return r;
    };
    auto files = [this] {
        std::map<std::string, std::uintmax_t> names;
        for (const auto& e : std::filesystem::directory_iterator(c)) names[e.path().filename().string()] = e.file_size();
        return names;
    };
    const RunningGame before = running();
    for (const SaveBlock& block : savegame_blocks()) {
        const Span span = spans[block.name];
        std::vector<std::pair<std::string, Bytes>> bad;
        Bytes cut = good;
        cut.resize(span.start + span.size / 2);
        bad.emplace_back("cut short", cut);
        if (damages.count(block.name)) {
            Bytes damaged = good;
            damaged[span.start + damages.at(block.name).offset] = damages.at(block.name).value;
            bad.emplace_back("damaged", damaged);
        } else {
            EXPECT_TRUE(any_bytes.count(block.name)) << block.name << ": no damage it refuses is known";
        }
        for (const auto& [what, bytes] : bad) {
            put("BAD.GAM", bytes);
            const auto directory = files();
            msgbox_shown.clear();
            // A load writes nothing: every write to the drive would fail.
            pc::dos::inject_critical_error({'C', "", 0x0A, pc::dos::Access::write, -1});
            EXPECT_NE(savegame_load_file(nullptr, "C:\\BAD.GAM"), 0) << block.name << " " << what;
            pc::dos::clear_critical_errors();
            EXPECT_EQ(msgbox_shown, std::vector<std::string>{"Critical Error Loading Game."}) << block.name << " " << what;
            EXPECT_EQ(files(), directory) << block.name << " " << what << ": a file was written";
            EXPECT_TRUE(running() == before) << block.name << " " << what << ": the running game changed";
        }
    }
    // The whole file loads with every write refused.
    pc::dos::inject_critical_error({'C', "", 0x0A, pc::dos::Access::write, -1});
    EXPECT_EQ(savegame_load_file(nullptr, "C:\\GAME.GAM"), 0);
    pc::dos::clear_critical_errors();
}

TEST_F(SaveGameTest, AFailedSaveKeepsTheLastGoodOne) {
    const Bytes old = saved();
    game.families[1].money = 1;
    msgbox_shown.clear();
    pc::dos::inject_critical_error({'C', "C:\\GAME.GA#", 0x0A, pc::dos::Access::write, -1});
    EXPECT_NE(savegame_write(nullptr, "C:\\GAME.GAM"), 0);
    pc::dos::clear_critical_errors();
    EXPECT_EQ(msgbox_shown, std::vector<std::string>{"Error opening file for save!"});
    EXPECT_EQ(get("GAME.GAM"), old);
    for (const auto& e : std::filesystem::directory_iterator(c)) {
        const std::string name = e.path().filename().string();
        EXPECT_FALSE(name.rfind("GAME.GA", 0) == 0 && name != "GAME.GAM") << name << " left behind";
    }
    // A name with wildcards is never made into a file.
    msgbox_shown.clear();
    EXPECT_EQ(savegame_write(nullptr, "C:\\*.gam"), 1);
    EXPECT_EQ(msgbox_shown, std::vector<std::string>{"Error opening file for save!"});
}

// A save stopped at any step leaves GAME.GA# (the new copy) or GAME.GA~
// (the old game) beside, or in place of, GAME.GAM; the next start puts
// back the new copy when it reads whole, else the old one, quietly, and
// leaves no copy.
TEST_F(SaveGameTest, TheStartPutsBackAGameWhoseSaveStoppedHalfWay) {
    const Bytes old_game = saved();
    game.families[1].money = 54321;
    const Bytes new_game = saved();
    ASSERT_NE(old_game, new_game);
    Bytes torn = new_game;
    torn.resize(new_game.size() - 3);
    struct Case {
        const char* what;
        std::optional<Bytes> file, fresh, kept;  // GAME.GAM, GAME.GA#, GAME.GA~
        std::optional<Bytes> stands;
    } cases[] = {
        {"stopped while the copy was written", old_game, torn, {}, old_game},
        {"stopped with the old game aside", {}, new_game, old_game, new_game},
        {"stopped with the new game in place", new_game, {}, old_game, new_game},
        {"a torn copy and the old game aside", {}, torn, old_game, old_game},
        {"a first save stopped with a whole copy", {}, new_game, {}, new_game},
        {"a first save stopped while its copy was written", {}, torn, {}, {}},
    };
    const Bytes running = saved("C:\\RUNNING.GAM");
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        for (const char* name : {"GAME.GAM", "GAME.GA#", "GAME.GA~", "RUNNING.GAM"}) pc::crt::remove(name);
        if (t.file) put("GAME.GAM", *t.file);
        if (t.fresh) put("GAME.GA#", *t.fresh);
        if (t.kept) put("GAME.GA~", *t.kept);
        msgbox_shown.clear();
        savegame_recover("C:\\");
        EXPECT_TRUE(msgbox_shown.empty());
        std::set<std::string> left;
        for (const auto& e : std::filesystem::directory_iterator(c))
            if (e.path().filename().string().rfind("GAME.", 0) == 0)
                left.insert(e.path().filename().string());
        EXPECT_EQ(left, t.stands ? std::set<std::string>{"GAME.GAM"} : std::set<std::string>{});
        if (t.stands) {
            EXPECT_EQ(get("GAME.GAM"), *t.stands);
        }
        EXPECT_EQ(saved("C:\\RUNNING.GAM"), running) << "the running game as it was";
    }
}

TEST_F(SaveGameTest, TemporaryNamesAreFreeAndTakenWhenMade) {
    char first[144], second[144];
    pc::crt::srand(5);
    savegame_temp_name(first, 1);
    pc::crt::srand(5);  // the same draws: the second must pass over the first
    savegame_temp_name(second, 1);
    EXPECT_EQ(std::string(first).rfind("C:\\TMP", 0), 0u) << first;
    EXPECT_STRNE(first, second);
    EXPECT_EQ(std::strlen(first), std::strlen("C:\\TMP00000.GAM"));
}

TEST_F(SaveGameTest, ThePickerLoadsTheChosenFileOrNothing) {
    saved();
    game.families[1].money = 5;
    EXPECT_EQ(savegame_load_pick(nullptr), 0) << "the selector was cancelled";
    EXPECT_EQ(game.families[1].money, 5);
}

}  // namespace
}  // namespace pirovane

namespace pirovane {
namespace {

// The data set's sample game is made on a machine of its own, then loaded
// here as the title's "Load Old" loads it.
TEST(SampleGame, IsWrittenByTheGameAndLoadsAgain) {
    pc::test::TempDirectory temp{"dosfive-sample"};
    const std::filesystem::path c = temp.path / "c";
    std::filesystem::create_directories(c);
    pc::test::put(c / "WORLD.MAP", pvdata::map_file_bytes(pvdata::historic_world()));
    testing::WorldFixture::put_world_rules(c);
    ASSERT_TRUE(pvdata::write_sample_game(c.string()));
    pc::Profile p;
    p.time_limit_s = 100000;
    p.drives['C'] = c.string();
    pc::boot(p);
    char program[16] = "C:\\PIROVANE.EXE";
    char* argv[] = {program, nullptr};
    path_init(argv);
    testing::WorldFixture::fresh_state();
    EXPECT_EQ(savegame_load_file(nullptr, "C:\\SAMPLE.GAM"), 0);
    EXPECT_EQ(game.current_player, 0);
    EXPECT_EQ(game.families[0].type, player_human);
    EXPECT_EQ(turn_number(), 4);
    EXPECT_TRUE(msgbox_shown.empty());
    testing::WorldFixture::fresh_state();
    pc::shutdown();
}

}  // namespace
}  // namespace pirovane
