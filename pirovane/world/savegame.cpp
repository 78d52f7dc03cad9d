/*
 * Writes the game to one file and reads it back, both by walking the table in savegame_blocks, so
 * the two directions share one order. A write takes a view of the running game and hands the block
 * loop to file_replace_by. A read fills a StagedGame, stops at the first block that reports a
 * failure, and only after the last block does take() swap the copy in. The map code knows just the
 * global world, so WorldStandIn puts the copy's world there for the length of a block. The
 * security block comes last because its CRC is run over the blocks before it.
 */
#include "pirovane/world/savegame.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "pc/int_math.h"
#include "pc/program.h"
#include "pirovane/gui/filesel.h"
#include "pirovane/gui/msgbox.h"
#include "pirovane/gui/progress.h"
#include "pirovane/platform/fatal.h"
#include "pirovane/platform/files.h"
#include "pirovane/platform/memory.h"
#include "pirovane/world/church.h"
#include "pirovane/world/politics.h"
#include "pirovane/serial/crc16.h"
#include "pirovane/world/citylist.h"
#include "pirovane/world/file_replace.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/wars.h"
#include "pirovane/world/mercs.h"
#include "pirovane/world/threat.h"
#include "pirovane/world/groups.h"
#include "pirovane/world/mapfile.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/world/msgqueue.h"
#include "pirovane/world/saved_game.h"

