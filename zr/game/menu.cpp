/*
 * Takes the program from its start to its exit, with the title and the main menu on the way.
 * zr_main checks the machine, reserves the arena and calls run_game, which goes from the menu to
 * the chosen screen and back until menu.quit is set. Within the menu a click, a key or the end of
 * the help texts sets menu.choice, and that ends the frame loop. The menu's files lie in the
 * shared arena, so run_main_menu rewinds it and loads them again on each visit.
 */
#include "zr/game/menu.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/program.h"
#include "zr/game/data_manifest.h"
#include "zr/game/level.h"
#include "zr/game/program.h"
#include "zr/game/restart_code.h"
#include "zr/game/scores.h"
#include "zr/lib/bob.h"
#include "zr/lib/digit.h"
#include "zr/lib/files.h"
#include "zr/lib/keyboard.h"
#include "zr/lib/memory.h"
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

MenuState menu;

namespace {

constexpr std::uint8_t scan_esc = 1, scan_backspace = 14, scan_return = 28, scan_space = 0x39, scan_ctrl = 0x1D;
constexpr std::int32_t help_frames = 350;
constexpr std::int32_t line_x = 16, line_y = 218;

const char* const version_line = "ZARNOLITH  version 1.0";
// The help line holds 33 characters.
const char* const help_texts[10] = {
    "Welcome to ZARNOLITH!",
    "Made by the Zarnolith team, 1995.",
    "Click PLAY, or wait for a demo.",
    "CTRL + click: mouse speed.",
    "Press S to switch the sound.",
    "ESC or the x corner quits.",
    "Beat a monster: get a code.",
    "A code starts at its decade.",
    "SPACE, 4 digits, RETURN: code.",
    "Mind the cracked bricks!",
};
const char* const code_prompt = "Restart code: ";
const char* const code_accepted = "Code accepted: good luck!";
const char* const code_rejected = "Wrong code: back to level 1.";

// These pointers lead into the arena and hold only until another screen rewinds it; run_main_menu
// sets them before its loop uses them.
const std::uint8_t* menu_font = nullptr;
const std::uint8_t* menu_picture = nullptr;
const std::uint8_t* colour_strip = nullptr;
std::int32_t strip_length = 0;
char announcement[64];

bool sound_card() { return system_info.sb_present == -1; }
// True only while the code differs from the previous one, so a held key counts once.
bool new_code(std::uint8_t code) { return keyb.current_code == code && keyb.previous_code != code; }
// Any change that leaves one of the two lowest bits set counts, so letting go of one button while
// the other is held, 3 to 1, is a press too.
bool buttons_pressed() { return mouse.buttons != mouse.previous_buttons && (mouse.buttons & 3) != 0; }
std::int32_t pointer_x() { return mouse.x[7]; }
std::int32_t pointer_y() { return mouse.y[7]; }

void sound_toggle() {
    if (keyb.current_char == 'S' && keyb.previous_char != 'S') toggle_digit_mute();
}

constexpr auto menu_font_table = data::menu_font_table();
constexpr auto pointer_list = data::pointer_list();

void use_menu_font() { set_font(menu_font_table.data(), menu_font, 1, 1, 3); }

void show_menu_line(const std::string& text) {
    menu.line = text;
    // Rows 215 to 239 are first taken from the background, so a short line leaves nothing of a
    // longer one. Both pages need it, since the menu flips between them every frame.
    copy_block(background_page, 0, 215, video.clip_x1, 239, 0, 0, 215);
    copy_block(background_page, 0, 215, video.clip_x1, 239, 1, 0, 215);
    for (int page : {0, 1})
        on_page(page, [&] {
            use_menu_font();
            set_text_window(line_x, line_y, video.clip_x1, video.clip_y1);
            print_text(line_x, line_y, text.c_str());
        });
}

void test_menu_zones() {
    bool pressed = buttons_pressed();
    // ESC or a press in the top left corner wins over the zones. quit ends the loop in run_game,
    // choice the one in run_main_menu, so both must be set.
    if (new_code(scan_esc) || (pressed && pointer_x() <= video.clip_x0 && pointer_y() <= video.clip_y0)) {
        menu.quit = 255;
        menu.choice = menu_choice::quit;
        return;
    }
    static const std::int32_t tops[4] = {70, 111, 151, 191};
    for (int zone = 0; zone < 4; ++zone) {
        // The limits themselves lie outside: the first zone covers x 92 to 221 and y 71 to 92. A
        // click with CTRL held is left to the mouse speed and chooses nothing.
        bool inside = pointer_x() > 91 && pointer_x() < 222 && pointer_y() > tops[zone] && pointer_y() < tops[zone] + 23;
        if (inside && !key_held(scan_ctrl) && pressed) menu.choice = static_cast<std::uint32_t>(zone + 1);
    }
}

void cycle_menu_colours() {
    // The window is 32 colours wide, so the strip must be longer than that for it to move at all.
    if (!colour_strip || strip_length <= 32) return;
    for (int i = 0; i < 32; ++i) {
        const std::uint8_t* c = colour_strip + 3 * (menu.strip_colour + i);
        set_dac_entry(static_cast<std::uint8_t>(192 + i), c[0], c[1], c[2]);
    }
    // The window moves one colour every second frame. A strip of 40 colours gives the starts 0 to
    // 7 and then 0 again.
    if (--menu.cycle_countdown <= 0) {
        menu.cycle_countdown = 2;
        if (++menu.strip_colour >= strip_length - 32) menu.strip_colour = 0;
    }
}

void show_code_text() { show_menu_line(std::string(code_prompt) + menu.code); }

}  // namespace

