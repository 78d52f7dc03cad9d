// The toolkit showcase: a small program that starts the display and the
// toolkit's look as the game does and shows every control kind in one
// dialog (buttons of each style, WORLD.MAP's cities in a list with its
// scroll bar, edit fields with a masked and two chained ones, a scroll
// bar), then a Yes/No/Cancel box with its icon, the progress window and the
// file selector over the test drive; Ctrl+Alt+Del in a second run of the
// dialog brings up the real question. The notifications are printed. Run
// with PC_SNAP_DIR set, its script leaves PNGs for a reviewer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "kits/vdriver/vdriver.h"
#include "pc/test_drive.h"
#include "pirovane/testing/program_run_fixture.h"
#include "pirovane/gui/button.h"
#include "pirovane/gui/dialog.h"
#include "pirovane/gui/edit.h"
#include "pirovane/gui/filesel.h"
#include "pirovane/testing/gui_fixture.h"
#include "pirovane/gui/caret.h"
#include "pirovane/gui/listbox.h"
#include "pirovane/gui/msgbox.h"
#include "pirovane/gui/progress.h"
#include "pirovane/gui/scroll.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/events.h"
#include "pirovane/platform/files.h"
#include "pirovane/platform/font.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/palette.h"
#include "pirovane/testing/platform_fixture.h"
#include "pirovane/platform/text.h"
#include "pirovane/platform/timer.h"
#include "pirovane/testing/test_support.h"
#include "pirovane/world/citylist.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/mapfile.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/gui/toolkit_state.h"
#include "sampledata/pirovane/cursor_writer.h"
#include "sampledata/pirovane/font_writer.h"
#include "sampledata/pirovane/historic_world.h"
#include "sampledata/pirovane/map_writer.h"
#include "sampledata/pirovane/picture_writer.h"
#include "sampledata/pirovane/toolkit_art.h"

