// The input showcase: a small program on the game's platform layer, run
// from boot to exit with an input script, that prints every event
// event_get hands out. Its transcript (testdata/pirovane/) is what a
// reviewer reads; the run must give it exactly.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "pirovane/testing/program_run_fixture.h"
#include "pc/test_drive.h"
#include "pirovane/platform/events.h"
#include "pirovane/platform/files.h"
#include "pirovane/platform/gui_message.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/testing/platform_fixture.h"
#include "pirovane/platform/timer.h"
#include "pirovane/testing/test_support.h"
#include "sampledata/pirovane/cursor_writer.h"

namespace pirovane {
namespace {

const std::filesystem::path source_dir = std::filesystem::path(PIROVANE_SOURCE_DIR) / "platform";

// Only the address of this byte matters. It serves as a window pointer that is passed to the timer
// and compared when the timer's message comes back, but is never followed here.
char clock_window_tag;
NORMAL* const clock_window = reinterpret_cast<NORMAL*>(&clock_window_tag);

// Bits 8 to 15 of a key message's first argument select the names in order, so 0x900 gives
// "RShift+LShift". No bit set gives "-".
std::string modifiers(int a) {
    static const char* const names[8] = {"RShift", "RCtrl", "RAlt", "LShift", "LCtrl", "LAlt", "Caps", "Num"};
    std::string out;
    for (int i = 0; i < 8; ++i)
        if (a & (0x100 << i)) out += std::string(out.empty() ? "" : "+") + names[i];
    return out.empty() ? "-" : out;
}

std::string describe(NORMAL* window, int message, int a, int b) {
    char line[120];
    switch (message) {
        case msg_key_down:
        case msg_key_up:
            // The low seven bits are the scan code and bit 7 marks an E0 key. The temporary
            // strings behind c_str() live until the end of the whole call, so snprintf can still
            // read them.
            std::snprintf(line, sizeof line, "%-12s scan %02X%s  %-16s %s", message == msg_key_down ? "key down" : "key up",
                          a & 0x7F, a & 0x80 ? " (E0)" : "     ", modifiers(a).c_str(),
                          b >= 32 && b < 127 ? (std::string("'") + char(b) + "'").c_str()
                          : b ? ("char " + std::to_string(b)).c_str() : "no char");
            return line;
        case msg_timer:
            std::snprintf(line, sizeof line, "timer        %s, period %d", window == clock_window ? "clock window" : "?", b);
            return line;
    }
    // The last three numbers are a press with msg_double_click added, for example 0x200 + 2 for
    // the left button. A message without an entry falls through to the numeric line below, so
    // nothing goes unprinted.
    static const std::pair<int, const char*> mouse_names[] = {
        {msg_mouse_position, "position"}, {msg_mouse_move, "move"},      {msg_left_down, "left down"},
        {msg_left_up, "left up"},         {msg_right_down, "right down"}, {msg_right_up, "right up"},
        {0x202, "left double"},           {0x208, "right double"},       {0x220, "middle double"},
    };
    for (const auto& [number, name] : mouse_names)
        if (number == message) {
            std::snprintf(line, sizeof line, "%-12s %d, %d", name, a, b);
            return line;
        }
    std::snprintf(line, sizeof line, "message %d  %d, %d", message, a, b);
    return line;
}

// The loop has no way out, so the program ends only by an exit from inside a call. That is why the
// timer is removed through atexit, and why the message box handler may refer to the local answers.
int input_showcase_main(int, char** argv) {
    path_init(argv);
    input_init(input_keyboard | input_mouse | input_timer, 1024);
    mouse_set_move_mask(1);
    mouse_show();
    gui_timer_add(clock_window, 100);
    pc::crt::atexit([] { gui_timer_remove(clock_window); });
    // The first box is answered Cancel and the second O.K.; later ones also get O.K. once the list
    // is empty. The session thus survives its first exit question.
    std::vector<int> answers = {0, 1};
    boxes_answered_by_tests = true;
    msgbox_driver = [&answers](const char* text) {
        int answer = answers.empty() ? 1 : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        // Line breaks become spaces so that each box takes one line of the transcript.
        std::string flat = text;
        for (char& c : flat)
            if (c == '\n') c = ' ';
        pc::crt::printf("         [message box] \"%s\" answered %s\n", flat.c_str(), answer ? "O.K." : "Cancel");
        return answer;
    };
    pc::crt::printf("machine time  message\n");
    // No pointer position equals -1, so the first report is always shown.
    int shown_x = -1, shown_y = -1;
    for (;;) {
        NORMAL* window;
        int message, a, b;
        // The four variables hold values only after event_get returns true.
        if (!event_get(&window, &message, &a, &b)) continue;
        // Position reports come every other tick when nothing else does;
        // they are shown when the pointer has moved.
        if (message == msg_mouse_position) {
            if (a == shown_x && b == shown_y) continue;
            shown_x = a;
            shown_y = b;
        }
        // The time takes 8 columns and " s" with its spaces 6 more, which puts the message in
        // column 14, under its heading.
        pc::crt::printf("%8.2f s    %s\n", double(pc::now()) / pc::ns_per_s, describe(window, message, a, b).c_str());
    }
}

TEST(InputShowcase, PrintsEveryEventOfTheScriptedSession) {
    pc::test::TempDirectory temp{"pirovane-showcase"};
    const std::filesystem::path& dir = temp.path;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // cursor file before the program starts.
    std::ofstream(dir / "SMOUSE.MSK", std::ios::binary)
        .write(reinterpret_cast<const char*>(
                   pvdata::cursor_arrow(pvdata::cursor_side, mouse_body_colour, mouse_outline_colour).data()),
               pvdata::cursor_side * pvdata::cursor_side);
    const testing::ProgramRun run =
        testing::program_run(dir, source_dir / "input_showcase.script", 60, input_showcase_main);
    const int status = run.status;
    const std::string& transcript = run.console;

    // If the kept transcript cannot be opened, want stays empty and the comparison fails for any
    // run that printed something.
    std::ifstream kept(std::filesystem::path(DOSFIVE_TESTDATA_DIR) / "pirovane" / "input_showcase.transcript");
    std::stringstream want;
    want << kept.rdbuf();
    EXPECT_EQ(status, 0) << "left through the Ctrl+Alt+Del question";
    EXPECT_EQ(transcript, want.str());
    // A run that printed something else leaves its transcript in the
    // working directory, to compare with the kept one.
    if (transcript != want.str()) std::ofstream("input_showcase.transcript") << transcript;
}

}  // namespace
}  // namespace pirovane