// Returns whether the key was used, so that the caller redraws the line only then. A position of
// -1 tells it that the entry is over.
bool code_entry_key(std::uint8_t scan, std::uint8_t character) {
    if (scan == scan_backspace) {
        if (menu.code_position > 0) --menu.code_position;
        menu.code[menu.code_position] = 0;
        return true;
    }
    // RETURN is taken at any length; a short code such as 1F is then read as 001F.
    if (scan == scan_return) {
        menu.code_position = -1;
        return true;
    }
    bool digit = (character >= '0' && character <= '9') || (character >= 'A' && character <= 'F');
    if (!digit) return false;
    menu.code[menu.code_position] = static_cast<char>(character);
    menu.code[menu.code_position + 1] = 0;
    // The position stops at 3, so a fifth digit replaces the fourth: 1, 2, 3, 4, 5 leaves 1235.
    // The end mark never goes beyond index 4.
    if (menu.code_position < 3) ++menu.code_position;
    return true;
}

void update_menu_line() {
    if (!menu.code_entry && new_code(scan_space)) {
        menu.code_entry = true;
        std::memset(menu.code, 0, sizeof menu.code);
        menu.code_position = 0;
        show_code_text();
        return;
    }
    // While a code is being typed the help countdown stands still, so no demo can start in the
    // middle of it.
    if (menu.code_entry) {
        if (keyb.current_code != 0 && keyb.current_code != keyb.previous_code &&
            code_entry_key(keyb.current_code, keyb.current_char)) {
            if (menu.code_position == -1) {
                // Four hexadecimal digits at most, so the value fits into 16 bits.
                auto value = static_cast<std::uint16_t>(std::strtoul(menu.code, nullptr, 16));
                show_menu_line(decode_restart_code(value) != 0 ? code_accepted : code_rejected);
                menu.code_entry = false;
                menu.help_countdown = help_frames;
            } else {
                show_code_text();
            }
        }
        return;
    }
    // A countdown of 0 gets past this test on the first call, which is how the menu shows a help
    // line at once.
    if (--menu.help_countdown > 0) return;
    menu.help_countdown = help_frames;
    // With a code to show, index 10 is the announcement; without one, reaching index 10 already
    // starts the demo.
    int count = program.code_shown ? 11 : 10;
    if (++menu.help_index >= count) {
        program.attract_mode = 1;
        menu.choice = menu_choice::play;
        menu.help_index = 0;
    }
    show_menu_line(menu.help_index < 10 ? help_texts[menu.help_index] : announcement);
}

void show_title() {
    stop_digit();
    files.arena_pointer = files.arena_start;
    fatal_if(load_picture("zr_tit.gif"), "zr_tit.gif");
    const std::uint8_t* picture = picture_info.pixels;
    const std::uint8_t* palette = picture_info.palette;
    if (sound_card()) {
        std::int32_t size = 0;
        const std::uint8_t* tune = load_data("zr_tit.dig", 0, &size);
        play_digit(tune, static_cast<std::uint32_t>(size), 8000, 0);
    }
    fatal_if(Init_vm(5));
    // The colours are taken down before the picture is drawn, so it is seen only as the next fade
    // brings it up.
    fade_palette(palette, 0, -63, 1);
    show_picture(picture, 0);
    show_page(0);
    fade_palette(palette, -63, 0, 1);
    keyb.options &= static_cast<std::uint16_t>(~(keyb_option::hold_to_pause | keyb_option::p_to_pause));
    keyb.space_latch = 0;
    for (;;) {
        wait_vbl(1 | 2);
        sound_toggle();
        change_mouse_speed();
        if (keyb.space_latch || buttons_pressed() || new_code(scan_esc)) break;
        // With a card the title ends with its tune; without one it waits for the player, however
        // long that takes.
        if (sound_card() && !digit.playing) break;
    }
    fade_palette(palette, 0, 63, 3);
    stop_digit();
}

