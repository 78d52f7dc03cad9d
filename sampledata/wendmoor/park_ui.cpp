// The pointer shapes, the font bank and the numbered stand-in tiles.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

#include "sampledata/wendmoor/park_art.h"

namespace sampledata::wendmoor {

namespace {

constexpr const char* font_bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The path survives the fill because of cairo_fill_preserve, so the stroke can trace the same
// outline. A plain fill would clear it and leave no edge. Callers mostly give coordinates ending
// in .5, since a line one unit wide centred on 0.5 covers exactly the pixel from 0 to 1 instead of
// smearing over two.
void fill_poly(Canvas& c, std::initializer_list<std::pair<double, double>> pts, Rgb col, Rgb edge) {
    bool first = true;
    for (auto [x, y] : pts) {
        if (first) cairo_move_to(c.cr, x, y);
        else cairo_line_to(c.cr, x, y);
        first = false;
    }
    cairo_close_path(c.cr);
    c.colour(col);
    cairo_fill_preserve(c.cr);
    c.colour(edge);
    cairo_set_line_width(c.cr, 1);
    cairo_stroke(c.cr);
}

// A glyph of a character at a pixel size: white with a dark edge on its
// right and below, so it reads on any ground.
Image glyph(FT_Face face, unsigned code, int size) {
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(size));
    // A character that fails to load still yields an image, so the glyphs after it in the bank
    // keep their indices.
    if (FT_Load_Char(face, code, FT_LOAD_RENDER)) return Image(2, size);
    const FT_Bitmap& bm = face->glyph->bitmap;
    // FreeType metrics are in 64ths of a pixel, and the shift by 6 gives whole pixels.
    const int ascent = int(face->size->metrics.ascender >> 6);
    // One extra column and one extra row hold the dark edge, which falls a pixel right of and
    // below the glyph. The second extra column is spacing. The height comes from the face and not
    // the bitmap, so glyphs of one size are equally tall.
    const int w = int(bm.width) + 2, h = int(face->size->metrics.height >> 6) + 1;
    Image img(std::max(w, 2), std::max(h, 2));
    const std::uint8_t white = palette_nearest({250, 250, 250}), dark = palette_nearest({20, 20, 30});
    // bitmap_top counts upwards from the baseline, so with an ascent of 9 and a bitmap_top of 7
    // the glyph starts at row 2. This keeps all characters of a size on one baseline.
    const int top = ascent - face->glyph->bitmap_top;
    for (unsigned y = 0; y < bm.rows; ++y)
        for (unsigned x = 0; x < bm.width; ++x) {
            // Coverage runs from 0 to 255, and anything under 110 is dropped, because palette
            // pixels can't be partly covered. Rows are stepped by pitch, which may be larger than
            // the width.
            if (bm.buffer[y * unsigned(bm.pitch) + x] < 110) continue;
            const int px = int(x), py = top + int(y);
            if (img.at(std::min(px + 1, img.width - 1), std::min(py + 1, img.height - 1)) < 0)
                img.set(px + 1, py + 1, dark);
            // The scan goes right and down, so this white overwrites a dark pixel left here by the
            // neighbour above and to the left. Dark remains only outside the glyph's own shape.
            img.set(px, py, white);
        }
    return img;
}

// The bold DejaVu face through FreeType.
struct Font {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    Font() {
        if (FT_Init_FreeType(&lib)) throw std::runtime_error("FreeType does not start");
        if (FT_New_Face(lib, font_bold, 0, &face)) {
            // The destructor doesn't run when a constructor throws, so the library must be
            // released here.
            FT_Done_FreeType(lib);
            throw std::runtime_error(std::string("no font ") + font_bold);
        }
    }
    ~Font() {
        // The face belongs to the library and has to go first.
        FT_Done_Face(face);
        FT_Done_FreeType(lib);
    }
    // A copy would release the same two handles a second time.
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Draws text into an image with its top left corner at (x, y).
    void draw(Image& img, const std::string& text, int x, int y, int size, std::uint8_t colour) {
        // The face holds one current size, shared by all callers, so each method sets it again
        // before loading.
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(size));
        const int ascent = int(face->size->metrics.ascender >> 6);
        for (char ch : text) {
            // A character that won't load takes no room, and width() skips it in the same way, so
            // measured and drawn text agree.
            if (FT_Load_Char(face, FT_ULong(ch), FT_LOAD_RENDER)) continue;
            const FT_Bitmap& bm = face->glyph->bitmap;
            for (unsigned r = 0; r < bm.rows; ++r)
                for (unsigned c = 0; c < bm.width; ++c)
                    if (bm.buffer[r * unsigned(bm.pitch) + c] >= 110)
                        img.set(x + face->glyph->bitmap_left + int(c), y + ascent - face->glyph->bitmap_top + int(r), colour);
            x += int(face->glyph->advance.x >> 6);
        }
    }
    // Adds up the same advances that draw() steps by, but without rendering the bitmaps.
    int width(const std::string& text, int size) {
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(size));
        int w = 0;
        for (char ch : text)
            if (!FT_Load_Char(face, FT_ULong(ch), FT_LOAD_DEFAULT)) w += int(face->glyph->advance.x >> 6);
        return w;
    }
};

}  // namespace

