// Where a test stands in for the person: before the game shows a window
// that waits for someone, it asks this hook, which may answer in its place.
// The stand-ins of the parts still to come (pending.cpp) tell it of their
// calls the same way. The game leaves it null; only the tests' own library
// sets it.
#pragma once

namespace pirovane {

enum AnswerKind {
    answer_message_box,  // a message box; `what` is its text
    answer_window,       // a window that can do its work unseen (file selector, calamities, scores)
    answer_screen,       // a screen of the hub loop, which answers a code
    answer_greeting,     // a screen that answers nothing (the player's identity)
    answer_stand_in,     // a part still to come was called: `what` its name, `detail` what it was given
    answer_stand_in_screen,  // a screen still to come, which answers a code
};

// True when the window is answered without being shown, its answer in
// *answer (fallback: what the window would answer by itself). `detail` is
// what the window would show, for the few windows that have more than text.
using AnswerHook = bool (*)(AnswerKind kind, const char* what, const void* detail, int fallback, int* answer);
extern AnswerHook answer_hook;

inline bool answered_by_hook(AnswerKind kind, const char* what, int fallback, int* answer,
                             const void* detail = nullptr) {
    return answer_hook && answer_hook(kind, what, detail, fallback, answer);
}

}  // namespace pirovane
