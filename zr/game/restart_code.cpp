#include "zr/game/restart_code.h"

#include <cstdio>

#include "zr/game/level.h"
#include "zr/game/program.h"

namespace zr {

namespace {

std::uint16_t rotate_left4(std::uint16_t v) { return static_cast<std::uint16_t>(v << 4 | v >> 12); }
std::uint16_t rotate_right4(std::uint16_t v) { return static_cast<std::uint16_t>(v >> 4 | v << 12); }

std::uint32_t parity_of(std::uint32_t lives, std::uint32_t decade) {
    return ((lives >> 1) ^ (lives >> 3) ^ decade ^ (decade >> 1)) & 1;
}
std::uint32_t check_of(std::uint32_t lives, std::uint32_t decade) {
    return ((decade * 4 + restart_check_addend) ^ lives) & 63;
}

}  // namespace

std::uint16_t make_restart_code(std::uint32_t lives, std::uint32_t decade) {
    lives &= 63;
    decade &= 7;
    std::uint32_t v = lives | decade << 6 | parity_of(lives, decade) << 9 | check_of(lives, decade) << 10;
    return rotate_left4(static_cast<std::uint16_t>(v ^ restart_code_mask));
}

const char* encode_restart_code() {
    static char text[5];
    std::int32_t lives = level_state.player.lives / lives_unit;
    std::uint32_t l = static_cast<std::uint32_t>(lives < 0 ? 0 : lives) & 63;
    std::uint32_t d = (level_state.level / 10u) & 7;
    program.start_lives = static_cast<std::int32_t>(l);
    program.restart_decade = static_cast<std::int32_t>(d);
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(make_restart_code(l, d)));
    return text;
}

std::int32_t decode_restart_code(std::uint16_t value) {
    std::uint32_t v = rotate_right4(value) ^ restart_code_mask;
    std::uint32_t lives = v & 63, decade = v >> 6 & 7, parity = v >> 9 & 1, check = v >> 10 & 63;
    // A decade the game does not have (0, or past its sixth monster) is
    // refused like a failed check, so a made-up code cannot start beyond
    // the last level.
    if (check != check_of(lives, decade) || decade < 1 || decade > 6) {
        program.start_lives = 4;
        program.restart_decade = 0;
    } else if (parity == parity_of(lives, decade)) {
        program.start_lives = static_cast<std::int32_t>(lives);
        program.restart_decade = static_cast<std::int32_t>(decade);
    }
    // Wrong only in its parity, the code leaves the start as it was: the
    // answer is that start, so the menu tells what the next game does.
    return program.restart_decade;
}

}  // namespace zr
