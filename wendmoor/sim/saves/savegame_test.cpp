// Saved games: the block layout, writing and reading back byte for byte,
// broken files refused with nothing changed, hostile names, the load
// command, and a failing write that leaves the old file.
#include <gtest/gtest.h>

#include <strings.h>

#include <cstring>
#include <functional>
#include <filesystem>
#include <numeric>

#include "pc/dos/dos.h"
#include "pc/test_drive.h"
#include "wendmoor/sim/game/player_commands.h"
#include "wendmoor/sim/saves/save_slots.h"
#include "wendmoor/sim/saves/savegame.h"
#include "wendmoor/sim/sim_state.h"

namespace wendmoor {
namespace {

// Looks through the codec's fields for the name and gives that field's place in a stored record,
// so the tests need no fixed numbers for it. An unknown name fails the test without stopping it,
// and the 0 returned then points at the record's start.
template <class R>
std::size_t offset_of(const pc::RecordCodec<R>& codec, const char* name) {
    for (const auto& f : codec.fields)
        if (std::strcmp(f.name, name) == 0) return f.offset;
    ADD_FAILURE() << "no field " << name;
    return 0;
}

// Adds up the sizes of the blocks before this one: block 1 gives 0, block 3 gives 23440 + 16384 =
// 39824. A number below 1 would step outside the array.
std::size_t block_offset(int block) {  // block numbers from 1
    return std::accumulate(savegame_block_sizes.begin(), savegame_block_sizes.begin() + (block - 1), std::size_t(0));
}

// Low byte first, as the file holds its words. A negative value goes in as two's complement: -12
// becomes F4 FF. The caller must keep at + 1 inside b.
void put16(std::vector<std::uint8_t>& b, std::size_t at, int v) {
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}

TEST(SaveLayout, TheBlocksLieWhereTheFileHasThem) {
    EXPECT_EQ(std::accumulate(savegame_block_sizes.begin(), savegame_block_sizes.end(), std::size_t(0)), savegame_size);
    const std::pair<int, std::size_t> offsets[] = {
        {1, 0}, {2, 23440}, {3, 39824}, {4, 339824}, {5, 339826}, {6, 339828}, {7, 339830},
        {8, 339832}, {9, 339834}, {10, 339836}, {11, 339840}, {12, 339844}, {13, 339846}, {14, 339848},
        {15, 339918}, {16, 348478}, {17, 348480}, {18, 348482}, {19, 348484}, {20, 348486}, {21, 348488},
        {22, 348490}, {23, 348492}, {24, 348494}, {25, 348495}, {26, 348497}, {27, 348499}, {28, 348501},
        {29, 348503}, {30, 348505}, {31, 348507}, {32, 348509}, {33, 348511}, {34, 348512}, {35, 371472},
        {36, 371473}, {37, 371475}, {38, 371476}, {39, 371478}, {40, 377814}, {41, 379497}, {42, 380542},
        {43, 380586}, {44, 380600}, {45, 381068}, {46, 381306}, {47, 381307},
    };
    for (auto [block, offset] : offsets) EXPECT_EQ(block_offset(block), offset) << "block " << block;
    // The offsets above fix the sizes of blocks 1 to 46 by their differences. The last block has
    // none after it, so its size is checked by itself: 381307 + 2 = 381309, the whole file.
    EXPECT_EQ(savegame_block_sizes[46], 2u);
}

// The loader takes a row of zero bytes as a fresh record without walking
// its fields, and writes a fresh record as zeros: that holds only while the
// codec covers every member of its record.
TEST(SaveLayout, ABlankRowIsAFreshRecord) {
    // Each byte of dirty is 0xA5 before the zeros are read into it, so a member the codec leaves
    // out keeps that pattern and differs from the fresh record. Encoding the fresh record checks
    // the other direction: a default not stored as zero shows up there.
    auto check = [](const auto& codec, auto fresh) {
        decltype(fresh) dirty;
        std::memset(static_cast<void*>(&dirty), 0xA5, sizeof dirty);
        const std::vector<std::uint8_t> zeros(codec.size, 0);
        pc::record_read(codec, dirty, zeros.data());
        EXPECT_TRUE(dirty == fresh);
        EXPECT_EQ(pc::record_encode(codec, fresh), zeros);
    };
    check(thing_codec(), Thing{});
    check(map_cell_codec(), MapCell{});
    check(company_record_codec(), CompanyRecord{});
    check(park_stats_codec(), ParkStats{});
}

// Gives each test a drive with an empty save directory and a state with recognisable values in
// many of the file's blocks. The tests then change the state or the file and compare whole
// encodings, so that one altered byte is enough to fail them.
class SavedGames : public pc::test::FreshDriveTest {
protected:
    // The order matters: the drive is set up before save/ is made on it, and the reset comes
    // before the name and the reference s, because it replaces the whole state and would lose
    // both.
    void SetUp() override {
        FreshDriveTest::SetUp();
        std::filesystem::create_directories(c / "save");
        sim_reset();
        name("PARK");
        Sim& s = sim();
        s.game_clock = 123456;
        s.random_seed = 0xDEADBEEF;
        s.game_speed = 3;
        s.research_news = 1;
        // Each byte gets a value of its own, 0xA0 to 0xBE, so that two of these blocks swapped or
        // one dropped shows in the file.
        for (std::size_t i = 0; i < s.saved_values.size(); ++i) s.saved_values[i] = std::uint8_t(0xA0 + i);
        s.companies[7].cash = 424242;
        s.parks[9].share_price = 7777;
        // Three things in a cell's list, a ride and a shop among them.
        s.map[300].first = 5;
        s.map[300].tile = 17;
        // Cell 300 leads to 5, then 6, then 7, and each prev points back, with 0 for the first.
        // The -4 that ends the list is a scenery id, not a thing. The last argument is a row times
        // its row size: ride row 3 and shop row 2.
        link(5, 0, 6, M_RIDE, std::uint16_t(3 * ride_type_size));
        link(6, 5, 7, M_SHOP, std::uint16_t(2 * shop_type_size));
        link(7, 6, -4, M_PERSON, 0);
        sim().view.view_origin_column = 12;
        sim().view.view_left_offset = -18;
        sim().view.advisor_message = 44;
    }
    // The host file of a DOS name in save/ (DOS writes its names in capitals).
    std::filesystem::path saved(const std::string& file) const {
        for (const auto& e : std::filesystem::directory_iterator(c / "save"))
            if (strcasecmp(e.path().filename().string().c_str(), file.c_str()) == 0) return e.path();
        // With no such file yet the plain path comes back, which serves both for checking that a
        // file is absent and for putting a new one there.
        return c / "save" / file;
    }
    // Sets the current player's save name, from which the file's name is made. The zeros first
    // remove the rest of a longer earlier name. A text that fills the field is cut to its size and
    // has no closing zero.
    static void name(const char* text) {
        auto& field = current_player_record().save_name;
        field.fill(0);
        std::memcpy(field.data(), text, std::min(std::strlen(text), field.size()));
    }
    // Sets one side of a link only. The caller must give the neighbour the matching prev or next,
    // since a list linked one way is refused when it is loaded.
    static void link(int i, int prev, int next, std::uint8_t kind, std::uint16_t type_link) {
        Thing& t = sim().things[std::size_t(i)];
        t.prev = std::int16_t(prev);
        t.next = std::int16_t(next);
        t.kind = kind;
        t.link = type_link;
        t.x = 0x1234;
    }
};

TEST_F(SavedGames, AWrittenGameLoadsBackByteForByte) {
    ASSERT_EQ(savegame_write(4), 1);
    const std::vector<std::uint8_t> file = pc::test::get_bytes(saved("PARK.g4"));
    ASSERT_EQ(file.size(), savegame_size);
    EXPECT_EQ(file, savegame_encode());
    EXPECT_FALSE(std::filesystem::exists(saved("PARK.g4$")));
    // The values at their blocks' places.
    auto le = [&](std::size_t at, int bytes) {
        std::uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= std::uint32_t(file[at + std::size_t(i)]) << (8 * i);
        return v;
    };
    EXPECT_EQ(le(block_offset(4), 2), 12u) << "view origin column";
    EXPECT_EQ(le(block_offset(10), 4), 123456u) << "clock";
    EXPECT_EQ(le(block_offset(11), 4), 0xDEADBEEFu) << "seed";
    // -18 as a 16-bit word is 65536 - 18 = 65518, or 0xFFEE.
    EXPECT_EQ(le(block_offset(36), 2), 0xFFEEu) << "view left offset";
    EXPECT_EQ(le(block_offset(38), 2), 44u) << "advisor message";
    EXPECT_EQ(le(block_offset(46), 1), 1u) << "research news";
    EXPECT_EQ(le(block_offset(47), 2), 3u) << "game speed";
    EXPECT_EQ(le(block_offset(6), 1), 0xA0u) << "the first value nothing reads";
    EXPECT_EQ(le(block_offset(37), 1), 0xA0u + 30) << "the last";
    // A cell takes four bytes, the first thing of its list in the first two: 23440 + 300 * 4 =
    // 24640.
    EXPECT_EQ(le(block_offset(2) + 300 * 4, 2), 5u) << "cell 300's list";
    // The unused record 0 is in the file too, so thing 6 starts six whole records into the block.
    EXPECT_EQ(le(block_offset(3) + 6 * thing_record_size + offset_of(thing_codec(), "link"), 2), 2 * shop_type_size);

    // From here on this local hides the fixture's saved(), so paths must be asked for above it.
    const std::vector<std::uint8_t> saved = savegame_encode();
    sim_reset();
    // The reset emptied the save name; without it the load would look for a different file.
    name("PARK");
    // Not 0, so the check after the load shows that loading clears the counter.
    sim().slow_anim_counter = 9;
    ASSERT_EQ(savegame_load(4), 1);
    EXPECT_EQ(sim().game_clock, 123456u);
    EXPECT_EQ(sim().random_seed, 0xDEADBEEFu);
    EXPECT_EQ(sim().game_speed, 3);
    EXPECT_EQ(sim().companies[7].cash, 424242);
    EXPECT_EQ(sim().things[6].link, 2 * shop_type_size);
    EXPECT_EQ(sim().view.view_left_offset, -18);
    EXPECT_EQ(sim().slow_anim_counter, 0);
    EXPECT_EQ(sim().redraw_flag, 1);
    // The load has just set the flag to 1. It goes back to 0, its value when the game was saved,
    // or the two encodings would differ.
    sim().redraw_flag = 0;
    EXPECT_EQ(savegame_encode(), saved) << "the values nothing reads come back too";

    // Saving again replaces the file.
    sim().game_clock = 99;
    ASSERT_EQ(savegame_write(4), 1);
    // Neither the first save's 123456 nor 99, so only the second file can bring back 99.
    sim().game_clock = 5;
    ASSERT_EQ(savegame_load(4), 1);
    EXPECT_EQ(sim().game_clock, 99u);
}

TEST_F(SavedGames, BlankRowsOfTheFileClearTheGamesRows) {
    // Encoded before the rows below are changed, so those rows are still blank in it.
    const std::vector<std::uint8_t> file = savegame_encode();
    Thing& stale = sim().things[100];
    stale.kind = M_PERSON;
    stale.x = 77;
    stale.route[3] = 5;
    // The table's last record, changed in a spare byte alone, and below it the map's last cell:
    // they catch a clearing that stops early or goes by the kind.
    sim().things[1199].spare_236[13] = 1;
    sim().map[301].tile = 9;
    sim().map[4095].flags = 2;
    ASSERT_TRUE(savegame_decode(file));
    EXPECT_TRUE(sim().things[100] == Thing{});
    EXPECT_TRUE(sim().things[1199] == Thing{});
    EXPECT_TRUE(sim().map[301] == MapCell{});
    EXPECT_TRUE(sim().map[4095] == MapCell{});
    EXPECT_EQ(sim().things[6].link, 2 * shop_type_size);
    EXPECT_EQ(sim().map[300].first, 5);
    sim().redraw_flag = 0;
    EXPECT_EQ(savegame_encode(), file);
}

TEST_F(SavedGames, BrokenFilesAreRefusedAndChangeNothing) {
    const std::vector<std::uint8_t> good = savegame_encode();
    const std::size_t things = block_offset(3), map = block_offset(2), players = block_offset(15);
    const std::size_t thing = thing_record_size;
    const std::size_t kind = offset_of(thing_codec(), "kind"), prev = offset_of(thing_codec(), "prev"),
                      next = offset_of(thing_codec(), "next"), type_link = offset_of(thing_codec(), "link");
    const std::size_t player = player_record_size;
    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    };
    // Each case breaks one rule in a good file. Thing 6 with a prev of 9 no longer answers thing
    // 5, whose next is still 6. Cell 300 starting at 6 fails because thing 6 has 5 before it. 1200
    // is the first index past the table, and -12 is refused where the good file's -4 is taken.
    const std::vector<Case> cases = {
        {"one byte short", [](auto& b) { b.pop_back(); }},
        {"one byte long", [](auto& b) { b.push_back(0); }},
        {"empty", [](auto& b) { b.clear(); }},
        {"an odd kind", [&](auto& b) { b[things + 9 * thing + kind] = 3; }},
        {"a kind past 26", [&](auto& b) { b[things + 9 * thing + kind] = 28; }},
        {"a next past the table", [&](auto& b) { put16(b, things + 7 * thing + next, 1200); }},
        {"a next below the scenery ids", [&](auto& b) { put16(b, things + 7 * thing + next, -12); }},
        {"a negative prev", [&](auto& b) { put16(b, things + 6 * thing + prev, -1); }},
        {"a link one way only", [&](auto& b) { put16(b, things + 6 * thing + prev, 9); }},
        {"a cell list whose first has a prev", [&](auto& b) { put16(b, map + 300 * 4, 6); }},
        {"a cell entry past the table", [&](auto& b) { put16(b, map + 10 * 4, 1200); }},
        {"a cell entry below the scenery ids", [&](auto& b) { put16(b, map + 10 * 4, -12); }},
        {"a ride link between rows", [&](auto& b) { put16(b, things + 5 * thing + type_link, 199); }},
        {"a ride link past the table", [&](auto& b) { put16(b, things + 5 * thing + type_link, 6336); }},
        {"a shop link between rows", [&](auto& b) { put16(b, things + 6 * thing + type_link, 100); }},
        {"a shop link past the table", [&](auto& b) { put16(b, things + 6 * thing + type_link, 1683); }},
        {"a company's park of 40", [&](auto& b) { put16(b, block_offset(1) + 3 * company_record_size + 2, 40); }},
        {"a player's company of 40", [&](auto& b) { b[players + 2 * player + offset_of(player_record_codec(), "company")] = 40; }},
        {"a player's park of 40", [&](auto& b) { b[players + offset_of(player_record_codec(), "park")] = 40; }},
        {"a ledger count of 50", [&](auto& b) { b[players + 4 * player + offset_of(player_record_codec(), "ledger_count")] = 50; }},
        {"current player 5", [&](auto& b) { put16(b, block_offset(16), 5); }},
    };
    // The file has 123456, so a refused file that was taken even in part would show against the
    // encoding kept here.
    sim().game_clock = 1;  // differs from the file's
    const std::vector<std::uint8_t> before = savegame_encode();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new copy for each case, so that no damage carries over to the next.
        std::vector<std::uint8_t> bad = good;
        c.damage(bad);
        EXPECT_FALSE(savegame_decode(bad));
        // The same bytes also go through slot 2. The file is there to be opened, so the 0 comes
        // from the refusal and not from a missing file.
        pc::test::put(this->saved("PARK.g2"), bad);
        EXPECT_EQ(savegame_load(2), 0);
        EXPECT_EQ(savegame_encode(), before);
    }
    // Shows that the refusals above came from the damage. It stands last because it does change
    // the state.
    EXPECT_TRUE(savegame_decode(good)) << "the file undamaged is taken";
}

