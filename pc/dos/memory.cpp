// The DOS memory arena below 640 KB: blocks of paragraphs, each behind a
// header paragraph as DOS keeps them, taken first fit. DPMI 0100h-0102h
// hand out the same blocks.
#include <algorithm>

#include "pc/dos/state.h"

namespace pc::dos {

namespace {

void merge_free(std::vector<MemBlock>& a) {
    for (size_t i = 0; i + 1 < a.size();) {
        if (a[i].free && a[i + 1].free) {
            a[i].size = static_cast<std::uint16_t>(a[i].size + 1 + a[i + 1].size);
            a.erase(a.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        } else {
            ++i;
        }
    }
}

// Cuts block i down to `size` paragraphs, the rest becoming a free block.
void split(std::vector<MemBlock>& a, size_t i, std::uint16_t size) {
    if (a[i].size <= size) return;
    std::uint16_t rest = static_cast<std::uint16_t>(a[i].size - size);
    a[i].size = size;
    if (rest == 0) return;
    // The rest needs a header of its own; a single paragraph left over
    // is only a header and stays with the block.
    if (rest == 1) {
        a[i].size = static_cast<std::uint16_t>(a[i].size + 1);
        return;
    }
    MemBlock tail;
    tail.header = static_cast<std::uint16_t>(a[i].header + 1 + size);
    tail.size = static_cast<std::uint16_t>(rest - 1);
    tail.free = true;
    a.insert(a.begin() + static_cast<std::ptrdiff_t>(i) + 1, tail);
    // The new free block joins a free one behind it.
    if (i + 2 < a.size() && a[i + 2].free) {
        a[i + 1].size = static_cast<std::uint16_t>(a[i + 1].size + 1 + a[i + 2].size);
        a.erase(a.begin() + static_cast<std::ptrdiff_t>(i) + 2);
    }
}

void released(std::uint32_t first_paragraph, std::uint32_t paragraphs) {
    if (paragraphs == 0) return;
    for (auto& w : state().release_watchers) w(first_paragraph * 16, (first_paragraph + paragraphs) * 16);
}

int block_at(std::uint16_t segment) {
    auto& a = state().arena;
    for (size_t i = 0; i < a.size(); ++i)
        if (!a[i].free && a[i].segment() == segment) return static_cast<int>(i);
    return -1;
}

}  // namespace

std::uint16_t mem_largest() {
    std::uint16_t largest = 0;
    for (auto& b : state().arena)
        if (b.free) largest = std::max(largest, b.size);
    return largest;
}

std::uint16_t mem_alloc(std::uint16_t paragraphs, std::uint16_t& segment, std::uint16_t& largest) {
    auto& a = state().arena;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!a[i].free || a[i].size < paragraphs) continue;
        split(a, i, paragraphs);
        a[i].free = false;
        segment = a[i].segment();
        largest = mem_largest();
        return ok;
    }
    largest = mem_largest();
    return insufficient_memory;
}

std::uint16_t mem_free(std::uint16_t segment) {
    int i = block_at(segment);
    if (i < 0) return invalid_block;
    auto& a = state().arena;
    MemBlock& b = a[static_cast<size_t>(i)];
    b.free = true;
    const std::uint32_t first = b.segment(), size = b.size;
    merge_free(a);
    released(first, size);
    return ok;
}

std::uint16_t mem_resize(std::uint16_t segment, std::uint16_t paragraphs, std::uint16_t& largest) {
    int found = block_at(segment);
    if (found < 0) return invalid_block;
    auto& a = state().arena;
    size_t i = static_cast<size_t>(found);
    if (paragraphs <= a[i].size) {
        const std::uint32_t old_size = a[i].size;
        split(a, i, paragraphs);
        released(a[i].segment() + std::uint32_t(a[i].size), old_size - a[i].size);
        largest = paragraphs;
        return ok;
    }
    std::uint32_t room = a[i].size;
    if (i + 1 < a.size() && a[i + 1].free) room += 1u + a[i + 1].size;
    if (room < paragraphs) {
        largest = static_cast<std::uint16_t>(room);
        return insufficient_memory;
    }
    a[i].size = static_cast<std::uint16_t>(room);
    a.erase(a.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    split(a, i, paragraphs);
    largest = paragraphs;
    return ok;
}

void watch_releases(std::function<void(std::uint32_t, std::uint32_t)> watcher) {
    state().release_watchers.push_back(std::move(watcher));
}

}  // namespace pc::dos
