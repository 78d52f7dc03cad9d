// How the tests answer the windows the game would show a person and watch
// the stand-ins of the parts still to come: the tests' answer hook, the
// switches, queues and records it works with, and their reset.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "pirovane/answer_hook.h"
#include "pirovane/pending.h"
#include "pirovane/testing/test_support.h"

namespace pirovane {

// Decides what a call made through answer_hook gets back during a test. test_answers_hook picks a
// path by the kind of call: it either declines with false, or leaves an answer in *answer and
// returns true, mostly noting the call on the way. The globals here carry the answers in and the
// records out, so a test fills some beforehand and reads others afterwards. test_support_reset
// must come before that, since it empties them and installs the hook.
std::vector<std::string>* pending_call_log = nullptr;
bool boxes_answered_by_tests = false;
bool screens_answered_by_tests = false;
std::vector<std::string> msgbox_shown;
std::vector<int> msgbox_answers;
std::function<int(const char* text)> msgbox_driver;
std::vector<int> screen_results;
std::function<void()> ai_turn_driver;
std::function<std::int32_t(int player)> player_worth_driver;
std::vector<ScoresShown> scores_shown;
std::vector<std::pair<std::string, int>> graphs_shown;
std::vector<int> msg_read_all_starts;

namespace {

void note(const char* name) {
    if (pending_call_log) pending_call_log->push_back(name);
}

// Results are used up from the front: with 3 and 5 queued and a fallback of 0, three calls give 3,
// 5 and 0.
int next_screen_result(int fallback) {
    if (screen_results.empty()) return fallback;
    const int result = screen_results.front();
    screen_results.erase(screen_results.begin());
    return result;
}

int next_box_answer(const char* text) {
    // A std::string cannot be built from null, so a null text is logged as ""; the driver still
    // gets the null itself.
    msgbox_shown.push_back(text ? text : "");
    if (msgbox_driver) return msgbox_driver(text);
    if (msgbox_answers.empty()) return 1;
    int answer = msgbox_answers.front();
    msgbox_answers.erase(msgbox_answers.begin());
    return answer;
}

// A call of a part still to come: noted, and watched or answered where a
// test drives it.
bool stand_in_called(const char* name, const void* detail, int* answer) {
    // Handled ahead of note(), so this call never enters pending_call_log.
    if (std::strcmp(name, "player_worth") == 0) {
        if (!player_worth_driver) return false;
        *answer = player_worth_driver(*static_cast<const int*>(detail));
        return true;
    }
    note(name);
    if (std::strcmp(name, "msg_read_all") == 0) {
        // The name alone decides what detail is cast to, so the caller must pass a pointer to that
        // very type.
        msg_read_all_starts.push_back(*static_cast<const int*>(detail));
    } else if (std::strcmp(name, "player_graph_screen_run") == 0) {
        const auto* asked = static_cast<const PlayerGraphRequest*>(detail);
        graphs_shown.emplace_back(asked->name ? asked->name : "", asked->lengths);
    } else if (std::strcmp(name, "ai_turn_run") == 0) {
        if (ai_turn_driver) ai_turn_driver();
    }
    // *answer still holds the fallback that test_answers_hook stored.
    return true;
}

}  // namespace

bool screen_answered_by_test(const char* name, int fallback, int* result) {
    // Declining here leaves the log, the queue and *result untouched.
    if (!screens_answered_by_tests) return false;
    note(name);
    *result = next_screen_result(fallback);
    return true;
}

bool test_answers_hook(AnswerKind kind, const char* what, const void* detail, int fallback, int* answer) {
    *answer = fallback;
    switch (kind) {
        case answer_message_box:
            if (!boxes_answered_by_tests) return false;
            *answer = next_box_answer(what);
            return true;
        case answer_window:
            if (!boxes_answered_by_tests) return false;
            // The score screen's tests see what it would show.
            if (detail && std::strcmp(what, "game_scores_show") == 0) {
                ScoresShown shown;
                std::memcpy(&shown, detail, sizeof shown);
                scores_shown.push_back(shown);
            }
            return true;
        case answer_screen:
            return screen_answered_by_test(what, fallback, answer);
        case answer_greeting:
            if (!screens_answered_by_tests) return false;
            note(what);
            return true;
        case answer_stand_in:
            return stand_in_called(what, detail, answer);
        // Unlike answer_screen, this ignores screens_answered_by_tests, so it takes from
        // screen_results even when built screens are shown.
        case answer_stand_in_screen:
            note(what);
            *answer = next_screen_result(fallback);
            return true;
    }
    return false;
}

void test_support_reset() {
    // The log belongs to the test: only the pointer is dropped, and it must be set again after a
    // reset.
    pending_call_log = nullptr;
    msgbox_shown.clear();
    msgbox_answers.clear();
    msgbox_driver = nullptr;
    boxes_answered_by_tests = true;
    screens_answered_by_tests = true;
    answer_hook = test_answers_hook;
    screen_results.clear();
    ai_turn_driver = nullptr;
    player_worth_driver = nullptr;
    scores_shown.clear();
    graphs_shown.clear();
    msg_read_all_starts.clear();
}

}  // namespace pirovane
