// The bottom of the park game's picture: the two display modes, the work
// screen in which every frame is composed, the grid of dirty cells that
// keeps the 640x480 presentation cheap, the copy from the background
// buffer and the presentation to video memory (banked through the VESA
// window in 640x480), the clip viewport, rectangle fills and the waits for
// the vertical retrace.
//
// Coordinates are logical: 640 units wide in both modes, 640x400 in the
// 320x200 mode (where the primitives halve them) and 640x480 in the
// 640x480 mode.
#pragma once
#include <array>
#include <cstdint>

namespace wendmoor {

constexpr int dirty_columns = 20;  // cells of 32 x 16 over 640 x 480
constexpr int dirty_rows = 30;
constexpr std::uint32_t hires_screen_bytes = 307200;
constexpr std::uint32_t lowres_screen_bytes = 64000;

// x, y, width, height, x + width, y + height.
struct Viewport {
    std::int32_t x = 0, y = 0, width = 0, height = 0, right = 0, bottom = 0;
};

struct Display {
    std::uint32_t screen_pitch = 320;
    std::uint32_t screen_height = 200;
    std::uint8_t* draw_target = nullptr;  // written by every drawing primitive
    std::uint8_t* screen = nullptr;       // the frame being composed: the work screen's first half
    std::uint8_t* background = nullptr;   // terrain and panels that stay: its second half
    std::uint32_t buffer_bytes = 0;       // of each half
    std::uint16_t saved_video_mode = 0;   // 0: not saved yet
    std::int16_t vesa_bank_current = 0;
    std::uint16_t vesa_granularity_kb = 64;
    std::uint8_t* vesa_info = nullptr;    // 256 bytes of DOS memory for the VESA calls
    std::uint8_t dirty_grid_enabled = 0;
    std::uint8_t full_redraw = 0;
    std::uint8_t fullscreen_active = 0;
    Viewport viewport{};
    std::array<std::uint16_t, dirty_columns * dirty_rows> dirty{};  // countdowns, 0 clean
    std::uint16_t blit_flags = 0;  // 1 mirror, 2 flip, 4 glass, 8 shrink, 32 enlarge, 64 solid colour
    const std::uint8_t* shade_table = nullptr;  // 256 x 256: [old x 256 + new]
    std::uint8_t pointer_drawn = 0;  // set while a present owns video memory
    // The presents wait for the next vertical retrace, so frames come at the
    // display's rate; benchmarks of the drawing alone turn this off.
    bool paced = true;
};

Display& display();
void display_reset();

// The work screen's block: screen buffer in its first half, background in
// its second.
void work_screen_attach(std::uint8_t* block, std::uint32_t bytes);

void dirty_grid_clear();
void dirty_mark_rect(int x, int y, int w, int h);

void backbuf_copy_dirty(std::uint8_t* src, std::uint8_t* dst);
void backbuf_copy_rows_lowres(const std::uint8_t* src, std::uint8_t* dst, int lines);
void backbuf_copy_rows_hires(const std::uint8_t* src, std::uint8_t* dst, int lines);
// A full-screen picture 320 pixels wide put into a screen buffer: as it is
// in 320x200 (200 lines); in 640x480 its first lines / 2 rows doubled both
// ways into the first lines lines, the rest of the 480 cleared.
void screen_picture_put(const std::uint8_t* picture, std::uint8_t* screen, int lines);
void backbuf_present_hires();
void backbuf_present_lowres(int lines);
void present_span_hires(int x, int y, int width);
void present_full_hires(int lines);

void backbuf_fill_rect_hires(int x, int y, int w, int h, int colour);
void backbuf_fill_rect_lowres(int x, int y, int w, int h, int colour);
void fill_rect_hires_raw(int x, int y, int w, int h, int colour);
void viewport_set(int x, int y, int w, int h);

void lowres_mode_set(const std::array<std::uint8_t, 768>& palette);
void hires_mode_set(const std::array<std::uint8_t, 768>& palette);
void textmode_restore();
void vesa_mode_set(std::uint16_t mode);
void vesa_mode_info_read(std::uint16_t mode);
void vesa_bank_set(int bank);
// 0 when the VESA BIOS answers with its signature (nothing calls it).
int vesa_present_test();
void retrace_wait();
// Waits for the start of the next vertical retrace: the frames' pace.
void retrace_next_wait();

void fullscreen_begin();
void fullscreen_end();

void dac_upload_lowres(const std::array<std::uint8_t, 768>& palette);
void dac_upload_hires(const std::array<std::uint8_t, 768>& palette);

}  // namespace wendmoor
