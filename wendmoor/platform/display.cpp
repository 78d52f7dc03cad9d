#include "wendmoor/platform/display.h"

#include <memory>

namespace wendmoor {

namespace {
std::unique_ptr<Display>& instance() {
    static std::unique_ptr<Display> d = std::make_unique<Display>();
    return d;
}
}  // namespace

Display& display() { return *instance(); }

void display_reset() { instance() = std::make_unique<Display>(); }

}  // namespace wendmoor
