/*
 * Keeps the card's DMA buffer one half ahead of what is heard. play_digit stores a request in
 * digit, fills the lower half, starts the DSP and fills the upper half. From then on each
 * interrupt restarts the DSP on the half already filled, then has fill_next_half prepare the one
 * after. A fill that finds nothing left sets half_size to 0, which the next interrupt takes as the
 * order to stop, so the last half filled still plays out. The interrupt handler shares digit with
 * its callers, so play_digit changes it with interrupts held.
 */
#include "zr/lib/digit.h"

#include <algorithm>
#include <vector>

#include "pc/program.h"
#include "zr/lib/memory.h"
#include "zr/lib/random.h"
#include "zr/lib/sound_blaster.h"
#include "zr/lib/startup.h"
#include "zr/lib/system_info.h"

namespace zr {

DigitState digit;
EffectEntry* effect_table = nullptr;
int effect_count = 0;

namespace {

constexpr std::uint32_t guard_bytes = 16;

bool card_present() { return system_info.sb_present == -1; }

// Copies sample bytes (or zeros when muted) into the buffer.
void put_bytes(std::uint32_t at, const std::uint8_t* from, std::size_t n) {
    if (n == 0) return;
    if (digit.sound == -1) {
        pc::mem_write(at, from, n);
    } else {
        pc::mem_fill(at, 0, n);
    }
}

// A first fill that found nothing has already zeroed half_size, so an empty request starts no
// transfer.
void start_dsp() {
    if (digit.half_size != 0) {
        card.dsp_length = static_cast<std::uint16_t>(digit.half_size);
        start_dsp_transfer();
        digit.playing = -1;
    } else {
        digit.playing = 0;
    }
}

}  // namespace

bool digit_manager_installed() { return digit.record.installed == -1; }

void fill_next_half() {
    if (!card_present()) return;
    if (digit.remaining > 0) {
        std::uint32_t destination = digit.buffer + static_cast<std::uint32_t>(digit.half_toggle);
        digit.last_filled = destination;
        bool upper = digit.half_toggle != 0;
        digit.half_toggle ^= digit_half;
        digit.loop_in_force = digit.current_loop;
        auto half = static_cast<std::uint32_t>(digit_half);
        if (digit.remaining < digit_half) {
            auto rest = static_cast<std::uint32_t>(digit.remaining);
            put_bytes(destination, digit.position, rest);
            std::uint32_t gap = half - rest;
            if (digit.loop_in_force == -1 && digit.request_length > 0) {
                // The loop goes on from the sample's start; a sample shorter
                // than the gap repeats within it.
                std::uint32_t at = destination + rest, left = gap, from = 0;
                while (left > 0) {
                    // A looping 100-byte sample leaves a gap of 540: five copies of 100 bytes,
                    // then one of 40. loop_offset becomes 540 % 100 = 40, where the next fill
                    // takes up.
                    std::uint32_t n = std::min(left, digit.request_length - from);
                    put_bytes(at, digit.request_start + from, n);
                    at += n;
                    left -= n;
                    from = (from + n) % digit.request_length;
                }
                digit.loop_offset = static_cast<std::int32_t>(gap % digit.request_length);
            } else {
                // Read back from the buffer, not from the sample, so a muted half is padded with
                // the zero just written.
                std::uint8_t last = rest > 0 ? pc::mem_read8(destination + rest - 1) : 0x80;
                pc::mem_fill(destination + rest, last, gap);
            }
            digit.remaining = 0;
        } else {
            put_bytes(destination, digit.position, half);
            // Only the upper half borders the guard bytes; they carry on its last byte.
            if (upper) pc::mem_fill(destination + half, pc::mem_read8(destination + half - 1), guard_bytes);
            digit.position += half;
            digit.remaining -= digit_half;
        }
        return;
    }
    if (digit.loop_in_force == -1 && digit.request_length > 0) {
        // loop_offset is below request_length, so remaining is at least 1 and the call below fills
        // a half without coming back here.
        digit.position = digit.request_start + digit.loop_offset;
        digit.remaining = static_cast<std::int32_t>(digit.request_length) - digit.loop_offset;
        digit.current_rate = digit.request_rate;
        digit.current_loop = digit.request_loop;
        fill_next_half();
        return;
    }
    digit.half_size = 0;
}

void digit_irq_handler(pc::Regs&) {
    // Reading this port acknowledges the card's 8-bit interrupt.
    pc::inp(static_cast<std::uint16_t>(sb_port + 0x0E));
    if (digit.half_size != 0) {
        if (digit.current_rate != digit.rate_in_force) {
            set_sample_rate(digit.current_rate);
            digit.rate_in_force = digit.current_rate;
        }
        // Command 0x14 plays one 8-bit block. Its length follows, low byte first: 0x027F = 639,
        // one less than the 640 bytes of a half.
        dsp_write(0x14);
        dsp_write(0x7F);
        dsp_write(0x02);
        digit.playing = -1;
    } else {
        digit.playing = 0;
    }
    pc::sti();
    sb_eoi();
    fill_next_half();
}

LibErrorCode Init_digit_manager(std::uint32_t mode) {
    if (mode == 0) {
        if (digit.mode == 0) return err::none;
        mode = digit.mode;
    }
    if (!card_present() || digit.module_player_installed) return err::digit_no_manager;
    digit.mode = mode;
    IrqHandlerRecord& r = digit.record;
    if (r.installed == -1) return err::none;
    int irq = system_info.sb_irq;
    r.vector = irq_vector(irq);
    r.pic_line = static_cast<std::uint8_t>(irq + static_cast<int>(system_info.pic_master_base));
    r.flags = mode;
    set_irq_handler(r, digit_irq_handler);
    prepare_irq_handler(r, Remove_digit_manager);
    if (install_irq_handler(r) != 0) return err::none;
    if (memory.bmem_error != err::none) return err::digit_no_buffer;
    // 4112 is 4096 + 16: rounding up to a 4 KB boundary skips at most 4095 bytes, and the buffer
    // with its 16 guard bytes still fits behind it.
    std::uint32_t block = reserve_B_mem(static_cast<std::uint32_t>(digit.buffer_size) + 4112);
    if (!block) return err::digit_no_buffer;
    // A 4 KB boundary inside the block: the buffer and its guard bytes
    // never cross a 64 KB DMA page.
    digit.buffer = (block + 0xFFF) & ~0xFFFu;
    digit.selector = memory.bmem_selector;
    return err::none;
}

void Remove_digit_manager() {
    if (!card_present()) return;
    // Playing has to end before the handler and the buffer go, or the card would go on reading
    // memory already given back.
    stop_digit();
    remove_irq_handler(digit.record);
    free_B_mem(digit.selector);
    digit.selector = 0;
}

void stop_digit() {
    digit.remaining = 0;
    // With half_size at 0, an interrupt that still arrives does not restart the DSP.
    digit.half_size = 0;
    if (card_present()) {
        if (digit.playing) dsp_pause();
        dma_mask();
    }
    digit.playing = 0;
}

// Keeps the pointer and copies from it in later interrupts, so the sample must stay in memory
// until it has stopped. A request dropped because another sample is playing also returns
// err::none.
LibErrorCode play_digit(const std::uint8_t* start, std::uint32_t length, std::uint32_t rate, std::int32_t loop) {
    if (!card_present()) return err::none;
    if (!digit_manager_installed()) {
        if (LibErrorCode e = Init_digit_manager(4)) exit_with_error(e);
    }
    if (digit.cut == -1 && digit.playing) stop_digit();
    if (digit.playing) return err::none;
    // The request and the start are stored with interrupts held: a half's
    // interrupt in between would see a request half written.
    bool flags = pc::save_flags();
    pc::cli();
    digit.request_start = start;
    digit.request_length = length;
    digit.request_rate = rate;
    digit.request_loop = loop;
    digit.position = start;
    digit.remaining = static_cast<std::int32_t>(length);
    digit.current_rate = rate;
    digit.current_loop = loop;

    card.dma_address = digit.buffer;
    card.dma_length = static_cast<std::uint16_t>(digit.buffer_size);
    dma_auto();
    digit.half_toggle = 0;
    digit.half_size = digit_half;
    digit.loop_offset = 0;
    digit.loop_in_force = digit.current_loop;
    if (digit.rate_in_force != digit.current_rate) {
        set_sample_rate(digit.current_rate);
        digit.rate_in_force = digit.current_rate;
    }
    // The lower half must be filled before the DSP starts on it. The upper one is filled while the
    // lower plays, which at 8,000 Hz takes 80 ms.
    fill_next_half();
    start_dsp();
    fill_next_half();
    pc::restore_flags(flags);
    return err::none;
}

void play_effect(int n) {
    if (!effect_table || n < 1 || n > effect_count) return;
    const EffectEntry& e = effect_table[n - 1];
    if (!e.start || e.length == 0) return;
    play_digit(e.start, e.length, e.rate, e.loop);
}

void play_random_effect(int first, int last) { play_effect(random_range(first, last)); }

// The flag is read when a half is filled, so sound already in the buffer is still heard.
void toggle_digit_mute() { digit.sound = digit.sound == -1 ? 0 : -1; }

void set_digit_mute(std::int32_t flag) {
    if (flag == 0 || flag == -1) digit.sound = flag;
}

}  // namespace zr
