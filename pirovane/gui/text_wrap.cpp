/*
 * Breaks a text into lines inside a single copy of it, putting terminators at the breaks and
 * pointers to the line starts in the caller's array. The first pointer is the start of that block,
 * so freeing it frees all the lines. The result is 0, with no block to free, when maximum is below
 * 1 or memory runs out.
 */
#include "pirovane/gui/text_wrap.h"

#include <cstring>

#include "pirovane/platform/memory.h"

namespace pirovane {

int text_wrap(const char* text, char** lines, int width, int maximum, int* longest) {
    if (longest) *longest = 0;
    if (maximum < 1) return 0;
    std::size_t length = std::strlen(text);
    // Every cut word takes one byte more; there are at most maximum lines.
    std::size_t size = length + std::size_t(maximum) + 1;
    char* buffer = static_cast<char*>(mem_new(size));
    if (!buffer) return 0;
    std::memcpy(buffer, text, length + 1);
    char* end = buffer + length;  // the terminator, moved on by every cut

    int count = 0;
    char* start = buffer;
    char* last_space = nullptr;
    int column = 0;
    auto store = [&](char* line) {
        lines[count++] = line;
        int n = int(std::strlen(line));
        if (longest && n > *longest) *longest = n;
    };
    char* p = buffer;
    while (*p) {
        char c = *p;
        bool newline = c == '\r' || c == '\n';
        // A space just past a full line is used as the break, so a word that fits the width
        // exactly stays whole.
        if (newline || column >= width) {
            char* next;
            if (newline || c == ' ') {
                *p = '\0';
                next = p + 1;
            } else if (last_space) {
                *last_space = '\0';
                next = last_space + 1;
            } else {
                // No space to break at: the word is cut here.
                std::memmove(p + 1, p, std::size_t(end - p) + 1);
                ++end;
                *p = '\0';
                next = p + 1;
            }
            store(start);
            // Text beyond the last allowed line is dropped.
            if (count >= maximum) return count;
            while (*next == ' ') ++next;
            // The scan goes back to the start of the new line: "aaa bb" at width 4 stops at the
            // first b and resumes there after the space.
            start = p = next;
            last_space = nullptr;
            column = 0;
            continue;
        }
        if (c == ' ') last_space = p;
        ++column;
        ++p;
    }
    store(start);
    return count;
}

}  // namespace pirovane
