#include "pc/spare_memory.h"

#include <algorithm>
#include <cstring>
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

// A machine holds a few such buffers of each kind; more than this are not kept.
constexpr std::size_t max_spares = 4;

// Each thread boots its own machines.
template <class T>
std::vector<std::vector<T>>& spares() {
    thread_local std::vector<std::vector<T>> kept;
    return kept;
}

template <class T>
void poison(std::vector<T>& v, bool on) {
#ifdef PC_ASAN
    if (on) ASAN_POISON_MEMORY_REGION(v.data(), v.capacity() * sizeof(T));
    else ASAN_UNPOISON_MEMORY_REGION(v.data(), v.capacity() * sizeof(T));
#else
    (void)v, (void)on;
#endif
}

// The smallest spare that holds n elements without wasting more than half,
// taken out of the pool; false when there is none.
template <class T>
bool take_spare(std::size_t n, std::vector<T>& out) {
    auto& pool = spares<T>();
    auto best = pool.end();
    for (auto it = pool.begin(); it != pool.end(); ++it) {
        std::size_t room = it->capacity();
        if (room >= n && room / 2 <= n && (best == pool.end() || room < best->capacity())) best = it;
    }
    if (best == pool.end()) return false;
    out = std::move(*best);
    pool.erase(best);
    poison(out, false);
    return true;
}

}  // namespace

template <class T>
std::vector<T> zeroed(std::size_t n) {
    std::vector<T> out;
    if (!take_spare(n, out)) return std::vector<T>(n, T{});
    // A spare keeps the size it had in use: what it holds is cleared as one
    // block, and only a larger size fills the rest element by element.
    const std::size_t kept = std::min(out.size(), n);
    if (kept > 0) std::memset(static_cast<void*>(out.data()), 0, kept * sizeof(T));
    out.resize(n);
    return out;
}

template <class T>
std::vector<T> unfilled(std::size_t n) {
    std::vector<T> out;
    if (!take_spare(n, out)) return std::vector<T>(n, T{});
    out.resize(n);
    return out;
}

template <class T>
void give_back(std::vector<T>& v) {
    if (v.capacity() == 0) return;
    std::vector<T> kept = std::move(v);
    v = {};
    poison(kept, true);
    auto& pool = spares<T>();
    if (pool.size() == max_spares) {
        poison(pool.front(), false);
        pool.erase(pool.begin());
    }
    pool.push_back(std::move(kept));
}

template std::vector<std::uint8_t> zeroed<std::uint8_t>(std::size_t);
template std::vector<std::uint16_t> zeroed<std::uint16_t>(std::size_t);
template std::vector<std::uint32_t> zeroed<std::uint32_t>(std::size_t);
template std::vector<std::uint32_t> unfilled<std::uint32_t>(std::size_t);
template void give_back<std::uint8_t>(std::vector<std::uint8_t>&);
template void give_back<std::uint16_t>(std::vector<std::uint16_t>&);
template void give_back<std::uint32_t>(std::vector<std::uint32_t>&);

}  // namespace pc
