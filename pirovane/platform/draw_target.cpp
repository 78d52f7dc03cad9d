/*
 * Points the video driver at a memory buffer by swapping three of its words: the screen selector,
 * the banked flag and the row length. A push saves those words, the spare selector's base, buffer
 * and limit, and the clip rectangle in the caller's target. The pop puts them back, so nested
 * pairs have to unwind in reverse order, with each target kept alive between the two.
 */
#include "pirovane/platform/draw_target.h"

#include "kits/vdriver/vdriver.h"
#include "pirovane/platform/dpmi.h"
#include "pirovane/platform/platform_state.h"

namespace pirovane {

namespace {

void spare_base_set(std::uint32_t base) {
    // DPMI function 0007h takes the base in two halves: 0x00123456 goes as 0x0012 in cx and 0x3456
    // in dx.
    pc::Regs r;
    r.a.x(0x0007);
    r.b.x(platform.video.spare_selector);
    r.c.x(std::uint16_t(base >> 16));
    r.d.x(std::uint16_t(base));
    pc::int86(0x31, r);
}

}  // namespace

void draw_target_push(OffscreenTarget* t) {
    VideoState& v = platform.video;
    pc::Regs r;
    r.a.x(0x0006);
    r.b.x(v.spare_selector);
    pc::int86(0x31, r);
    t->base_high = r.c.x();
    t->base_low = r.d.x();
    t->memory = v.spare_memory;
    t->limit = v.spare_limit;
    spare_base_set(dpmi_linear(t->buffer));
    // The driver reaches the buffer through the selector; the extender is
    // told which buffer it stands for, as its base cannot say it here.
    v.spare_memory = t->buffer;
    v.spare_limit = std::uint32_t(t->height > 0 ? t->height : 0) * t->width;
    t->screen_selector = video_driver_word(vdriver::screen_selector_offset);
    t->banked = video_driver_word(vdriver::banked_offset);
    t->bytes_per_line = video_driver_word(vdriver::bytes_per_line_offset);
    video_driver_word_set(vdriver::screen_selector_offset, v.spare_selector);
    video_driver_word_set(vdriver::banked_offset, 0);
    video_driver_word_set(vdriver::bytes_per_line_offset, t->width);
    ++v.target_depth;
    clip_save(&t->clip);
    clip_set(0, 0, t->width - 1, t->height - 1);
}

void draw_target_pop(OffscreenTarget* t) {
    VideoState& v = platform.video;
    clip_restore(&t->clip);
    video_driver_word_set(vdriver::screen_selector_offset, t->screen_selector);
    video_driver_word_set(vdriver::banked_offset, t->banked);
    video_driver_word_set(vdriver::bytes_per_line_offset, t->bytes_per_line);
    --v.target_depth;
    // Only an enclosing target needs its base back; at depth 0 the driver is on the selector it
    // had before the first push.
    if (v.target_depth > 0) spare_base_set((std::uint32_t(t->base_high) << 16) | t->base_low);
    v.spare_memory = t->memory;
    v.spare_limit = t->limit;
}

}  // namespace pirovane
