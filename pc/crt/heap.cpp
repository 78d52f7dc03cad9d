// The run-time heap with a budget the profile sets, so that a program's
// "largest block" loops end and its out-of-memory paths can be reached;
// tests can also make the next allocations fail.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "pc/crt/runtime.h"

namespace pc::crt {

namespace {

// Every block sits behind a header; capacities are rounded to 16 bytes.
struct alignas(16) Header {
    std::size_t size;
    std::size_t capacity;
    std::uint32_t generation;
    std::uint32_t magic;
};
constexpr std::uint32_t live_magic = 0x48454150;  // "HEAP"

Header* header_of(void* p) { return static_cast<Header*>(p) - 1; }

std::size_t round16(std::size_t n) { return (n + 15) & ~std::size_t(15); }

bool take(Runtime& rt, std::size_t bytes) {
    if (rt.fail_allocations > 0) {
        --rt.fail_allocations;
        return false;
    }
    if (bytes > rt.heap_budget || rt.heap_used > rt.heap_budget - bytes) return false;
    rt.heap_used += bytes;
    return true;
}

void give_back(Runtime& rt, const Header* h, std::size_t bytes) {
    if (h->generation != rt.generation) return;  // a block of an earlier machine
    rt.heap_used -= std::min(bytes, rt.heap_used);
}

}  // namespace

void* malloc(std::size_t n) {
    if (n > (static_cast<std::size_t>(-1) >> 2)) {
        errno_value = enomem;
        return nullptr;
    }
    Runtime& rt = runtime();
    std::size_t cap = round16(n);
    if (!take(rt, cap)) {
        errno_value = enomem;
        return nullptr;
    }
    auto* h = static_cast<Header*>(std::malloc(sizeof(Header) + cap));
    if (!h) {
        rt.heap_used -= cap;
        errno_value = enomem;
        return nullptr;
    }
    *h = Header{n, cap, rt.generation, live_magic};
    return h + 1;
}

void* calloc(std::size_t n, std::size_t size) {
    if (size != 0 && n > static_cast<std::size_t>(-1) / size) {
        errno_value = enomem;
        return nullptr;
    }
    void* p = malloc(n * size);
    if (p) std::memset(p, 0, n * size);
    return p;
}

void free(void* p) {
    if (!p) return;
    Header* h = header_of(p);
    if (h->magic != live_magic) std::abort();  // not a block of this heap, or freed twice
    give_back(runtime(), h, h->capacity);
    h->magic = 0;
    std::free(h);
}

void* _expand(void* p, std::size_t n) {
    if (!p) return nullptr;
    Header* h = header_of(p);
    if (n > h->capacity) return nullptr;
    h->size = n;
    return p;
}

void* realloc(void* p, std::size_t n) {
    if (!p) return malloc(n);
    if (n == 0) {
        free(p);
        return nullptr;
    }
    Header* h = header_of(p);
    if (n <= h->capacity) {
        h->size = n;
        return p;
    }
    void* q = malloc(n);
    if (!q) return nullptr;
    std::memcpy(q, p, h->size);
    free(p);
    return q;
}

std::size_t heap_available() {
    Runtime& rt = runtime();
    return rt.heap_budget > rt.heap_used ? rt.heap_budget - rt.heap_used : 0;
}

std::size_t heap_used() { return runtime().heap_used; }

void fail_next_allocations(int n) { runtime().fail_allocations = n; }

}  // namespace pc::crt
