// Start-up, the title loop and the window frame of the game's look.
#include "pirovane/world/startup.h"

#include <cstdio>
#include <cstring>

#include "pc/program.h"
#include "pirovane/gui/msgbox.h"
#include "pirovane/gui/music_window.h"
#include "pirovane/gui/normal.h"
#include "pirovane/pending.h"
#include "pirovane/screens/market_draw.h"
#include "pirovane/screens/intro.h"
#include "pirovane/screens/new_game_setup.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/events.h"
#include "pirovane/platform/fatal.h"
#include "pirovane/platform/files.h"
#include "pirovane/platform/font.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/palette.h"
#include "pirovane/world/citylist.h"
#include "pirovane/world/cmdline.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/history.h"
#include "pirovane/world/savegame.h"
#include "pirovane/world/newgame.h"
#include "pirovane/world/hub_codes.h"
#include "pirovane/world/turnloop.h"
#include "pirovane/platform/platform_state.h"
#include "pirovane/gui/toolkit_state.h"

namespace pirovane {

bool heap_pregrow() {
    // The first block granted is given straight back: the run-time's heap
    // keeps the memory for the rest of the run.
    for (long size = 16000000; size > 500000; size -= 200000) {
        void* p = pc::crt::malloc(std::size_t(size));
        if (p) {
            pc::crt::free(p);
            return true;
        }
    }
    // Reached after 78 refusals, the last of them for 600,000 bytes; the next size, 400,000, fails
    // the loop's test.
    return false;
}

// Draws two lines along each side and leaves an s by s square open at each corner. x2 and y2 lie
// one past the frame: with x1 = 0, x2 = 100 and s = 12 the top lines run from 12 to 87 and the
// right ones stand at 99 and 98.
void window_frame_draw(int x1, int y1, int x2, int y2) {
    int s = platform.char_height == 16 ? 12 : 6;
    mouse_hide();
    for (int i = 0; i < 2; ++i) {
        line_draw(x1 + s, y1 + i, x2 - s - 1, y1 + i, 146);
        line_draw(x1 + i, y1 + s, x1 + i, y2 - s - 1, 146);
    }
    for (int i = 1; i <= 2; ++i) {
        line_draw(x1 + s, y2 - i, x2 - s - 1, y2 - i, 149);
        line_draw(x2 - i, y1 + s, x2 - i, y2 - s - 1, 149);
    }
    // Without the block the corners stay open. The four pictures follow each other in it, top
    // left, top right, bottom left, bottom right; at s = 12 each takes 144 bytes, which makes up
    // the 576 loaded by pirovane_main.
    if (game.corner_pictures) {
        const int at[4][2] = {{x1, y1}, {x2 - s, y1}, {x1, y2 - s}, {x2 - s, y2 - s}};
        for (int k = 0; k < 4; ++k) image_put_masked(game.corner_pictures + k * s * s, at[k][0], at[k][1], s, s);
    }
    mouse_show();
}

namespace {

std::uint8_t* picture_block_load(const char* name, std::size_t bytes) {
    auto* block = static_cast<std::uint8_t*>(heap_alloc_retry(bytes));
    if (!block) fatal_exit("Critical memory shortage!");
    // Zeroed first, so bytes that a short file leaves unfilled are 0 and not old heap contents.
    std::memset(block, 0, bytes);
    file_read_exact(name, block, bytes);  // a short file is not reported
    return block;
}

void history_show() {
    char name[16] = "";
    if (history_name_select_run(name)) player_graph_screen_run(name, 6);
}

// The modem menu of the title; true when a game is to be played.
bool modem_menu(TurnEntry& entry) {
    switch (modem_menu_run()) {
        case modem_game_received:
            entry = TurnEntry::start;
            return true;
        case modem_originate_new:
            game.modem_local_seat = 0;
            entry = TurnEntry::begin;
            return new_game_setup();
        case modem_originate_saved:
            if (!savegame_load_pick(nullptr)) return false;
            modem_game_send();
            modem_player_ask();
            entry = TurnEntry::start;
            return true;
        case modem_answer:
            modem_game_receive();
            if (modem_turn_receive()) return false;
            // Current players 2 and 3 give this side seat 2, the others seat 0, and 2 minus the
            // seat is the other side. With current_player 3 the next line asks about player 0; if
            // that one is not human the line is dropped and play still goes on.
            game.modem_local_seat = game.current_player == 2 || game.current_player == 3 ? 2 : 0;
            if (!player_is_human(2 - game.modem_local_seat)) modem_hang_up();
            entry = TurnEntry::start;
            return true;
        default:
            return false;
    }
}

[[noreturn]] void title_loop() {
    for (;;) {
        // Clearing up stands at the top of the round, so it covers every way back here: a finished
        // game, a refused load, a failed modem menu or the history screen.
        if (game.modem_game) modem_hang_up();
        ai_route_matrix_free();
        std::strcpy(game.game_file_name, "*.gam");
        mouse_hide();
        screen_clear();
        mouse_show();
        TurnEntry entry = TurnEntry::begin;
        switch (title_menu_run()) {
            case title_new_game:
                // A newly set-up game enters the turn loop at begin, a loaded or received one at
                // start; modem_menu makes the same choice through entry.
                if (new_game_setup()) turn_loop(TurnEntry::begin);
                break;
            case title_load_game:
                if (savegame_load_pick(nullptr)) turn_loop(TurnEntry::start);
                break;
            case title_modem:
                if (modem_menu(entry)) turn_loop(entry);
                break;
            case title_history:
                history_show();
                break;
            default:
                fatal_exit("%s", "");
        }
    }
}

}  // namespace

// Control ends in title_loop, which does not return, so there is no return statement. The paths
// are set before the kept files are looked for.
int pirovane_main(int argc, char** argv) {
    if (!heap_pregrow()) {
        pc::crt::puts("Insufficient Extended Memory Available.");
        pc::crt::exit(0);
    }
    path_init(argv);
    bool setup = false;
    if (!command_line_read(argc, argv, &setup)) fatal_exit("Invalid Command Line!");
    // A replace of a file the game keeps that the last run left half-way
    // (a crash, a power cut) is put right before anything reads the file.
    history_recover();
    for (const char* directory : {path_in_exe_dir(""), path_in_start_dir("")}) {
        // A local copy, cut to path_buffer_size, keeps the directory text from changing while
        // savegame_recover runs.
        char in[path_buffer_size];
        std::snprintf(in, sizeof in, "%s", directory);
        savegame_recover(in);
    }
    snd_config_ensure(setup ? 1 : 0);
    // The PC BIOS keeps its count of timer ticks at this address, so runs started at different
    // moments draw different random numbers.
    pc::crt::srand(pc::mem_read32(0x46C));
    // Only -1 asks for detection; another index goes to video_init as it stands. A detection
    // result of 0 ends the program.
    if (game.video_mode_index == -1) {
        game.video_mode_index = video_detect(257);
        if (game.video_mode_index == 0) fatal_exit("Game requires 512k SVGA card to run.  Try loading VESA driver.");
    }
    video_init(game.video_mode_index, "CHAR1616");
    game.goods_picture_size = 1024;
    if (game.digital_switch) snd_digital_start();
    if (game.music_switch) snd_music_start();
    input_init(0x106, 1024);
    mouse_set_move_mask(1);
    palette_load("Pirovane.Pal", platform.game_palette);
    palette_set(platform.game_palette);
    // Worked out from the palette in memory, so it has to follow palette_load.
    palette_shade_table(platform.game_palette, platform.grey_remap_table, 43);
    toolkit.gui_button_font = font_load("char610");
    toolkit.gui_picture_prefix = "BG";
    msgbox_set_icon_size(64, 64);
    toolkit.gui_hotkey_colour = 134;
    music_window_open();
    game.unit_pictures = picture_block_load("Units.bin", 18432);
    game.flag_pictures = picture_block_load("sm_flags.bin", 4608);
    game.guard_pictures = picture_block_load("Guard.bin", 512);
    game.corner_pictures = picture_block_load("leafs.bin", 576);
    coin_pictures_load();
    toolkit.gui_text_colour = 145;
    toolkit.gui_label_colours[0] = toolkit.gui_label_colours[1] = 145;
    toolkit.gui_back_colour = 0;
    // window_frame_draw has 146 and 149 written in as well; change both places together, or frames
    // and bevels no longer match.
    toolkit.gui_bevel_light = 146;
    toolkit.gui_bevel_corner = 148;
    toolkit.gui_bevel_dark = 149;
    toolkit.gui_open_hook = nullptr;
    toolkit.gui_frame_painter = window_frame_draw;
    intro_run();
    mouse_show();
    title_loop();
}

}  // namespace pirovane
