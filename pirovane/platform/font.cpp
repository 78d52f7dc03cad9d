/*
 * Loads bitmap fonts into heap blocks and measures characters straight from the loaded bytes.
 * font_load returns only a font that was read whole and passed the driver's check, so the
 * measuring functions can follow its offsets without checking them again. The button font is
 * chosen by building a file name from a cell size and loading it the same way.
 */
#include "pirovane/platform/font.h"

#include <cstdio>

#include "kits/vdriver/vdriver.h"
#include "pirovane/gui/normal.h"
#include "pirovane/platform/files.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/platform_state.h"
#include "pirovane/gui/toolkit_state.h"

namespace pirovane {

const BitmapFont* font_load(const char* name) {
    char file[96];
    std::snprintf(file, sizeof file, "%.75s.FNT", name);
    int handle = file_open_either(file, pc::crt::O_RDONLY | pc::crt::O_BINARY, 0);
    std::uint8_t* font = nullptr;
    bool whole = false;
    if (handle >= 0) {
        long size = pc::crt::filelength(handle);
        if (size > 0) font = static_cast<std::uint8_t*>(heap_alloc_retry(std::size_t(size)));
        // The && order keeps read from running without a block, and a short read counts as a
        // failure.
        whole = font && pc::crt::read(handle, font, unsigned(size)) == size;
        // A font whose glyphs run past its end would have the driver read
        // past the block: it is refused like an unreadable one.
        whole = whole && vdriver::font_valid(font, std::size_t(size));
        pc::crt::close(handle);
    }
    if (!whole) {
        mem_delete(font);
        pc::crt::printf("Error loading %s!\n", file);
        pc::crt::exit(255);
    }
    return font;
}

int font_char_width(int character, const BitmapFont* font) {
    if (!font || character < font[0] || character > font[1]) return 0;
    // With first code 32, character 65 has its offset in bytes 70 and 71. A stored 200 means a
    // record at byte 204.
    int at = 4 + (font[4 + 2 * (character - font[0])] | (font[5 + 2 * (character - font[0])] << 8));
    return vdriver::glyph_advance(font[at]);
}

int font_height(const BitmapFont* font) { return font ? font[3] : 0; }

void gui_button_font_load(int width, int height) {
    // Under a 16-pixel font, 8 by 8 asks for CHAR1616.
    if (font_height(platform.current_font) == 16) {
        width *= 2;
        height *= 2;
    }
    char name[32];
    std::snprintf(name, sizeof name, "CHAR%d%d", width, height);
    toolkit.gui_button_font = font_load(name);
}

}  // namespace pirovane
