/*
 * Writes colour tables to the VGA through its ports and maps pixel bytes through 256-byte tables.
 * Full palette changes wait for a retrace and then go through palette_set_range, which does not
 * wait by itself. Fades send scaled copies and leave the caller's palette alone, and the retrace
 * waits set their pace; palette_rotate changes the caller's buffer.
 */
#include "pirovane/platform/palette.h"

#include <cstdlib>
#include <cstring>

#include "pc/program.h"
#include "pirovane/platform/files.h"
#include "pirovane/platform/timer.h"
#include "pirovane/platform/platform_state.h"

namespace pirovane {


const std::uint8_t* grey_remap_table_get() { return platform.grey_remap_table; }

void palette_load(const char* name, std::uint8_t* palette) {
    File* f = file_fopen_either(name, "rb");
    if (!f) return;
    // Read aside first: a short file must not leave half a palette behind.
    std::uint8_t read[768];
    if (pc::crt::fread(read, 1, sizeof read, f) == sizeof read) std::memcpy(palette, read, sizeof read);
    pc::crt::fclose(f);
}

void palette_wait_retrace() { vga_wait_retrace(); }

void palette_set_range(int first, int count, const std::uint8_t* rgb) {
    // The first port takes the start index; the DAC then moves to the next entry after every three
    // bytes on the second.
    pc::outp(0x3C8, std::uint8_t(first));
    for (int i = 0; i < 3 * count; ++i) pc::outp(0x3C9, rgb[i]);
}

void palette_set(const std::uint8_t* palette) {
    palette_wait_retrace();
    palette_set_range(0, 256, palette);
}

void palette_black() {
    static const std::uint8_t black[768] = {};
    palette_wait_retrace();
    palette_set_range(0, 256, black);
}

namespace {
void set_scaled(const std::uint8_t* palette, int i, int n) {
    std::uint8_t scaled[768];
    // Multiplying first keeps the fraction: 63 at step 1 of 4 gives 63 / 4 = 15, where 1 / 4 would
    // be 0.
    for (int k = 0; k < 768; ++k) scaled[k] = std::uint8_t(palette[k] * i / n);
    palette_set(scaled);
}
}  // namespace

void palette_fade_in(const std::uint8_t* palette, int steps) {
    // With 4 steps this shows 1/4, 2/4 and 3/4; the unscaled palette is the fourth.
    for (int i = 1; i < steps; ++i) set_scaled(palette, i, steps);
    palette_set(palette);
}

void palette_fade_out(const std::uint8_t* palette, int steps) {
    for (int i = steps - 1; i >= 1; --i) set_scaled(palette, i, steps);
    palette_black();
}

void palette_rotate(std::uint8_t* entries, int first, int count) {
    if (count < 1) return;
    std::uint8_t* run = entries + 3 * first;
    // Saved before the move overwrites it: A B C becomes B C A.
    std::uint8_t head[3] = {run[0], run[1], run[2]};
    std::memmove(run, run + 3, std::size_t(3 * (count - 1)));
    std::memcpy(run + 3 * (count - 1), head, 3);
    palette_wait_retrace();
    palette_wait_retrace();
    palette_set_range(first, count, run);
}

void palette_shade_table(const std::uint8_t* palette, std::uint8_t* table, int level) {
    table[0] = 0;
    for (int c = 1; c < 256; ++c) {
        int target[3];
        // A level of 64 halves: 40 * 64 >> 7 is 20.
        for (int k = 0; k < 3; ++k) target[k] = (palette[3 * c + k] * level) >> 7;
        int best = 0, best_distance = 1 << 30;
        for (int e = 0; e < 256; ++e) {
            int d = 0;
            for (int k = 0; k < 3; ++k) d += std::abs(palette[3 * e + k] - target[k]);
            // Strictly less, so the lowest index wins a tie.
            if (d < best_distance) {
                best_distance = d;
                best = e;
            }
        }
        table[c] = std::uint8_t(best);
    }
}

void bytes_remap(std::uint8_t* buffer, std::size_t length, const std::uint8_t* table) {
    for (std::size_t i = 0; i < length; ++i) buffer[i] = table[buffer[i]];
}

void bytes_remap_copy(const std::uint8_t* source, std::uint8_t* destination, std::size_t length,
                      const std::uint8_t* table) {
    for (std::size_t i = 0; i < length; ++i) destination[i] = table[source[i]];
}

}  // namespace pirovane
