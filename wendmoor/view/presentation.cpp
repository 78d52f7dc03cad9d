/*
 * Keeps the one Presentation, built on first use; a reset destroys it, so no reference may be held
 * across.
 */
#include "wendmoor/view/presentation.h"

#include <memory>

namespace wendmoor {

namespace {
std::unique_ptr<Presentation>& instance() {
    static std::unique_ptr<Presentation> p = std::make_unique<Presentation>();
    return p;
}
}  // namespace

Presentation& presentation() { return *instance(); }

void presentation_reset() { instance() = std::make_unique<Presentation>(); }

}  // namespace wendmoor
