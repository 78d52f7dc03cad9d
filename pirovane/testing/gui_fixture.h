// Tests of the toolkit: the platform fixture with the display open, the
// input devices started and every toolkit global as at program start; and
// a recording control that notes each message it gets.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include <filesystem>

#include "kits/vdriver/vdriver.h"
#include "pc/input/script.h"
#include "pc/test_drive.h"
#include "pirovane/gui/caret.h"
#include "pirovane/gui/dialog.h"
#include "pirovane/gui/msgbox.h"
#include "pirovane/gui/normal.h"
#include "pirovane/platform/font.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/palette.h"
#include "pirovane/platform/video.h"
#include "pirovane/testing/platform_fixture.h"
#include "pirovane/testing/test_support.h"
#include "pirovane/world/startup.h"
#include "pirovane/platform/platform_state.h"
#include "pirovane/gui/toolkit_state.h"
#include "pirovane/testing/sound_observe.h"
#include "sampledata/pirovane/cursor_writer.h"
#include "sampledata/pirovane/font_writer.h"
#include "sampledata/pirovane/picture_writer.h"
#include "sampledata/pirovane/toolkit_art.h"

namespace pirovane::testing {

// The toolkit's globals back to their state at program start; the stack's
// list and what the caret saved are freed while the machine that holds
// them still runs.
inline void toolkit_forget(bool machine_running) {
    if (machine_running && toolkit.gui_modal_stack) list_delete(toolkit.gui_modal_stack);
    toolkit.gui_modal_stack = nullptr;
    if (machine_running) mem_delete(toolkit.caret.save);
    toolkit.caret = Caret{};
    toolkit.gui_top = &toolkit.gui_desktop;
    toolkit.gui_capture_head = &toolkit.gui_desktop;
    toolkit.gui_desktop.capture_link = nullptr;
    toolkit.gui_desktop.handler = nullptr;
    toolkit.gui_desktop.visible = 1;
    toolkit.gui_desktop.flags = state_no_frame;
    toolkit.gui_running_dialog = nullptr;
    toolkit.gui_faded = 0;
    toolkit.gui_picture_prefix = nullptr;
    toolkit.gui_hotkey_colour = toolkit.gui_text_colour = toolkit.gui_back_colour = 0;
    toolkit.gui_label_colours[0] = toolkit.gui_label_colours[1] = 0;
    toolkit.gui_bevel_light = toolkit.gui_bevel_corner = toolkit.gui_bevel_dark = 0;
    toolkit.gui_open_hook = nullptr;
    toolkit.gui_frame_painter = nullptr;
}

// The toolkit's eight colours as the game's start-up sets them: text and
// labels, hot keys, the back colour and the bevels' three shades.
inline void toolkit_colours_set() {
    toolkit.gui_hotkey_colour = 134;
    toolkit.gui_text_colour = 145;
    toolkit.gui_label_colours[0] = toolkit.gui_label_colours[1] = 145;
    toolkit.gui_back_colour = 0;
    toolkit.gui_bevel_light = 146;
    toolkit.gui_bevel_corner = 148;
    toolkit.gui_bevel_dark = 149;
}

// The game's look from the files in the current directory, on an open
// display: its palette with the grey shades of disabled things, the
// buttons' font, the pictures' prefix and the toolkit's colours.
inline void game_look_set() {
    palette_load("Pirovane.Pal", platform.game_palette);
    palette_set(platform.game_palette);
    palette_shade_table(platform.game_palette, platform.grey_remap_table, 43);
    toolkit.gui_button_font = font_load("char610");
    toolkit.gui_picture_prefix = "BG";
    toolkit_colours_set();
}

// All the look the game's start-up gives a program's windows: game_look_set
// with the message boxes' icon size and the leaf-cornered window frame.
inline void game_start_look_set() {
    game_look_set();
    msgbox_set_icon_size(64, 64);
    toolkit.gui_frame_painter = window_frame_draw;
}

// What the game keeps to its end, given back by a program that shows it
// (the button font, what the caret saved, the modal stack), then the text
// mode it ends in.
inline void game_look_end() {
    mem_delete(const_cast<BitmapFont*>(toolkit.gui_button_font));
    toolkit.gui_button_font = nullptr;
    mem_delete(toolkit.caret.save);
    toolkit.caret = Caret{};
    if (toolkit.gui_modal_stack) list_delete(toolkit.gui_modal_stack);
    toolkit.gui_modal_stack = nullptr;
    video_text_mode();
}

// What a scripted program needs in its directory to set the game's look
// up: the video drivers, the fonts, the pointer, the palette and the
// toolkit's pictures and sounds.
inline void game_look_files_put(const std::filesystem::path& dir) {
    using pc::test::put;
    for (const std::string& name : vdriver::driver_names()) put(dir / (name + ".386"), vdriver::driver_file(name));
    for (const pvdata::GameFont& f : pvdata::game_fonts) put(dir / f.file, pvdata::font_file(f.width, f.height));
    put(dir / "SMOUSE.MSK", pvdata::cursor_arrow(pvdata::cursor_side, mouse_body_colour, mouse_outline_colour));
    put(dir / "Pirovane.Pal", pvdata::pirovane_palette());
    for (const pvdata::NamedFile& f : pvdata::toolkit_files()) put(dir / f.name, f.bytes);
}

// One message as a control or procedure got it; paints keep their first
// rectangle.
struct Call {
    int id;
    int message;
    GuiArg a, b;
    Rect rect{};
    bool operator==(const Call& o) const {
        return id == o.id && message == o.message && a == o.a && (message == msg_paint || b == o.b) &&
               (message != msg_paint || a == 0 || (rect.x == o.rect.x && rect.y == o.rect.y &&
                                                   rect.width == o.rect.width && rect.height == o.rect.height));
    }
};

inline std::string describe(const Call& c) {
    char line[120];
    if (c.message == msg_paint && c.a)
        std::snprintf(line, sizeof line, "#%d paint (%d,%d %dx%d)", c.id, c.rect.x, c.rect.y, c.rect.width,
                      c.rect.height);
    else
        std::snprintf(line, sizeof line, "#%d %d (%ld, %ld)", c.id, c.message, long(c.a), long(c.b));
    return line;
}

inline std::ostream& operator<<(std::ostream& os, const Call& c) { return os << describe(c); }

inline Call call_of(int id, int message, GuiArg a, GuiArg b) {
    Call c{id, message, a, b};
    if (message == msg_paint && a && b) c.rect = *gui_ptr<Rect>(b);
    return c;
}

// A control that notes every message and otherwise behaves as the base
// class, but paints nothing (so the screen stays as the test drew it) and
// answers the values a test gives it.
struct Recorder : NORMAL {
    std::vector<Call>* log;
    std::int32_t value = 0;
    Recorder(std::vector<Call>* log_, NORMAL* parent, int id, int x, int y, int w, int h, std::uint32_t flags = 0)
        : NORMAL(parent, id, x, y, w, h, flags, 0, 0), log(log_) {}
    std::int32_t handle(NORMAL* sender, int message, GuiArg a, GuiArg b) override {
        if (log) log->push_back(call_of(id, message, a, b));
        switch (message) {
            case msg_paint: return 1;
            case msg_get_value: return value;
            case msg_set_value: value = std::int32_t(a); return 1;
            default: return NORMAL::handle(sender, message, a, b);
        }
    }
};

struct ToolkitFixture : PlatformFixture {
    void SetUp() override {
        PlatformFixture::SetUp();
        toolkit_forget(false);
        test_support_reset();
        sound_effects_observe(dir / "GAME");
    }
    void TearDown() override {
        toolkit_forget(pc::machine_booted());
        test_support_reset();
        sound_forget();
        PlatformFixture::TearDown();
    }

    // The display of a mode index with the input devices started, as the
    // game starts them.
    void open(int index, const char* font = "CHAR1616") {
        video_open(index, font);
        input_init(input_keyboard | input_mouse | input_timer, 1024);
        mouse_set_move_mask(1);
    }

    static void script(const std::string& text) { pc::load_script_text(text); }
};

}  // namespace pirovane::testing
