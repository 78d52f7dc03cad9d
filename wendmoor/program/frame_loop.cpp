/*
 * Sets the game up once, then runs frames until the quit flag is set. A frame polls the input,
 * runs the simulation's ticks, calls the handler listed for the current screen state, then runs
 * the deferred call, the waiting player commands and the palette fade before it presents the
 * picture. The functions pass little to each other and meet in the shared sim, program,
 * presentation and input records. The order matters: handlers act on this frame's input, and the
 * commands they leave are run before the frame ends.
 */
#include "wendmoor/program/frame_loop.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "wendmoor/input/hotkeys.h"
#include "wendmoor/pending.h"
#include "wendmoor/platform/display.h"
#include "wendmoor/platform/display_mode.h"
#include "wendmoor/platform/input.h"
#include "wendmoor/platform/mouse.h"
#include "wendmoor/platform/sprite.h"
#include "wendmoor/program/startup.h"
#include "wendmoor/sim/game/new_park.h"
#include "wendmoor/sim/game/park_tick.h"
#include "wendmoor/sim/game/player_commands.h"
#include "wendmoor/sim/program.h"
#include "wendmoor/sim/saves/end_info.h"
#include "wendmoor/sim/saves/savegame.h"
#include "wendmoor/sim/services.h"
#include "wendmoor/sim/sim_random.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/things/anim_chain.h"
#include "wendmoor/view/palette.h"
#include "wendmoor/view/park_view.h"
#include "wendmoor/view/presentation.h"