namespace pirovane {

SavedGame saved_game_running() { return {game, world}; }

namespace {

constexpr char magic_plain[8] = "KD_GOLD";
constexpr char magic_secured[8] = "KD_MULT";
// The length of the family record before its name: what the checksum covers.
constexpr std::size_t family_checked_bytes = 206;

// While set, a read shows nothing: the start-up's look at a saved game's
// copy, before there is a screen.
bool reading_quietly = false;

bool has_wildcard(const char* name) { return std::strpbrk(name, "*?") != nullptr; }

bool file_exists(const char* name) {
    File* f = pc::crt::fopen(name, "rb");
    if (!f) return false;
    pc::crt::fclose(f);
    return true;
}

bool fresh_name_in(const char* directory, char* buffer, std::size_t size) {
    return file_fresh_name(directory, "GAM", buffer, size);
}

// The name must hold a zero byte within its field; without one, a later use of it as a string
// would run on past the record.
bool family_valid(const FamilyRecord& f) {
    if (f.type < 0 || f.type > 6 || f.start_option < 0 || f.start_option > 2) return false;
    if (f.popularity < 5 || f.popularity > 95 || f.crest > 3) return false;
    return std::memchr(f.name, 0, sizeof f.name) != nullptr;
}

bool settings_valid(const GameSettingsRecord& s) {
    if (s.storms < 0 || s.storms > 2 || s.pirates < 0 || s.pirates > 2) return false;
    if (s.map_source < 0 || s.map_source > 2) return false;
    for (int length : {15, 30, 60, 100, 150, 192})
        if (s.game_length == length) return true;
    return false;
}

// The map's own code (the grids, the tiles, the cities' cells) works on the
// world in place: while a block of another game's world is read or
// written, that world stands in for the running one.
class WorldStandIn {
public:
    explicit WorldStandIn(WorldGrid& other) : other_(other) {
        if (&other_ != &world) std::swap(world, other_);
    }
    ~WorldStandIn() {
        if (&other_ != &world) std::swap(world, other_);
    }
    // A copy would bring a second destructor, and its extra swap would leave the wrong world in
    // place.
    WorldStandIn(const WorldStandIn&) = delete;
    WorldStandIn& operator=(const WorldStandIn&) = delete;

private:
    WorldGrid& other_;
};

std::uint16_t* crc_table();
// Declared ahead because the security block below sums the game, while the body stands after the
// loader.
int checksum_of(const SavedGame& saved, std::uint16_t* word, int mode);

// ---- the blocks, in the file's order ----

int name_put(const SavedGame& s, File* f) {
    // Zeroed first, so the bytes after the name's end are the same at each save and the block is
    // 80 bytes whatever the name's length; a longer name is cut to 79 characters.
    char name[80] = {};
    std::snprintf(name, sizeof name, "%s", s.game.game_file_name);
    return bin_write_bytes(name, sizeof name, f);
}
// The game is named after the file it came from, so the next save goes
// where this one came from and nowhere the file's own bytes point.
int name_get(SavedGame, File* f) {
    // Read only to move the file on by 80 bytes; the bytes are dropped unchecked, so a stored name
    // without an end does no harm.
    char stored_name[80];
    return bin_read_bytes(stored_name, sizeof stored_name, f);
}

int sounds_put(const SavedGame& s, File* f) {
    return bin_write_bytes(s.game.player_music_on, 4, f) + bin_write_bytes(s.game.player_sound_on, 4, f) +
           bin_write_u16(s.game.auto_save, f);
}
int sounds_get(SavedGame s, File* f) {
    return bin_read_bytes(s.game.player_music_on, 4, f) + bin_read_bytes(s.game.player_sound_on, 4, f) +
           bin_read_u16(&s.game.auto_save, f);
}

int map_put(const SavedGame& s, File* f) {
    WorldStandIn in_place(s.world);
    return map_write(f, 1);
}
int map_get(SavedGame s, File* f) {
    WorldStandIn in_place(s.world);
    return map_read(f, 0, 1);
}

int cities_put(const SavedGame& s, File* f) { return citylist_write(s.game.city_list, f, 1); }
int cities_get(SavedGame s, File* f) {
    WorldStandIn in_place(s.world);
    s.game.city_list = citylist_new();
    citylist_read(s.game.city_list, f, 1);
    return s.game.city_list->failures;
}

int families_put(const SavedGame& s, File* f) {
    int failures = 0;
    for (const FamilyRecord& family : s.game.families) failures += bin_write_record(family_codec(), family, f);
    return failures;
}
int families_get(SavedGame s, File* f) {
    int failures = 0;
    for (FamilyRecord& family : s.game.families) {
        failures += bin_read_record(family_codec(), family, f);
        // A refused family counts as a failure just like a short read; the loop still goes on,
        // since the caller asks only whether the sum is zero.
        failures += family_valid(family) ? 0 : 1;
    }
    return failures;
}

int turn_put(const SavedGame& s, File* f) {
    return bin_write_u16(pc::u16(s.game.current_player), f) + bin_write_u16(s.game.game_turn, f);
}
// The turn is held to the game's length with the settings, which come later.
int turn_get(SavedGame s, File* f) {
    // Checked as an unsigned word: a stored 0xFFFF would become player -1 once signed, but as
    // 65535 it is above 3 and is refused.
    std::uint16_t current = 0;
    int failures = bin_read_u16(&current, f) + bin_read_u16(&s.game.game_turn, f);
    s.game.current_player = pc::s16(current);
    return failures + (current > 3 ? 1 : 0);
}

int explored_put(const SavedGame& s, File* f) {
    WorldStandIn in_place(s.world);
    return map_explored_write(f);
}
int explored_get(SavedGame s, File* f) {
    WorldStandIn in_place(s.world);
    return map_explored_read(4, f);
}

int politics_put(const SavedGame& s, File* f) {
    std::uint8_t block[politics_block_size];
    pc::record_write(politics_codec(), s.game.politics, block);
    return bin_write_block84(block, f);
}
int politics_get(SavedGame s, File* f) {
    std::uint8_t block[politics_block_size];
    // A short read leaves part of the block unset, so it returns before anything is decoded from
    // it.
    if (int failures = bin_read_block84(block, f)) return failures;
    pc::record_read(politics_codec(), s.game.politics, block);
    return politics_block_valid(s.game.politics) ? 0 : 1;
}

int threats_put(const SavedGame& s, File* f) { return bin_write_bytes(s.game.threat_map, sizeof s.game.threat_map, f); }
int threats_get(SavedGame s, File* f) { return bin_read_bytes(s.game.threat_map, sizeof s.game.threat_map, f); }

int settings_put(const SavedGame& s, File* f) {
    const GameSettingsRecord& r = s.game.settings;
    int failures = 0;
    // The order here is the file's order and must match the one settings_get builds the record in:
    // four words, with the game length at byte 6 of the block.
    for (std::int16_t v : {r.storms, r.pirates, r.map_source, r.game_length}) failures += bin_write_u16(pc::u16(v), f);
    return failures;
}
int settings_get(SavedGame s, File* f) {
    std::uint16_t v[4] = {};
    int failures = 0;
    for (auto& word : v) failures += bin_read_u16(&word, f);
    s.game.settings = GameSettingsRecord{pc::s16(v[0]), pc::s16(v[1]), pc::s16(v[2]), pc::s16(v[3])};
    failures += settings_valid(s.game.settings) ? 0 : 1;
    // The turn number is the low ten bits. Bits 11 to 15 must be clear, while bit 10 is let
    // through and not counted: with a game length of 30, 4 and 0x404 both pass as turn 4, and 0
    // and 31 are refused. It relies on the turn block having been read before this one.
    const int turn = s.game.game_turn & 0x3FF;
    failures += (s.game.game_turn & 0xF800) != 0 || turn < 1 || turn > s.game.settings.game_length ? 1 : 0;
    return failures;
}

int messages_put(const SavedGame& s, File* f) { return msg_write_file(s.game.msg_queue, f); }
int messages_get(SavedGame s, File* f) { return msg_read_file(s.game.msg_queue, f); }

// The computer players keep no data yet: a matrix of no cities and eight
// absent records.
int computer_players_put(const SavedGame&, File* f) {
    int failures = 0;
    for (int i = 0; i < 9; ++i) failures += bin_write_u16(0, f);
    return failures;
}
int computer_players_get(SavedGame, File* f) {
    int failures = 0;
    for (int i = 0; i < 9; ++i) {
        // Starts at 1 so that a read which leaves the word untouched is refused as well.
        std::uint16_t word = 1;
        failures += bin_read_u16(&word, f) + (word != 0);
    }
    return failures;
}

int venice_put(const SavedGame& s, File* f) {
    return bin_write_u16(pc::u16(s.game.venice_x), f) + bin_write_u16(pc::u16(s.game.venice_y), f);
}
int venice_get(SavedGame s, File* f) {
    std::uint16_t venice[2] = {};
    int failures = bin_read_u16(&venice[0], f) + bin_read_u16(&venice[1], f);
    s.game.venice_x = pc::s16(venice[0]);
    s.game.venice_y = pc::s16(venice[1]);
    // The bounds are those of the world being read, so the map block must come earlier in the
    // table. A word of 0x8000 or more turns negative and fails the lower bound.
    const bool on_map = s.game.venice_x >= 0 && s.game.venice_x < s.world.width && s.game.venice_y >= 0 &&
                        s.game.venice_y < s.world.height;
    return failures + (on_map ? 0 : 1);
}

int security_put(const SavedGame& s, File* f) {
    SecurityBlock security = s.game.security;
    // Any non-zero word asks for a fresh CRC, and its old value is not used. The work is done on a
    // local copy, so saving leaves the running game's security block as it was.
    if (security.checksum) checksum_of(s, &security.checksum, 1);
    int failures = 0;
    for (std::uint16_t code : security.password) failures += bin_write_u16(code, f);
    failures += bin_write_u16(security.security_on, f);
    failures += bin_write_u16(security.checksum, f);
    return failures;
}
// A game that fails the check still loads, with the warning and a zero
// checksum word, which it keeps when saved again.
int security_get(SavedGame s, File* f) {
    SecurityBlock security{};
    int failures = 0;
    for (auto& code : security.password) failures += bin_read_u16(&code, f);
    failures += bin_read_u16(&security.security_on, f);
    failures += bin_read_u16(&security.checksum, f);
    // Returns before the game's own block is touched, so a cut block never becomes half a
    // password.
    if (failures) return failures;
    s.game.security = security;
    // From here on the field holds the check's answer, 1 or 0, and not the CRC from the file. That
    // is enough for security_put, which sums again when it is not zero. The sum reads the map,
    // cities, families, groups, politics and church just loaded, so those rows must stand before
    // this one.
    s.game.security.checksum = std::uint16_t(checksum_of(s, &security.checksum, 0));
    if (!s.game.security.checksum && !reading_quietly) msgbox_show(nullptr, 1, "WARNING:\nFile fails multiplayer security checksum.");
    return 0;
}

// Writes the game after its magic, block after block; the failed writes.
struct GameWrite {
    SavedGame saved;
    void* parent;
};
int game_blocks_write(File* f, const void* context) {
    const auto& job = *static_cast<const GameWrite*>(context);
    const bool secured = job.saved.game.security.security_on != 0;
    // The totals are the rows of the table marked progress_step: ten in a plain game and the
    // security block as the eleventh. A row added with that mark needs both raised, here and in
    // game_file_read.
    progress_open(static_cast<NORMAL*>(job.parent), "Please wait while saving...", secured ? 11 : 10);
    int failures = bin_write_bytes(secured ? magic_secured : magic_plain, 8, f);
    unsigned step = 0;
    for (const SaveBlock& block : savegame_blocks()) {
        if (block.secured_only && !secured) continue;
        // A failed write does not end the loop; the sum goes back to file_replace_by, which
        // decides what becomes of the file.
        failures += block.put(job.saved, f);
        if (block.progress_step) progress_update(++step);
    }
    return failures;
}

// A game read from a file before it is taken. Where the file holds
// nothing (the player's switches, the pictures, the pause), it has the
// running game's own values; its lists and world are its own.
struct StagedGame {
    GameState game;
    WorldGrid world{};

