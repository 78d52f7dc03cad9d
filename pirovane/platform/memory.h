// The game's one way to allocate: every block comes from the run-time heap
// through heap_alloc_retry, which gives the sound library's cached samples
// and voices up before it reports that memory has run out.
#pragma once
#include <cstddef>

namespace pirovane {

// A block of the run-time heap, or null once the sound library has given
// up what it can and the heap still refuses.
void* heap_alloc_retry(std::size_t bytes);

// The game's allocation and release calls (what its operator new and
// delete are); a null block is ignored.
void* mem_new(std::size_t bytes);
void mem_delete(void* block);

// Sets count bytes to the low byte of value; returns the buffer.
void* mem_fill(void* buffer, int value, std::size_t count);

// A copy of the text, terminator included, from mem_new; null (nothing
// copied) when memory has run out.
char* mem_strdup(const char* text);

}  // namespace pirovane