void run_main_menu() {
    stop_digit();
    files.arena_pointer = files.arena_start;
    fatal_if(load_picture("zr_menu.gif"), "zr_menu.gif");
    menu_picture = picture_info.pixels;
    const std::uint8_t* palette = picture_info.palette;
    menu_font = load_data("zr_menu.bob", data::menu_file_end);
    if (sound_card()) {
        std::int32_t size = 0;
        const std::uint8_t* tune = load_data("zr_menu.dig", 0, &size);
        play_digit(tune, static_cast<std::uint32_t>(size), 8000, -1);
    }
    std::int32_t palette_size = 0;
    const std::uint8_t* all = load_data("zr_all.pal", data::palette_file_needed, &palette_size);
    // Four palettes of 768 bytes come first and the strip takes the rest: 300 bytes behind them
    // make 100 colours.
    colour_strip = all + 3072;
    strip_length = std::max(0, (palette_size - 3072) / 3);
    fatal_if(Init_vm(2));
    // The screen stays black until present_page sets the palette, so the building of the menu is
    // not seen.
    black_palette();
    show_picture(menu_picture, background_page);
    // The version line goes onto the background page, so present_page carries it to both shown
    // pages and erasing the pointer does not remove it.
    on_page(background_page, [] {
        use_menu_font();
        set_text_window(video.clip_x0, video.clip_y0, video.clip_x1, video.clip_y1);
        print_text(16, 54, version_line);
    });
    present_page(palette);
    // The lower limit of 196 keeps the pointer's position above the help line, yet still inside
    // the fourth zone, which begins at 192.
    set_mouse_box(video.clip_x0, video.clip_y0, video.clip_x1, 196);
    AnimState pointer{};
    menu.strip_colour = 0;
    menu.cycle_countdown = 2;
    menu.help_countdown = 0;
    menu.code_entry = false;
    // The announcement gets its own 350 frames before the help texts go on.
    if (program.code_shown) {
        std::snprintf(announcement, sizeof announcement, "Your restart code: %04X",
                      static_cast<unsigned>(make_restart_code(static_cast<std::uint32_t>(program.start_lives),
                                                              static_cast<std::uint32_t>(program.restart_decade))));
        show_menu_line(announcement);
        menu.help_countdown = help_frames;
    }
    // The SPACE latch goes off too, since the menu looks for SPACE by its scan code to open the
    // code entry.
    keyb.options &= static_cast<std::uint16_t>(
        ~(keyb_option::hold_to_pause | keyb_option::p_to_pause | keyb_option::space_latch | keyb_option::hidden_codes));
    menu.choice = menu_choice::none;
    keyb.space_latch = 0;
    reset_draw_table(draw_mode::record);
    while (menu.choice == menu_choice::none) {
        wait_vbl(1 | 2);
        sound_toggle();
        change_mouse_speed();
        // The pointer is only listed here; flush_draw_table draws it on the hidden page and the
        // flip then shows it.
        list_bob(menu_font + step_anim(pointer_list.data(), pointer), pointer_x(), pointer_y());
        test_menu_zones();
        cycle_menu_colours();
        update_menu_line();
        flush_draw_table(0, 0);
        check_library_error();
        flip_page();
    }
    stop_digit();
}

void run_game() {
    // Both states are reset once, before the loop, so this function carries what a game leaves in
    // program over to the next menu.
    menu = MenuState{};
    program = ProgramState{};
    show_title();
    while (menu.quit == 0) {
        run_main_menu();
        switch (menu.choice) {
            case menu_choice::play:
                play_game();
                last_score = static_cast<std::uint32_t>(level_state.player.score);
                show_hall_of_fame();
                break;
            case menu_choice::hall_of_fame:
                // Coming from the menu there is no new result, so the score of an earlier game
                // must not stay here.
                last_score = 0;
                show_hall_of_fame();
                break;
            case menu_choice::information: show_info_pages(); break;
            case menu_choice::ordering: show_order_screen(); break;
            default: break;
        }
    }
    // A failed save is only noted, with the file's name, and the exit pictures still run.
    if (LibErrorCode e = save_scores()) note_after_exit(e, score_file_name);
    keyb.options = 0;
    show_exit_pictures();
}

int zr_main(int, char**) {
    // The 350000 here is also the size reserved for the arena below, so the two have to change
    // together.
    if (check_system(8000, 350000, check::all) != 0 || check_requirements(7) != 0) exit_with_error(0);
    if (system_info.windows_present) {
        pc::crt::printf("Sorry: This version does NOT work under Windows\n");
        exit_with_error(0);
    }
    install_managers(-1, -1, 0, -1);
    auto* arena = static_cast<std::uint8_t*>(reserve_X_mem(350000));
    if (!arena) exit_with_error(memory.xmem_error);
    files.arena_start = files.arena_pointer = arena;
    files.arena_end = arena + 350000;
    // The routine must be in place before run_game loads the first data file.
    files.data_file_routine = descramble_data_file;
    digit.cut = -1;
    // Saved scores are read once, before the first screen, after a save
    // that an earlier run did not finish is put right.
    recover_scores();
    load_scores();
    reset_draw_table();
    run_game();
    // Code 0 is the normal end. No return follows, so this call must not come back.
    exit_with_error(0);
}

}  // namespace zr