namespace pirovane {
namespace {

// The script that drives the run lies beside the sources and is read from there, while the game
// data go into a temporary directory.
const std::filesystem::path source_dir = std::filesystem::path(PIROVANE_SOURCE_DIR) / "gui";

// Each control gets one of these as its id, and it comes back as a in the messages, which is how
// showcase_proc tells the controls apart.
enum Ids {
    id_sail = 1, id_flag, id_wind, id_knob, id_trade, id_colour, id_small,
    id_cities = 10, id_captain, id_password, id_log1, id_log2, id_bearing,
    id_done = 20,
};

// The latest notification, kept after it is printed so that a repaint of the dialog can draw it
// again.
char last_note[80] = "";

// Formats into last_note, cutting what passes 79 characters, and prints the line to the console
// that the test reads back afterwards. Drawing it is left to show_note.
void note(const char* what, GuiArg a, GuiArg b) {
    std::snprintf(last_note, sizeof last_note, "%s from %ld: %ld", what, long(a), long(b));
    pc::crt::printf("%s\n", last_note);
}

// The strip is filled before the text is drawn, or a short note would leave the end of a longer
// one standing. For the dialog at 16,16 with height 448 the strip starts at x 40, y 424. The mouse
// pointer is hidden meanwhile so that the drawing does not run into it.
void show_note(DIALOG* d) {
    mouse_hide();
    rect_fill(d->x + 24, d->y + d->height - 40, d->x + 420, d->y + d->height - 24, 0);
    text_draw_ex(d->x + 28, d->y + d->height - 40, last_note, int(std::strlen(last_note)), 145, -1, 134, nullptr, 0);
    mouse_show();
}

void label(int x, int y, const char* text) { text_draw_ex(x, y, text, int(std::strlen(text)), 145, -1, 134, nullptr, 0); }

// The handler dialog_run is given. It reports what the controls send, paints the dialog's own
// texts and draws the one owner-drawn button; other messages get 0.
std::int32_t showcase_proc(DIALOG* d, int message, GuiArg a, GuiArg b) {
    switch (message) {
        case msg_changed:
            note("changed", a, b);
            show_note(d);
            return 0;
        case msg_command:
            // For these fields the text itself is fetched from the control and printed. last_note
            // is not changed here, so the show_note below draws the note before it once more.
            if (a == id_captain || a == id_password || a == id_log1) {
                char text[40];
                // The length passed leaves one byte of the buffer for the terminating zero.
                gui_send(dialog_find(d, int(a)), msg_get_value, sizeof text - 1, gui_arg(text));
                pc::crt::printf("command from %ld: \"%s\"\n", long(a), text);
            } else {
                note("command", a, b);
            }
            show_note(d);
            // Ends the dialog with 1, the number the test looks for after "controls again:".
            if (a == id_done) dialog_end(d, 1);
            return 0;
        // b carries a pointer to the button's place and value. The mask keeps the index within the
        // four colours: value 5 gives 5 & 3 = 1, colour 71.
        case msg_owner_draw: {
            auto* p = gui_ptr<ButtonPaint>(b);
            static const int colours[] = {39, 71, 103, 127};
            mouse_hide();
            rect_fill(p->x, p->y, p->x + p->width - 1, p->y + p->height - 1, colours[p->value & 3]);
            // The length 7 counts the tilde as well as the six letters.
            text_draw_ex(p->x + p->width / 2, p->y + 4, "C~olour", 7, 15, -1, 134, nullptr, text_centre_x);
            mouse_show();
            return 1;
        }
        // The offsets here follow the layout in run_controls, with each label 20 above its control
        // (the captain's label at 46, the field at 66), so moving a control means moving its label
        // too.
        case msg_paint:
            mouse_hide();
            text_draw_ex(d->x + 24, d->y + 14, "The toolkit", 11, 134, -1, 134, nullptr, 0);
            label(d->x + 216, d->y + 30, "WORLD.MAP's cities");
            label(d->x + 412, d->y + 46, "~Captain:");
            label(d->x + 412, d->y + 96, "~Password:");
            label(d->x + 412, d->y + 146, "Ship's ~log:");
            label(d->x + 216, d->y + 236, "Bearing:");
            mouse_show();
            // Called after mouse_show because show_note hides and shows the pointer itself.
            show_note(d);
            return 0;
        default:
            return 0;
    }
}

// Builds a toolkit object in a block from mem_new. The arguments are taken by value, and the
// object must be given back through unmake, not delete.
template <class T, class... Args>
T* make(Args... args) {
    return new (mem_new(sizeof(T))) T(args...);
}
// Counterpart of make. T must be the type the object was made as, so that the right destructor
// runs and mem_delete gets the address mem_new gave.
template <class T>
void unmake(T* t) {
    t->~T();
    mem_delete(t);
}

// The picture of the bitmap button. toolkit_showcase_main fills it before run_controls hands its
// address to the button.
std::uint8_t knob[16 * 16];

// Builds the dialog with its controls, runs it and takes everything down again, returning the
// result of dialog_run. The names stay the caller's, so a second run can use the same list.
int run_controls(PtrList* names) {
    // The list box owns its items: it gets a copy each time.
    PtrList* cities = list_new();
    for (int i = 0; i < list_count(names); ++i) {
        auto* name = static_cast<const char*>(list_nth(names, i));
        // The extra byte takes the terminating zero along with the name.
        list_add_copy(cities, name, std::strlen(name) + 1);
    }
    DIALOG* d = make<DIALOG>(static_cast<NORMAL*>(nullptr), 1, 16, 16, 608, 448, 0u, 145, 0);
    NORMAL* parent = d;
    // The same corner as the dialog's, since the controls are placed in screen coordinates: the
    // Done button lands at 496,416.
    const int X = 16, Y = 16;
    BUTTON* sail = make<BUTTON>(parent, int(id_sail), X + 24, Y + 50, 176, 24, 0u, 145, 147, static_cast<const void*>("~Sail"),
                                static_cast<const char*>(nullptr));
    BUTTON* flag = make<BUTTON>(parent, int(id_flag), X + 24, Y + 86, 176, 24, std::uint32_t(button_toggle), 145, 147,
                                static_cast<const void*>("~Flag: off"), "~Flag: on");
    BUTTON* wind = make<BUTTON>(parent, int(id_wind), X + 24, Y + 122, 176, 24, std::uint32_t(button_cycle), 145, 147,
                                static_cast<const void*>("~Wind: calm"), "~Wind: fair");
    BUTTON* knob_button = make<BUTTON>(parent, int(id_knob), X + 24, Y + 160, 16, 16, std::uint32_t(button_bitmap), 0, 0,
                                       static_cast<const void*>(knob), static_cast<const char*>(nullptr));
    BUTTON* trade = make<BUTTON>(parent, int(id_trade), X + 24, Y + 194, 176, 24, std::uint32_t(button_single_bevel), 145,
                                 147, static_cast<const void*>("~Trade"), static_cast<const char*>(nullptr));
    BUTTON* colour = make<BUTTON>(parent, int(id_colour), X + 24, Y + 230, 176, 24, std::uint32_t(button_owner_drawn), 145,
                                  147, static_cast<const void*>(nullptr), static_cast<const char*>(nullptr));
    BUTTON* small = make<BUTTON>(parent, int(id_small), X + 24, Y + 266, 176, 24, std::uint32_t(button_use_font), 145, 147,
                                 static_cast<const void*>("S~mall font"), static_cast<const char*>(nullptr));
    LISTBOX* list = make<LISTBOX>(parent, int(id_cities), X + 216, Y + 50, 176, 160, 0u, 145, 0, cities);
    EDIT* captain = make<EDIT>(parent, int(id_captain), X + 412, Y + 66, 176, 16, 0u, 145, 0, 20);
    EDIT* password = make<EDIT>(parent, int(id_password), X + 412, Y + 116, 176, 16, std::uint32_t(edit_masked), 145, 0, 10);
    EDIT* log1 = make<EDIT>(parent, int(id_log1), X + 412, Y + 166, 176, 16, std::uint32_t(edit_chained), 145, 0, 10);
    EDIT* log2 = make<EDIT>(parent, int(id_log2), X + 412, Y + 190, 176, 16, std::uint32_t(edit_chained), 145, 0, 10);
    SCROLL* bearing = make<SCROLL>(parent, int(id_bearing), X + 216, Y + 256, 180, 16, std::uint32_t(scroll_horizontal), 0,
                                   204, 360, 45);
    BUTTON* done = make<BUTTON>(parent, int(id_done), X + 480, Y + 400, 96, 24, 0u, 145, 147, static_cast<const void*>("~Done"),
                                static_cast<const char*>(nullptr));
    gui_send(wind, msg_setting, 3, 0);
    // The array serves both the adding and the taking down. A new control has to be listed here,
    // and unless it is a BUTTON its type needs a branch in the chain below, which takes whatever
    // it does not name for one.
    NORMAL* all[] = {sail, flag, wind, knob_button, trade, colour, small, list, captain, password, log1, log2, bearing, done};
    for (NORMAL* c : all) dialog_add(d, c);
    int r = dialog_run(d, showcase_proc);
    for (NORMAL* c : all) {
        if (c == list) unmake(list);
        else if (c == bearing) unmake(bearing);
        else if (c == captain || c == password || c == log1 || c == log2) unmake(static_cast<EDIT*>(c));
        else unmake(static_cast<BUTTON*>(c));
    }
    // The dialog goes last because the controls were made with it as their parent.
    unmake(d);
    return r;
}

// The program the test runs: it sets up paths, screen, input and look, goes through the windows
// one after another in the order the script expects, and gives its memory back. It leaves through
// exit and does not return.
int toolkit_showcase_main(int, char** argv) {
    path_init(argv);
    int index = video_detect(0x101);
    video_init(index, "CHAR1616");
    input_init(input_keyboard | input_mouse | input_timer, 1024);
    mouse_set_move_mask(1);
    testing::game_start_look_set();
    game.corner_pictures = static_cast<std::uint8_t*>(mem_new(576));
    // The look's data files are read from the run's directory, where the test put them beforehand.
    file_read_exact("leafs.bin", game.corner_pictures, 576);
    file_read_exact("YnYng16.bin", knob, sizeof knob);
    mouse_show();

    // The cities of the world a new game starts from, as they are stored.
    PtrList* cities = list_new();
    // Without the file the list stays empty and the dialog still runs. The cities follow the map
    // in the same file, so they are read only after map_read has returned 0 and left the position
    // there.
    if (File* f = file_fopen_either("WORLD.MAP", "rb")) {
        CityList* read = citylist_new();
        if (map_read(f, 0, 0) == 0) citylist_read(read, f, 0);
        pc::crt::fclose(f);
        for (int i = 0; i < read->count; ++i)
            list_add_copy(cities, read->cities[i].name, std::strlen(read->cities[i].name) + 1);
        citylist_delete(read);
        // Reading the map filled the global world. The names are copied by now, so its grids are
        // freed and it is set back to empty.
        map_grids_free();
        world = WorldGrid{};
    }
    list_sort(cities, 1);
    pc::crt::printf("%d cities\n", list_count(cities));

    pc::crt::printf("controls: %d\n", run_controls(cities));
    int answer = msgbox_show(nullptr, msgbox_yes_no_cancel | msgbox_question,
                             "Sail for Constantinople\nbefore the winter storms?");
    pc::crt::printf("question: %d\n", answer);

    progress_open(nullptr, "Please wait while saving...", 10);
    // Ten steps of 25 ticks each, so the bar takes 250 ticks to fill.
    for (unsigned i = 1; i <= 10; ++i) {
        timer_wait_ticks(25);
        progress_update(i);
    }
    timer_wait_ticks(50);
    progress_update(2);  // back: the bar clears behind it
    timer_wait_ticks(50);
    gui_redraw_area(nullptr);
    mouse_hide();
    screen_clear();
    mouse_show();

    char name[144];
    int picked = filesel_run(nullptr, "*.gam", name, 0);
    // Without a pick the name is not looked at, as nothing here has set it.
    pc::crt::printf("file selector: %d \"%s\"\n", picked, picked ? name : "");

    // Once more, for Ctrl+Alt+Del.
    pc::crt::printf("controls again: %d\n", run_controls(cities));
    list_delete(cities);
    mem_delete(game.corner_pictures);
    game.corner_pictures = nullptr;
    // The scroll bar pictures outlast the dialogs in the toolkit's state. They are freed here and
    // the pointers cleared with them, so that none is left pointing at freed memory.
    for (std::uint8_t* p : {toolkit.scroll_pictures.up, toolkit.scroll_pictures.down, toolkit.scroll_pictures.left, toolkit.scroll_pictures.right,
                            toolkit.scroll_pictures.thumb})
        mem_delete(p);
    toolkit.scroll_pictures = ScrollPictures{};
    testing::game_look_end();
    pc::crt::exit(0);
}

using pc::test::put;

// Lays out a small game directory, lets the script play through the showcase and judges the run by
// its exit status and by lines of its console output.
TEST(ToolkitShowcase, ShowsEveryControlAndTheReadyMadeWindows) {
    pc::test::TempDirectory temp{"pirovane-toolkit"};
    const std::filesystem::path& dir = temp.path;
    testing::game_look_files_put(dir);
    put(dir / "WORLD.MAP", pvdata::map_file_bytes(pvdata::historic_world()));
    // One byte is enough for a saved game here, as the test looks only for the name the selector
    // gives back.
    put(dir / "SAVES" / "VENICE.GAM", std::vector<std::uint8_t>{1});
    put(dir / "SAVES" / "GENOA.GAM", std::vector<std::uint8_t>{2});

    // The test answers for message boxes are switched off for this run, since the script is to
    // answer the real ones.
    const testing::ProgramRun run = testing::program_run(dir, source_dir / "toolkit_showcase.script", 120,
                                                         toolkit_showcase_main, [] { boxes_answered_by_tests = false; });
    const std::string& said = run.console;
    EXPECT_EQ(run.status, 0);
    // The whole output goes into the test's log, where the notifications can be read if an
    // expectation fails.
    std::printf("%s", said.c_str());
    // The line end belongs to the search, so that an answer such as 10 would not pass for 1.
    EXPECT_NE(said.find("question: 1\n"), std::string::npos);
    EXPECT_NE(said.find("file selector: 1 \"GENOA.GAM\"\n"), std::string::npos);
    EXPECT_NE(said.find("controls again: 1\n"), std::string::npos);
}

}  // namespace
}  // namespace pirovane
