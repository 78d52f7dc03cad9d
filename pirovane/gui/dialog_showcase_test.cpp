// The dialog showcase: a small program that sets the game's look up as the
// game does and runs a dialog of buttons of every style (plain, toggle,
// cycle, owner-drawn, a picture, a greyed one) and a poly-button, on the
// background tile and in the leaf-cornered frame; one button opens a second
// dialog over it. Its script moves, presses, clicks and types; the program
// prints every notification, and with PC_SNAP_DIR set the script leaves
// PNGs of each step for a reviewer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "pc/test_drive.h"
#include "pirovane/testing/program_run_fixture.h"
#include "kits/vdriver/vdriver.h"
#include "pirovane/gui/button.h"
#include "pirovane/gui/dialog.h"
#include "pirovane/testing/gui_fixture.h"
#include "pirovane/gui/music_window.h"
#include "pirovane/gui/normal.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/events.h"
#include "pirovane/platform/files.h"
#include "pirovane/platform/font.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/palette.h"
#include "pirovane/testing/platform_fixture.h"
#include "pirovane/platform/text.h"
#include "pirovane/testing/test_support.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/gui/toolkit_state.h"
#include "sampledata/pirovane/cursor_writer.h"
#include "sampledata/pirovane/font_writer.h"
#include "sampledata/pirovane/picture_writer.h"
#include "sampledata/pirovane/toolkit_art.h"

