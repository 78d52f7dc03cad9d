// BOBs: the library's sprites. Each image starts with a header and is drawn
// onto a video page with colour 0 transparent, clipped against the clip
// window. The frame's draw list is flushed once per displayed frame: what
// was drawn on this page two flushes ago is erased from the background page,
// then every listed BOB is drawn and recorded for its own erase.
#pragma once
#include <cstdint>

#include "pc/record_codec.h"
#include "zr/lib/lib_error.h"

namespace zr {

namespace bob_kind {
constexpr std::uint16_t plain = 1;   // width * height bytes
constexpr std::uint16_t runs = 3;    // per row: a run count, then runs
constexpr std::uint16_t planar = 5;  // four run images by plane, and a shape image
}  // namespace bob_kind

namespace bob_flag {
constexpr std::uint16_t kind_mask = 7;
constexpr std::uint16_t hot_spot_1 = 1;
constexpr std::uint16_t hot_spot_2 = 2;
}  // namespace bob_flag

namespace err {
constexpr LibErrorCode bob_size = 0x401;
constexpr LibErrorCode bob_coordinates = 0x402;
constexpr LibErrorCode bob_header = 0x405;
constexpr LibErrorCode bob_planar_in_chained = 0x406;
constexpr LibErrorCode bob_draw_table = 0x407;
constexpr LibErrorCode bob_no_video_mode = 0x408;
constexpr LibErrorCode bob_damaged = 0x409;  // its data run past the memory that holds it
}  // namespace err

constexpr std::uint16_t bob_max_header = 4096;
constexpr std::size_t bob_fixed_header = 18;
constexpr std::size_t bob_planar_offsets = 10;  // kind 5: the last 10 bytes of the header

struct BobHeader {
    std::uint16_t unused = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint16_t header_size = 0;  // the pixel data start here
    std::uint16_t flags = 0;        // kind in bits 0-2; bit 0 hot spot 1, bit 1 hot spot 2
    std::int16_t hot1_x = 0, hot1_y = 0;
    std::int16_t hot2_x = 0, hot2_y = 0;

    std::uint16_t kind() const { return flags & bob_flag::kind_mask; }
};
const pc::RecordCodec<BobHeader>& bob_header_codec();
BobHeader read_bob_header(const std::uint8_t* bob);
// Kind 5: the offsets, from the pixel data start, of the run images of
// planes 0-3 and of the shape image.
void read_planar_offsets(const std::uint8_t* bob, const BobHeader& h, std::uint16_t (&offsets)[5]);

namespace draw_mode {
constexpr int record = 4;  // keep restore entries
constexpr int direct = 8;  // draw without a trace
}  // namespace draw_mode

struct DrawEntry {
    const std::uint8_t* bob = nullptr;  // null ends a list
    std::int16_t x = 0, y = 0;
    std::uint16_t flags = 0;  // bit 0: hot spot 2 instead of hot spot 1
};

struct RestoreEntry {
    std::uint16_t kind = 0;  // 0 ends a list
    std::uint16_t height = 0, width = 0;  // drawn
    const std::uint8_t* runs = nullptr;   // kind 3: the first drawn row's runs; kind 5: the shape image
    std::uint32_t offset = 0;             // of the drawn top-left corner in the page
    std::uint16_t left_clip = 0, right_clip = 0, top_clip = 0;
};

struct RestoreList {
    RestoreEntry* entries = nullptr;
    int capacity = 0;
    int count = 0;
};

struct DrawTable {
    DrawEntry* list = nullptr;
    int current = 0;  // entries listed since the flush (may pass max: the flush refuses them)
    int max = 0;
    int mode = draw_mode::direct;
    RestoreList lists[2];
    int in_use = 1;  // the restore list being written
    int background_page = 2;  // what erasing copies from
};
extern DrawTable draw_table;

void init_draw_table(DrawEntry* list, int max_entries, int mode, RestoreEntry* restore_a, RestoreEntry* restore_b);
// Appends one entry; past the maximum nothing is written and the next
// flush reports the overflow.
void list_bob(const std::uint8_t* bob, std::int32_t x, std::int32_t y, std::uint16_t flags = 0);
int draw_table_position();
void set_draw_table_position(int position);
void flush_draw_table(std::int32_t x_offset, std::int32_t y_offset);

void draw_bob(const std::uint8_t* bob, std::int32_t x, std::int32_t y);
void draw_bob_direct(int page, int mode, const std::uint8_t* bob, std::int32_t x, std::int32_t y);

// An animation list: pairs of (value, duration in ticks); a negative
// duration -n jumps back n entries.
struct AnimState {
    std::int32_t countdown = 0;
    std::int32_t cursor = -1;  // entry index; a fresh state stands before the first entry
};
std::int32_t anim_value(const std::int32_t* list, std::int32_t entry);
std::int32_t anim_duration(const std::int32_t* list, std::int32_t entry);
std::int32_t step_anim(const std::int32_t* list, AnimState& state);

struct Box {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;  // inclusive
};
// -1 when the boxes share a pixel, else 0.
int test_box_overlap(const Box& a, const Box& b);
// A's box shrunk by the margins against B's box, both from hot spot 1.
int test_bob_overlap(const BobHeader& a, std::int32_t ax, std::int32_t ay, const BobHeader& b, std::int32_t bx,
                     std::int32_t by, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
// The box of a BOB drawn at a position (no caller in the game).
Box bob_box(std::int32_t x, std::int32_t y, std::int32_t hot_x, std::int32_t hot_y, std::int32_t width,
            std::int32_t height);
int test_size_overlap(std::int32_t ax, std::int32_t ay, std::int32_t aw, std::int32_t ah, std::int32_t bx,
                      std::int32_t by, std::int32_t bw, std::int32_t bh);
int test_hot_size_overlap(std::int32_t ax, std::int32_t ay, std::int32_t ahx, std::int32_t ahy, std::int32_t aw,
                          std::int32_t ah, std::int32_t bx, std::int32_t by, std::int32_t bhx, std::int32_t bhy,
                          std::int32_t bw, std::int32_t bh);
// The box the game takes for a sprite: from the hot spot, width - 2 and
// height - 2 further.
Box image_box(const std::uint8_t* bob, std::int32_t x, std::int32_t y);
Box shrink(Box b, std::int32_t by);

}  // namespace zr
