// The rat game's entry, its set-up and shut-down, and its frame.
#pragma once

namespace dovrake {

int dovrake_main(int argc, char** argv);
int street_setup();
void street_shutdown();
void street_update();
void street_render();
void backdrop_draw();
void screen_text_draw(int x, int y, const char* text);
// The lines of the report after a failed set-up, by the kit's last error.
void error_report(int last_error);
void device_open_failure_report(int reason);

int chappy_load(int first_frame);
void chappy_free();
void chappy_update();

}  // namespace dovrake