TEST_F(SavedGames, AThingTableCutShortTakesNoFile) {
    const std::vector<std::uint8_t> good = savegame_encode();
    // The file itself is good; only the running game's table end differs from the usual 1199, and
    // that alone must refuse it.
    sim().thing_end = 1100;
    sim().game_clock = 1;
    EXPECT_FALSE(savegame_decode(good));
    EXPECT_EQ(sim().game_clock, 1u);
}

TEST_F(SavedGames, AHostileSaveNameReachesNoFile) {
    // Gives a name that climbs out of save/ somewhere to land: "save/" with "../x/A" and ".g1"
    // would be x/A.g1. Without the directory the write would fail anyway and prove nothing.
    std::filesystem::create_directories(c / "x");
    for (const char* hostile : {"..\\x\\A", "../x/A", "C:\\A", "NUL", "CON"}) {
        SCOPED_TRACE(hostile);
        name(hostile);
        EXPECT_EQ(savegame_write(1), 0);
        EXPECT_EQ(savegame_load(1), 0);
    }
    EXPECT_TRUE(std::filesystem::is_empty(c / "x"));
    EXPECT_TRUE(std::filesystem::is_empty(c / "save"));
    EXPECT_FALSE(std::filesystem::exists(c / "A.g1"));
}

TEST_F(SavedGames, TheLoadCommandRunsNoCommandOfTheFile) {
    // The file holds a quit command in every slot.
    for (PlayerCommand& cmd : sim().commands) cmd.code = command_quit;
    ASSERT_EQ(savegame_write(0), 1);
    // Cleared after the save, so a quit command can now come from the file alone.
    for (PlayerCommand& cmd : sim().commands) cmd.code = 0;
    sim().commands[0].code = command_load;
    player_commands_run();
    EXPECT_EQ(sim().game_clock, 123456u) << "loaded";
    EXPECT_EQ(sim().quit_flag, 0);
    for (const PlayerCommand& cmd : sim().commands) EXPECT_EQ(cmd.code, 0);
}

