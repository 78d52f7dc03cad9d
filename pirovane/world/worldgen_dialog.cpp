// The parameter dialog of the world generator: a scroll bar for each of
// the seven growth parameters beside a tile of the terrain it grows, the
// scatter and the seed as text, and the button that makes the world.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "pc/program.h"
#include "pirovane/gui/button.h"
#include "pirovane/gui/dialog.h"
#include "pirovane/gui/edit.h"
#include "pirovane/gui/scroll.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/fatal.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/text.h"
#include "pirovane/screens/map_view.h"
#include "pirovane/world/worldgen.h"
#include "pirovane/world/worldgen_dialog.h"
#include "pirovane/gui/toolkit_state.h"

namespace pirovane {

namespace {

constexpr int id_first_bar = 2001, id_seed = 2008, id_scatter = 2009, id_make = 2010, id_cancel = 22;
constexpr int id_tiles = 100;
constexpr int bar_width = 200, bar_height = 16;

// One row per growth parameter, in the generator's order.
struct ParamRow {
    const char* label;
    const char* unit;  // after the value, or null
    int minimum, range, start;
    // The tile set's picture of the terrain it grows: the kind's lone
    // cell, but a river running north to south, since a lone river's
    // picture is the one a lone forest shares.
    int tile;
    int x, y;     // the scroll bar
};
constexpr ParamRow rows[7] = {
    {"Ocean", "% of world", 40, 31, 15, 49, 104, 108},
    {"Mountain", "% of land", 2, 14, 8, 33, 104, 152},
    {"Hill", "% of land", 2, 14, 8, 17, 104, 196},
    {"Forest", "% of land", 20, 36, 25, 65, 104, 240},
    {"Desert", "% of land", 2, 14, 8, 1, 104, 284},
    {"Large Rivers", nullptr, 2, 9, 4, 85, 384, 108},
    {"Small Rivers", nullptr, 5, 11, 5, 100, 384, 152},
};

// The value's box: to the right over the bar, with the unit after it.
int value_box_x(const ParamRow& row) { return row.x + (row.unit ? 118 : 148); }

struct Controls {
    DIALOG* dialog;
    SCROLL* bars[7];
    EDIT* scatter;
    EDIT* seed;
    BUTTON* make;
    BUTTON* cancel;
    MapView* tiles;  // hidden: it only lends the dialog its tile set
};

template <class T, class... Args>
T* make(Args... args) {
    void* memory = mem_new(sizeof(T));
    if (!memory) fatal_exit("Critical memory shortage!");
    return new (memory) T(args...);
}
template <class T>
void unmake(T* control) {
    control->~T();
    mem_delete(control);
}

void label(int x, int y, const char* text, int flags = 0) {
    text_draw_ex(x, y, text, int(std::strlen(text)), 145, -1, 134, toolkit.gui_button_font, flags);
}

// The terrain's tile in the row's frame; without a tile set (no tile
// file) the frame stays empty rather than showing unread images.
void tile_draw(DIALOG* d, int tile, int x, int y) {
    auto* view = static_cast<MapView*>(dialog_find(d, id_tiles));
    const TileSet* set = view ? view->tile_set : nullptr;
    if (!set || set->side != 32 || !set->images[tile]) {
        rect_fill(x, y, x + 31, y + 31, 0);
        return;
    }
    image_put(set->images[tile], x, y, 32, 32);
}

void value_draw(DIALOG* d, int row_index) {
    const ParamRow& row = rows[row_index];
    auto* bar = static_cast<SCROLL*>(dialog_find(d, id_first_bar + row_index));
    if (!bar) return;
    const int x = value_box_x(row), y = row.y - 13;
    char text[16];
    std::snprintf(text, sizeof text, "%ld", long(row.minimum + bar->position));
    mouse_hide();
    rect_fill(x, y, x + 29, y + 10, 0);
    gui_draw_bevel(x, y, x + 30, y + 11, toolkit.gui_bevel_dark, toolkit.gui_bevel_light, toolkit.gui_bevel_corner, 1);
    label(x + 27, y + 1, text, text_right);
    mouse_show();
}

void rows_paint(DIALOG* d) {
    mouse_hide();
    for (int i = 0; i < 7; ++i) {
        const ParamRow& row = rows[i];
        const int tx = row.x - 44, ty = row.y - 16;
        tile_draw(d, row.tile, tx, ty);
        gui_draw_bevel(tx, ty, tx + 32, ty + 32, toolkit.gui_bevel_light, toolkit.gui_bevel_dark, toolkit.gui_bevel_corner, 1);
        label(row.x, row.y - 13, row.label);
        if (row.unit) label(value_box_x(row) + 36, row.y - 13, row.unit);
        value_draw(d, i);
    }
    label(384, 183, "Scatter");
    label(384, 227, "Seed");
    mouse_show();
}

std::int32_t params_proc(DIALOG* d, int message, GuiArg a, GuiArg) {
    switch (message) {
        case msg_init: {
            for (int i = 0; i < 7; ++i)
                gui_send(dialog_find(d, id_first_bar + i), msg_set_value, rows[i].start, 0);
            gui_send(dialog_find(d, id_scatter), msg_set_value, 0, gui_arg("20"));
            char seed[16];
            std::snprintf(seed, sizeof seed, "%ld", long(pc::crt::rand_generator().seed));
            gui_send(dialog_find(d, id_seed), msg_set_value, 0, gui_arg(seed));
            return 0;
        }
        case msg_paint:
            rows_paint(d);
            return 0;
        case msg_changed:
            if (a >= id_first_bar && a < id_first_bar + 7) value_draw(d, int(a) - id_first_bar);
            return 0;
        case msg_command:
            if (a == id_make) dialog_end(d, 1);
            else if (a == id_cancel) dialog_end(d, 0);
            return 0;
        default:
            return 0;
    }
}

Controls controls_make() {
    Controls c{};
    c.dialog = make<DIALOG>(static_cast<NORMAL*>(nullptr), 1, 40, 72, 560, 304, 0u, toolkit.gui_text_colour, toolkit.gui_back_colour);
    NORMAL* parent = c.dialog;
    for (int i = 0; i < 7; ++i) {
        c.bars[i] = make<SCROLL>(parent, id_first_bar + i, rows[i].x, rows[i].y, bar_width, bar_height,
                                 std::uint32_t(scroll_horizontal), 0, 204, rows[i].range, 5);
        dialog_add(c.dialog, c.bars[i]);
    }
    c.scatter = make<EDIT>(parent, id_scatter, 384, 196, bar_width, 16, std::uint32_t(edit_no_letters), 145, 0, 9);
    c.seed = make<EDIT>(parent, id_seed, 384, 240, bar_width, 16, std::uint32_t(edit_no_letters), 145, 0, 10);
    // Its spaced caption is wider than a bar.
    c.make = make<BUTTON>(parent, id_make, 64, 330, 272, 24, 0u, 145, 147,
                          static_cast<const void*>("~M A K E   M A P"), static_cast<const char*>(nullptr));
    c.cancel = make<BUTTON>(parent, id_cancel, 384, 330, bar_width, 24, 0u, 145, 147,
                            static_cast<const void*>("~Cancel"), static_cast<const char*>(nullptr));
    for (NORMAL* control : {static_cast<NORMAL*>(c.scatter), static_cast<NORMAL*>(c.seed),
                            static_cast<NORMAL*>(c.make), static_cast<NORMAL*>(c.cancel)})
        dialog_add(c.dialog, control);
    c.tiles = map_view_create(nullptr, parent, id_tiles, 48, 80, 32, 32, state_hidden | state_disabled, 32, nullptr);
    if (c.tiles) dialog_add(c.dialog, c.tiles);
    return c;
}

void controls_free(Controls& c) {
    for (SCROLL* bar : c.bars) unmake(bar);
    unmake(c.scatter);
    unmake(c.seed);
    unmake(c.make);
    unmake(c.cancel);
    map_view_destroy(c.tiles, 2);
    unmake(c.dialog);
}

}  // namespace

int world_params_run(WorldParams* params, long* seed) {
    Controls c = controls_make();
    const int made = dialog_run(c.dialog, params_proc);
    if (made == 1) {
        std::int32_t* values[7] = {&params->ocean,  &params->mountains,    &params->hills,       &params->forest,
                                   &params->desert, &params->large_rivers, &params->small_rivers};
        for (int i = 0; i < 7; ++i) *values[i] = rows[i].minimum + c.bars[i]->position;
        char text[16];
        params->scatter = world_scatter_from_text(edit_get_text(c.scatter, text, 9));
        *seed = std::strtol(edit_get_text(c.seed, text, 10), nullptr, 10);
    }
    controls_free(c);
    return made == 1;
}

int world_params_dialog() {
    WorldParams params{};
    long seed = 0;
    if (!world_params_run(&params, &seed)) return 0;
    pc::crt::srand(unsigned(seed));
    return world_generate(params);
}

}  // namespace pirovane
