#include "pirovane/platform/memory.h"

#include <cstring>

#include "pc/program.h"
#include "pirovane/pending.h"

namespace pirovane {

void* heap_alloc_retry(std::size_t bytes) {
    if (void* p = pc::crt::malloc(bytes)) return p;
    // Cached samples not playing are the cheapest memory to win back.
    snd_cache_flush();
    if (void* p = pc::crt::malloc(bytes)) return p;
    // Then the voices: stopping them lets go of their samples and streams.
    snd_voices_stop_all();
    snd_cache_flush();
    return pc::crt::malloc(bytes);
}

void* mem_new(std::size_t bytes) { return heap_alloc_retry(bytes); }

void mem_delete(void* block) {
    if (block) pc::crt::free(block);
}

void* mem_fill(void* buffer, int value, std::size_t count) {
    return std::memset(buffer, static_cast<unsigned char>(value), count);
}

char* mem_strdup(const char* text) {
    std::size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(mem_new(n));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

}  // namespace pirovane