    // The copy of the running game brings its pointers along, and the destructor frees what the
    // lists point to. Each one is therefore cleared here; a list pointer added to GameState needs
    // the same, or a refused load would free the running game's records.
    StagedGame() : game(pirovane::game) {
        game.city_list = nullptr;
        game.group_list = nullptr;
        game.selected_group = nullptr;
        game.merc_list = game.merc_home_army = game.merc_home_fleet = nullptr;
        game.war_list = nullptr;
        game.msg_queue = nullptr;
        game.calamity_group = nullptr;
        // A plain file has no security block, so without this a plain game would take on the
        // password of the game played before it.
        game.security = SecurityBlock{};
    }
    ~StagedGame() { free_all(); }
    StagedGame(const StagedGame&) = delete;
    StagedGame& operator=(const StagedGame&) = delete;

    SavedGame view() { return {game, world}; }

    template <class T>
    static void records_free(T*& list) {
        while (list) {
            // The link is fetched before the record holding it is deleted. The list is passed by
            // reference and ends up null.
            T* next = list->next;
            mem_delete(list);
            list = next;
        }
    }

    // Runs from the destructor whether the load failed, was only a look, or was taken. It can thus
    // meet a copy filled up to any block, or one that take() has emptied.
    void free_all() {
        citylist_delete(game.city_list);
        game.city_list = nullptr;
        groups_list_free(game.group_list);
        records_free(game.merc_list);
        // Cleared and not freed: only the records on merc_list are deleted here.
        game.merc_home_army = game.merc_home_fleet = nullptr;
        records_free(game.war_list);
        msg_list_free(game.msg_queue);
        // map_grids_free works on the global world, so this copy's world has to stand there while
        // its grids go; the running grids come back when the scope ends.
        WorldStandIn in_place(world);
        map_grids_free();
    }

