/*
 * Defines the shared hook pointer; while null, answered_by_hook() returns false.
 */
#include "pirovane/answer_hook.h"

namespace pirovane {

AnswerHook answer_hook = nullptr;

}  // namespace pirovane