namespace wendmoor {

namespace {

// Red, green and blue, each from 0 to 63. The row number is also the index into interface_colours,
// so moving a row changes the colour that users of that index get.
constexpr std::uint8_t colour_table[interface_colour_count][3] = {
    {63, 63, 63}, {0, 0, 0},    {0, 0, 16},   {0, 63, 0},   {0, 48, 0},   {63, 48, 23}, {25, 10, 0},
    {63, 26, 7},  {63, 23, 23}, {63, 0, 0},   {63, 0, 63},  {63, 23, 63}, {48, 0, 0},   {47, 63, 63},
    {25, 44, 63}, {16, 31, 54}, {63, 63, 38}, {63, 51, 31}, {56, 32, 15}, {63, 48, 0},  {25, 25, 30},
    {63, 63, 34}, {21, 21, 21}, {16, 40, 9},  {18, 34, 58}, {42, 62, 63},
};
constexpr int shading_colour = 1;  // black

// Copies the language text of each row's type number into its text area.
template <class Row, std::size_t N>
void names_from_texts(std::array<Row, N>& rows) {
    // Clearing the area first removes the tail of a longer old name. The copy stops one byte short
    // so that a zero ends the text: a 20-byte area would take at most 19 characters.
    for (int i = 0; i < type_rows_used(rows); ++i) {
        const std::string text = lang_text_main(rows[i].type);
        rows[i].name.fill(0);
        std::memcpy(rows[i].name.data(), text.data(), std::min(text.size(), rows[i].name.size() - 1));
    }
}

void pointer_shape_standard() { program().pointer_sprite = pointer_shape_of_tool(0); }

// The screen-state handlers. A state not listed here (or above 98) has none.
struct StateHandler {
    std::uint16_t state;
    void (*handler)();
};

void state_none() {}
void state_standard_pointer() { pointer_shape_standard(); }
void state_negotiation() { pointer_shape_standard(); panel_negotiation_update(); }
void state_overview() { pointer_shape_standard(); overview_map_update(); }
void state_thing_info() { pointer_shape_standard(); panel_thing_info_update(); }
void state_owned_list() { pointer_shape_standard(); panel_owned_list_update(); }
void state_catalogue() { pointer_shape_standard(); panel_catalogue_update(); }
void state_finance() { pointer_shape_standard(); panel_finance_update(); }
void state_report() { pointer_shape_standard(); report_page_update(); }
void state_type_info() { panel_type_info_update(); }
void state_main_menu() { mainmenu_run(); }
void state_graph() { graph_screen_update(); }
void state_empty_50() { pointer_shape_standard(); empty_hook_state50(0); }
void state_empty_78() { empty_hook_state78(); }
void state_empty_82() { empty_hook_state82(); }
void state_empty_90() { empty_hook_state90(); }
void state_empty_98() { empty_hook_state98(); }

// Rows are found by comparing the state, so their order is free. The first three states share one
// handler, which reads the screen state again to tell them apart.
constexpr StateHandler state_handlers[31] = {
    {screen_park_view, park_view_handler},
    {screen_sell_question, park_view_handler},
    {screen_message, park_view_handler},
    {screen_crowd_panel, state_negotiation},
    {screen_pointer_only, state_standard_pointer},
    {screen_overview_map, state_overview},
    {screen_ride_info, state_thing_info},
    {screen_shop_info, state_thing_info},
    {screen_staff_info, state_thing_info},
    {screen_game_shop_info, state_thing_info},
    {screen_visitor_info, state_thing_info},
    {screen_scenery_info, state_thing_info},
    {screen_own_staff, state_owned_list},
    {screen_own_rides, state_owned_list},
    {screen_own_shops, state_owned_list},
    {screen_ride_catalogue, state_catalogue},
    {screen_shop_catalogue, state_catalogue},
    {screen_staff_catalogue, state_catalogue},
    {screen_scenery_catalogue, state_catalogue},
    {screen_finance, state_finance},
    {screen_account_report, state_report},
    {screen_type_description, state_type_info},
    {screen_main_menu, state_main_menu},
    {screen_history_graph, state_graph},
    {screen_empty_50, state_empty_50},
    {screen_empty_68, state_none},
    {screen_empty_76, state_none},
    {screen_empty_78, state_empty_78},
    {screen_empty_82, state_empty_82},
    {screen_empty_90, state_empty_90},
    {screen_empty_98, state_empty_98},
};

void screen_state_dispatch() {
    // The state is read once and the search ends after one handler. A handler that changes the
    // screen state therefore takes effect in the next frame, not by running a second handler in
    // this one.
    const std::uint16_t state = sim().screen_state;
    if (state > screen_last_handled) return;
    for (const StateHandler& h : state_handlers)
        if (h.state == state) {
            h.handler();
            return;
        }
}

void deferred_call_run() {
    DeferredCall& d = sim().deferred_call;
    // The call is copied and its slot emptied before it runs, so the routine can queue another
    // call for the next frame without having it wiped on return.
    const DeferredCall call = d;
    d = DeferredCall{};
    if (call.kind == DeferredCall::key_handler) hotkey_dispatch(call.modifiers, call.scan);
    else if (call.kind == DeferredCall::routine && call.fn) call.fn(call.arg);
}

void weather_draw() {
    const WeatherState& w = sim().weather;
    switch (w.kind) {
    case weather_rain: weather_rain_draw(180, 6, w.slant, 0, 0, 0, 0); break;
    // The same count that park_session_setup gives to weather_drops_init.
    case weather_snow: weather_drops_update(360, w.slant); break;
    case weather_storm: weather_rain_draw(180, 6, w.slant, 50, 1, 2, 150); break;
    case weather_sun: palfx_flash(10); break;
    default: break;
    }
}

}  // namespace

void empty_hook_state50(int) {}
void empty_hook_state78() {}
void empty_hook_state82() {}
void empty_hook_state90() {}
void empty_hook_state98() {}

// At speed 2 a frame runs 3 ticks. At speed -3 the counter goes 1, 2, 3 and only the third frame
// ticks, after which it starts again. The counter has 8 bits, so -255 is the slowest speed that
// still ticks.
int frame_tick_count() {
    Sim& s = sim();
    if (s.game_speed >= 0) return int(std::uint16_t(s.game_speed + 1));
    s.slow_tick_counter = std::uint8_t(s.slow_tick_counter + 1);
    if (s.game_speed + int(s.slow_tick_counter) == 0) {
        s.slow_tick_counter = 0;
        return 1;
    }
    return 0;
}

// Negative speeds go by the game clock and leave the slow-tick counter alone, so this batch can't
// upset the count in frame_tick_count. At speed -4, clock 8 gives one tick and clock 9 gives none.
int park_view_tick_count() {
    Sim& s = sim();
    if (s.game_speed >= 0) return int(std::uint16_t(s.game_speed + 1));
    // -speed is at least 1 here, so the remainder is always defined.
    return s.game_clock % std::uint32_t(-int(s.game_speed)) == 0 ? 1 : 0;
}

void park_session_setup() {
    Sim& s = sim();
    Program& p = program();
    Presentation& ps = presentation();
    PlayerView& view = sim().view;
    InputState& in = input_state();

    s.random_seed = sim_random_start_seed;
    mouse_position_set(320, 200);
    // The join decides which player this machine is, so it has to come before the
    // current_player_record calls below.
    if (p.network_players != 0) {
        netbios_start();
        s.current_player = std::uint16_t(netgame_join(p.network_players));
    }
    s.screen_state = screen_main_menu;
    mouse_position_set(320, 200);

    TypeTables& t = type_templates();
    for (int i = 0; i < type_rows_used(t.rides); ++i) {
        RideType& r = t.rides[i];
        const std::string text = lang_text_main(r.type);
        r.name.fill(0);
        std::memcpy(r.name.data(), text.data(), std::min(text.size(), r.name.size() - 1));
        // Rides have their own loop for this step: a first frame narrower than 45 gets width 255,
        // while 45 itself is left alone.
        if (anim_first_frame_width(r.icon_anim) < 45) anim_first_frame_width_set(r.icon_anim, 255);
    }
    names_from_texts(t.shops);
    names_from_texts(t.staff);
    names_from_texts(t.scenery);

    // Matches against the palette held at this moment; the stored indices don't follow a later
    // palette change.
    for (int i = 0; i < interface_colour_count; ++i)
        ps.interface_colours[i] = std::uint8_t(
            colour_find_nearest(ps.game_palette, colour_table[i][0], colour_table[i][1], colour_table[i][2]));

    current_player_record().rival_count = company_count;
    in.double_click_time = 10;
    view.panel_visibility = 2;
    statusbar_layout_for_mode();
    view.advisor_message = -1;
    display().blit_flags = 0;
    s.game_speed = 0;
    display_mode_switch(p.display_mode);

    // The table's end; a smaller table than the program asks for ends at
    // its own last record.
    const int allocated_end = p.thing_records - 1;
    // With no records the allocated end is -1, and the outer max raises it to 0.
    s.thing_end = std::max(0, std::min(thing_table_end, allocated_end));

    ps.infowin_states.fill(2);
    s.game_clock = 1;
    s.quit_flag = 0;
    s.redraw_flag = 1;
    s.yearly_company_count = company_count;

    park_new_game(0);
    weather_drops_init(360);
    // Slots are counted from 1 here because 0 means no load: a value of 1 loads slot 0. The load
    // comes after the new park is made, so it isn't overwritten by it.
    if (p.load_slot != 0) savegame_load(int(p.load_slot) - 1);

    menubar_bind_values();
    menubar_metrics_init();
    // Three quarters of a cell to the left, rounded towards zero: a cell width of 30 gives -22.
    view.view_left_offset = std::int16_t(-(int(p.cell_width) * 3 / 4));
    // Set after the possible load, so set-up ends with 2 for a new park and a saved one alike.
    current_player_record().loan_mode = 2;
}

// Draws from back to front: the park, the bars, the weather, then the information windows, which
// so stay on top of rain and snow. Keys and zones are handled after that.
void park_view_handler() {
    Sim& s = sim();
    Program& p = program();
    Presentation& ps = presentation();
    PlayerView& view = sim().view;
    InputState& in = input_state();

    p.pointer_sprite = pointer_shape_of_tool(view.tool_mode);
    parkview_redraw();
    if (view.panel_visibility != 0) {
        menubar_draw();
        statusbar_icons_draw(0);
        advisor_update();
    }
    if (s.game_clock < 500) marquee_scroll_draw();
    if (s.screen_state == screen_sell_question) sell_confirm_ask(view.selected_thing);
    if (s.screen_state == screen_message) question_box_run(current_player_record().message.data(), nullptr);

    infowin_pointer_handle();
    weather_draw();
    infowin_draw_all();
    hotkey_dispatch(in.key_modifiers, in.key_scan);
    // Cleared before the zones run, so they don't see the start of a drag whose button is already
    // up.
    if (!in.left_held) in.drag_start = 0;
    zone_dispatch();

    // Comes on top of the batch park_frame has already run: at speed 0 a frame makes 1 + 1 ticks,
    // at speed 3 it makes 4 + 4. The state is read again because the calls above may have left the
    // park view.
    if (p.network_players == 1 && s.screen_state == screen_park_view && !s.game_paused) {
        for (int n = park_view_tick_count(); n > 0; --n) park_tick_run();
    }

    if (current_park().promotion_on != 0) {
        // The flag is shared by later drawing, so it is put back to 0 once the shade and the
        // particles are done.
        display().blit_flags = blit_glass;
        const Rect r = view.panel_visibility != 0 ? ps.park_zone : Rect{0, 0, 640, 400};
        if (p.display_mode & display_hires) backbuf_fill_rect_hires(r.x, r.y, r.w, r.h, ps.interface_colours[shading_colour]);
        else backbuf_fill_rect_lowres(r.x, r.y, r.w, r.h, ps.interface_colours[shading_colour]);
        particles_frame();
        display().blit_flags = 0;
    }
}

void park_frame() {
    Sim& s = sim();
    Program& p = program();
    InputState& in = input_state();

    input_poll_frame();
    menubar_pointer_update();

    // With a player count of 1 the game stands still outside the park view; with 0, or 2 and up,
    // it goes on in every screen.
    const bool ticks_stopped = s.game_paused || (s.screen_state != screen_park_view && p.network_players == 1);
    if (!ticks_stopped) {
        // The count is taken once, so a speed change during the batch waits for the next frame.
        // While ticks are stopped it isn't called, and the slow-tick counter keeps its place.
        for (int n = frame_tick_count(); n > 0; --n) park_tick_run();
    }

    if (p.warp_x >= 0 && p.warp_y >= 0) mouse_position_set(p.warp_x, p.pointer_y);
    screen_state_dispatch();
    if (p.debug_level == 2) devinfo_draw();
    // Runs after the screen handler, so a call queued there is made in the same frame.
    deferred_call_run();
    // Follows the handlers and the deferred key, whose commands therefore take effect now. The
    // ticks have already run, so a new speed first counts in the next frame.
    player_commands_run();
    palfade_step();
    if (p.display_mode & display_hires) backbuf_present_hires();
    else backbuf_present_lowres(400);
    // Kept last, so that during the next frame these still hold this frame's position.
    in.prev_pointer_x = p.pointer_x;
    in.prev_pointer_y = p.pointer_y;
}

void park_frame_loop() {
    // Set-up clears the quit flag, so it must come before the loop tests it. The test falls
    // between frames: the one that sets the flag is still finished and presented.
    park_session_setup();
    while (sim().quit_flag == 0) park_frame();
    end_info_write();
}

}  // namespace wendmoor