    // The running game gives way to this one, which leaves this copy empty.
    void take() {
        // There is no way back once this starts, so call it only after game_file_read answered ok.
        // The running lists and grids are freed first, because the assignments below overwrite the
        // last pointers to them.
        citylist_delete(pirovane::game.city_list);
        pirovane::game.city_list = nullptr;
        wars_free_all();
        mercs_free_all();
        msg_free_all();
        groups_free_all();
        map_grids_free();
        // Plain assignment: both games point at the same lists for a moment, until the pointers
        // here are cleared. Leaving one set would let the destructor free a list the running game
        // now uses.
        pirovane::game = game;
        pirovane::world = world;
        game.city_list = nullptr;
        game.group_list = nullptr;
        game.merc_list = game.merc_home_army = game.merc_home_fleet = nullptr;
        game.war_list = nullptr;
        game.msg_queue = nullptr;
        world = WorldGrid{};
    }
};

enum class ReadResult { ok, not_a_game, failed };

// Reads a whole game into the staged copy, block after block, each checking
// every value a later rule relies on; stops at the first that fails.
ReadResult game_file_read(const char* path, StagedGame& staged, void* parent) {
    File* f = pc::crt::fopen(path, "rb");
    if (!f) return ReadResult::failed;
    char magic[8] = {};
    // A file shorter than the magic counts as not being a game, which gives the user another
    // message than a damaged one.
    if (bin_read_bytes(magic, 8, f)) {
        pc::crt::fclose(f);
        return ReadResult::not_a_game;
    }
    // The magic is matched whatever the letters' case.
    bool plain = true, secured = true;
    // Both magics are compared in one pass over their seven letters; "kd_Gold" becomes KD_GOLD and
    // is plain. The eighth byte is not looked at. The cast keeps bytes above 0x7F from reaching
    // toupper as negative values, which it does not allow.
    for (int i = 0; i < 7; ++i) {
        const int c = std::toupper(static_cast<unsigned char>(magic[i]));
        plain &= c == magic_plain[i];
        secured &= c == magic_secured[i];
    }
    if (!plain && !secured) {
        pc::crt::fclose(f);
        return ReadResult::not_a_game;
    }
    if (!reading_quietly) progress_open(static_cast<NORMAL*>(parent), "Please wait while loading...", secured ? 11 : 10);
    SavedGame into = staged.view();
    unsigned step = 0;
    for (const SaveBlock& block : savegame_blocks()) {
        if (block.secured_only && !secured) continue;
        // Stopping at once matters, since later blocks lean on earlier ones: Venice is held to the
        // map's width and height, the settings to the turn.
        if (block.get(into, f)) {
            pc::crt::fclose(f);
            return ReadResult::failed;
        }
        if (block.progress_step && !reading_quietly) progress_update(++step);
    }
    pc::crt::fclose(f);
    return ReadResult::ok;
}

// 0 loaded; else the failures, with the reason shown and the running game
// as it was.
int load(void* parent, const char* name) {
    // Tried on its own first, so that a missing file gets its own message; game_file_read would
    // answer the same failed as for a damaged one.
    if (!file_exists(name)) {
        msgbox_show(parent, 1, "Error opening file for load!");
        return 1;
    }
    StagedGame staged;
    const ReadResult r = game_file_read(name, staged, parent);
    if (r != ReadResult::ok) {
        msgbox_show(parent, 1, r == ReadResult::not_a_game ? "ERROR: Unknown file format." : "Critical Error Loading Game.");
        return 1;
    }
    staged.take();
    // Set after take(), because the staged copy was made from the running game and carries its old
    // file name. The mask below is cleared here for the same reason.
    std::snprintf(game.game_file_name, sizeof game.game_file_name, "%s", name);
    game.all_groups_visible_mask = 0;
    return 0;
}

std::uint16_t* crc_table() {
    static std::uint16_t* table = nullptr;
    // Built at the first call and kept for the rest of the run, so later sums cost no allocation.
    if (!table) table = crc16_table_build(0x1021);
    if (!table) fatal_exit("Critical memory shortage!");
    return table;
}

// The CRC-16 of a game's state (savegame_checksum).
int checksum_of(const SavedGame& saved, std::uint16_t* word, int mode) {
    const std::uint16_t* table = crc_table();
    std::uint16_t crc = 0;
    auto feed = [&](const std::uint8_t* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) crc = crc16_step(table, crc, p[i]);
    };
    const GameState& g = saved.game;
    const WorldGrid& w = saved.world;
    // The kinds as the current player sees them, whoever the map's viewer
    // is at the moment (a loaded game has none yet).
    const int cp = g.current_player;
    for (int x = 0; x < w.width; ++x)
        for (int y = 0; y < w.height; ++y) {
            const std::uint32_t v = w.terrain.columns[x][y];
            std::uint8_t kind = std::uint8_t(v & cell_kind_bits);
            if (v & cell_city) kind = std::uint8_t(kind_city);
            // With a current player outside 0 to 3 the true kinds are summed. Otherwise a cell
            // counts as explored by the player's own bit, or by the viewer's bit when the viewer
            // is that same player.
            if (cp >= 0 && cp <= 3) {
                const bool explored = (v & cell_explored_by(cp)) || (w.viewer == cp && (v & cell_viewer_explored));
                if (!explored) kind = std::uint8_t(kind_unexplored);
            }
            feed(&kind, 1);
        }
    if (g.city_list) {
        const auto& codec = city_codec_tail(city_form_saved);
        const long damage = pc::record_field_offset(codec, "damage");
        std::vector<std::uint8_t> bytes;
        for (int i = 0; i < g.city_list->count; ++i) {
            bytes = pc::record_encode(codec, g.city_list->cities[i]);
            // The four bytes of damage are left out, so a change there alone keeps the sum. If
            // damage lay at offset 40 of a 100-byte record, bytes 0 to 39 and then 44 to 99 would
            // be fed.
            feed(bytes.data(), std::size_t(damage));
            feed(bytes.data() + damage + 4, bytes.size() - std::size_t(damage) - 4);
        }
    }
    for (int p = 0; p < player_count; ++p) {
        std::vector<std::uint8_t> bytes = pc::record_encode(family_codec(), g.families[p]);
        // The name and what follows it stay outside the sum: 206 of the record's 224 bytes are
        // fed.
        feed(bytes.data(), family_checked_bytes);
    }
    for (GroupRecord* group = g.group_list; group; group = group->next) {
        const std::uint8_t head[4] = {group->x, group->y, group->owner, group->seen_by};
        feed(head, 4);
        int n = 0;
        // Bounded by both the list's end and unit_count, so the sum stops at whichever comes
        // first.
        for (UnitRecord* u = group->units; u && n < group->unit_count; u = u->next, ++n) {
            const std::uint8_t unit[3] = {u->type, u->owner, u->seen_by};
            feed(unit, 3);
            feed(u->holds, 8);
        }
    }
    // Used twice, so it must hold the larger of the two: the politics take 84 bytes and the church
    // 108.
    std::uint8_t block[church_block_size];
    pc::record_write(politics_codec(), saved.game.politics, block);
    feed(block, politics_block_size);
    pc::record_write(church_codec(), saved.game.church, block);
    feed(block, church_block_size);

