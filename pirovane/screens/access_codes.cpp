/*
 * Reads the code words from a text file and matches typed characters against them.
 * access_codes_load fills the table in screens, and access_code_feed keeps the latest characters
 * there and searches them after each key. An unset word is empty and never matches.
 */
#include "pirovane/screens/access_codes.h"

#include <cctype>
#include <cstring>

#include "pc/program.h"
#include "pirovane/platform/files.h"
#include "pirovane/screens/screen_state.h"

namespace pirovane {


namespace {

constexpr int code_min = 4;
// More than any file of five short lines needs.
constexpr std::size_t setting_max = 4096;

// The word is built aside and copied only when all of it is valid, so a refused line leaves its
// slot empty.
void take_line(AccessCodes& codes, int slot, const std::uint8_t* line, std::size_t length) {
    if (length < std::size_t(code_min) || length > std::size_t(access_code_max)) return;
    char word[access_code_max + 1] = {};
    for (std::size_t i = 0; i < length; ++i) {
        if (!std::isalpha(line[i]) || line[i] > 127) return;
        word[i] = char(std::toupper(line[i]));
    }
    std::memcpy(codes.words[slot], word, sizeof word);
}

}  // namespace

AccessCodes access_codes_parse(const std::uint8_t* bytes, std::size_t size) {
    AccessCodes codes;
    int slot = 0;
    std::size_t start = 0;
    while (start < size && slot < access_code_count) {
        std::size_t end = start;
        while (end < size && bytes[end] != '\n') ++end;
        std::size_t length = end - start;
        if (length > 0 && bytes[start + length - 1] == '\r') --length;
        // The slot advances even for a refused line, so later codes keep their numbers.
        if (length > 0 && bytes[start] != '#') take_line(codes, slot++, bytes + start, length);
        start = end + 1;
    }
    return codes;
}

void access_codes_load() {
    screens.access_codes = AccessCodes{};
    File* f = file_fopen_either("HUBCODES.TXT", "rb");
    if (!f) return;
    static std::uint8_t text[setting_max];
    std::size_t n = pc::crt::fread(text, 1, sizeof text, f);
    pc::crt::fclose(f);
    screens.access_codes = access_codes_parse(text, n);
}

void typed_code_buffer_clear() { screens.typed_code_buffer = TypedCodeBuffer{}; }

int access_code_feed(int character) {
    TypedCodeBuffer& b = screens.typed_code_buffer;
    // When full, the oldest character drops out: 19 remain and the new one makes 20 again.
    if (b.count >= access_code_max) {
        std::memmove(b.text, b.text + 1, access_code_max - 1);
        b.count = access_code_max - 1;
    }
    b.text[b.count++] = char(std::toupper(character & 0xFF));
    b.text[b.count] = '\0';
    int found = 0;
    // A start needs at least 4 characters after it, the shortest code: with 6 typed, i runs from 0
    // to 2.
    for (int i = 0; i < b.count - 3; ++i)
        for (int n = 0; n < access_code_count; ++n) {
            const char* word = screens.access_codes.words[n];
            if (word[0] && std::strncmp(b.text + i, word, std::strlen(word)) == 0) found = n + 1;
        }
    if (found) typed_code_buffer_clear();
    return found;
}

}  // namespace pirovane
