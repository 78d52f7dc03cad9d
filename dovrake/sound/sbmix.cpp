/*
 * Mixes sampled voices in software and feeds them to a Sound Blaster through DMA. Opening takes a
 * DOS memory block, programs the DMA channel, hooks the interrupt and starts the DSP; closing
 * undoes these in reverse, and a nonzero port in the shared state marks the mixer as open. From
 * then on the card's interrupt sets the pace: each one starts the next block and refills one half
 * of the buffer from the voice records. The calls that set volume, pitch and sample addresses
 * change those same records.
 */
#include "dovrake/sound/sbmix.h"

#include <algorithm>

#include "pc/program.h"

namespace dovrake {

SbmixState sbmix;

namespace {

constexpr std::uint8_t page_ports[4] = {0x87, 0x83, 0x81, 0x82};
constexpr std::uint8_t silence = 0x80;

// The first controller's lines start at vector 08h and the second's at 70h: IRQ 5 gives 0Dh, IRQ 9
// gives 9 + 68h = 71h.
std::uint8_t irq_vector(int irq) { return std::uint8_t(irq < 8 ? irq + 8 : irq + 0x68); }

// The mixer's records are written by the frame loop and read by the card's
// interrupt: each change is made with interrupts held, so a half-buffer
// mixes the voice as it was or as it is, never half of each.
struct InterruptsHeld {
    // Set before the constructor's body runs cli, so it holds the caller's state; a caller that
    // already had interrupts off keeps them off afterwards.
    bool flags = pc::save_flags();
    InterruptsHeld() { pc::cli(); }
    ~InterruptsHeld() { pc::restore_flags(flags); }
};

// DPMI function 0100h returns the segment in AX and the selector in DX. The 460h paragraphs are
// 17,920 bytes: 1,024 of buffer, 16,640 of table and 256 for alignment.
int sbmix_buffers_alloc() {
    pc::Regs r;
    r.a.x(0x0100);
    r.b.x(sbmix_block_paragraphs);
    pc::int86(0x31, r);
    if (r.cf) return -1;
    sbmix.block_selector = r.d.x();
    sbmix.block = std::uint32_t(r.a.x()) * 16;
    sbmix_place(sbmix.block, sbmix.buffer, sbmix.table);
    pc::mem_fill(sbmix.buffer, silence, sbmix_buffer_size);
    sbmix_build_table(pc::linear(sbmix.table), sbmix.voice_count);
    return 0;
}

void sbmix_buffers_free() {
    if (!sbmix.block_selector) return;
    pc::Regs r;
    r.a.x(0x0101);
    r.d.x(sbmix.block_selector);
    pc::int86(0x31, r);
    sbmix.block_selector = 0;
    sbmix.block = sbmix.buffer = sbmix.table = 0;
}

void sbmix_dma_mask() { pc::outp(0x0A, std::uint8_t(sbmix.dma + 4)); }

void sbmix_dma_program() {
    const std::uint8_t ch = sbmix.dma;
    const std::uint32_t a = sbmix.buffer;
    const std::uint16_t count = sbmix_buffer_size - 1;
    sbmix_dma_mask();
    // Resets the controller's byte flip-flop, so that the address and count below are taken low
    // byte first.
    pc::outp(0x0C, 0);
    pc::outp(0x0B, std::uint8_t(0x58 + ch));  // single transfer, auto-initialise, memory to card
    pc::outp(std::uint16_t(ch * 2), std::uint8_t(a));
    pc::outp(std::uint16_t(ch * 2), std::uint8_t(a >> 8));
    pc::outp(std::uint16_t(ch * 2 + 1), std::uint8_t(count));
    pc::outp(std::uint16_t(ch * 2 + 1), std::uint8_t(count >> 8));
    pc::outp(page_ports[ch], std::uint8_t(a >> 16));
    pc::outp(0x0A, ch);
}

void set_vector(std::uint16_t selector, std::uint32_t offset) {
    pc::Regs r;
    r.a.h(0x25);
    r.a.l(irq_vector(sbmix.irq));
    r.ds = selector;
    r.d.e = offset;
    pc::int86(0x21, r);
}

std::uint16_t pic_mask() { return std::uint16_t(pc::inp(0x21) | pc::inp(0xA1) << 8); }
void pic_mask_set(std::uint16_t mask) {
    pc::outp(0x21, std::uint8_t(mask));
    pc::outp(0xA1, std::uint8_t(mask >> 8));
}

void sbmix_irq_hook() {
    pc::Regs r;
    r.a.h(0x35);
    r.a.l(irq_vector(sbmix.irq));
    pc::int86(0x21, r);
    sbmix.saved_selector = r.es;
    sbmix.saved_offset = r.b.e;
    pc::dpmi::FarHandler self = pc::dpmi::far_handler([](pc::Regs&) { sbmix_irq_handler(); });
    set_vector(self.selector, self.offset);
    // The line is opened last, when the vector already leads to the mixer and the old one is
    // saved.
    pic_mask_set(std::uint16_t(pic_mask() & ~(1u << sbmix.irq)));
}

void sbmix_irq_unhook() {
    pic_mask_set(std::uint16_t(pic_mask() | 1u << sbmix.irq));
    if (sbmix.saved_selector || sbmix.saved_offset) set_vector(sbmix.saved_selector, sbmix.saved_offset);
    sbmix.saved_selector = 0;
    sbmix.saved_offset = 0;
}

void sbmix_dsp_write(std::uint8_t b) {
    // The wait is bounded, so a card that stays busy or is absent cannot hang the program.
    for (int i = 0; i < 65536 && (pc::inp(std::uint16_t(sbmix.port + 0x0C)) & 0x80); ++i) {
    }
    pc::outp(std::uint16_t(sbmix.port + 0x0C), b);
}

bool sbmix_dsp_reset() {
    pc::outp(std::uint16_t(sbmix.port + 6), 1);
    for (int i = 0; i < 4; ++i) pc::inp(std::uint16_t(sbmix.port + 6));
    pc::outp(std::uint16_t(sbmix.port + 6), 0);
    for (int i = 0; i < 65536 && !(pc::inp(std::uint16_t(sbmix.port + 0x0E)) & 0x80); ++i) {
    }
    return pc::inp(std::uint16_t(sbmix.port + 0x0A)) == 0xAA;
}

void sbmix_dsp_block() {
    sbmix_dsp_write(0x14);  // 8-bit single-cycle output of one half
    sbmix_dsp_write(std::uint8_t(sbmix_half_size - 1));
    sbmix_dsp_write(std::uint8_t((sbmix_half_size - 1) >> 8));
}

int sbmix_dsp_start() {
    if (!sbmix_dsp_reset()) {
        // Block, channel and vector are already in use here, so a card that does not answer needs
        // the full close.
        sbmix_close();
        return -1;
    }
    sbmix_dsp_write(0xD1);
    sbmix_dsp_write(0x40);
    // For a rate of 22000 the division gives 45, and 256 - 45 is 211.
    sbmix_dsp_write(std::uint8_t(256 - 1000000 / sbmix.rate));
    sbmix_dsp_block();
    return 0;
}

void sbmix_dsp_stop() {
    sbmix_dsp_reset();
    sbmix_dsp_write(0xD3);
}

}  // namespace

void sbmix_place(std::uint32_t block, std::uint32_t& buffer, std::uint32_t& table) {
    if ((block & 0xFFFF) + sbmix_buffer_size <= 0x10000) {
        buffer = block;
        table = (block + sbmix_buffer_size + 255) & ~255u;
    } else {
        table = (block + 255) & ~255u;
        // The table starts at most 255 bytes into the block and is 4100h long, so it ends before
        // block + 4200h.
        buffer = block + 0x4200;
    }
}

void sbmix_build_table(std::uint8_t* table, int voice_count) {
    for (int v = 0; v <= 64; ++v)
        for (int s = 0; s < 256; ++s) {
            // Volume 64 and sample -128 give -8192, and its high byte is -32: four such voices add
            // up to -128, which just fits below the silence value 80h.
            int product = std::int8_t(s) * v;
            table[v * 256 + s] = std::uint8_t((product >> 8) >> (voice_count / 8));
        }
}

int sbmix_open(int rate, int port, int irq, int dma) {
    sbmix.port = std::uint16_t(port);
    sbmix.irq = std::uint8_t(irq);
    sbmix.dma = std::uint8_t(dma & 3);
    sbmix.rate = std::uint16_t(rate);
    // The shifted clock needs more than 32 bits, hence the 64-bit division.
    sbmix.step_base = std::uint32_t((std::uint64_t(sbmix_clock) << 16) / std::uint32_t(rate));
    sbmix.voice_count = 4;
    sbmix.half = 0;
    for (int i = 0; i < 8; ++i) {
        sbmix.voice_records[i] = SbmixVoice{};
        sbmix.voices[i] = &sbmix.voice_records[i];
    }
    if (sbmix_buffers_alloc() != 0) {
        sbmix.port = 0;  // nothing is held: closing has nothing to undo
        return -1;
    }
    sbmix_dma_program();
    sbmix_irq_hook();
    return sbmix_dsp_start();
}

void sbmix_close() {
    if (!sbmix.port) return;
    sbmix_dsp_stop();
    sbmix_irq_unhook();
    sbmix_dma_mask();
    sbmix_buffers_free();
    sbmix.port = 0;
}

int sbmix_init(int rate, int port, int irq, int dma) { return sbmix_open(rate, port, irq, dma); }
void sbmix_shutdown() { sbmix_close(); }

void sbmix_set_volume(int voice, int volume) {
    InterruptsHeld held;
    // The volume picks the table row directly, so it has to stay within 0 to 64.
    sbmix.voices[voice & 7]->volume = std::uint8_t(volume);
}

void sbmix_set_period(int voice, std::uint32_t period) {
    if (period == 0) return;
    InterruptsHeld held;
    sbmix.voices[voice & 7]->step = sbmix.step_base / period;
}

void sbmix_start_voice(int voice, const void* start, const void* loop_start, const void* end) {
    InterruptsHeld held;
    SbmixVoice& v = *sbmix.voices[voice & 7];
    v.position = reinterpret_cast<std::uintptr_t>(start);
    v.loop_start = reinterpret_cast<std::uintptr_t>(loop_start);
    v.end = reinterpret_cast<std::uintptr_t>(end);
}

int sbmix_dma_position() {
    const std::uint16_t count_port = std::uint16_t(sbmix.dma * 2 + 1);
    auto read_count = [&] {
        pc::outp(0x0C, 0);
        int lo = pc::inp(count_port);
        return lo | pc::inp(count_port) << 8;
    };
    int count = read_count();
    // The count moves between its two byte reads, so a torn value is possible; two readings within
    // 16 of each other are taken as good.
    for (;;) {
        int again = read_count();
        int d = again - count;
        count = again;
        if (d >= -16 && d <= 16) break;
    }
    return sbmix_buffer_size - 1 - count;
}

void sbmix_mix_voice(SbmixVoice& v, std::uint8_t* out, int n) {
    const std::uint8_t* row = pc::linear(sbmix.table) + v.volume * 256;
    const std::uint32_t whole = v.step >> 16;
    const std::uint32_t part = v.step << 16;
    std::uintptr_t pos = v.position;
    std::uint32_t frac = v.fraction;
    for (int i = 0; i < n; ++i) {
        if (pos >= v.end) {
            // Subtracting the loop length keeps the overshoot, so the pitch holds across the seam.
            // With the loop start at the end nothing is subtracted and the voice stays finished.
            pos -= v.end - v.loop_start;
            if (pos >= v.end) break;  // a one-shot sample has ended
        }
        out[i] = std::uint8_t(out[i] + row[*reinterpret_cast<const std::uint8_t*>(pos)]);
        std::uint32_t before = frac;
        frac += part;
        // A wrapped fraction carries one sample: a step of 18000h moves by 1, then 2, then 1
        // again.
        pos += whole + (frac < before ? 1 : 0);
    }
    v.position = pos;
    v.fraction = frac;
}

void sbmix_fill_half() {
    std::uint8_t* out = pc::linear(sbmix.buffer + std::uint32_t(sbmix.half));
    sbmix.half ^= sbmix_half_size;
    std::fill(out, out + sbmix_half_size, silence);
    for (int i = 0; i < sbmix.voice_count; ++i) sbmix_mix_voice(*sbmix.voices[i], out, sbmix_half_size);
}

void sbmix_irq_handler() {
    pc::inp(std::uint16_t(sbmix.port + 0x0E));
    // The next block is started before the mixing, so the card plays the other half while this one
    // is refilled.
    sbmix_dsp_block();  // the DMA runs on through the whole buffer by itself
    sbmix_fill_half();
    if (sbmix.irq >= 8) pc::outp(0xA0, 0x20);
    pc::outp(0x20, 0x20);
}

}  // namespace dovrake
