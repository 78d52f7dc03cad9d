// What tests read back of a screen: a PNG snapshot as written by
// pc::write_png, and the text of a text-mode picture, read cell by cell
// against the machine's own font (so a test compares words, not pixels).
#pragma once
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "pc/video/font8x16.h"
#include "pc/video/screen.h"

namespace pc::test {

// An 8-bit RGB PNG; an empty image when the file is not one.
inline ScreenImage read_png(const std::string& path) {
    ScreenImage img;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return img;
    png.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&png);
        return img;
    }
    img.width = int(png.width);
    img.height = int(png.height);
    img.rgb.resize(std::size_t(img.width) * std::size_t(img.height));
    for (std::size_t i = 0; i < img.rgb.size(); ++i)
        img.rgb[i] = std::uint32_t(rgb[3 * i]) << 16 | std::uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    return img;
}

// The characters of a picture of an 80-column text mode (8x16 cells, on a
// black background), one string a row, blanks at the end cut off. A cell
// that is no character of the font reads '?'; the cursor's solid rows are
// passed over.
inline std::vector<std::string> screen_text_lines(const ScreenImage& img) {
    std::vector<std::string> lines;
    for (int row = 0; row + 16 <= img.height; row += 16) {
        std::string line;
        for (int col = 0; col + 8 <= img.width; col += 8) {
            std::uint8_t bits[16];
            for (int y = 0; y < 16; ++y) {
                bits[y] = 0;
                for (int x = 0; x < 8; ++x)
                    if (img.at(col + x, row + y) != 0) bits[y] = std::uint8_t(bits[y] | (0x80 >> x));
            }
            char found = '?';
            for (int ch = ' '; ch < 127 && found == '?'; ++ch) {
                const std::uint8_t* glyph = font8x16_glyph(std::uint8_t(ch));
                bool same = true;
                for (int y = 0; y < 16 && same; ++y) same = bits[y] == glyph[y] || bits[y] == 0xFF;
                if (same) found = char(ch);
            }
            line += found;
        }
        line.erase(line.find_last_not_of(' ') + 1);
        lines.push_back(line);
    }
    return lines;
}

}  // namespace pc::test
