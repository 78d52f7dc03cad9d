/*
 * Shows three full-screen steps in order, each waiting on the timer while it polls for input, and
 * goes no further after the first one that reports a skip. However the steps end, the screen is
 * faded out and cleared, the game's palette is set again and the song stopped. One palette buffer
 * passes through all the steps, so each fade out starts from the colours the step before it
 * loaded.
 */
#include "pirovane/screens/intro.h"

#include "pirovane/gui/normal.h"
#include "pirovane/pending.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/events.h"
#include "pirovane/platform/flc_player.h"
#include "pirovane/platform/palette.h"
#include "pirovane/platform/pcx.h"
#include "pirovane/platform/timer.h"
#include "pirovane/platform/video.h"
#include "pirovane/platform/platform_state.h"

namespace pirovane {

namespace {

constexpr int fade_steps = 127;
constexpr int logo_music = 11;

// Each step returns false when the player asked to skip the rest.
bool title_picture(std::uint8_t* palette) {
    palette_black();
    palette_load("qvr.PAL", palette);
    screen_clear();
    music_track_play(logo_music);
    pcx_draw_at("qvr.PCX", 0, 0);
    palette_fade_in(palette, fade_steps);
    return wait_ticks_or_input(500);
}

bool animation(std::uint8_t* palette) {
    palette_fade_out(palette, fade_steps);
    palette_black();
    rect_fill(0, 0, platform.screen_width - 1, platform.screen_height - 1, 255);
    palette_load("VUQ-117.PAL", palette);
    FlcPlayer player{};
    // A file that does not open costs only the picture: the blank screen stays for the wait below
    // and the intro goes on.
    if (flc_open(&player, "vuq-117.flc", 250000, 500000, 0, 0) == flc_done) {
        flc_center(&player);
        int result = flc_play(&player, nullptr, 0, 0);
        flc_close(&player);
        // A negative result counts as a skip; the player is closed before this return.
        if (result < 0) return false;
    }
    return wait_ticks_or_input(400);
}

bool letter(std::uint8_t* palette) {
    palette_fade_out(palette, fade_steps);
    screen_clear();
    snd_song_play("PAVANA.MID");
    palette_load("PIROVANE.PAL", palette);
    pcx_draw_at("LETTERM.PCX", 0, 20);
    palette_fade_in(palette, fade_steps);
    if (!wait_ticks_or_input(500)) return false;
    pcx_draw_at("LETTER.PCX", 4, 20);
    // Nothing follows the letter, so it does not matter whether time or input ended this wait.
    wait_ticks_or_input(2000);
    return true;
}

}  // namespace

int wait_ticks_or_input(std::uint32_t n) {
    std::uint32_t start = platform.timer_ticks;
    // With n at 0 this returns 1 without looking at the input. Messages other than the three
    // tested are fetched and dropped.
    while (platform.timer_ticks - start < n) {
        NORMAL* window = nullptr;
        int message = 0, a = 0, b = 0;
        if (event_get(&window, &message, &a, &b) &&
            (message == msg_key_down || message == msg_left_down || message == msg_right_down))
            return 0;
    }
    return 1;
}

void intro_run() {
    std::uint8_t palette[768] = {};
    if (title_picture(palette) && animation(palette)) letter(palette);
    palette_fade_out(palette, fade_steps);
    screen_clear();
    palette_set(platform.game_palette);
    snd_song_stop();
}

}  // namespace pirovane
