// Console input through DOS: a line typed by the script reaches a program
// that reads it, whatever the state of the interrupt flag when it asked.
#include <gtest/gtest.h>

#include <string>

#include "pc/input/script.h"
#include "pc/program.h"
#include "pc/test_machine.h"

namespace pc {
namespace {

TEST(ConsoleInput, LinesTypedWhileTheProgramWaitsArriveOneByOne) {
    test::boot_with("");
    load_script_text("type yes\nkey enter\nwait 300\nkey enter\n");
    char line[80];
    for (bool interrupts_on : {true, false}) {
        if (!interrupts_on) cli();
        ASSERT_NE(crt::gets_line(line, sizeof line), nullptr);
        EXPECT_EQ(std::string(line), interrupts_on ? "yes" : "");
    }
    sti();
    shutdown();
}

}  // namespace
}  // namespace pc
