// The park program's entry point, its start-up and shut-down.
#pragma once

namespace wendmoor {

int wendmoor_main(int argc, char** argv);

// Brings the machine up; false when data the park cannot go without could
// not be loaded (the reasons are on the console).
bool park_startup();
void park_shutdown();
void park_data_free();
void park_sound_start();
void park_sound_stop();

}  // namespace wendmoor
