#include <string>
#include <vector>

#include "pirovane/test_support.h"

namespace pirovane {

// Tests of the game's rules answer the hub's screens without showing them.
bool screens_answered_by_tests = false;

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

}  // namespace pirovane
