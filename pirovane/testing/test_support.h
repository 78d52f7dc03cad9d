// What the tests use to steer and watch the game through its answer hook:
// the calls of the stand-ins of pending.cpp, the answers of screens and
// message boxes, and the computer players' turns. It is the tests' own
// library (pirovane_testing), which only tests and fuzz targets link:
// program code never includes this.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pirovane/answer_hook.h"

namespace pirovane {

// While set, every stand-in notes its name here when it is called, so that
// a test can see which of the parts still to come were called and in which
// order.
extern std::vector<std::string>* pending_call_log;

// While set (test_support_reset sets it), message boxes, the file
// selector and the calamity dialogs are not shown: a box notes its text in
// msgbox_shown and answers from msgbox_driver or msgbox_answers (O.K. / Yes
// when it is empty); the file selector is cancelled; a calamity dialog
// does what its "Go" does and answers that. Tests of the toolkit clear it
// to see them.
extern bool boxes_answered_by_tests;
extern std::vector<std::string> msgbox_shown;
extern std::vector<int> msgbox_answers;
// While set, a message box runs this in place of its modal loop (which
// takes events as the real box's loop would) and answers what it returns.
extern std::function<int(const char* text)> msgbox_driver;

// The hub's screens have no screen yet: each answers the next result queued
// here, or its own fixed answer when the queue is empty.
extern std::vector<int> screen_results;

// While set (test_support_reset sets it), the screens that are built are not
// shown either: each notes its name in pending_call_log and answers the next
// result queued in screen_results, or fallback, as a screen still to come
// does. Tests of a screen clear it to see the screen.
extern bool screens_answered_by_tests;
// True when the screen was answered so, its answer in *result.
bool screen_answered_by_test(const char* name, int fallback, int* result);

// Until the computer players arrive, a test may drive a computer seat's
// turn through this (the stand-in turn otherwise ends at once).
extern std::function<void()> ai_turn_driver;

// Until a family's worth is reckoned, a test may answer it through this.
extern std::function<std::int32_t(int player)> player_worth_driver;

// While boxes are answered by tests, the score screen is not shown: what
// it was asked to show is noted here, once per showing.
struct ScoresShown {
    std::int32_t worths[4];
    std::int32_t places[4];
};
extern std::vector<ScoresShown> scores_shown;

// The player graph screens asked for: the player's name ("" for all
// games) and the game-length index.
extern std::vector<std::pair<std::string, int>> graphs_shown;

// The first message each call of the message reader was asked to start
// at.
extern std::vector<int> msg_read_all_starts;

// The answer hook of the tests: answers the windows as the switches and
// queues above say.
bool test_answers_hook(AnswerKind kind, const char* what, const void* detail, int fallback, int* answer);

// Empties every queue and log above, unsets the drivers and sets the answer
// hook.
void test_support_reset();

}  // namespace pirovane