TEST_F(SavedGames, TheSaveCommandWritesSlotZeroAndTellsOfAFailure) {
    sim().commands[0].code = command_save;
    sim().commands[0].arg1 = 7;  // no slot is named: 0 is written
    player_commands_run();
    EXPECT_TRUE(std::filesystem::exists(saved("PARK.g0")));
    EXPECT_FALSE(std::filesystem::exists(saved("PARK.g7")));
    EXPECT_NE(sim().screen_state, screen_message);

    // A disk that fails every write: the old file stays whole, no
    // temporary one is left and the player is told.
    const std::string old = pc::test::get(saved("PARK.g0"));
    // Differs from the clock in the old file, so even a partly replaced file would not compare
    // equal.
    sim().game_clock = 5;
    pc::dos::inject_critical_error({'C', "", 10, pc::dos::Access::write, -1});
    sim().commands[0].code = command_save;
    player_commands_run();
    // Lifted straight after the command, so the failure covers that one save only.
    pc::dos::clear_critical_errors();
    EXPECT_EQ(sim().screen_state, screen_message);
    EXPECT_STREQ(current_player_record().message.data(),
                 "The park could not be saved: the disk could not be written. The saved game before it is kept.");
    EXPECT_EQ(pc::test::get(saved("PARK.g0")), old);
    EXPECT_FALSE(std::filesystem::exists(saved("PARK.g0$")));
    EXPECT_FALSE(std::filesystem::exists(saved("PARK.g0~")));
}

