/*
 * Renders the characters 32 to 126 with FreeType into fixed one-bit cells and packs them into one
 * font file. font_file picks a style from the cell height, sizes the face, measures the letter x,
 * then draws each code and appends its record while filling an offset table at the front. The
 * faces are opened on the first call and shared by later ones, so every call sets the pixel size
 * again before it draws.
 */
#include "sampledata/pirovane/font_writer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "kits/vdriver/vdriver.h"

namespace pvdata {

const GameFont game_fonts[4] = {
    {"CHAR1616.FNT", 16, 16},
    {"char610.FNT", 6, 10},
    {"CHAR68.FNT", 6, 8},
    {"CHAR1216.FNT", 12, 16},
};

namespace {

constexpr int first_code = 32, last_code = 126;
const char* const face_files[2] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf",
};

struct Library {
    FT_Library ft = nullptr;
    FT_Face faces[2] = {};
    Library() {
        if (FT_Init_FreeType(&ft)) throw std::runtime_error("font_writer: no FreeType");
        for (int i = 0; i < 2; ++i)
            if (FT_New_Face(ft, face_files[i], 0, &faces[i]))
                throw std::runtime_error(std::string("font_writer: cannot open ") + face_files[i]);
    }
    // Faces go first, because FT_Done_FreeType releases whatever faces the library still holds.
    ~Library() {
        for (FT_Face f : faces)
            if (f) FT_Done_Face(f);
        if (ft) FT_Done_FreeType(ft);
    }
};

// How a cell size is drawn best: which face, the hinter's own one-bit
// rendering or light hinting cut at a grey level, and the em.
struct Style {
    bool bold;
    bool mono;
    int em_x, em_y;
};

// In the last case 0.602 of an em is one advance, so a width of 16 gives 14 / 0.602, rounded to
// 23, and a width of 12 gives 17.
Style style_for(int width, int height) {
    if (height <= 8) return {false, true, 9, 8};
    if (height <= 10) return {true, false, 9, 10};
    // Larger cells: bold, stretched so one advance leaves two pixels.
    return {true, true, std::max(1, int(std::lround((width - 2) / 0.602))), height};
}

using Cell = std::vector<std::uint8_t>;  // width * height, 1 where set

// One character drawn crisp into its cell with the baseline at `baseline`.
Cell draw(FT_Face face, const Style& st, int code, int width, int height, int baseline) {
    Cell cell(std::size_t(width) * std::size_t(height), 0);
    FT_Int32 flags = FT_LOAD_RENDER | (st.mono ? FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME : FT_LOAD_TARGET_LIGHT);
    // A character that fails to load leaves a blank cell rather than an error.
    if (FT_Load_Char(face, FT_ULong(code), flags)) return cell;
    const FT_GlyphSlot g = face->glyph;
    // FreeType counts the advance in 64ths of a pixel. Half of what it leaves of the cell goes to
    // the left of the glyph.
    int advance = int(g->advance.x >> 6);
    int left = (width - advance) / 2 + g->bitmap_left;
    int top = baseline - g->bitmap_top;
    for (unsigned r = 0; r < g->bitmap.rows; ++r) {
        const unsigned char* row = g->bitmap.buffer + std::ptrdiff_t(r) * g->bitmap.pitch;
        for (unsigned c = 0; c < g->bitmap.width; ++c) {
            // One-bit rows keep the leftmost pixel in the top bit, so column 10 is byte 1, mask
            // 0x20.
            bool on = g->bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (row[c >> 3] & (0x80 >> (c & 7))) != 0 : row[c] >= 110;
            int x = left + int(c), y = top + int(r);
            if (on && x >= 0 && x < width && y >= 0 && y < height) cell[std::size_t(y * width + x)] = 1;
        }
    }
    return cell;
}

int top_row(const Cell& cell, int width) {
    for (std::size_t i = 0; i < cell.size(); ++i)
        if (cell[i]) return int(i) / width;
    return 0;
}

// At the smallest sizes the hinter joins the dot of i and j to the stem:
// a row above the x-height is cleared, and the dot kept above it.
void dot_apart(Cell& cell, int width, int x_top) {
    int gap = x_top - 1;
    if (gap < 1) return;
    int stem = -1;
    for (int x = 0; x < width; ++x) {
        // The rightmost set pixel of the x-height row ends up as the stem; the first one in the
        // gap row counts only if the x-height row is empty.
        if (cell[std::size_t(gap * width + x)] || cell[std::size_t(x_top * width + x)]) stem = stem < 0 ? x : stem;
        if (cell[std::size_t(x_top * width + x)]) stem = x;
        cell[std::size_t(gap * width + x)] = 0;
    }
    bool dot = false;
    for (int i = 0; i < gap * width; ++i) dot = dot || cell[std::size_t(i)];
    if (!dot && stem >= 0) cell[std::size_t((gap - 1) * width + stem)] = 1;
}

}  // namespace

std::vector<std::uint8_t> font_file(int width, int height) {
    static Library lib;
    Style st = style_for(width, height);
    FT_Face face = lib.faces[st.bold ? 1 : 0];
    FT_Set_Pixel_Sizes(face, FT_UInt(st.em_x), FT_UInt(st.em_y));
    // Heights of 16, 10 and 8 put the baseline at 12, 8 and 6.
    int baseline = int(std::lround(height * 0.78));
    int x_top = top_row(draw(face, st, 'x', width, height, baseline), width);

    const int count = last_code - first_code + 1;
    // The width takes the top five bits, so it must stay below 32.
    std::uint8_t width_byte = std::uint8_t(width << 3);
    std::size_t record = vdriver::glyph_record_bytes(width_byte, height);
    std::vector<std::uint8_t> out(4 + 2 * std::size_t(count), 0);
    out[0] = first_code;
    out[1] = last_code;
    out[3] = std::uint8_t(height);
    for (int code = first_code; code <= last_code; ++code) {
        std::size_t at = out.size();
        // Offsets count from the end of the 4-byte header, so the first glyph, after 95 two-byte
        // entries, is at 190.
        std::size_t offset = at - 4;
        out[4 + 2 * std::size_t(code - first_code)] = std::uint8_t(offset);
        out[5 + 2 * std::size_t(code - first_code)] = std::uint8_t(offset >> 8);
        out.resize(at + record, 0);
        out[at] = width_byte;
        Cell cell = draw(face, st, code, width, height, baseline);
        if (height <= 8 && (code == 'i' || code == 'j')) dot_apart(cell, width, x_top);
        std::size_t row_bytes = vdriver::glyph_row_bytes(width_byte);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (cell[std::size_t(y * width + x)])
                    out[at + 1 + std::size_t(y) * row_bytes + std::size_t(x >> 3)] |= std::uint8_t(0x80 >> (x & 7));
    }
    return out;
}

}  // namespace pvdata
