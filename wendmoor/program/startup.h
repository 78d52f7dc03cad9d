// The park program's entry point, its start-up and shut-down.
#pragma once

namespace wendmoor {

int wendmoor_main(int argc, char** argv);

// Before anything reads the game's files: where a replace was stopped
// half-way (RECORD.GAM, END.INF, the saved games), the complete copy takes
// the name again and the copies left over go.
void park_files_recover();

// Brings the machine up; false when data the park cannot go without could
// not be loaded (the reasons are on the console).
bool park_startup();
void park_shutdown();
void park_data_free();
void park_sound_start();
void park_sound_stop();

}  // namespace wendmoor
