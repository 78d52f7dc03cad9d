#include "pirovane/world/savegame.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "pc/int_math.h"
#include "pc/program.h"
#include "pirovane/gui/filesel.h"
#include "pirovane/gui/msgbox.h"
#include "pirovane/gui/progress.h"
#include "pirovane/pending.h"
#include "pirovane/platform/fatal.h"
#include "pirovane/platform/files.h"
#include "pirovane/platform/memory.h"
#include "pirovane/world/church.h"
#include "pirovane/world/politics.h"
#include "pirovane/serial/crc16.h"
#include "pirovane/world/citylist.h"
#include "pirovane/world/file_commit.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/wars.h"
#include "pirovane/world/mercs.h"
#include "pirovane/world/threat.h"
#include "pirovane/world/groups.h"
#include "pirovane/world/mapfile.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/world/msgqueue.h"

namespace pirovane {

namespace {

constexpr char magic_plain[8] = "KD_GOLD";
constexpr char magic_secured[8] = "KD_MULT";
// The length of the family record before its name: what the checksum covers.
constexpr std::size_t family_checked_bytes = 206;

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

// Every block of the game after the magic, in the file's order.
int blocks_write(File* f, bool secured, bool progress) {
    int step = 0;
    auto advance = [&] {
        if (progress) progress_update(unsigned(++step));
    };
    char name[80] = {};
    std::snprintf(name, sizeof name, "%s", game.game_file_name);
    int failures = bin_write_bytes(name, sizeof name, f);
    failures += bin_write_bytes(game.player_music_on, 4, f);
    failures += bin_write_bytes(game.player_sound_on, 4, f);
    failures += bin_write_u16(game.auto_save, f);
    failures += map_write(f, 1);
    advance();
    failures += citylist_write(game.city_list, f, 1);
    advance();
    for (const FamilyRecord& family : game.families) failures += bin_write_record(family_codec(), family, f);
    failures += bin_write_u16(pc::u16(game.current_player), f);
    failures += bin_write_u16(game.game_turn, f);
    advance();
    failures += groups_write(f);
    advance();
    failures += map_explored_write(f);
    advance();
    std::uint8_t block[politics_block_size];
    pc::record_write(politics_codec(), politics, block);
    failures += bin_write_block84(block, f);
    failures += mercs_write(f);
    failures += wars_write(f);
    advance();
    failures += bin_write_bytes(threat_map, sizeof threat_map, f);
    advance();
    const GameSettingsRecord& s = game.settings;
    for (std::int16_t v : {s.storms, s.pirates, s.map_source, s.game_length}) failures += bin_write_u16(pc::u16(v), f);
    failures += msg_write_file(f);
    advance();
    failures += church_state_write(f);
    advance();
    failures += ai_data_write(f);
    failures += bin_write_u16(pc::u16(game.venice_x), f);
    failures += bin_write_u16(pc::u16(game.venice_y), f);
    advance();
    if (secured) {
        SecurityBlock security = game.security;
        if (security.checksum) savegame_checksum(&security.checksum, 1);
        for (std::uint16_t code : security.password) failures += bin_write_u16(code, f);
        failures += bin_write_u16(security.security_on, f);
        failures += bin_write_u16(security.checksum, f);
        advance();
    }
    return failures;
}

// Writes the game to a file of its own; the failures, or 1 when the file
// could not be made.
int game_file_write(const char* path, bool progress, void* parent) {
    File* f = pc::crt::fopen(path, "wb");
    if (!f) return -1;
    const bool secured = game.security.security_on != 0;
    if (progress) progress_open(static_cast<NORMAL*>(parent), "Please wait while saving...", secured ? 11 : 10);
    int failures = bin_write_bytes(secured ? magic_secured : magic_plain, 8, f);
    failures += blocks_write(f, secured, progress);
    if (pc::crt::fflush(f) || pc::crt::ferror(f)) ++failures;
    if (pc::crt::fclose(f)) ++failures;
    return failures;
}

// Frees everything a game holds, leaving no game.
void game_free() {
    citylist_delete(game.city_list);
    game.city_list = nullptr;
    wars_free_all();
    mercs_free_all();
    msg_free_all();
    groups_free_all();
    game.selected_group = nullptr;
}

enum class ReadResult { ok, not_a_game, failed };

// Reads a whole game into the game state, checking every value a later
// rule relies on. On anything but ok the state is half read: the caller
// puts the running game back.
ReadResult game_file_read(const char* path, bool progress, void* parent) {
    File* f = pc::crt::fopen(path, "rb");
    if (!f) return ReadResult::failed;
    char magic[8] = {};
    if (bin_read_bytes(magic, 8, f)) {
        pc::crt::fclose(f);
        return ReadResult::not_a_game;
    }
    // The magic is matched whatever the letters' case.
    bool plain = true, secured = true;
    for (int i = 0; i < 7; ++i) {
        const int c = std::toupper(static_cast<unsigned char>(magic[i]));
        plain &= c == magic_plain[i];
        secured &= c == magic_secured[i];
    }
    if (!plain && !secured) {
        pc::crt::fclose(f);
        return ReadResult::not_a_game;
    }
    if (progress) progress_open(static_cast<NORMAL*>(parent), "Please wait while loading...", secured ? 11 : 10);
    int step = 0;
    auto advance = [&] {
        if (progress) progress_update(unsigned(++step));
    };

    game_free();
    int failures = 0;
    auto bad = [&failures](bool broken) { failures += broken ? 1 : 0; };
    char stored_name[80];
    failures += bin_read_bytes(stored_name, sizeof stored_name, f);
    failures += bin_read_bytes(game.player_music_on, 4, f);
    failures += bin_read_bytes(game.player_sound_on, 4, f);
    failures += bin_read_u16(&game.auto_save, f);
    if (failures || map_read(f, 0, 1)) {
        pc::crt::fclose(f);
        return ReadResult::failed;
    }
    advance();
    game.city_list = citylist_new();
    citylist_read(game.city_list, f, 1);
    failures += game.city_list->failures;
    advance();
    for (FamilyRecord& family : game.families) {
        failures += bin_read_record(family_codec(), family, f);
        bad(!family_valid(family));
    }
    std::uint16_t current = 0;
    failures += bin_read_u16(&current, f);
    failures += bin_read_u16(&game.game_turn, f);
    bad(current > 3);
    game.current_player = pc::s16(current);
    advance();
    if (!failures) failures += groups_read(f);
    advance();
    if (!failures) failures += map_explored_read(4, f);
    advance();
    std::uint8_t block[politics_block_size];
    if (!failures) {
        failures += bin_read_block84(block, f);
        PoliticsBlock read{};
        pc::record_read(politics_codec(), read, block);
        bad(!politics_block_valid(read));
        politics = read;
    }
    if (!failures) failures += mercs_read(f);
    if (!failures) failures += wars_read(f);
    advance();
    if (!failures) failures += bin_read_bytes(threat_map, sizeof threat_map, f);
    advance();
    std::uint16_t settings[4] = {};
    for (auto& v : settings) failures += bin_read_u16(&v, f);
    game.settings = GameSettingsRecord{pc::s16(settings[0]), pc::s16(settings[1]), pc::s16(settings[2]), pc::s16(settings[3])};
    bad(!settings_valid(game.settings));
    const int turn = game.game_turn & 0x3FF;
    bad((game.game_turn & 0xF800) != 0 || turn < 1 || turn > game.settings.game_length);
    if (!failures) failures += msg_read_file(f);
    advance();
    if (!failures) failures += church_state_read(f);
    advance();
    if (!failures) failures += ai_data_read(f);
    std::uint16_t venice[2] = {};
    failures += bin_read_u16(&venice[0], f) + bin_read_u16(&venice[1], f);
    game.venice_x = pc::s16(venice[0]);
    game.venice_y = pc::s16(venice[1]);
    bad(game.venice_x < 0 || game.venice_x >= world.width || game.venice_y < 0 || game.venice_y >= world.height);
    advance();
    if (!failures && secured) {
        SecurityBlock s{};
        for (auto& code : s.password) failures += bin_read_u16(&code, f);
        failures += bin_read_u16(&s.security_on, f);
        failures += bin_read_u16(&s.checksum, f);
        advance();
        if (!failures) {
            game.security = s;
            game.security.checksum = std::uint16_t(savegame_checksum(&s.checksum, 0));
            if (!game.security.checksum) msgbox_show(nullptr, 1, "WARNING:\nFile fails multiplayer security checksum.");
        }
    } else if (!failures) {
        game.security = SecurityBlock{};
    }
    pc::crt::fclose(f);
    if (failures) return ReadResult::failed;
    // The game is named after the file it came from, so the next save goes
    // where this one came from and nowhere the file's own bytes point.
    std::snprintf(game.game_file_name, sizeof game.game_file_name, "%s", path);
    return ReadResult::ok;
}

// The state a load may change besides what the blocks hold.
struct KeptState {
    bool had_game = false;
    char snapshot[path_buffer_size] = {};
    SecurityBlock security{};
    char file_name[80] = {};
};

bool keep_running_game(KeptState& kept) {
    kept.had_game = game.city_list != nullptr && world.width > 0;
    kept.security = game.security;
    std::memcpy(kept.file_name, game.game_file_name, sizeof kept.file_name);
    if (!kept.had_game) return true;
    if (!fresh_name_in(directories.exe_dir ? path_in_exe_dir("") : "", kept.snapshot, sizeof kept.snapshot))
        return false;
    if (game_file_write(kept.snapshot, false, nullptr) != 0) {
        pc::crt::remove(kept.snapshot);
        return false;
    }
    return true;
}

void restore_running_game(KeptState& kept) {
    if (kept.had_game) {
        ReadResult r = game_file_read(kept.snapshot, false, nullptr);
        if (r != ReadResult::ok) fatal_exit("Critical Error Loading Game.");
    } else {
        game_free();
    }
    game.security = kept.security;
    std::memcpy(game.game_file_name, kept.file_name, sizeof kept.file_name);
}

void drop_kept(KeptState& kept) {
    if (kept.had_game) pc::crt::remove(kept.snapshot);
}

// 0 loaded; else the failures, with the reason shown and the running game
// as it was.
int load(void* parent, const char* name) {
    if (!file_exists(name)) {
        msgbox_show(parent, 1, "Error opening file for load!");
        return 1;
    }
    KeptState kept;
    if (!keep_running_game(kept)) {
        msgbox_show(parent, 1, "Error opening file for load!");
        return 1;
    }
    const ReadResult r = game_file_read(name, true, parent);
    if (r == ReadResult::ok) {
        drop_kept(kept);
        game.all_groups_visible_mask = 0;
        return 0;
    }
    restore_running_game(kept);
    drop_kept(kept);
    msgbox_show(parent, 1, r == ReadResult::not_a_game ? "ERROR: Unknown file format." : "Critical Error Loading Game.");
    return 1;
}

std::uint16_t* crc_table() {
    static std::uint16_t* table = nullptr;
    if (!table) table = crc16_table_build(0x1021);
    if (!table) fatal_exit("Critical memory shortage!");
    return table;
}

}  // namespace

int savegame_write(void* parent, const char* name) {
    char directory[path_buffer_size];
    char temp[path_buffer_size];
    file_directory_of(name, directory, sizeof directory);
    if (has_wildcard(name) || !fresh_name_in(directory, temp, sizeof temp)) {
        msgbox_show(parent, 1, "Error opening file for save!");
        return 1;
    }
    int failures = game_file_write(temp, true, parent);
    if (failures < 0) {
        pc::crt::remove(temp);
        msgbox_show(parent, 1, "Error opening file for save!");
        return 1;
    }
    if (failures) {
        pc::crt::remove(temp);
        return failures;
    }
    return file_commit(temp, name) ? 0 : 1;
}

int savegame_load_file(void* parent, const char* name) { return load(parent, name); }

int savegame_load_pick(void* parent) {
    char name[path_buffer_size] = {};
    if (!filesel_run(parent, "*.gam", name, 0)) return 0;
    if (load(parent, name)) return 0;
    path_chdir_exe();
    return 1;
}

char* savegame_temp_name(char* buffer, int in_program_dir) {
    fresh_name_in(in_program_dir ? path_in_exe_dir("") : "", buffer, path_buffer_size);
    return buffer;
}

int savegame_checksum(std::uint16_t* word, int mode) {
    const std::uint16_t* table = crc_table();
    std::uint16_t crc = 0;
    auto feed = [&](const std::uint8_t* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) crc = crc16_step(table, crc, p[i]);
    };
    // The kinds as the current player sees them, whoever the map's viewer
    // is at the moment (a loaded game has none yet).
    const int cp = game.current_player;
    for (int x = 0; x < world.width; ++x)
        for (int y = 0; y < world.height; ++y) {
            const std::uint32_t v = *grid_cell(world.terrain, x, y);
            std::uint8_t kind = std::uint8_t(v & cell_kind_bits);
            if (v & cell_city) kind = std::uint8_t(kind_city);
            if (cp >= 0 && cp <= 3 && !map_explored_by(cp, x, y)) kind = std::uint8_t(kind_unexplored);
            feed(&kind, 1);
        }
    if (game.city_list) {
        const auto& codec = city_codec_tail(city_form_saved);
        const long damage = pc::record_field_offset(codec, "damage");
        std::vector<std::uint8_t> bytes;
        for (int i = 0; i < game.city_list->count; ++i) {
            bytes = pc::record_encode(codec, game.city_list->cities[i]);
            feed(bytes.data(), std::size_t(damage));
            feed(bytes.data() + damage + 4, bytes.size() - std::size_t(damage) - 4);
        }
    }
    for (int p = 0; p < player_count; ++p) {
        std::vector<std::uint8_t> bytes = pc::record_encode(family_codec(), game.families[p]);
        feed(bytes.data(), family_checked_bytes);
    }
    for (GroupRecord* g = game.group_list; g; g = g->next) {
        const std::uint8_t head[4] = {g->x, g->y, g->owner, g->seen_by};
        feed(head, 4);
        int n = 0;
        for (UnitRecord* u = g->units; u && n < g->unit_count; u = u->next, ++n) {
            const std::uint8_t unit[3] = {u->type, u->owner, u->seen_by};
            feed(unit, 3);
            feed(u->holds, 8);
        }
    }
    std::uint8_t block[church_block_size];
    pc::record_write(politics_codec(), politics, block);
    feed(block, politics_block_size);
    pc::record_write(church_codec(), church, block);
    feed(block, church_block_size);

    if (mode == 1) {
        *word = std::uint16_t((crc >> 8) | (crc << 8));
        return 1;
    }
    const std::uint8_t stored[2] = {std::uint8_t(*word & 0xFF), std::uint8_t(*word >> 8)};
    feed(stored, 2);
    return crc == 0 ? 1 : 0;
}

}  // namespace pirovane
