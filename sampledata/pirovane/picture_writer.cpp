#include "sampledata/pirovane/picture_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "pc/record_codec.h"

namespace pvdata {

namespace {


}  // namespace

Bytes pcx_file(const std::uint8_t* pixels, int width, int height, const std::uint8_t* palette) {
    int line = width + (width & 1);
    Bytes out(128, 0);
    out[0] = 0x0A;  // maker
    out[1] = 5;     // version
    out[2] = 1;     // run-length coded
    out[3] = 8;     // bits a pixel
    pc::put_le(&out[4], 0, 2);
    pc::put_le(&out[6], 0, 2);
    pc::put_le(&out[8], width - 1, 2);
    pc::put_le(&out[10], height - 1, 2);
    pc::put_le(&out[12], 72, 2);
    pc::put_le(&out[14], 72, 2);
    out[65] = 1;  // planes
    pc::put_le(&out[66], line, 2);
    pc::put_le(&out[68], 1, 2);  // colour palette
    std::vector<std::uint8_t> row(std::size_t(line), 0);
    for (int y = 0; y < height; ++y) {
        std::memcpy(row.data(), pixels + std::size_t(y) * std::size_t(width), std::size_t(width));
        for (int x = 0; x < line;) {
            int run = 1;
            while (x + run < line && run < 63 && row[std::size_t(x + run)] == row[std::size_t(x)]) ++run;
            std::uint8_t v = row[std::size_t(x)];
            if (run > 1 || v >= 0xC0) out.push_back(std::uint8_t(0xC0 | run));
            out.push_back(v);
            x += run;
        }
    }
    out.push_back(0x0C);
    for (int i = 0; i < 768; ++i) out.push_back(std::uint8_t(palette ? (palette[i] << 2) | (palette[i] >> 4) : 0));
    return out;
}

Bytes palette_file(const std::uint8_t* palette) { return Bytes(palette, palette + 768); }

Bytes pirovane_palette() {
    Bytes p(768, 0);
    auto set = [&](int i, int r, int g, int b) {
        p[std::size_t(i) * 3] = std::uint8_t(std::clamp(r, 0, 63));
        p[std::size_t(i) * 3 + 1] = std::uint8_t(std::clamp(g, 0, 63));
        p[std::size_t(i) * 3 + 2] = std::uint8_t(std::clamp(b, 0, 63));
    };
    // 0 to 15: the sixteen colours every VGA program knows.
    static const int base[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
                                    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    for (int i = 0; i < 16; ++i) set(i, base[i][0], base[i][1], base[i][2]);
    // 16 to 255: thirty ramps of eight from dark to bright, each a hue at
    // its brightest (the ramp runs from a fifth of it up to all of it).
    static const int hues[30][3] = {
        {63, 63, 63}, {63, 58, 48}, {63, 20, 16}, {63, 38, 12}, {63, 56, 18}, {52, 58, 20}, {28, 60, 22}, {18, 46, 20},
        {16, 56, 50}, {30, 50, 63}, {20, 30, 63}, {14, 18, 50}, {42, 24, 60}, {60, 24, 52}, {50, 34, 20}, {63, 48, 38},
        {60, 52, 34}, {56, 28, 22}, {40, 44, 50}, {46, 40, 30}, {63, 44, 44}, {44, 63, 44}, {44, 52, 63}, {58, 46, 24},
        {36, 48, 30}, {30, 40, 54}, {54, 40, 46}, {48, 48, 38}, {24, 36, 44}, {63, 30, 40},
    };
    for (int r = 0; r < 30; ++r)
        for (int k = 0; k < 8; ++k) {
            double f = 0.2 + 0.8 * k / 7.0;
            set(16 + r * 8 + k, int(std::lround(hues[r][0] * f)), int(std::lround(hues[r][1] * f)),
                int(std::lround(hues[r][2] * f)));
        }
    // The look's colours.
    set(colour::hotkey, 63, 50, 8);          // a warm gold
    set(colour::text, 60, 57, 46);           // parchment, on black and on the dialogs' blue
    set(colour::bevel_light, 50, 46, 38);
    set(147, 40, 36, 30);
    set(colour::bevel_corner, 32, 29, 24);
    set(colour::bevel_dark, 14, 12, 9);
    set(colour::dialog_back, 8, 12, 24);     // deep blue behind full-screen dialogs
    set(161, 48, 38, 24);                     // the map's pop-up bevels and road: tan,
    set(167, 34, 22, 10);                     // brown
    set(171, 16, 10, 4);                      // and dark brown
    // The map: explored terrain and the chart's colours.
    set(217, 26, 44, 16);  // open land
    set(198, 10, 22, 48);  // sea
    set(215, 10, 30, 10);  // forest
    set(175, 54, 46, 26);  // desert
    set(219, 38, 36, 18);  // hills
    set(159, 40, 38, 36);  // mountains
    set(197, 18, 34, 58);  // large river and mouth
    set(196, 26, 44, 62);  // small river
    set(180, 52, 46, 32);  // the chart's land
    set(178, 36, 44, 46);  // the chart's sea
    set(163, 34, 26, 16);  // the chart's mountains
    set(177, 26, 36, 48);  // the chart's rivers
    set(239, 58, 18, 12);  // a city
    set(241, 40, 12, 8);   // a city on the chart
    set(249, 63, 40, 10);  // markers and paths
    set(250, 63, 56, 20);  // names of the Venetian allies' cities
    set(251, 63, 63, 63);  // names of the players' cities
    set(252, 30, 24, 14);  // behind a selected group
    return p;
}

}  // namespace pvdata
