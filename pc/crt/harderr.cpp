// The run-time's hard-error service: a program's handler behind interrupt 24h.
#include "pc/crt/runtime.h"
#include "pc/machine.h"

namespace pc::crt {

void harderr(HardErrorHandler handler) {
    runtime().harderr = std::move(handler);
    set_vector(0x24, [](Regs& r) {
        const HardErrorHandler& h = runtime().harderr;
        int answer = _HARDERR_FAIL;
        if (h) answer = h(r.a.x(), r.edi & 0xFFFF, (static_cast<unsigned>(r.ebp & 0xFFFF) << 16) | r.si());
        r.a.l(static_cast<std::uint8_t>(answer));
    });
}

}  // namespace pc::crt
