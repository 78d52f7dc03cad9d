#include "pc/host/host.h"

#include "pc/machine.h"

namespace pc {

void start_host(Machine&) {
    // Console text goes to stdout by default; nothing else is hosted yet.
}

}  // namespace pc
