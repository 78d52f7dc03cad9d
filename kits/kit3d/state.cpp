/*
 * Holds the single Kit that the other functions share, along with the last error and the default
 * palette. The first call to kit creates it and kit_reset deletes it, so the next call starts
 * afresh.
 */
#include "kits/kit3d/state.h"

#include "kits/kit3d/error.h"

namespace kit3d {

namespace {
// Returning the pointer by reference lets kit and kit_reset change the same variable.
Kit*& instance() {
    static Kit* k = nullptr;
    return k;
}
}  // namespace

Kit& kit() {
    Kit*& k = instance();
    if (!k) {
        k = new Kit;
        palette_default(k->palette);
    }
    return *k;
}

void kit_reset() {
    Kit*& k = instance();
    // The registries' destructors free their objects, so pointers handed out earlier are dead
    // after this.
    delete k;
    k = nullptr;
}

int last_error() { return kit().error; }
const char* last_error_file() { return kit().error_file.c_str(); }
void set_error(int code) {
    kit().error = code;
    // A code without a file must not leave an earlier error's file name behind.
    kit().error_file.clear();
}
void set_file_error(int code, const std::string& file) {
    kit().error = code;
    kit().error_file = file;
}

void palette_default(std::array<Rgb, 256>& p) {
    static const Rgb own[8] = {{0, 0, 0},     {255, 255, 255}, {192, 192, 192}, {96, 96, 96},
                               {255, 0, 0},   {0, 255, 0},     {0, 0, 255},     {255, 255, 0}};
    for (int i = 0; i < 8; ++i) p[i] = own[i];
    // The cube fills entries 8 to 223, with r, g, b at 8 + 36r + 6g + b; the 32 greys, from 0 to
    // 255, take the rest.
    int i = 8;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) p[i++] = {std::uint8_t(r * 51), std::uint8_t(g * 51), std::uint8_t(b * 51)};
    for (int n = 0; i < 256; ++i, ++n) {
        std::uint8_t v = std::uint8_t(n * 255 / 31);
        p[i] = {v, v, v};
    }
}

}  // namespace kit3d
