// How the tests answer the windows the game would show a person: the one
// answer hook (null in the game; test_support_reset sets it) and the
// switches, queues and records it works with.
#include <cstring>
#include <string>
#include <vector>

#include "pirovane/answer_hook.h"
#include "pirovane/test_support.h"

namespace pirovane {

AnswerHook answer_hook = nullptr;

bool boxes_answered_by_tests = false;
bool screens_answered_by_tests = false;
std::vector<std::string> msgbox_shown;
std::vector<int> msgbox_answers;
std::function<int(const char* text)> msgbox_driver;
std::vector<ScoresShown> scores_shown;

namespace {

int next_box_answer(const char* text) {
    msgbox_shown.push_back(text ? text : "");
    if (msgbox_driver) return msgbox_driver(text);
    if (msgbox_answers.empty()) return 1;
    int answer = msgbox_answers.front();
    msgbox_answers.erase(msgbox_answers.begin());
    return answer;
}

}  // namespace

bool screen_answered_by_test(const char* name, int fallback, int* result) {
    if (!screens_answered_by_tests) return false;
    if (pending_call_log) pending_call_log->push_back(name);
    if (screen_results.empty()) {
        *result = fallback;
    } else {
        *result = screen_results.front();
        screen_results.erase(screen_results.begin());
    }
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
            if (pending_call_log) pending_call_log->push_back(what);
            return true;
    }
    return false;
}

}  // namespace pirovane
