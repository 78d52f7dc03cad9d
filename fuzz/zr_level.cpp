// zr's level files as a level uses them. The first byte picks the file the
// rest of the input stands for (the palettes, the bricks, the patterns and
// frame, the fonts, the level records, the balls and spells, the enemies,
// the racket, the status digits, the sound effects, the level's tune), the second the level
// played; the other files are the data set's. The file goes on the disk
// scrambled and ended by its trailer, as the data set's are, so that its
// bytes reach the game's own use of them (the trailer check has its own
// target, zr_data_file). The level is loaded, its wall built and drawn, its
// sprites loaded and a life started; then frames are played on the
// autopilot with the sound effects on, as the game plays them.
#include <array>
#include <map>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_machine.h"
#include "sampledata/zr/data_scrambler.h"
#include "sampledata/zr/zr_art.h"
#include "zr/game/level.h"
#include "zr/game/play.h"
#include "zr/game/program.h"
#include "zr/game/racket.h"
#include "zr/game/sprites.h"
#include "zr/lib/digit.h"
#include "zr/lib/files.h"
#include "zr/lib/lib_error.h"
#include "zr/lib/sound_blaster.h"
#include "zr/lib/startup.h"
#include "zr/lib/system_info.h"
#include "zr/lib/vbl.h"
#include "zr/lib/video.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct DataFile {
    const char* name;
    Bytes (*make)();
};
constexpr std::array<DataFile, 11> level_files = {{
    {"C:\\ZR_ALL.PAL", zrdata::palette_file},
    {"C:\\ZR_BRICK.BOB", zrdata::brick_file},
    {"C:\\ZR_FILL.BOB", zrdata::fill_file},
    {"C:\\ZR_FONT.BOB", zrdata::font_file},
    {"C:\\ZR_LDS.TAB", zrdata::level_file},
    {"C:\\ZR_SPELL.BOB", zrdata::spell_file},
    {"C:\\ZR_NMY.BOB", zrdata::enemy_file},
    {"C:\\ZR_RACK.BOB", zrdata::rack_file},
    {"C:\\ZR_DIGIT.BOB", zrdata::digit_file},
    {"C:\\ZR_MAIN.DIG", zrdata::effect_sounds},
    {"C:\\ZR_LVL.DIG", zrdata::level_tune},
}};

Bytes scrambled(const Bytes& payload) { return zrdata::scramble_data_file(payload, zr::trailer::tag_cod1, 0x5EED5u); }

// The data set, scrambled once.
const std::map<std::string, Bytes>& data_set() {
    static const std::map<std::string, Bytes> files = [] {
        std::map<std::string, Bytes> f;
        for (const DataFile& d : level_files) f[d.name] = scrambled(d.make());
        return f;
    }();
    return files;
}

// The racket's appearing, then the autopilot's serve and the first hits.
constexpr int frames = 200;

void play_frames() {
    for (int frame = 0; frame < frames; ++frame) {
        zr::wait_vbl(0);
        zr::update_racket();
        // The demonstration's autopilot, as the attract mode plays.
        zr::racket.flags |= zr::racket_flag::autopilot;
        zr::update_balls();
        zr::fire_shots();
        zr::racket.flags &= static_cast<std::uint8_t>(~zr::racket_flag::autopilot);
        zr::update_capsules();
        zr::update_effects();
        zr::update_enemies();
        zr::update_brick_regen();
        zr::flush_draw_table(0, 0);
        zr::check_library_error();
        zr::draw_status();
        zr::flip_page();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    fuzz::machine();
    static std::vector<std::uint8_t> arena(350000);
    static const bool sound = [] {
        // The default machine's card, found as the game finds it.
        return zr::detect_sound_blaster() == -1;
    }();
    (void)sound;
    fuzz::begin_input();
    const DataFile& fuzzed = level_files[data[0] % level_files.size()];
    for (const auto& [name, bytes] : data_set())
        if (name != fuzzed.name && !fuzz::keep_file(name.c_str(), bytes)) return 0;
    if (!fuzz::put_file(fuzzed.name, scrambled(Bytes(data + 2, data + size)))) return 0;

    zr::lib_error = 0;
    zr::pending_error = zr::PendingError{};
    zr::files = zr::FileState{};
    zr::files.arena_start = zr::files.arena_pointer = arena.data();
    zr::files.arena_end = arena.data() + arena.size();
    zr::files.data_file_routine = zr::descramble_data_file;
    zr::level_state = zr::LevelState{};
    zr::racket = zr::Racket{};
    zr::ball_list = zr::BallList{};
    zr::effect_list = zr::EffectList{};
    zr::capsule_list = zr::CapsuleList{};
    zr::enemy_list = zr::EnemyList{};
    zr::shot_list = zr::ShotList{};
    zr::program = zr::ProgramState{};
    try {
        zr::Init_vm(1);
        zr::reset_draw_table();
        zr::level_state.level = data[1];
        zr::load_level_files();
        zr::draw_background();
        zr::build_level();
        zr::load_kept_files();
        zr::start_life();
        zr::draw_full_status();
        play_frames();
        // The pause picture, from the fonts' file.
        zr::pause_draw();
    } catch (const pc::ProgramExit&) {
        // The game's fatal exit: a refused file ends it with its name.
    }
    zr::stop_digit();
    fuzz::end_input();
    return 0;
}