// The position in the list is the sprite's index: 0 is the small square, 1 the white arrow, 2 to 5
// the hand, spade, cross hairs and blade, 6 and 7 the tinted arrows. Reordering the shapes
// renumbers them.
std::vector<Image> pointer_sprites() {
    std::vector<Image> out;
    const Rgb white{250, 250, 250}, black{10, 10, 10};
    auto arrow = [&](Rgb fill) {
        // fill is captured by value because the parameter is gone by the time the returned
        // function runs.
        return [fill, black](Canvas& c) { fill_poly(c, {{0.5, 0.5}, {0.5, 13}, {4, 10}, {7, 15.5}, {9, 14.5}, {6, 9.5}, {10.5, 9.5}}, fill, black); };
    };
    const std::vector<std::function<void(Canvas&)>> shapes = {
        [&](Canvas& c) { c.fill_rect(0, 0, 3, 3, white); },
        arrow(white),
        // A pointing hand.
        [&](Canvas& c) {
            fill_poly(c, {{4.5, 0.5}, {6.5, 0.5}, {6.5, 6}, {11.5, 7}, {11.5, 14.5}, {3.5, 14.5}, {0.5, 8}, {4.5, 9}}, white, black);
        },
        // A spade for building.
        [&](Canvas& c) {
            c.fill_rect(6, 0, 2, 8, {150, 100, 50});
            fill_poly(c, {{3.5, 8}, {10.5, 8}, {10.5, 13}, {7, 15.5}, {3.5, 13}}, {190, 190, 200}, black);
        },
        // Cross hairs.
        [&](Canvas& c) {
            c.fill_rect(7, 0, 1, 15, white);
            c.fill_rect(0, 7, 15, 1, white);
            c.fill_rect(6, 6, 3, 3, {250, 60, 60});
        },
        // A bulldozer's blade for clearing.
        [&](Canvas& c) { fill_poly(c, {{0.5, 4.5}, {12.5, 4.5}, {10.5, 11.5}, {2.5, 11.5}}, {250, 190, 30}, black); },
        arrow({250, 220, 60}),
        arrow({120, 220, 120}),
    };
    for (const auto& s : shapes) {
        Canvas c(16, 16);
        s(c);
        out.push_back(c.image());
    }
    return out;
}

// Order is the contract here. Small glyphs take 0 to 44, with digits from 4 and letters from 15,
// and large ones run from 45 to 84. From the per cent to Z a large glyph sits 44 after its small
// twin: 'A' is 15 and 59.
std::vector<Image> font_glyphs() {
    Font font;
    FT_Face face = font.face;
    std::vector<Image> out;
    constexpr int small = 9, large = 16;
    out.push_back(glyph(face, 'I', small));  // 0: the advance of a character without a glyph
    for (unsigned c : {unsigned('%'), unsigned('\''), unsigned('-')}) out.push_back(glyph(face, c, small));
    for (unsigned c = '0'; c <= '9'; ++c) out.push_back(glyph(face, c, small));
    out.push_back(glyph(face, ':', small));
    for (unsigned c = 'A'; c <= 'Z'; ++c) out.push_back(glyph(face, c, small));
    for (unsigned c : {unsigned('.'), unsigned(','), unsigned('('), unsigned(')')}) out.push_back(glyph(face, c, small));
    // 45: the slash of the small font is also the large font's per cent.
    out.push_back(glyph(face, '%', large));
    for (unsigned c : {unsigned('\''), unsigned('-')}) out.push_back(glyph(face, c, large));
    for (unsigned c = '0'; c <= '9'; ++c) out.push_back(glyph(face, c, large));
    out.push_back(glyph(face, ':', large));
    for (unsigned c = 'A'; c <= 'Z'; ++c) out.push_back(glyph(face, c, large));
    return out;
}

std::vector<Image> numbered_tiles(int count, int width, int height, Rgb face) {
    Font font;
    std::vector<Image> out;
    for (int i = 0; i < count; ++i) {
        Canvas c(width, height);
        // The whole tile is filled first, and the inset face then leaves a frame one pixel wide.
        c.fill_rect(0, 0, width, height, shade(face, 0.55));
        c.fill_rect(1, 1, width - 2, height - 2, face);
        c.fill_rect(1, 1, width - 2, 1, shade(face, 1.3));
        Image img = c.image();
        const std::string text = std::to_string(i);
        // Low tiles get smaller digits: a height of 12 gives size 8, and from 14 up it stays at
        // 10.
        const int size = std::min(10, height - 4);
        // The number goes onto the finished image, as Font writes palette indices and not canvas
        // colours. On a tile 32 wide, text 12 wide starts at x = 10.
        font.draw(img, text, (width - font.width(text, size)) / 2, (height - size) / 2 - 1, size, palette_nearest({20, 20, 30}));
        out.push_back(img);
    }
    return out;
}

}  // namespace sampledata::wendmoor
