// The developers' helps in play, each switched on by its hidden code (the
// keyboard manager keeps the codes' bits): capsules by their marks, ending
// and skipping levels, a racket that plays by itself, and lives that never
// run out.
#include <algorithm>

#include "zr/game/data_manifest.h"
#include "zr/game/level.h"
#include "zr/game/program.h"
#include "zr/game/racket.h"
#include "zr/game/sprites.h"
#include "zr/lib/keyboard.h"
#include "zr/lib/mouse.h"
#include "zr/lib/palette.h"

namespace zr {

namespace {

namespace help {
constexpr std::uint8_t spells = 0x01, levels = 0x02, autopilot = 0x04, lives = 0x08;
}
constexpr std::uint8_t scan_f1 = 0x3B, scan_f2 = 0x3C;
constexpr std::int32_t fixed_lives = 9;

bool new_char(std::uint8_t c) { return keyb.current_char == c && keyb.previous_char != c; }
bool new_key(std::uint8_t code) { return keyb.current_code == code && keyb.previous_code != code; }

// Back to a plain racket: the timed modes, the shields, the guns and the
// rest end; the racket's size stays.
void clear_racket_modes() {
    Racket& r = racket;
    r.flags &= racket_flag::dying | racket_flag::appearing;
    r.flags2 = 0;
    r.shield = 0;
    r.ghost_timer = r.dark_timer = r.autopilot_timer = r.mirror_timer = r.freeze_timer = 0;
    r.points_shift = 0;
    set_palette(level_state.files.palette);
    set_racket_size();
    set_mouse_pos(r.x, r.y);
}

void end_level() {
    level_state.bricks_left = 0;
    capsule_list.count = 0;
}

}  // namespace

void run_debug_keys() {
    std::uint8_t bits = keyb.debug_flags;
    if (bits & help::spells) {
        for (int n = 0; n < data::spell_count; ++n) {
            char key = data::capsule_marks[n] == '?' ? 'Q' : data::capsule_marks[n];
            if (new_char(static_cast<std::uint8_t>(key))) release_capsule(n, 0, 160, 100);
        }
        if (new_char('0')) clear_racket_modes();
    }
    if (bits & help::levels) {
        if (new_key(scan_f1)) end_level();
        if (new_key(scan_f2)) {
            // To the decade's last level: its end brings the fight.
            level_state.level = static_cast<std::uint8_t>(level_state.level / 10 * 10 + 9);
            end_level();
        }
    }
    if (bits & help::autopilot) {
        racket.flags |= racket_flag::autopilot;
        racket.autopilot_timer = std::max(racket.autopilot_timer, 1024);
    }
    if (bits & help::lives) level_state.player.lives = fixed_lives * lives_unit;
}

}  // namespace zr
