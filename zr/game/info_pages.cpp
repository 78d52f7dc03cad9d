// The information pages shown from the menu, and the exit show of three
// pictures that runs when the player has quit.
#include <cstdint>

#include "pc/program.h"
#include "zr/game/data_manifest.h"
#include "zr/game/images.h"
#include "zr/game/level.h"
#include "zr/game/menu.h"
#include "zr/lib/bob.h"
#include "zr/lib/digit.h"
#include "zr/lib/files.h"
#include "zr/lib/keyboard.h"
#include "zr/lib/mouse.h"
#include "zr/lib/palette.h"
#include "zr/lib/picture.h"
#include "zr/lib/startup.h"
#include "zr/lib/system_info.h"
#include "zr/lib/text.h"
#include "zr/lib/vbl.h"
#include "zr/lib/vga_draw.h"
#include "zr/lib/video.h"

namespace zr {

namespace {

// The small font gives 31 characters a line from x = 7.
const char* const page_texts[5] = {
    "Welcome to ZARNOLITH, the wall\n"
    "breaker. Sixty walls of bricks\n"
    "stand between you and the\n"
    "monsters that guard every tenth\n"
    "level. Break every brick that\n"
    "can break to clear a wall.\n"
    "\n\n\n\n\n\n"
    "                    Page 1 of 5",
    "HOW TO PLAY\n"
    "\n"
    "Left button: release the ball.\n"
    "Right button: shoot.\n"
    "ESC: lose the racket.\n"
    "P: pause the game.\n"
    "Move the racket while it takes\n"
    "the ball to give it a slide.\n"
    "\n\n\n\n"
    "                    Page 2 of 5",
    "ENEMIES AND SHIELDS\n"
    "\n"
    "Enemies come in by the door at\n"
    "the top. Most of them may be\n"
    "touched; one kind kills a\n"
    "racket without a shield.\n"
    "Shields are caught as spells:\n"
    "a star on the racket shows\n"
    "that shields are left.\n"
    "\n\n\n"
    "                    Page 3 of 5",
    "MOUSE AND SCORES\n"
    "\n"
    "Hold CTRL and click: the left\n"
    "button slows the mouse, the\n"
    "right one speeds it up.\n"
    "A score among the five best\n"
    "lets you type your name in\n"
    "the Hall Of Fame.\n"
    "\n\n\n\n"
    "                    Page 4 of 5",
    "CREDITS\n"
    "\n"
    "Game, pictures and sounds by\n"
    "the Zarnolith team.\n"
    "Thanks to every player who\n"
    "broke a brick with us.\n"
    "\n\n\n\n\n\n"
    "                    Page 5 of 5",
};

constexpr std::uint8_t scan_esc = 1;

// Only the exact value -1 counts as a card; with any other value the pages and the exit show stay
// silent.
bool sound_card() { return system_info.sb_present == -1; }

// The wait of the Hall Of Fame's and the pages': SPACE, a button, ESC or
// the given number of frames.
void wait_for_player(int frames) {
    // Both pause options go off and the SPACE latch goes on, and nothing puts them back on return,
    // so a later screen has to set the options it needs.
    keyb.options &= static_cast<std::uint16_t>(~(keyb_option::hold_to_pause | keyb_option::p_to_pause));
    keyb.options |= keyb_option::space_latch;
    // The latch is emptied first, or a SPACE from an earlier page would end this wait at once.
    keyb.space_latch = 0;
    for (int frame = 0; frame < frames; ++frame) {
        wait_vbl(1 | 2);
        if (keyb.current_char == 'S' && keyb.previous_char != 'S') toggle_digit_mute();
        if (keyb.space_latch) return;
        // The change must leave a button down: going from 0 to 1 ends the wait, letting go from 1
        // to 0 does not, so one click turns one page.
        if (mouse.buttons != mouse.previous_buttons && mouse.buttons != 0) return;
        if (keyb.current_code == scan_esc && keyb.previous_code != scan_esc) return;
    }
}

}  // namespace

void show_info_pages() {
    // The sound stops before the arena is rewound, because a running tune can lie in the memory
    // that the loads below fill again.
    stop_digit();
    files.arena_pointer = files.arena_start;
    fatal_if(load_picture("zr_score.gif"), "zr_score.gif");
    const std::uint8_t* picture = picture_info.pixels;
    const std::uint8_t* palettes = load_data("zr_all.pal", data::palette_file_needed);
    const std::uint8_t* font_file = load_data("zr_font.bob", data::font_file_end);
    if (sound_card()) {
        std::int32_t size = 0;
        const std::uint8_t* tune = load_data("zr_infos.dig", 0, &size);
        play_digit(tune, static_cast<std::uint32_t>(size), 7500, -1);
    }
    fatal_if(Init_vm(1));
    reset_draw_table();
    show_picture(picture, background_page);
    // A palette takes 768 bytes, 256 colours of three bytes each, so this is the second one in the
    // file.
    present_page(palettes + 768);
    for (const char* text : page_texts) {
        // Both pages get the bare picture again, which wipes the text of the page before.
        for (int page : {0, 1}) copy_page(background_page, 0, page, 0, video.page_size);
        int work = video.work, mode = draw_table.mode;
        // The text goes straight onto the page on display, with no flip. The work page and the
        // draw mode are put back after printing, so that later drawing finds them as they were.
        video.work = video.displayed;
        draw_table.mode = draw_mode::direct;
        set_text_window(video.clip_x0, video.clip_y0, video.clip_x1, video.clip_y1);
        set_font(large_font_table.data(), font_file, 0, 17, 23);
        print_text(64, 10, "ZARNOLITH\n");
        set_font(small_font_table.data(), font_file, 0, 10, 13);
        // Every line of a page starts where its first does, inside the frame.
        set_text_window(7, video.clip_y0, video.clip_x1, video.clip_y1);
        print_text(7, 30, text);
        video.work = work;
        draw_table.mode = mode;
        check_library_error();
        // The wait gives no result, so ESC only leaves the current page, just as SPACE or the end
        // of the 2100 frames does.
        wait_for_player(2100);
    }
    stop_digit();
}

void show_exit_pictures() {
    stop_digit();
    fatal_if(Init_vm(1));
    files.arena_pointer = files.arena_start;
    std::uint8_t current[768];
    // The fade starts from the colours now in the DAC, so it does not matter which screen came
    // before.
    read_palette(current);
    fade_palette(current, 0, 63, 8);
    const std::uint8_t* pictures[3];
    static const char* const names[3] = {"zr_pub1.gif", "zr_pub2.gif", "zr_pub3.gif"};
    // All three pictures are loaded before the first is shown, so no file access holds up the
    // show. Each load refills picture_info, so the pixel pointer is copied out at once.
    for (int i = 0; i < 3; ++i) {
        fatal_if(load_picture(names[i]), names[i]);
        pictures[i] = picture_info.pixels;
    }
    if (sound_card()) {
        std::int32_t size = 0;
        const std::uint8_t* tune = load_data("zr_pub.dig", 0, &size);
        play_digit(tune, static_cast<std::uint32_t>(size), 10980, -1);
    }
    // Filling both pages makes it unimportant which of them is on display.
    auto show = [](const std::uint8_t* p) {
        show_picture(p, background_page);
        for (int page : {0, 1}) copy_page(background_page, 0, page, 0, video.page_size);
    };
    // Each picture's palette lies right behind its pixels.
    const std::uint8_t* first_palette = pictures[0] + 64000;
    show(pictures[0]);
    // Colour 1 climbs through the greys from 0 to 63, one step a frame.
    for (int level = 0; level < 64; ++level) {
        set_dac_entry(1, static_cast<std::uint8_t>(level), static_cast<std::uint8_t>(level), static_cast<std::uint8_t>(level));
        wait_vbl(0);
    }
    for (int frame = 0; frame < 350; ++frame) wait_vbl(0);
    for (int i = 0; i < 128; ++i) {
        // Each value serves two passes: passes 0 and 1 give 63, passes 126 and 127 give 0.
        int lower = 63 - i / 2;
        for (int k = 0; k < 128; ++k) {
            const std::uint8_t* c = first_palette + 3 * k;
            // With lower at 30 a component of 40 becomes 10, and one of 20 becomes 0 instead of
            // wrapping round.
            auto dim = [lower](std::uint8_t v) { return static_cast<std::uint8_t>(v > lower ? v - lower : 0); };
            set_dac_entry(static_cast<std::uint8_t>(128 + k), dim(c[0]), dim(c[1]), dim(c[2]));
        }
    }
    std::uint8_t shown[768];
    // The DAC now holds a mix that no palette in memory matches, so it is read back for the fade.
    read_palette(shown);
    fade_palette(shown, 0, -63, 1);
    for (int i = 1; i < 3; ++i) {
        const std::uint8_t* palette = pictures[i] + 64000;
        // The fade before this ended at -63, so the new picture is drawn unseen.
        show(pictures[i]);
        fade_palette(palette, -63, 0, 1);
        for (int frame = 0; frame < 140; ++frame) wait_vbl(0);
        fade_palette(palette, 0, -63, 3);
    }
}

}  // namespace zr
