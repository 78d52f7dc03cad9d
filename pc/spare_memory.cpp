#include "pc/spare_memory.h"

#include <algorithm>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define PC_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PC_ASAN 1
#endif
#endif
#ifdef PC_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace pc {

namespace {

// A machine holds a few such buffers; more than this are not kept.
constexpr std::size_t max_spares = 4;

// Each thread boots its own machines.
thread_local std::vector<std::vector<std::uint8_t>> spares;

void poison(std::vector<std::uint8_t>& v, bool on) {
#ifdef PC_ASAN
    if (on) ASAN_POISON_MEMORY_REGION(v.data(), v.capacity());
    else ASAN_UNPOISON_MEMORY_REGION(v.data(), v.capacity());
#else
    (void)v, (void)on;
#endif
}

}  // namespace

std::vector<std::uint8_t> zeroed_bytes(std::size_t n) {
    // The smallest spare that holds n bytes without wasting more than half.
    auto best = spares.end();
    for (auto it = spares.begin(); it != spares.end(); ++it) {
        std::size_t room = it->capacity();
        if (room >= n && room / 2 <= n && (best == spares.end() || room < best->capacity())) best = it;
    }
    if (best == spares.end()) return std::vector<std::uint8_t>(n, 0);
    std::vector<std::uint8_t> out = std::move(*best);
    spares.erase(best);
    poison(out, false);
    out.assign(n, 0);
    return out;
}

void give_back(std::vector<std::uint8_t>& bytes) {
    if (bytes.capacity() == 0) return;
    std::vector<std::uint8_t> kept = std::move(bytes);
    bytes = {};
    kept.clear();
    poison(kept, true);
    if (spares.size() == max_spares) {
        poison(spares.front(), false);
        spares.erase(spares.begin());
    }
    spares.push_back(std::move(kept));
}

}  // namespace pc
