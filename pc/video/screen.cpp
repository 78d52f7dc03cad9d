#include "pc/video/screen.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include "pc/log.h"
#include "pc/spare_memory.h"
#include "pc/video/font8x16.h"
#include "pc/video/vga.h"

namespace pc {

namespace {

void capture_svga(const Vga& v, ScreenImage& img) {
    const VesaMode& m = *v.svga;
    img.width = m.width;
    img.height = m.height;
    img.rgb = unfilled<std::uint32_t>(std::size_t(m.width) * std::size_t(m.height));  // every pixel is set below
    std::size_t pitch = std::size_t(m.bytes_per_line());
    for (int y = 0; y < m.height; ++y) {
        const std::uint8_t* row = &v.vram[std::size_t(y) * pitch];
        std::uint32_t* out = &img.rgb[std::size_t(y) * std::size_t(m.width)];
        if (m.bits == 8) {
            for (int x = 0; x < m.width; ++x) out[x] = v.dac_rgb(row[x] & v.pel_mask);
            continue;
        }
        for (int x = 0; x < m.width; ++x) {
            unsigned p = row[x * 2] | (row[x * 2 + 1] << 8);
            unsigned r, g, b;
            if (m.bits == 15) {
                r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
                g = (g << 3) | (g >> 2);
            } else {
                r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
                g = (g << 2) | (g >> 4);
            }
            r = (r << 3) | (r >> 2);
            b = (b << 3) | (b >> 2);
            out[x] = (r << 16) | (g << 8) | b;
        }
    }
}

// For each row of a glyph's bits, its eight pixels as masks (all ones where
// the foreground shows): a cell's row is then put together without a test
// per pixel, which checking builds (the sanitizers) make costly.
struct GlyphMasks {
    std::uint32_t of[256][8];
    constexpr GlyphMasks() : of{} {
        for (int bits = 0; bits < 256; ++bits)
            for (int x = 0; x < 8; ++x) of[bits][x] = (bits & (0x80 >> x)) ? 0xFFFFFFFFu : 0u;
    }
};
constexpr GlyphMasks glyph_masks;

void capture_text(const Vga& v, ScreenImage& img) {
    int cols = v.display_width_chars();
    int cell_h = (v.crtc[0x09] & 0x1F) + 1;
    int rows = v.visible_scanlines() / cell_h;
    img.width = cols * 8;
    img.height = rows * cell_h;
    const std::size_t width = std::size_t(img.width);
    img.rgb = unfilled<std::uint32_t>(width * std::size_t(img.height));  // every pixel is painted below
    std::uint32_t start = v.start_address();
    std::uint32_t step = v.crtc[0x13] * 2u;
    bool blink = v.attr[0x10] & 0x08;
    std::uint32_t cursor = (std::uint32_t(v.crtc[0x0E]) << 8) | v.crtc[0x0F];
    bool cursor_on = !(v.crtc[0x0A] & 0x20);
    int cursor_top = v.crtc[0x0A] & 0x1F, cursor_bottom = v.crtc[0x0B] & 0x1F;
    auto colour = [&](int index) { return v.dac_rgb(static_cast<std::uint8_t>((v.attr[index] & 0x3F) & v.pel_mask)); };
    for (int r = 0; r < rows; ++r) {
        std::uint32_t* top = img.rgb.data() + std::size_t(r) * std::size_t(cell_h) * width;
        auto cell_at = [&](int c) { return (start + std::uint32_t(r) * step + std::uint32_t(c)) & 0x3FFF; };
        for (int c = 0; c < cols;) {
            std::uint32_t cell = cell_at(c);
            std::uint8_t ch = v.vram[cell * 2];
            std::uint8_t at = v.vram[cell * 2 + 1];
            bool has_cursor = cursor_on && cell == cursor;
            // The cells after it that look the same (the same character and
            // attribute, no cursor: mostly blanks) are copied from it.
            int same = 1;
            while (!has_cursor && c + same < cols) {
                std::uint32_t next = cell_at(c + same);
                if (v.vram[next * 2] != ch || v.vram[next * 2 + 1] != at || (cursor_on && next == cursor)) break;
                ++same;
            }
            std::uint32_t fg = colour(at & 0x0F);
            std::uint32_t bg = colour(blink ? (at >> 4) & 7 : at >> 4);
            const std::uint8_t* glyph = font8x16_glyph(ch);
            for (int y = 0; y < cell_h; ++y) {
                std::uint8_t bits = glyph[y * 16 / cell_h];
                if (has_cursor && y >= cursor_top && y <= cursor_bottom) bits = 0xFF;
                std::uint32_t eight[8];
                for (int x = 0; x < 8; ++x) eight[x] = bg ^ ((fg ^ bg) & glyph_masks.of[bits][x]);
                std::uint32_t* line = top + std::size_t(y) * width + std::size_t(c) * 8;
                std::memcpy(line, eight, sizeof eight);
                const std::size_t run = std::size_t(same) * 8;
                for (std::size_t done = 8; done < run;) {
                    std::size_t n = std::min(done, run - done);
                    std::memcpy(line + done, line, n * sizeof *line);
                    done += n;
                }
            }
            c += same;
        }
    }
}

void capture_256(const Vga& v, ScreenImage& img) {
    img.width = v.display_width_chars() * 4;
    int repeat = v.scanlines_per_row();
    int shown = repeat >= 2 ? 2 : 1;
    img.height = v.visible_scanlines() / shown;
    img.rgb = unfilled<std::uint32_t>(std::size_t(img.width) * std::size_t(img.height));  // every pixel is set below
    std::uint32_t start = v.start_address();
    std::uint32_t step = v.line_step();
    // The colours once, not once a pixel: a window draws this sixty times a
    // second.
    std::uint32_t colour[256];
    for (int i = 0; i < 256; ++i) colour[i] = v.dac_rgb(std::uint8_t(i & v.pel_mask));
    for (int y = 0; y < img.height; ++y) {
        std::uint32_t row = std::uint32_t(y * shown / repeat);
        std::uint32_t base = start + row * step;
        std::uint32_t* out = &img.rgb[std::size_t(y) * std::size_t(img.width)];
        for (int x = 0; x < img.width; ++x) {
            std::size_t cellpos = ((base + std::uint32_t(x >> 2)) & 0xFFFF) * 4u + std::size_t(x & 3);
            out[x] = colour[v.vram[cellpos]];
        }
    }
}

// What the card would show that the picture leaves out.
void report_unmodelled_display(const Vga& v) {
    int line_compare = v.crtc[0x18] | ((v.crtc[0x07] & 0x10) << 4) | ((v.crtc[0x09] & 0x40) << 3);
    if (line_compare < v.visible_scanlines()) log_unsupported("VGA", "the split screen (line compare, CRTC 18h)");
    if (!v.text_mode() && (v.attr[0x13] & 0x0F)) log_unsupported("VGA", "horizontal pixel panning (attribute 13h)");
}

}  // namespace

ScreenImage capture_screen() {
    ScreenImage img;
    Vga* v = vga();
    if (!v) return img;
    if (v->svga) capture_svga(*v, img);
    else if (v->text_mode()) capture_text(*v, img);
    else if (v->attr[0x10] & 0x40) capture_256(*v, img);
    else {
        // Modes of fewer colours are not offered: the screen shows nothing.
        log_unsupported("VGA", "graphics modes of fewer than 256 colours: the screen shows nothing");
        img.width = v->display_width_chars() * 8;
        img.height = v->visible_scanlines();
        img.rgb = zeroed<std::uint32_t>(std::size_t(img.width) * std::size_t(img.height));
    }
    if (!v->svga) report_unmodelled_display(*v);
    if (v->screen_off()) std::fill(img.rgb.begin(), img.rgb.end(), 0);
    return img;
}

void screen_size(int& width, int& height) {
    width = height = 0;
    Vga* v = vga();
    if (!v) return;
    if (v->svga) {
        width = v->svga->width;
        height = v->svga->height;
    } else if (v->text_mode()) {
        int cell_h = (v->crtc[0x09] & 0x1F) + 1;
        width = v->display_width_chars() * 8;
        height = v->visible_scanlines() / cell_h * cell_h;
    } else if (v->attr[0x10] & 0x40) {
        width = v->display_width_chars() * 4;
        height = v->visible_scanlines() / (v->scanlines_per_row() >= 2 ? 2 : 1);
    } else {
        width = v->display_width_chars() * 8;
        height = v->visible_scanlines();
    }
}

namespace {

// libpng reports an error by jumping back to the setjmp of png_rows; it says
// nothing itself (the caller reports the failure).
[[noreturn]] void png_failed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void png_warned(png_structp, png_const_charp) {}

inline void rgb_bytes(std::uint32_t pixel, std::uint8_t* out) {
    out[0] = static_cast<std::uint8_t>(pixel >> 16);
    out[1] = static_cast<std::uint8_t>(pixel >> 8);
    out[2] = static_cast<std::uint8_t>(pixel);
}

// Appends what libpng writes to the byte vector it was given.
void png_put(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    bool stored = true;
    try {
        out->insert(out->end(), data, data + n);
    } catch (const std::bad_alloc&) {
        stored = false;
    }
    if (!stored) png_error(png, "out of memory");
}
void png_flush_none(png_structp) {}

// The bytes of an 8-bit RGB PNG with an sRGB chunk, default filters and
// compression (the bytes of libpng's whole-image writer), appended to `out`
// row by row instead of from the whole picture converted first. No C++
// object lives in this frame, because an error jumps out of it; `row` holds
// one row.
bool png_rows(const ScreenImage& image, std::uint8_t* row, std::vector<std::uint8_t>* out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_failed, png_warned);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, png_put, png_flush_none);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_write_info(png, info);
    const std::uint32_t* in = image.rgb.data();
    const std::size_t width = std::size_t(image.width);
    for (int y = 0; y < image.height; ++y, in += width) {
        // Eight pixels a step through blocks of fixed size: a checking
        // build (the sanitizers) then checks each block once, not each byte.
        std::size_t x = 0;
        for (; x + 8 <= width; x += 8) {
            std::uint32_t pixels[8];
            std::uint8_t bytes[24];
            std::memcpy(pixels, in + x, sizeof pixels);
            for (int k = 0; k < 8; ++k) rgb_bytes(pixels[k], bytes + k * 3);
            std::memcpy(row + x * 3, bytes, sizeof bytes);
        }
        for (; x < width; ++x) rgb_bytes(in[x], row + x * 3);
        png_write_row(png, row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The last picture written and its file's bytes. A run that snaps a screen
// that has not changed since its last snapshot (a title waiting for a key,
// a script's pictures a moment apart) writes those bytes again instead of
// compressing the same picture again, which costs far more than comparing.
struct LastPng {
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb;
    std::vector<std::uint8_t> bytes;
};

const std::vector<std::uint8_t>* png_of(const ScreenImage& image) {
    thread_local LastPng last;
    bool same = !last.bytes.empty() && last.width == image.width && last.height == image.height &&
                std::memcmp(last.rgb.data(), image.rgb.data(), image.rgb.size() * sizeof(std::uint32_t)) == 0;
    if (same) return &last.bytes;
    last.width = last.height = 0;
    last.bytes.clear();
    std::vector<std::uint8_t> row(std::size_t(image.width) * 3);
    if (!png_rows(image, row.data(), &last.bytes)) {
        last.bytes.clear();
        return nullptr;
    }
    last.rgb.assign(image.rgb.begin(), image.rgb.end());
    last.width = image.width;
    last.height = image.height;
    return &last.bytes;
}

}  // namespace

bool write_png(const ScreenImage& image, const std::string& path) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgb.size() != std::size_t(image.width) * std::size_t(image.height))
        return false;
    const std::vector<std::uint8_t>* bytes = png_of(image);
    if (!bytes) return false;
    // Written aside and renamed over, so that a snapshot half written (a
    // full disk) never stands where a good one was.
    std::string part = path + ".part";
    std::FILE* file = std::fopen(part.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(bytes->data(), 1, bytes->size(), file) == bytes->size();
    ok = std::fflush(file) == 0 && !std::ferror(file) && ok;
    ok = std::fclose(file) == 0 && ok;
    if (!ok || std::rename(part.c_str(), path.c_str()) != 0) {
        std::remove(part.c_str());
        return false;
    }
    return true;
}

}  // namespace pc
