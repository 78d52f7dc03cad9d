// The ordering page: the prices and how to order, printed over its picture,
// a cycling colour strip, and P to print the order form through the
// command interpreter.
#include <cstdint>
#include <vector>

#include "pc/program.h"
#include "zr/game/data_manifest.h"
#include "zr/game/level.h"
#include "zr/game/menu.h"
#include "zr/game/program.h"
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
#include "zr/lib/video.h"

namespace zr {

namespace {

// 32 characters a line, twelve lines above the colour band.
const char* const order_text =
    "HOW TO ORDER ZARNOLITH\n"
    "\n"
    "Full edition ........... $29\n"
    "With the hint book ..... $39\n"
    "\n"
    "Card orders: 1-555-0137\n"
    "Fax: 1-555-0138\n"
    "Brickworks Software,\n"
    "12 Mortar Lane, Wallington 4410\n"
    "\n"
    "P prints the order form\n"
    "(PRINTORD.BAT).";

constexpr std::uint8_t scan_esc = 1, scan_space = 0x39;

bool sound_card() { return system_info.sb_present == -1; }
// True only in the frame where the code appears, so a key held down counts once.
bool new_code(std::uint8_t code) { return keyb.current_code == code && keyb.previous_code != code; }

constexpr auto menu_font_table = data::menu_font_table();

// The page's strip: seven ramps of 64 colours; dark is 32, full 63.
const PaletteRamp order_ramps[] = {
    {192, 255, {0, 0, 63}, {0, 0, 0}},    {192, 255, {0, 0, 0}, {63, 0, 0}},   {192, 255, {63, 0, 0}, {0, 0, 0}},
    {192, 255, {0, 0, 0}, {0, 0, 32}},    {192, 255, {0, 0, 32}, {32, 0, 0}},  {192, 255, {32, 0, 0}, {0, 0, 63}},
    {192, 255, {0, 0, 63}, {0, 0, 0}},    {-1, 0, {0, 0, 0}, {0, 0, 0}},
};
// Seven ramps of 64 colours; this must match order_ramps, since the buffer is sized by it and
// build_colour_ramps does not check the room.
constexpr int strip_colours = 448;

// Shows the page from the top (a file that cannot be loaded ends the game).
void start_page(std::vector<std::uint8_t>& strip) {
    fatal_if(Init_vm(2));
    // Every call loads from the start of the arena again, so pointers from an earlier call are
    // overwritten. That is what lets the page be built anew after printing.
    files.arena_pointer = files.arena_start;
    fatal_if(load_picture("zr_order.gif"), "zr_order.gif");
    const std::uint8_t* picture = picture_info.pixels;
    const std::uint8_t* palette = picture_info.palette;
    const std::uint8_t* font_file = load_data("zr_menu.bob", data::menu_file_end);
    const std::uint8_t* palettes = load_data("zr_all.pal", data::palette_file_needed);
    if (sound_card()) {
        std::int32_t size = 0;
        const std::uint8_t* tune = load_data("zr_pub.dig", 0, &size);
        play_digit(tune, static_cast<std::uint32_t>(size), 10980, -1);
    }
    black_palette();
    reset_draw_table();
    show_picture(picture, background_page);
    // The text goes straight onto the background page; the work page and draw mode are put back
    // afterwards for the code that follows.
    int work = video.work, mode = draw_table.mode;
    video.work = background_page;
    draw_table.mode = draw_mode::direct;
    set_font(menu_font_table.data(), font_file, 1, 1, 3);
    set_text_window(video.clip_x0 + 6, video.clip_y0 + 4, video.clip_x1 - 6, video.clip_y1 - 2);
    print_text(8, 8, order_text);
    video.work = work;
    draw_table.mode = mode;
    present_page(palette);
    // The range becomes entries 1 to 191, apart from 192 to 255, which show_order_screen writes
    // itself for the strip. It stays set until that function restores the full range.
    video.first_entry = 1;
    video.entry_count = 191;
    fade_palette(palette, 0, -63, 3);
    fade_palette(palettes + 2304, -63, 0, 3);
    set_mouse_box(video.clip_x0, video.clip_y0, video.clip_x1, 196);
    keyb.options &= static_cast<std::uint16_t>(
        ~(keyb_option::hold_to_pause | keyb_option::p_to_pause | keyb_option::space_latch | keyb_option::hidden_codes));
    strip.assign(3 * strip_colours, 0);
    build_colour_ramps(order_ramps, strip.data());
}

}  // namespace

void build_colour_ramps(const PaletteRamp* ramps, std::uint8_t* buffer) {
    // Both indices are tested before a ramp is used, so a table without an end mark would be read
    // past its end.
    for (const PaletteRamp* r = ramps; r->first >= 0 && r->first <= 255 && r->last >= 0 && r->last <= 255; ++r) {
        // Both ends count: 10 to 13 gives 4 colours, 5 to 4 gives 2 with a step of -1. Equal
        // indices give one colour, the start.
        int n = (r->last > r->first ? r->last - r->first : r->first - r->last) + 1;
        int step = r->last >= r->first ? 1 : -1;
        for (int i = 0; i < n; ++i) {
            std::uint8_t c[3];
            // The product is formed before the division, which drops the fraction towards zero.
            // From 63 to 0 over 64 colours, i = 1 still gives 63, i = 2 gives 62 and i = 63 gives
            // 1.
            for (int k = 0; k < 3; ++k) c[k] = static_cast<std::uint8_t>(r->start[k] + (r->end[k] - r->start[k]) * i / n);
            if (buffer) {
                // In a buffer the indices set only the length of a ramp; its colours follow the
                // previous ramp's whatever the direction.
                for (int k = 0; k < 3; ++k) *buffer++ = c[k];
            } else {
                set_dac_entry(static_cast<std::uint8_t>(r->first + step * i), c[0], c[1], c[2]);
            }
        }
    }
}

void print_order_form() {
    // Remembers which managers were installed, so that only those are removed before the batch
    // file runs and only those are installed again after it. The video mode is handed back last
    // and taken again first.
    bool had_vbl = vbl_manager_installed(), had_keyb = keyb_manager_installed(), had_digit = digit_manager_installed();
    set_digit_mute(0);
    if (had_vbl) Remove_vbl_manager();
    if (had_keyb) Remove_keyb_manager();
    if (had_digit) Remove_digit_manager();
    restore_video_mode();
    // What the batch file answers does not matter to the game.
    pc::crt::spawnl(pc::crt::P_WAIT, "printord.bat", "printord.bat", "", nullptr);
    black_palette();
    save_video_mode();
    if (had_vbl) Init_vbl_manager(0);
    if (had_keyb) Init_keyb_manager(0);
    if (had_digit) Init_digit_manager(0);
    set_digit_mute(-1);
}

void show_order_screen() {
    stop_digit();
    std::vector<std::uint8_t> strip;
    start_page(strip);
    int colour = 0, countdown = 10;
    for (;;) {
        wait_vbl(1 | 2);
        if (keyb.current_char == 'P' && keyb.previous_char != 'P') {
            stop_digit();
            print_order_form();
            // Printing has changed the video mode and removed the managers' work, so the page is
            // loaded, drawn and faded in again, with the strip at its first colour.
            start_page(strip);
            colour = 0;
            continue;
        }
        if (keyb.current_char == 'S' && keyb.previous_char != 'S') toggle_digit_mute();
        change_mouse_speed();
        for (int i = 0; i < 64; ++i) {
            // A window of 64 colours slides along the strip. The highest start is 383, so the last
            // colour read is 383 + 63 = 446, inside the 448.
            const std::uint8_t* c = strip.data() + 3 * (colour + i);
            set_dac_entry(static_cast<std::uint8_t>(192 + i), c[0], c[1], c[2]);
        }
        if (--countdown <= 0) {
            countdown = 10;
            // The last ramp equals the first, so the window at 384 would look just like the one at
            // 0, and the jump back cannot be seen. One step is made every ten passes.
            if (++colour >= strip_colours - 64) colour = 0;
        }
        bool left = mouse.buttons != mouse.previous_buttons && (mouse.buttons & 1);
        if (new_code(scan_space) || new_code(scan_esc) || left) break;
    }
    // Gives later fades and palette changes the whole palette again after start_page narrowed it.
    video.first_entry = 0;
    video.entry_count = 256;
    stop_digit();
}

}  // namespace zr
