/*
 * Plays a short test piece on the sound devices it finds, one after another. The settings in the
 * BLASTER variable are read into card first, since the port code for the DSP, the MPU-401 and the
 * EMU8000 takes its addresses from there; the FM chip is played at its fixed port, and UltraMID is
 * searched for in the interrupt vectors. DSP sound runs on interrupts: play() fills a DMA buffer
 * and starts the card, and the handler refills the buffer through the shared player. UltraMID's
 * stream works by callback in a similar way through um. Notes and time limits are measured in BIOS
 * ticks of about 55 ms.
 */
#include "pc/sound/check/soundcheck.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/program.h"

namespace soundcheck {

namespace {

using pc::inp;
using pc::outp;

constexpr double pi = 3.14159265358979323846;

// Zero for a port and -1 for a line or channel mean that BLASTER did not name it; the main routine
// tests the ports against zero before it uses a device.
struct Blaster {
    std::uint16_t port = 0;
    int irq = -1, dma = -1, hdma = -1;
    std::uint16_t mpu = 0;
    std::uint16_t emu = 0;
};

// "A220 I5 D1 H5 P330 E620" gives port 220h, IRQ 5, DMA 1 and 5, MPU-401 at 330h and EMU8000 at
// 620h: ports are hexadecimal, the rest decimal.
Blaster read_blaster() {
    Blaster b;
    const char* v = pc::crt::getenv("BLASTER");
    if (!v) return b;
    for (const char* p = v; *p; ++p) {
        // A letter counts only at the start or after a blank, so hexadecimal digits such as the A
        // in "PA20" are not taken for settings.
        if (p != v && p[-1] != ' ') continue;
        switch (*p) {
            case 'A': b.port = static_cast<std::uint16_t>(std::strtoul(p + 1, nullptr, 16)); break;
            case 'I': b.irq = int(std::strtol(p + 1, nullptr, 10)); break;
            case 'D': b.dma = int(std::strtol(p + 1, nullptr, 10)); break;
            case 'H': b.hdma = int(std::strtol(p + 1, nullptr, 10)); break;
            case 'P': b.mpu = static_cast<std::uint16_t>(std::strtoul(p + 1, nullptr, 16)); break;
            case 'E': b.emu = static_cast<std::uint16_t>(std::strtoul(p + 1, nullptr, 16)); break;
            default: break;
        }
    }
    return b;
}

void wait_ticks(std::uint32_t n) {
    // The first tick may come at once, so the wait is between n - 1 and n ticks long.
    std::uint32_t start = pc::bios_tick_count();
    while (pc::bios_tick_count() - start < n) pc::halt();
}

// --- the DSP ---

Blaster card;

// Bit 7 of the status port is set while the DSP cannot take a byte. The polling is bounded, and
// when it runs out the byte is written all the same.
void dsp_write(std::uint8_t b) {
    for (int i = 0; i < 65535 && (inp(card.port + 0x0C) & 0x80); ++i) {
    }
    outp(card.port + 0x0C, b);
}

// Bit 7 here says that a byte is waiting. The -1 after the last poll cannot be mistaken for data,
// which lies between 0 and 255.
int dsp_read() {
    for (int i = 0; i < 65535; ++i)
        if (inp(card.port + 0x0E) & 0x80) return inp(card.port + 0x0A);
    return -1;
}

bool dsp_reset() {
    outp(card.port + 6, 1);
    // The reset line has to stay high for about 3 microseconds; the port reads pass that time.
    for (int i = 0; i < 4; ++i) inp(card.port + 6);
    outp(card.port + 6, 0);
    return dsp_read() == 0xAA;
}

// A DMA buffer in DOS memory that does not cross a 64 KB page.
std::uint32_t dos_buffer(std::uint32_t bytes) {
    pc::Regs r;
    r.a.h(0x48);
    // Twice the size is requested so that a piece of the wanted size fits on one side of a page
    // border. With 2048 bytes wanted and a block at 1FC00h, the piece would cross 20000h, so it
    // starts there and ends at 20800h, inside the block's end at 20C00h.
    r.b.x(static_cast<std::uint16_t>((2 * bytes + 15) / 16));
    pc::int86(0x21, r);
    // DOS sets carry when it has no such block; play() takes the 0 as a sign to give up.
    if (r.cf) return 0;
    std::uint32_t at = std::uint32_t(r.a.x()) * 16;
    if ((at & 0xFFFF) + bytes > 0x10000) at = (at + 0xFFFF) & ~0xFFFFu;
    return at;
}

void dma_start(int ch, std::uint32_t linear, std::uint32_t bytes) {
    static const std::uint16_t pages[8] = {0x87, 0x83, 0x81, 0x82, 0x8F, 0x8B, 0x89, 0x8A};
    bool word = ch >= 4;
    std::uint32_t units = word ? bytes / 2 : bytes;
    // Channels 4 to 7 address and count 16-bit words. For channel 5, 8192 bytes at 25000h become
    // address 2800h and 4096 words, and the page register still gets 2.
    std::uint32_t a = word ? (linear >> 1) & 0xFFFF : linear & 0xFFFF;
    std::uint16_t addr_port = word ? std::uint16_t(0xC0 + 4 * (ch - 4)) : std::uint16_t(2 * ch);
    std::uint16_t count_port = word ? std::uint16_t(addr_port + 2) : std::uint16_t(addr_port + 1);
    // The channel is masked while its registers are half written and opened again as the last
    // step.
    outp(word ? 0xD4 : 0x0A, std::uint8_t((ch & 3) | 4));
    // Any write here resets the controller's byte toggle, so that the next write to an address or
    // count port is taken as the low byte.
    outp(word ? 0xD8 : 0x0C, 0);
    outp(word ? 0xD6 : 0x0B, std::uint8_t(0x58 | (ch & 3)));  // single, auto-init, memory to card
    outp(addr_port, std::uint8_t(a));
    outp(addr_port, std::uint8_t(a >> 8));
    // The controller counts one transfer more than the number it is given.
    outp(count_port, std::uint8_t(units - 1));
    outp(count_port, std::uint8_t((units - 1) >> 8));
    outp(pages[ch], std::uint8_t(linear >> 16));
    outp(word ? 0xD4 : 0x0A, std::uint8_t(ch & 3));
}

void dma_stop(int ch) { outp(ch >= 4 ? 0xD4 : 0x0A, std::uint8_t((ch & 3) | 4)); }

// The card's interrupt: acknowledge, refill the half just played, EOI.
struct Player {
    std::uint32_t buffer = 0;
    std::uint32_t half = 0;  // bytes
    // The half to refill at the next interrupt. It starts at 0, because the card has then just
    // finished the first half.
    int next_half = 0;
    bool sixteen = false;
    // Interrupts counted so far. The handler raises it while play() waits on it.
    int blocks = 0;
    int blocks_wanted = 0;
    // Kept from one half to the next, so the waves join without a jump. The 8-bit tone uses the
    // first alone.
    double phase[2] = {0, 0};
    double t = 0;  // seconds played into the buffer
    double rate = 0;
};
Player player;

void fill_half(std::uint32_t at) {
    Player& p = player;
    if (!p.sixteen) {
        // A4, fading in and out over the second.
        for (std::uint32_t i = 0; i < p.half; ++i, p.t += 1.0 / p.rate) {
            // The level climbs from 0 to 1 in the first twentieth of a second and falls in the
            // last: at 0.98 s it is 0.4. Past one second it would be negative and is held at 0,
            // which gives silence up to the end of the last block.
            double env = std::min(1.0, std::min(p.t * 20.0, (1.0 - p.t) * 20.0));
            if (env < 0) env = 0;
            p.phase[0] += 2 * pi * 440.0 / p.rate;
            int s = int(std::lround(std::sin(p.phase[0]) * 90.0 * env));
            // 8-bit samples are unsigned with silence at 80h, so a swing of 90 stays between 38
            // and 218.
            pc::mem_write8(at + i, std::uint8_t(0x80 + s));
        }
        return;
    }
    // Stereo sweep: the left rises from 200 Hz to 2 kHz, the right falls.
    for (std::uint32_t i = 0; i < p.half / 4; ++i, p.t += 1.0 / p.rate) {
        // k runs from 0 to 1 over 1.5 s and each channel moves by a factor of ten. Halfway, at
        // 0.75 s, both are near 632 Hz.
        double k = std::min(1.0, p.t / 1.5);
        double f[2] = {200.0 * std::pow(10.0, k), 2000.0 * std::pow(10.0, -k)};
        double env = std::min(1.0, std::min(p.t * 20.0, (1.5 - p.t) * 20.0));
        if (env < 0) env = 0;
        for (int c = 0; c < 2; ++c) {
            p.phase[c] += 2 * pi * f[c] / p.rate;
            int s = int(std::lround(std::sin(p.phase[c]) * 12000.0 * env));
            // A frame is four bytes, the left sample first and the right two bytes after it.
            pc::mem_write16(at + i * 4 + std::uint32_t(c) * 2, static_cast<std::uint16_t>(s));
        }
    }
}

void on_card_interrupt(pc::Regs&) {
    // Reading the port acknowledges the interrupt at the card; 8-bit and 16-bit transfers have
    // separate ones.
    inp(card.port + (player.sixteen ? 0x0F : 0x0E));
    ++player.blocks;
    if (player.blocks < player.blocks_wanted) {
        fill_half(player.buffer + std::uint32_t(player.next_half) * player.half);
        player.next_half ^= 1;
    } else if (player.blocks == player.blocks_wanted) {
        // The exit command lets the DSP finish one more block, so the card raises blocks_wanted +
        // 1 interrupts. That matches the data: two halves filled beforehand and blocks_wanted - 1
        // refills here.
        dsp_write(player.sixteen ? 0xD9 : 0xDA);  // this block is the last
    }
    // An interrupt from the second controller needs an end-of-interrupt at both. IRQ 2 belongs
    // here because it arrives as IRQ 9.
    if (card.irq >= 8 || card.irq == 2) outp(0xA0, 0x20);
    outp(0x20, 0x20);
}

// IRQ 5 gives vector 0Dh and IRQ 10 gives 72h. IRQ 2 is treated as 9 and gives 71h.
int vector_of(int irq) {
    if (irq == 2) irq = 9;
    return irq < 8 ? 8 + irq : 0x70 + irq - 8;
}

void unmask(int irq, bool on) {
    if (irq == 2) irq = 9;
    std::uint16_t port = irq < 8 ? 0x21 : 0xA1;
    // A set bit in the mask register blocks its line, so switching a line on clears the bit and
    // leaves the others alone.
    std::uint8_t bit = std::uint8_t(1u << (irq & 7));
    std::uint8_t m = inp(port);
    outp(port, on ? std::uint8_t(m & ~bit) : std::uint8_t(m | bit));
    if (irq >= 8 && on) outp(0x21, std::uint8_t(inp(0x21) & ~0x04));
}

// Plays `blocks` halves of the generator through auto-init DMA.
void play(bool sixteen, double seconds) {
    Player& p = player;
    // Clears the counts and phases of the last sound, before the handler can run on them.
    p = Player{};
    p.sixteen = sixteen;
    p.rate = sixteen ? 44100.0 : 1000000.0 / (256 - 211);
    p.half = sixteen ? 4096 : 1024;
    // For the tone, 22,222 bytes a second over halves of 1024 give 21.7, so 22 blocks are wanted.
    // The sweep takes four bytes a frame and wants 65.
    p.blocks_wanted = int(seconds * p.rate * (sixteen ? 4 : 1) / p.half) + 1;
    p.buffer = dos_buffer(p.half * 2);
    if (!p.buffer) return;
    // Both halves are filled before the start, so the card has the second to play while the first
    // is refilled.
    fill_half(p.buffer);
    fill_half(p.buffer + p.half);
    // 16-bit sound goes over the high DMA channel when BLASTER names one, and otherwise over the
    // 8-bit channel.
    int ch = sixteen && card.hdma >= 4 ? card.hdma : card.dma;
    // The handler is in place before the line is unmasked, and DMA is ready before the DSP is told
    // to play. The end undoes this with DMA stopped and the line masked before the old vector
    // returns.
    pc::Vector saved = pc::get_vector(std::uint8_t(vector_of(card.irq)));
    pc::set_vector(std::uint8_t(vector_of(card.irq)), on_card_interrupt);
    unmask(card.irq, true);
    dma_start(ch, p.buffer, p.half * 2);
    if (!sixteen) {
        dsp_write(0x40);
        dsp_write(211);
        dsp_write(0x48);
        // The block length is sent less one and covers half the buffer, 1023 for 1024 bytes, so an
        // interrupt comes at each half.
        dsp_write(std::uint8_t(p.half - 1));
        dsp_write(std::uint8_t((p.half - 1) >> 8));
        dsp_write(0x1C);
    } else {
        // The 16-bit command counts samples, not bytes: 4096 / 2 - 1 = 2047.
        std::uint32_t samples = p.half / 2 - 1;  // a block's samples, both channels counted
        dsp_write(0x41);
        dsp_write(44100 >> 8);
        dsp_write(44100 & 0xFF);
        dsp_write(0xB6);
        dsp_write(0x30);
        dsp_write(std::uint8_t(samples));
        dsp_write(std::uint8_t(samples >> 8));
    }
    // Waiting ends after 100 ticks, about 5.5 s, even if the card raises no interrupts.
    std::uint32_t start = pc::bios_tick_count();
    while (p.blocks <= p.blocks_wanted && pc::bios_tick_count() - start < 100) pc::halt();
    dma_stop(ch);
    unmask(card.irq, false);
    pc::set_vector(std::uint8_t(vector_of(card.irq)), saved);
}

// --- the FM chip ---

void fm(std::uint8_t reg, std::uint8_t v) {
    outp(0x388, reg);
    // The chip needs a pause after the register number and a longer one after the data; reads of
    // its status port pass the time.
    for (int i = 0; i < 6; ++i) inp(0x388);
    outp(0x389, v);
    for (int i = 0; i < 35; ++i) inp(0x388);
}

void fm_chord() {
    // A soft organ: both operators sounding, a gentle release.
    const std::uint8_t ops[3] = {0x00, 0x01, 0x02};
    // A number times 49716 / 65536 is the pitch in block 4: 345 gives 261.7 Hz.
    const std::uint16_t fnum[3] = {345, 435, 517};  // C4, E4, G4 in block 4
    fm(0x01, 0x20);
    fm(0xBD, 0x00);
    for (int v = 0; v < 3; ++v) {
        std::uint8_t o = ops[v];
        // A voice's second operator lies three registers above its first, hence the pairs of
        // writes.
        fm(std::uint8_t(0x20 + o), 0x21);
        fm(std::uint8_t(0x23 + o), 0x22);
        fm(std::uint8_t(0x40 + o), 0x18);
        fm(std::uint8_t(0x43 + o), 0x06);
        fm(std::uint8_t(0x60 + o), 0xC3);
        fm(std::uint8_t(0x63 + o), 0xC3);
        fm(std::uint8_t(0x80 + o), 0x45);
        fm(std::uint8_t(0x83 + o), 0x45);
        fm(std::uint8_t(0xC0 + v), 0x31);
    }
    for (int v = 0; v < 3; ++v) {
        fm(std::uint8_t(0xA0 + v), std::uint8_t(fnum[v]));
        // Key-on, the block and the top two bits of the number share this register. For 345, which
        // is 159h, the low register gets 59h and this one 31h.
        fm(std::uint8_t(0xB0 + v), std::uint8_t(0x20 | (4 << 2) | (fnum[v] >> 8)));
        wait_ticks(3);
    }
    wait_ticks(18);
    // The same value without the key-on bit starts the release; block and number stay, so the
    // pitch holds while the note fades.
    for (int v = 0; v < 3; ++v) fm(std::uint8_t(0xB0 + v), std::uint8_t((4 << 2) | (fnum[v] >> 8)));
    wait_ticks(12);
}

// --- the MPU-401 ---

bool mpu_command(std::uint8_t c) {
    // Bit 6 of the status is clear when the device can take a byte, bit 7 when it has one to give.
    // Bytes other than the acknowledgement FEh are read and dropped; false means that a poll ran
    // out.
    std::uint16_t status = static_cast<std::uint16_t>(card.mpu + 1);
    int i = 0;
    while (i < 65535 && (inp(status) & 0x40)) ++i;
    if (i == 65535) return false;
    outp(status, c);
    for (i = 0; i < 65535; ++i)
        if (!(inp(status) & 0x80) && inp(card.mpu) == 0xFE) return true;
    return false;
}

void midi(std::initializer_list<int> bytes) {
    for (int b : bytes) {
        for (int i = 0; i < 65535 && (inp(card.mpu + 1) & 0x40); ++i) {
        }
        outp(card.mpu, std::uint8_t(b));
    }
}

void mpu_tune() {
    // A reset, then UART mode, after which the data port passes plain MIDI bytes.
    if (!mpu_command(0xFF) || !mpu_command(0x3F)) {
        pc::crt::printf("MPU-401: no answer\n");
        return;
    }
    midi({0xC0, 0x00, 0xC1, 0x30, 0xB1, 0x07, 0x50});  // piano; strings, softer
    midi({0x91, 48, 70});
    const int tune[] = {60, 64, 67, 72, 67, 64, 60};
    for (int note : tune) {
        midi({0x90, note, 100});
        wait_ticks(4);
        midi({0x80, note, 64});
    }
    midi({0x81, 48, 64});
    wait_ticks(12);
    // The result is ignored, since an MPU-401 leaving UART mode may not acknowledge the reset.
    mpu_command(0xFF);
}


// --- the UltraSound through UltraMID ---

// UltraMID's entry, behind one of the vectors 78h-7Dh; a DOS block for its
// stack (below 800h), the play block (at 900h) and the sound (from 1000h),
// which is streamed to it in parts.
struct UltraMid {
    // seg and off are the driver's entry. block is the DOS block's segment and base its linear
    // address; next counts the bytes of sound already handed over, and done is set by the callback
    // when nothing is left.
    std::uint16_t seg = 0, off = 0;
    std::uint16_t block = 0;
    std::uint32_t base = 0;
    std::uint32_t sound = 0, length = 0, next = 0;
    bool done = false;
};
UltraMid um;

bool ultramid_find() {
    for (int v = 0x78; v <= 0x7D; ++v) {
        std::uint16_t off = pc::mem_read16(std::uint32_t(v) * 4), seg = pc::mem_read16(std::uint32_t(v) * 4 + 2);
        // The ninth byte stays zero and ends the string for the comparison.
        char sig[9] = {};
        pc::mem_read(pc::seg_off(seg, 0x103), sig, 8);
        if (std::strcmp(sig, "ULTRAMID") == 0) {
            um.seg = seg, um.off = off;
            return true;
        }
    }
    return false;
}

// A far call of the entry from protected mode (DPMI 0301h) on our stack.
pc::Regs um_call(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0, std::uint16_t dx = 0, std::uint16_t es = 0,
                 std::uint16_t di = 0) {
    pc::dpmi::RealModeCall c;
    c.eax = ax, c.ebx = bx, c.ecx = cx, c.edx = dx, c.es = es, c.edi = di;
    c.cs = um.seg, c.ip = um.off;
    c.ss = um.block, c.sp = 0x0800;
    // The registers travel as a record in DPMI's layout, encoded before the interrupt and decoded
    // after it. Only AX and DX results are passed back.
    std::uint8_t rmcs[pc::dpmi::rmcs::size];
    pc::record_write(pc::dpmi::real_mode_call_codec(), c, rmcs);
    pc::Regs r;
    r.a.x(0x0301);
    r.es_edi = rmcs;
    pc::int86(0x31, r);
    pc::record_read(pc::dpmi::real_mode_call_codec(), c, rmcs);
    pc::Regs out;
    out.a.e = c.eax, out.d.e = c.edx;
    return out;
}

void um_midi(std::initializer_list<int> bytes) {
    for (int b : bytes) um_call(0x10, 0, static_cast<std::uint16_t>(b));
}

// The data callback: the sound's next part, straight from where it lies.
void um_callback(pc::Regs& r) {
    // The caller's far return address takes the first four bytes, so the arguments begin at +4.
    const std::uint32_t args = pc::seg_off(r.ss, r.sp);
    auto cell = [](std::uint32_t far) { return pc::seg_off(static_cast<std::uint16_t>(far >> 16), static_cast<std::uint16_t>(far)); };
    r.a.x(0);
    // AX stays 0 to say that no more data follows. This branch also ends the wait in ultrasound().
    if (pc::mem_read16(args + 4) != 1 || um.next >= um.length) {
        um.done = true;
        return;
    }
    // Of the 33,075 bytes, the play block hands over the first 992; the callback then gives 32
    // full parts and a last one of 339.
    std::uint32_t n = std::min<std::uint32_t>(992, um.length - um.next);
    std::uint32_t at = um.sound + um.next;
    // The linear address becomes a far pointer with an offset below 16: 12345h is written as
    // 1234:0005.
    pc::mem_write32(cell(pc::mem_read32(args + 8)), (at >> 4) << 16 | (at & 0x0F));
    pc::mem_write32(cell(pc::mem_read32(args + 12)), n);
    um.next += n;
    r.a.x(1);
}

void ultrasound() {
    pc::Regs a;
    a.a.x(0x0100);
    a.b.x(0xA00);  // 40 KB: stack, play block, a second and a half of sound
    pc::int86(0x31, a);
    if (a.cf) return;
    um.block = a.a.x();
    um.base = std::uint32_t(um.block) * 16;
    pc::crt::printf("UltraMID tune\n");
    um_midi({0xC0, 0, 0xC1, 48, 0xB1, 7, 70, 0x91, 48, 80, 0x91, 55, 80});
    const int tune[] = {60, 64, 67, 72, 67, 64, 60};
    for (int i = 0; i < 7; ++i) {
        um_midi({0x90, tune[i], 100, 0x99, i % 2 ? 38 : 36, 110, 0x99, 42, 70});
        wait_ticks(4);
        um_midi({0x80, tune[i], 64});
    }
    um_midi({0x81, 48, 64, 0x81, 55, 64});
    wait_ticks(12);

    // A sweep of a second and a half, 8-bit at 22,050 Hz, streamed from here.
    pc::crt::printf("UltraMID stream\n");
    // The sound ends 4096 + 33,075 = 37,171 bytes into the block, which holds 40,960.
    um.sound = um.base + 0x1000;
    um.length = 33075;
    double phase = 0;
    for (std::uint32_t i = 0; i < um.length; ++i) {
        double f = 300 + 900.0 * i / um.length;
        // Adding up the phase keeps the wave continuous while its frequency climbs from 300 to
        // 1200 Hz.
        phase += 2 * pi * f / 22050;
        pc::mem_write8(um.sound + i, static_cast<std::uint8_t>(static_cast<std::int8_t>(std::lround(100 * std::sin(phase)))));
    }
    // Gives um_callback a real-mode address at offset 10h of the block, the same one that goes
    // into the play block at 18h and 1Ah.
    pc::dpmi::real_mode_entry(um.block, 0x0010, um_callback);
    pc::Regs h = um_call(0x13, 0, 0, 0x07C0);
    const std::uint32_t handle = std::uint32_t(h.d.x()) << 16 | h.a.x();
    const std::uint32_t play = um.base + 0x0900;
    pc::mem_fill(play, 0, 28);
    pc::mem_write16(play + 0x00, static_cast<std::uint16_t>(um.sound & 0x0F));
    pc::mem_write16(play + 0x02, static_cast<std::uint16_t>(um.sound >> 4));
    pc::mem_write32(play + 0x08, 992);
    pc::mem_write32(play + 0x0C, handle);
    pc::mem_write8(play + 0x10, 7);
    pc::mem_write16(play + 0x11, 4000);
    pc::mem_write16(play + 0x13, 22050);
    pc::mem_write8(play + 0x17, 1);
    pc::mem_write16(play + 0x18, 0x0010);
    pc::mem_write16(play + 0x1A, um.block);
    // The play block already covers the first part, so the callback goes on from the second. Both
    // fields are set before the call, as the callback may run as soon as playing starts.
    um.next = 992;
    um.done = false;
    if (handle && um_call(0x00, 0, 0, 0, um.block, 0x0900).a.x() != 0xFFFF) {
        std::uint32_t start = pc::bios_tick_count();
        while (!um.done && pc::bios_tick_count() - start < 60) pc::halt();
        wait_ticks(4);
    }
    um_call(0x14, static_cast<std::uint16_t>(handle >> 16), 0, static_cast<std::uint16_t>(handle));
    um_call(0x1B);
    pc::Regs f;
    // The block is freed last, because the driver calls before it use the stack inside it. Its
    // selector was returned in DX by the allocation.
    f.a.x(0x0101);
    f.d.x(a.d.x());
    pc::int86(0x31, f);
}

// --- the EMU8000 ---

// A register by its code: bits 0-4 voice, 12-14 register, 10-11 data port
// (0, 1, 3), bit 9 data port 2.
std::uint16_t emu_port(std::uint16_t code) {
    // Bit 9 is tested first and overrides bits 10 and 11. Code 5403h selects register 5 of voice 3
    // through the port at base + 400h, and 4603h register 4 through base + 402h.
    if (code & 0x0200) return static_cast<std::uint16_t>(card.emu + 0x402);
    switch ((code >> 10) & 3) {
        case 0: return card.emu;
        case 1: return static_cast<std::uint16_t>(card.emu + 0x400);
        default: return static_cast<std::uint16_t>(card.emu + 0x800);
    }
}
void emu_point(std::uint16_t code) {
    pc::outpw(static_cast<std::uint16_t>(card.emu + 0x802), static_cast<std::uint16_t>(((code >> 12) & 7) << 5 | (code & 0x1F)));
}
void emu16(std::uint16_t code, std::uint16_t v) {
    emu_point(code);
    pc::outpw(emu_port(code), v);
}
// A double word goes out as two words, the low one first and the high one at the next port.
void emu32(std::uint16_t code, std::uint32_t v) {
    emu_point(code);
    pc::outpw(emu_port(code), static_cast<std::uint16_t>(v));
    pc::outpw(static_cast<std::uint16_t>(emu_port(code) + 2), static_cast<std::uint16_t>(v >> 16));
}
std::uint16_t emu_read(std::uint16_t code) {
    emu_point(code);
    return pc::inpw(emu_port(code));
}

// A note on voice v of the saw wave in DRAM (100 words a cycle: 441 Hz at
// the chip's own rate) at a pitch, through the filter (cutoff in the high
// byte, resonance in the low four bits), at a pan.
void emu_voice(int v, double hz, std::uint16_t cutoff_q, std::uint8_t pan) {
    const std::uint32_t start = 0x200000 + 48, loop_end = start + 100 + 1;
    // The voice's envelope is switched off before the other registers change; the write to the
    // same register at the end starts the note.
    emu16(std::uint16_t(0x5400 | v), 0x0080);
    emu32(std::uint16_t(0x3000 | v), 0x0000FFFF);
    emu16(std::uint16_t(0x4400 | v), 0x8000);
    emu16(std::uint16_t(0x4600 | v), 0x7F48);  // attack about 50 ms
    emu16(std::uint16_t(0x6400 | v), 0x8000);
    emu16(std::uint16_t(0x6600 | v), 0x7F7F);
    emu16(std::uint16_t(0x7400 | v), 0x7F7F);
    // E000h plays the wave at its own 441 Hz and 1000h is an octave, so 882 Hz gives F000h and 110
    // Hz a little under C000h.
    emu16(std::uint16_t(0x0800 | v), static_cast<std::uint16_t>(std::lround(0xE000 + 4096 * std::log2(hz / 441.0))));
    emu16(std::uint16_t(0x1800 | v), static_cast<std::uint16_t>(cutoff_q & 0xFF00));
    emu16(std::uint16_t(0x5600 | v), 0x8000);
    emu16(std::uint16_t(0x7600 | v), 0x8000);
    emu16(std::uint16_t(0x2800 | v), 0);
    emu16(std::uint16_t(0x3800 | v), 0x0600);  // a little vibrato
    emu16(std::uint16_t(0x4800 | v), 0x0078);  // at 5 Hz
    emu16(std::uint16_t(0x5800 | v), 0);
    emu32(std::uint16_t(0x6000 | v), std::uint32_t(pan) << 24 | start);
    emu32(std::uint16_t(0x7000 | v), loop_end);
    // The resonance shares its register with the start address: from 2008h, the 8 lands in the top
    // four bits.
    emu32(std::uint16_t(0x0400 | v), std::uint32_t(cutoff_q & 0x0F) << 28 | start);
    emu16(std::uint16_t(0x5400 | v), 0x7840);  // decay to 5 dB down: the note starts
}

void awe32() {
    // The first read is thrown away, and the second decides whether the chip is there.
    emu_read(0x7800);
    if ((emu_read(0x7800) & 0x0F) != 0x0C) {
        pc::crt::printf("No EMU8000 at %Xh\n", unsigned(card.emu));
        return;
    }
    pc::crt::printf("EMU8000 chord\n");
    emu16(0x141D, 0x0059);
    emu16(0x141E, 0x0020);
    emu16(0x141F, 0x0000);
    // The wave into DRAM through memory-access voices: 48 zero words, one
    // cycle of a saw, its first word again.
    for (int v = 0; v < 30; ++v) {
        emu16(std::uint16_t(0x5400 | v), 0x0080);
        emu32(std::uint16_t(0x1000 | v), 0x40000000);
        emu32(std::uint16_t(0x0000 | v), 0x40000000);
        emu32(std::uint16_t(0x0400 | v), 0x06000000);
    }
    emu32(0x1416, 0x200000);
    // The data register is selected once and the words follow one another into it, so no other
    // register may be selected until the wave is written.
    emu_point(0x141A);
    const std::uint16_t data = static_cast<std::uint16_t>(card.emu + 0x400);
    for (int i = 0; i < 48; ++i) pc::outpw(data, 0);
    // The saw climbs from -20000 to 19600 in steps of 400; word 100 repeats word 0.
    for (int i = 0; i <= 100; ++i) pc::outpw(data, static_cast<std::uint16_t>(std::int16_t((i % 100) * 400 - 20000)));
    for (int v = 0; v < 30; ++v) {
        // The voices stop being memory-access voices before any of them plays a note.
        emu32(std::uint16_t(0x0400 | v), 0);
        emu16(std::uint16_t(0x5400 | v), 0x807F);
    }
    emu16(0x141F, 0x0004);  // audio on
    // C, E and G spread across; then a low note whose filter opens.
    const double chord[3] = {261.63, 329.63, 392.0};
    for (int v = 0; v < 3; ++v) {
        emu_voice(v, chord[v], 0xC000, static_cast<std::uint8_t>(220 - 90 * v));
        wait_ticks(3);
    }
    wait_ticks(14);
    for (int v = 0; v < 3; ++v) emu16(std::uint16_t(0x5400 | v), 0x8048);  // released
    wait_ticks(6);
    pc::crt::printf("EMU8000 filter sweep\n");
    emu_voice(4, 110.0, 0x2008, 127);
    // 27 steps of one tick, about a second and a half, open the filter of voice 4 while its note
    // sounds.
    for (int c = 0x20; c <= 0xF0; c += 8) {
        emu16(0x1804, static_cast<std::uint16_t>(c << 8));
        wait_ticks(1);
    }
    emu16(0x5404, 0x8040);
    wait_ticks(12);
}

}  // namespace

int soundcheck_main(int, char**) {
    card = read_blaster();
    // Without a port the test stops before dsp_reset() writes anywhere.
    if (card.port && dsp_reset()) {
        dsp_write(0xE1);
        // The major number comes first; the two reads run in the order they are declared.
        int major = dsp_read(), minor = dsp_read();
        pc::crt::printf("Sound Blaster at %Xh, DSP %d.%02d, IRQ %d, DMA %d\n", unsigned(card.port), major, minor,
                        card.irq, card.dma);
        // Turns the card's speaker on for both pieces; D3h turns it off after them.
        dsp_write(0xD1);
        pc::crt::printf("DSP tone\n");
        play(false, 1.0);
        wait_ticks(4);
        // The 16-bit commands that play() sends need DSP version 4 or later.
        if (major >= 4) {
            pc::crt::printf("16-bit stereo sweep\n");
            play(true, 1.5);
            wait_ticks(4);
        }
        dsp_write(0xD3);
    } else {
        pc::crt::printf("No Sound Blaster\n");
    }
    pc::crt::printf("FM chord\n");
    fm_chord();
    if (card.mpu) {
        pc::crt::printf("MPU-401 tune\n");
        mpu_tune();
    }
    if (card.emu) awe32();
    if (ultramid_find()) ultrasound();
    return 0;
}

}  // namespace soundcheck
