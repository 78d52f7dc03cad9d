#include "pirovane/world/money_format.h"

#include <cstdio>

namespace pirovane {

char* money_format(std::int32_t value, char* buffer) {
    // The magnitude as unsigned, so that the lowest value has one too.
    std::uint32_t rest = value < 0 ? 0u - std::uint32_t(value) : std::uint32_t(value);
    int groups[4];
    int n = 0;
    do {
        groups[n++] = int(rest % 1000);
        rest /= 1000;
    } while (rest != 0);
    char* out = buffer;
    if (value < 0) *out++ = '-';
    out += std::snprintf(out, 4, "%d", groups[--n]);
    while (n > 0) out += std::snprintf(out, 5, ",%.3d", groups[--n]);
    return buffer;
}

}  // namespace pirovane
