// What the simulation asks of the program around it: sound effects, the
// language texts, the screens and menus it starts or changes, the view it
// asks to repaint, and the simulation's own pieces that are still to come.
// The simulation includes nothing of the view, the platform or the program:
// they include this header and define what it declares (the stand-ins of
// what is not built yet are in pending.cpp).
#pragma once
#include <string>

namespace wendmoor {

// ---- sound ----

// Plays an effect of an owner (0 the park) unless that owner's effect is
// still playing.
void soundfx_play_unless_playing(int owner, int sample);

// ---- language texts ----

std::string lang_text_main(int number);
std::string lang_text_section(int section, int number);

// ---- screens, menus and the view ----

// The year-end awards ceremony: its screens, and the year-end work run in
// their course.
void awards_ceremony_run(int screen);
// The research menu: an entry whose category has nothing left, and the
// whole menu once every category is finished.
void research_menu_entry_disable(int category);
void research_menu_entries_all_finished();
// The pointer table's entry that shows a tool.
int pointer_shape_of_tool(int tool_mode);
// Draws one block sprite of a cell into the background at the cell's place
// in the view (marking its cells in 640x480), as a built or cleared cell
// shows at once; nothing while a full-screen page is up, or when the place
// lies 10 lines or less above the view's bottom.
void cell_block_redraw(int cell, int entry);
// The loaded palette uploaded again in the current display mode, undoing
// the weather's flashes.
void game_palette_upload();

// ---- the simulation's own pieces still to come ----

// Thing handlers run by the thing update: a coaster's car, a thug thrown
// out and walking to a target.
int coaster_car_step(int car);
int thug_thrown_out(int thug);
int thug_walk_to_target(int thug);
void coaster_piece_remove(int cell);
void coaster_cars_clear(int ride);
void park_scatter_scenery(int count, int a, int b, int c, int d, int e, int id1, int id2, int id3);
// The network game: the whole state and the frame's commands exchanged.
void netgame_full_sync();
void netgame_tick_sync();

}  // namespace wendmoor