    if (mode == 1) {
        *word = std::uint16_t((crc >> 8) | (crc << 8));
        return 1;
    }
    // A CRC of 0x31C3 is stored as the word 0xC331, so the bytes fed here are 0x31 and then 0xC3.
    // Running a CRC on over its own high and low byte brings it to zero; any other word leaves a
    // remainder.
    const std::uint8_t stored[2] = {std::uint8_t(*word & 0xFF), std::uint8_t(*word >> 8)};
    feed(stored, 2);
    return crc == 0 ? 1 : 0;
}

}  // namespace

// The order of the rows is the file format, and some rows need others before them: map before
// cities and Venice, turn before settings, and what the CRC covers before security. A row moved or
// added in the middle makes older files unreadable.
const std::vector<SaveBlock>& savegame_blocks() {
    static const std::vector<SaveBlock> blocks = {
        {"name", name_put, name_get, false, false},
        {"sounds", sounds_put, sounds_get, false, false},
        {"map", map_put, map_get, false, true},
        {"cities", cities_put, cities_get, false, true},
        {"families", families_put, families_get, false, false},
        {"turn", turn_put, turn_get, false, true},
        {"groups", groups_write, groups_read, false, true},
        {"exploration", explored_put, explored_get, false, true},
        {"politics", politics_put, politics_get, false, false},
        {"mercenaries", mercs_write, mercs_read, false, false},
        {"wars", wars_write, wars_read, false, true},
        {"threats", threats_put, threats_get, false, true},
        {"settings", settings_put, settings_get, false, false},
        {"messages", messages_put, messages_get, false, true},
        {"church", church_state_write, church_state_read, false, true},
        {"computer players", computer_players_put, computer_players_get, false, false},
        {"Venice", venice_put, venice_get, false, true},
        {"security", security_put, security_get, true, true},
    };
    return blocks;
}