TEST_F(SavedGames, AReadOnlySavedGameIsShownAndLoads) {
    // As in a run directory that cannot be written: the file reads.
    ASSERT_EQ(savegame_write(2), 1);
    const std::uint32_t clock = sim().game_clock;
    std::filesystem::permissions(saved("PARK.g2"), std::filesystem::perms::owner_read);
    // Moved away from the saved clock, so the last check proves that the file was read.
    sim().game_clock = 1;
    savegame_slots_scan();
    EXPECT_EQ(save_slot_flags()[2], 1);
    EXPECT_EQ(savegame_load(2), 1);
    EXPECT_EQ(sim().game_clock, clock);
}

TEST_F(SavedGames, SlotFlagsFollowTheFiles) {
    ASSERT_EQ(savegame_write(3), 1);
    savegame_slots_scan();
    for (int slot = 0; slot < save_slot_count; ++slot) EXPECT_EQ(save_slot_flags()[slot], slot == 3 ? 1 : 0) << slot;
    std::filesystem::remove(saved("PARK.g3"));
    // The flag was 1 from the scan before; a second scan must clear it and not just add the files
    // it finds.
    savegame_slots_scan();
    EXPECT_EQ(save_slot_flags()[3], 0);
}

}  // namespace
}  // namespace wendmoor
