/*
 * Reads and writes palettes as JASC-PAL text and fills a run of entries with a colour cube. The
 * reader fills a palette the caller supplies and sets its count, which the writer and the cube
 * then take as their limit. Writing goes to a temporary file that takes the real name by renaming,
 * with the old file kept under a second name until that has worked.
 */
#include "dovrake/rgb_palette.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "pc/program.h"

namespace dovrake {

namespace {

constexpr int line_size = 80;

bool read_line(pc::crt::FILE* f, char* line) { return pc::crt::fgets(line, line_size, f) != nullptr; }

// The same directory and name with the extension given ("$$$" for the new
// copy, "$$~" for the old file while the new one takes its name).
std::string beside(const char* file_name, const char* extension) {
    std::string t = file_name;
    std::size_t base = t.find_last_of("\\/:");
    std::size_t dot = t.rfind('.');
    // Only a dot after the last separator starts an extension: "a.b\out" becomes "a.b\out.$$$",
    // and "out.pal" becomes "out.$$$".
    if (dot != std::string::npos && (base == std::string::npos || dot > base)) t.erase(dot);
    return t + "." + extension;
}

bool exists(const std::string& name) { return pc::crt::access(name.c_str(), 0) == 0; }

}  // namespace

RgbPalette* rgb_palette_create() {
    // Zero-filled: a palette read short of its entries leaves the rest
    // black rather than whatever the memory held.
    return new (std::nothrow) RgbPalette{};
}

void rgb_palette_destroy(RgbPalette* palette) { delete palette; }

// A null result does not mean an untouched palette: a file that fails among its entries has
// already set the count and stored the earlier ones.
RgbPalette* rgb_palette_read(const char* file_name, RgbPalette* palette) {
    if (!palette) return nullptr;
    pc::crt::FILE* f = pc::crt::fopen(file_name, "r");
    if (!f) return nullptr;
    char line[line_size];
    RgbPalette* result = nullptr;
    int count = 0;
    // The checks run left to right and each reads the next line. Comparing only the leading
    // characters lets the line ending pass.
    if (read_line(f, line) && std::strncmp(line, "JASC-PAL", 8) == 0 && read_line(f, line) &&
        std::strncmp(line, "0100", 4) == 0 && read_line(f, line) && std::sscanf(line, "%d", &count) == 1 &&
        count >= 0 && count <= 256) {
        palette->count = count;
        int stored = 0;
        for (; stored < count; ++stored) {
            unsigned r = 0, g = 0, b = 0;
            if (!read_line(f, line) || std::sscanf(line, "%u %u %u", &r, &g, &b) != 3) break;
            // Only the low byte is kept, so 300 is stored as 44.
            palette->entries[stored] = {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)};
        }
        if (stored == count) result = palette;
    }
    pc::crt::fclose(f);
    return result;
}

RgbPalette* rgb_palette_write(const char* file_name, RgbPalette* palette) {
    if (!palette || palette->count < 0 || palette->count > 256) return nullptr;
    const std::string temp = beside(file_name, "$$$"), old = beside(file_name, "$$~");
    pc::crt::FILE* f = pc::crt::fopen(temp.c_str(), "w");
    if (!f) return nullptr;
    bool ok = pc::crt::fprintf(f, "JASC-PAL\n0100\n%d\n", int(palette->count)) > 0;
    for (int i = 0; ok && i < palette->count; ++i) {
        const RgbEntry& e = palette->entries[i];
        ok = pc::crt::fprintf(f, "%u %u %u\n", unsigned(e.red), unsigned(e.green), unsigned(e.blue)) > 0;
    }
    // The close comes first in the expression so that it happens even after a failed write.
    // Buffered text may reach the disk only now, so its result counts too.
    ok = pc::crt::fclose(f) == 0 && ok;
    // DOS renames only onto a free name: the old file stands aside until
    // the new one has its name, and comes back when it cannot take it.
    const bool had_old = ok && exists(file_name);
    if (had_old) {
        if (exists(old)) pc::crt::remove(old.c_str());
        ok = pc::crt::rename(file_name, old.c_str()) == 0;
    }
    if (ok && pc::crt::rename(temp.c_str(), file_name) != 0) {
        if (had_old && !exists(file_name)) pc::crt::rename(old.c_str(), file_name);
        ok = false;
    }
    if (!ok) {
        pc::crt::remove(temp.c_str());
        return nullptr;
    }
    if (had_old) pc::crt::remove(old.c_str());
    return palette;
}

RgbPalette* rgb_palette_fill_cube(RgbPalette* palette, int red_bits, int green_bits, int blue_bits, int first) {
    // At most 8 bits in all keeps the cube within 256 entries.
    if (!palette || red_bits < 0 || green_bits < 0 || blue_bits < 0 || red_bits + green_bits + blue_bits > 8 ||
        first < 0)
        return nullptr;
    const int R = 1 << red_bits, G = 1 << green_bits, B = 1 << blue_bits;
    // A start beyond the count makes the right side negative and is refused as well.
    if (R * G * B > palette->count - first) return nullptr;
    int n = first;
    // Levels are i / R of 255 with the fraction dropped, so the brightest stays below 255: with 3
    // bits, 7 / 8 gives 223. With 0 bits the channel stays at 0.
    for (int i = 0; i < R; ++i)
        for (int j = 0; j < G; ++j)
            for (int k = 0; k < B; ++k)
                palette->entries[n++] = {std::uint8_t(double(i) / R * 255.0), std::uint8_t(double(j) / G * 255.0),
                                         std::uint8_t(double(k) / B * 255.0)};
    return palette;
}

}  // namespace dovrake