int savegame_write(void* parent, const char* name) {
    if (has_wildcard(name)) {
        msgbox_show(parent, 1, "Error opening file for save!");
        return 1;
    }
    // Only a view, so the game must not change until file_replace_by returns.
    const GameWrite job{saved_game_running(), parent};
    switch (file_replace_by(name, game_blocks_write, &job)) {
        case Replaced::done: return 0;
        case Replaced::not_made: msgbox_show(parent, 1, "Error opening file for save!"); return 1;
        default: msgbox_show(parent, 1, "Critical Error Saving Game."); return 1;
    }
}

bool savegame_whole(const char* path) {
    // Held up for the whole read and dropped before returning; left set, it would silence the
    // progress window and the checksum warning of later loads. A secured game that fails its
    // checksum still counts as whole, since security_get refuses only short reads.
    reading_quietly = true;
    StagedGame staged;
    const bool whole = game_file_read(path, staged, nullptr) == ReadResult::ok;
    reading_quietly = false;
    return whole;
}

void savegame_recover(const char* directory) {
    char pattern[path_buffer_size];
    // A replace stopped half-way leaves GAME.GA# (the new copy) or GAME.GA~
    // (the old one) beside, or in place of, GAME.GAM.
    for (const char* copies : {"*.GA#", "*.GA~"}) {
        // snprintf answers the length it needed, so a directory too long for the buffer ends the
        // work here and no cut pattern is searched for.
        if (std::snprintf(pattern, sizeof pattern, "%s%s", directory, copies) >= int(sizeof pattern)) return;
        std::vector<std::string> targets;
        pc::crt::find_t found{};
        for (unsigned r = pc::crt::_dos_findfirst(pattern, 0, &found); r == 0; r = pc::crt::_dos_findnext(&found)) {
            std::string name = found.name;
            // Only the last character differs between a copy and its game: GAME.GA# and GAME.GA~
            // both lead to GAME.GAM.
            name.back() = 'M';
            targets.push_back(directory + name);
        }
        pc::crt::_dos_findclose(&found);
        // The names are gathered and the search closed first, because recovering renames or
        // removes files in the very directory being searched.
        for (const std::string& target : targets) file_recover(target.c_str(), savegame_whole);
    }
}

int savegame_load_file(void* parent, const char* name) { return load(parent, name); }

int savegame_load_pick(void* parent) {
    char name[path_buffer_size] = {};
    if (!filesel_run(parent, "*.gam", name, 0)) return 0;
    // load answers 0 for success and this function 1, so the sense turns round here; a refused
    // file gives the same 0 as a cancelled choice.
    if (load(parent, name)) return 0;
    path_chdir_exe();
    return 1;
}

char* savegame_temp_name(char* buffer, int in_program_dir) {
    // The answer of fresh_name_in is dropped; a caller learns that no name was free from the empty
    // buffer. The buffer is taken to hold path_buffer_size characters.
    fresh_name_in(in_program_dir ? path_in_exe_dir("") : "", buffer, path_buffer_size);
    return buffer;
}

int savegame_checksum(std::uint16_t* word, int mode) { return checksum_of(saved_game_running(), word, mode); }

}  // namespace pirovane
