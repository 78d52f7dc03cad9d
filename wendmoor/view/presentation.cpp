#include "wendmoor/view/presentation.h"

#include <memory>

#include "wendmoor/platform/display.h"
#include "wendmoor/sim/program.h"
#include "wendmoor/sim/services.h"

namespace wendmoor {

namespace {
std::unique_ptr<Presentation>& instance() {
    static std::unique_ptr<Presentation> p = std::make_unique<Presentation>();
    return p;
}
}  // namespace

Presentation& presentation() { return *instance(); }

void presentation_reset() { instance() = std::make_unique<Presentation>(); }

void game_palette_upload() {
    if (program().display_mode & display_hires) dac_upload_hires(presentation().game_palette);
    else dac_upload_lowres(presentation().game_palette);
}

}  // namespace wendmoor