namespace pirovane {
namespace {

// Runs a small program under a script and compares its exit status and its console text with what
// is expected. The program sets up the screen, the input and the game's look, builds the buttons
// as locals, adds them to a dialog and runs it. While it runs, showcase_proc turns notifications
// into printed lines. The Open button makes it run a second dialog with inner_proc from inside its
// own command handler, so the first loop stands still until the second has ended. The order of the
// printed lines is therefore the order of the messages.
const std::filesystem::path source_dir = std::filesystem::path(PIROVANE_SOURCE_DIR) / "gui";

// Numbering starts at 10, which keeps clear of id 0, the dialog's own procedure in
// dialog_dispatch.
enum Id { buy = 10, music, speed, swatch, arrow, hire, open_box, done, shield, close_box };

// These words, not the button labels, appear in the console text, so changing one means changing
// the expected text too. An unknown id prints as "?".
const char* name_of(GuiArg id) {
    switch (id) {
        case buy: return "Buy";
        case music: return "Sound";
        case speed: return "Pace";
        case swatch: return "Colour";
        case arrow: return "Arrow";
        case hire: return "Hire";
        case open_box: return "Open";
        case done: return "Done";
        case shield: return "Shield";
        case close_box: return "Close";
        default: return "?";
    }
}

// Indexed by the button's value modulo 3, so value 1 draws 82.
const std::uint8_t swatch_colours[3] = {34, 82, 178};

// A shield, 48 by 56, in gold: the poly-button's hit area and highlight.
std::vector<std::uint8_t> shield_mask() {
    // Row by row, 48 bytes to a row, and zero-filled.
    std::vector<std::uint8_t> m(48 * 56);
    for (int y = 0; y < 56; ++y)
        for (int x = 0; x < 48; ++x) {
            // Half a pixel off centre keeps the shape symmetric: x = 0 gives -0.98 and x = 47
            // gives +0.98.
            double dx = (x - 23.5) / 24.0;
            // The upper 28 rows are full width and the rest is half an ellipse. At y = 42 the
            // vertical term is 0.25, which leaves x from 3 to 44 inside.
            bool inside = y < 28 ? true : dx * dx + (y - 28) * (y - 28) / (28.0 * 28.0) <= 1.0;
            // Three pixels at the sides and the top; below row 28 a smaller ellipse marks where
            // the rim begins. At y = 42 that makes x 3 to 6 and 41 to 44 rim.
            bool rim = inside && (x < 3 || x > 44 || y < 3 ||
                                  (y >= 28 && dx * dx + (y - 28) * (y - 28) / (25.0 * 25.0) > 0.82));
            m[std::size_t(y * 48 + x)] = inside ? (rim ? 134 : 131) : 0;
        }
    return m;
}

// x is the middle of the line, not its left end.
void say(int x, int y, const char* text) {
    text_draw_ex(x, y, text, int(std::strlen(text)), toolkit.gui_text_colour, -1, toolkit.gui_hotkey_colour, nullptr, text_centre_x);
}

// Both are filled before the dialog runs, because its paint reads shield_dark through a bare
// pointer.
std::vector<std::uint8_t> shield_pixels, shield_dark;

std::int32_t inner_proc(DIALOG* d, int message, GuiArg a, GuiArg) {
    if (message == msg_paint) {
        say(d->x + d->width / 2, d->y + 24, "Over the first,");
        say(d->x + d->width / 2, d->y + 48, "a deeper tile");
    }
    // Returning 1 stops the dialog from doing more with the command. The code 2 comes back from
    // dialog_run and is printed as "ended 2".
    if (message == msg_command && a == close_box) {
        pc::crt::printf("command %s\n", name_of(a));
        dialog_end(d, 2);
        return 1;
    }
    return 0;
}

std::int32_t showcase_proc(DIALOG* d, int message, GuiArg a, GuiArg b) {
    switch (message) {
        case msg_paint:
            say(d->x + d->width / 2, d->y + 24, "Buttons of the Republic");
            // The picture the shield's hot spot lies on, dark until it
            // has the focus.
            image_put_masked(shield_dark.data(), 460, 160, 48, 56);
            return 0;
        case msg_owner_draw: {
            const auto* p = gui_ptr<const ButtonPaint>(b);
            // The corners are inclusive, hence the - 1. The second fill is inset by four pixels
            // and leaves a border in the swatch colour.
            rect_fill(p->x, p->y, p->x + p->width - 1, p->y + p->height - 1, swatch_colours[p->value % 3]);
            rect_fill(p->x + 4, p->y + 4, p->x + p->width - 5, p->y + p->height - 5, 0);
            text_draw_ex(p->x + p->width / 2, p->y + p->height / 2, "Colour", p->width, toolkit.gui_text_colour, -1,
                         toolkit.gui_hotkey_colour, toolkit.gui_button_font, 0x13);
            return 1;
        }
        case msg_changed:
            // The stepping buttons change; a plain one held down repeats.
            if (a == music || a == speed || a == swatch) pc::crt::printf("changed %s %d\n", name_of(a), int(b));
            else pc::crt::printf("held %s\n", name_of(a));
            return 0;
        case msg_command:
            pc::crt::printf("command %s %d\n", name_of(a), int(b));
            if (a == open_box) {
                // The dialog and its button can be locals because dialog_run returns only when the
                // inner loop is over. The line is printed after that, so it follows "command
                // Close".
                DIALOG inner(nullptr, 2, 10110, 10060, 10150, 10080, 0, 145, 204);
                BUTTON close(&inner, close_box, 10160, 10110, 10050, 10016, 0, 145, 130, "~Close");
                dialog_add(&inner, &close);
                pc::crt::printf("inner dialog: depth %d, ended %d\n", int(inner.depth), dialog_run(&inner, inner_proc));
            }
            if (a == done) dialog_end(d, 1);
            return 0;
        case msg_disabled_clicked:
            // Returning 0 lets the usual warning box follow, which the console shows on the next
            // line.
            pc::crt::printf("disabled %s clicked\n", name_of(a));
            return 0;
        default:
            return 0;
    }
}

int dialog_showcase_main(int, char** argv) {
    path_init(argv);
    video_init(video_detect(0x101), "CHAR1616");
    input_init(input_keyboard | input_mouse | input_timer, 1024);
    mouse_set_move_mask(1);
    testing::game_start_look_set();
    music_window_open();
    // Static because game.corner_pictures keeps the pointer after this function's locals would be
    // gone.
    static std::uint8_t corners[576];
    file_read_exact("leafs.bin", corners, sizeof corners);
    game.corner_pictures = corners;
    // Prints the box's text and answers 1 at once, so the script needs no step to close it.
    msgbox_driver = [](const char* text) {
        pc::crt::printf("message box: %s\n", text);
        return 1;
    };
    mouse_show();

    // In 320 by 200 units: the dialog 260 by 170 at (30, 15).
    DIALOG d(nullptr, 1, 10030, 10015, 10260, 10170, 0, 145, 204);
    const int face = 130;
    BUTTON buy_button(&d, buy, 10050, 10045, 10060, 10016, 0, 145, face, "~Buy");
    BUTTON music_button(&d, music, 10120, 10045, 10070, 10016, button_toggle, 145, face, "~Sound", "~Muted");
    BUTTON speed_button(&d, speed, 10200, 10045, 10070, 10016, button_cycle, 145, face, "~Calm", "Brisk");
    BUTTON swatch_button(&d, swatch, 10050, 10075, 10060, 10020, button_owner_drawn, 145, face, nullptr);
    // The button is handed a bare pointer, so the picture stays in a local declared before it.
    std::vector<std::uint8_t> up = pvdata::arrow_picture(pvdata::Arrow::up);
    BUTTON arrow_button(&d, arrow, 10120, 10077, 16, 16, button_bitmap | button_single_bevel, 0, 0, up.data());
    BUTTON hire_button(&d, hire, 10150, 10075, 10060, 10016, 0, 145, face, "~Hire");
    BUTTON open_button(&d, open_box, 10050, 10150, 10060, 10016, 0, 145, face, "~Open");
    BUTTON done_button(&d, done, 10200, 10150, 10060, 10016, 0, 145, face, "~Done");
    shield_pixels = shield_mask();
    shield_dark = shield_pixels;
    // Zero bytes stay zero, so the dark picture has the same outline as the mask: 134 becomes 148
    // and 131 becomes 129.
    for (std::uint8_t& p : shield_dark)
        if (p) p = p == 134 ? 148 : 129;
    const std::vector<std::uint8_t>& mask = shield_pixels;
    POLYBUTTON shield_button(&d, shield, 10230, 10080, 48, 56, 0x01, 0, 0, mask.data());
    // Sent before the run: the console is to show Pace at 1 and then at 2, which takes more than
    // two states.
    gui_send(&speed_button, msg_setting, 3, 0);
    gui_send(&hire_button, msg_disable, 1, 0);
    // This order, not the ids, sets the Tab order, so the shield comes before Open and Done.
    for (NORMAL* c : std::initializer_list<NORMAL*>{&buy_button, &music_button, &speed_button, &swatch_button,
                                                    &arrow_button, &hire_button, &shield_button, &open_button,
                                                    &done_button})
        dialog_add(&d, c);
    pc::crt::printf("dialog ended %d\n", dialog_run(&d, showcase_proc));
    gui_timer_remove(toolkit.music_window);
    // What the game keeps to its end, given back by this program.
    msgbox_driver = nullptr;
    testing::game_look_end();
    // The test reads this 0 as the run's status.
    pc::crt::exit(0);
}

using pc::test::put;

TEST(DialogShowcase, ClicksEveryKindOfButtonAndEndsWell) {
    pc::test::TempDirectory temp{"pirovane-dialogs"};
    const std::filesystem::path& dir = temp.path;
    testing::game_look_files_put(dir);

    // The disabled warning's box is answered by the showcase's driver, which
    // prints it.
    const testing::ProgramRun run = testing::program_run(dir, source_dir / "dialog_showcase.script", 60,
                                                         dialog_showcase_main, [] { boxes_answered_by_tests = true; });
    // The pointer set by the program must not carry over into later tests.
    game.corner_pictures = nullptr;
    EXPECT_EQ(run.status, 0);
    // For a stepping button "changed" comes before "command", both with the new value. The two
    // "held" lines come from one long press on Open, ahead of its single command.
    EXPECT_EQ(run.console, R"(command Buy 0
changed Sound 1
command Sound 1
changed Pace 1
command Pace 1
changed Pace 2
command Pace 2
changed Colour 1
command Colour 1
command Arrow 0
disabled Hire clicked
message box: That Control Is Disabled.
command Shield 1
held Open
held Open
command Open 0
command Close
inner dialog: depth 1, ended 2
command Done 0
dialog ended 1
)");
}

}  // namespace
}  // namespace pirovane
