/*
 * Finds a Sound Blaster and drives its DSP, its DMA channel and the interrupt controller through
 * port writes. Detection runs in a fixed order, because each step needs the last: the port gives
 * access to the DSP, the DSP can then raise an interrupt to find the IRQ, and the DMA probe hooks
 * that IRQ while it records a few bytes. Results go to sb_port and system_info, while card holds
 * the transfer settings that callers fill in before starting the DSP or the DMA controller. The
 * waits are bounded, so a silent card ends in a failure or a dropped byte and not in a hang.
 */
#include "zr/lib/sound_blaster.h"

#include <cctype>
#include <cstring>

#include "pc/int_math.h"
#include "pc/program.h"
#include "zr/lib/memory.h"
#include "zr/lib/system_info.h"

namespace zr {

std::int16_t sb_port = -1;
CardState card;

namespace {

constexpr int poll_passes = 50000;
// Placed in memory before the DMA probe; a change to it shows that the card's transfer arrived.
constexpr std::uint32_t dma_marker = 0x12345678u;

// Written by the probe's handler, read by the polling loops.
volatile std::int32_t probe_found = 0;
// One record serves both probes, so a handler must be removed before the next prepare_probe
// overwrites it.
IrqHandlerRecord probe_record;

std::uint16_t port(int offset) { return pc::u16(sb_port + offset); }

// The probe handler on an IRQ line: installed, and its vector and PIC line.
void prepare_probe(int irq) {
    probe_record = IrqHandlerRecord{};
    probe_record.vector = irq_vector(irq);
    probe_record.pic_line = static_cast<std::uint8_t>(irq + static_cast<int>(system_info.pic_master_base));
    probe_record.flags = irq_hook::dos;
    set_irq_handler(probe_record, sb_probe_irq_handler);
    prepare_irq_handler(probe_record, nullptr);
    install_irq_handler(probe_record);
}

// One pass of a probe's wait: a harmless status read (it does not
// acknowledge the card's interrupt, as reading port+0Eh would), then a
// moment for the interrupt or the transfer to come. A pass thus takes the
// time a real one takes, so 50,000 passes end after a bounded time even
// when nothing ever comes.
void probe_pass() {
    pc::inp(port(0x0C));
    pc::poll();
}

bool wait_found_cleared() {
    for (int i = 0; i < poll_passes; ++i) {
        if (probe_found == 0) return true;
        probe_pass();
    }
    // One more look, for an interrupt that came during the last pass.
    return probe_found == 0;
}

// sb_port is set first because dsp_reset reaches the card through it. After a failure it still
// holds the port tried, and find_sb_port puts it back to -1.
bool try_port(std::int32_t p) {
    sb_port = static_cast<std::int16_t>(p);
    for (int attempt = 0; attempt < 5; ++attempt)
        if (dsp_reset() == 0) return true;
    return false;
}

// Packs two decimal digits into a byte: 13 becomes 13h, so DSP version 3.13 is stored as 313h.
int bcd(unsigned v) { return static_cast<int>((v / 10) << 4 | v % 10); }

}  // namespace

// Reads blank-separated words of a letter and digits; other words are skipped, and a repeated
// letter overrides the earlier one. Fields without a valid word keep their defaults, which callers
// take as absent when negative. "A220 I5 D1" gives port 220h, IRQ 5 and DMA 1.
BlasterSetting read_blaster(const char* value) {
    BlasterSetting s;
    if (!value) return s;
    const char* p = value;
    while (*p) {
        while (*p == ' ' || *p == '\t') ++p;
        if (!*p) break;
        char key = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
        const char* d = p + 1;
        auto digit = [](char c) { return c >= '0' && c <= '9'; };
        if (key == 'A' && digit(d[0]) && digit(d[1])) {
            // Two hex places are enough, as the ports lie 10h apart: 2 and 2 give 200h + 20h.
            s.port = ((d[0] - '0') << 8) + ((d[1] - '0') << 4);
        } else if (key == 'I' && digit(d[0])) {
            int irq = d[0] - '0';
            if (digit(d[1])) irq = irq * 10 + (d[1] - '0');
            // On AT machines the line of IRQ 2 arrives as IRQ 9.
            if (irq == 2) irq = 9;
            if (irq >= 2 && irq <= 15 && !(digit(d[1]) && digit(d[2]))) s.irq = irq;
        } else if (key == 'D' && digit(d[0]) && !digit(d[1])) {
            int dma = d[0] - '0';
            if (dma <= 3) s.dma = dma;
        }
        while (*p && *p != ' ' && *p != '\t') ++p;
    }
    return s;
}

// Bit 7 of port+0Ch means the DSP is busy. If it stays busy for 1000 reads the byte is dropped
// without a report, though card.dsp_byte already holds it.
void dsp_write(std::uint8_t byte) {
    card.dsp_byte = byte;
    if (pc::inp(port(0x0C)) & 0x80) {
        int i = 0;
        while (i < 1000 && (pc::inp(port(0x0C)) & 0x80)) ++i;
        if (i == 1000) return;
    }
    pc::outp(port(0x0C), byte);
}

// Bit 7 of port+0Eh means a byte is waiting. On a timeout card.dsp_last keeps its old value, so
// check the result before using it.
bool dsp_read() {
    for (int i = 0; i < 1000; ++i)
        if (pc::inp(port(0x0E)) & 0x80) {
            card.dsp_last = pc::inp(port(0x0A));
            return true;
        }
    return false;
}

std::uint8_t dsp_status() { return pc::inp(port(0x0E)); }

// Returns 0 if the DSP answers the reset with AAh, else -1.
int dsp_reset() {
    pc::outp(port(0x06), 1);
    // The reset pulse: about 255 idle passes, each a harmless status read.
    for (int i = 0; i < 255; ++i) pc::inp(port(0x0C));
    pc::outp(port(0x06), 0);
    return dsp_read() && card.dsp_last == 0xAA ? 0 : -1;
}

// Rounds the rate to units of 256 Hz and divides 1,000,000 / 256 = 3906 by them: 16000 gives 62,
// 3906 / 62 = 63, and the constant is 193. Rates below 129 round to 0 units, which would divide by
// zero; set_sample_rate sends nothing for them.
std::uint8_t time_constant(std::uint32_t rate) {
    std::uint16_t d = pc::u16((rate + 127) >> 8);
    if (d == 0) return 0;
    return static_cast<std::uint8_t>(256 - pc::u16(3906 / d));
}

void set_sample_rate(std::uint32_t rate) {
    if (pc::u16((rate + 127) >> 8) == 0) return;
    dsp_write(0x40);
    dsp_write(time_constant(rate));
}

// Set card.dsp_length and program the DMA channel first. The DSP takes the length less one, low
// byte first: 2048 is sent as FFh, 07h.
void start_dsp_transfer() {
    std::uint16_t n = pc::u16(card.dsp_length - 1);
    dsp_write(0x14);
    dsp_write(static_cast<std::uint8_t>(n));
    dsp_write(static_cast<std::uint8_t>(n >> 8));
}

// The channel is masked while its registers change and unmasked last, so no transfer runs on
// half-set values. Clearing the flip-flop at port 0Ch makes the next byte count as a low one.
// Address 012340h goes out as 40h, 23h and page 01h; the page does not advance during a transfer,
// so a buffer must not cross a 64 KB boundary.
void dma_program(std::uint8_t mode) {
    static const std::uint8_t page_ports[4] = {0x87, 0x83, 0x81, 0x82};
    std::uint8_t ch = card.dma_channel & 3;
    card.dma_mode = mode;
    pc::outp(0x0A, static_cast<std::uint8_t>(ch | 4));
    pc::outp(0x0C, 0);
    pc::outp(0x0B, static_cast<std::uint8_t>(ch | mode));
    pc::outp(pc::u16(ch * 2), static_cast<std::uint8_t>(card.dma_address));
    pc::outp(pc::u16(ch * 2), static_cast<std::uint8_t>(card.dma_address >> 8));
    std::uint16_t count = pc::u16(card.dma_length - 1);
    pc::outp(pc::u16(ch * 2 + 1), static_cast<std::uint8_t>(count));
    pc::outp(pc::u16(ch * 2 + 1), static_cast<std::uint8_t>(count >> 8));
    pc::outp(page_ports[ch], static_cast<std::uint8_t>(card.dma_address >> 16));
    pc::outp(0x0A, ch);
}

void dma_single() {
    card.dma_channel = system_info.sb_dma;
    dma_program(0x48);
}

// Differs from dma_single by mode bit 10h, which makes the controller reload address and count at
// the end of the block.
void dma_auto() {
    card.dma_channel = system_info.sb_dma;
    dma_program(0x58);
}

void dma_mask() { pc::outp(0x0A, static_cast<std::uint8_t>((system_info.sb_dma & 3) | 4)); }

// Gives the bytes moved so far. The count runs down from length - 1: with length 4096 and a count
// of 3071 the result is 1024. After a single transfer has ended the count is FFFFh, and the 16-bit
// wrap gives the full length.
std::uint16_t dma_position() {
    std::uint16_t ch = system_info.sb_dma & 3;
    auto read = [&] {
        pc::outp(0x0C, 0);
        std::uint16_t lo = pc::inp(pc::u16(ch * 2 + 1));
        return pc::u16(lo | pc::inp(pc::u16(ch * 2 + 1)) << 8);
    };
    // The two halves of the count are read at different moments, so a borrow between them can
    // spoil a value. Two readings within 16 of each other are accepted; after 1000 tries the last
    // one is used.
    std::uint16_t a = read(), b = read();
    for (int i = 0; i < 1000 && (a > b ? a - b : b - a) > 16; ++i) {
        a = b;
        b = read();
    }
    return pc::u16(card.dma_length - 1 - b);
}

// IRQs 8 to 15 pass through the slave controller, so both need the end of interrupt.
void sb_eoi() {
    if (system_info.sb_irq > 7) pc::outp(0xA0, 0x20);
    pc::outp(0x20, 0x20);
}

void dsp_pause() { dsp_write(0xD0); }

void dsp_speaker_on() {
    dsp_reset();
    dsp_write(0xD1);
}

void dsp_stop() {
    dsp_write(0xD0);
    dsp_reset();
    dsp_write(0xD3);
}

// Reading port+0Eh acknowledges the card, which would otherwise hold its request. The flag is
// cleared last, once the controllers are done.
void sb_probe_irq_handler(pc::Regs&) {
    pc::inp(port(0x0E));
    if (system_info.sb_irq > 7 && system_info.sb_irq != 0xFF) pc::outp(0xA0, 0x20);
    pc::outp(0x20, 0x20);
    probe_found = 0;
}

int find_sb_port() {
    BlasterSetting b = read_blaster(pc::crt::getenv(system_info.sb_variable));
    if (b.port >= 0 && try_port(b.port)) return 0;
    for (std::int32_t p = 0x210; p <= 0x250; p += 0x10)
        if (try_port(p)) return 0;
    sb_port = -1;
    return -1;
}

// Needs sb_port. For each candidate sb_irq is set before the handler is installed, since the
// handler uses it to choose which controllers to acknowledge.
int find_sb_irq() {
    BlasterSetting b = read_blaster(pc::crt::getenv(system_info.sb_variable));
    int candidates[7];
    int n = 0;
    if (b.irq >= 0) candidates[n++] = b.irq;
    for (int irq : {7, 5, 3, 10, 9, 2}) candidates[n++] = irq;
    for (int i = 0; i < n; ++i) {
        int irq = candidates[i];
        system_info.sb_irq = static_cast<std::uint8_t>(irq);
        probe_found = -1;
        prepare_probe(irq);
        // Clears a request still pending, so that only the one asked for next counts.
        pc::inp(port(0x0E));
        dsp_write(0xF2);
        bool fired = wait_found_cleared();
        if (!fired) {
            pc::inp(port(0x0E));
            // If command F2h brought no interrupt, a silence of 4 samples (length sent as 3) is
            // tried, which ends with one.
            dsp_write(0x80);
            dsp_write(3);
            dsp_write(0);
            fired = wait_found_cleared();
        }
        remove_irq_handler(probe_record);
        if (fired) return 0;
        system_info.sb_irq = 0xFF;
    }
    return -1;
}

// Records four bytes over the marker on each candidate channel; the one on which the marker
// changes is the card's. The interrupt at the end needs sb_irq to be known already.
int find_sb_dma() {
    std::uint32_t block = reserve_B_mem(4224);
    if (!block) return -1;
    std::uint16_t selector = memory.bmem_selector;
    // Four bytes inside the block that do not cross a 64 KB page.
    std::uint32_t spot = (block + 15) & ~15u;
    if ((spot & 0xFFFF) > 0xFFFC) spot = (spot + 0xFFFF) & ~0xFFFFu;
    BlasterSetting b = read_blaster(pc::crt::getenv(system_info.sb_variable));
    int candidates[4];
    int n = 0;
    if (b.dma >= 0) candidates[n++] = b.dma;
    for (int dma : {1, 3, 0}) candidates[n++] = dma;
    int result = -1;
    for (int i = 0; i < n && result != 0; ++i) {
        system_info.sb_dma = static_cast<std::uint8_t>(candidates[i]);
        card.dma_channel = system_info.sb_dma;
        prepare_probe(system_info.sb_irq);
        pc::outp(0x0A, static_cast<std::uint8_t>(card.dma_channel | 4));
        card.dma_address = spot;
        card.dma_length = 4;
        pc::mem_write32(spot, dma_marker);
        // Mode 44h moves data from the card to memory, and the channel is ready before command 24h
        // starts the recording.
        dma_program(0x44);
        set_sample_rate(16000);
        dsp_write(0x24);
        dsp_write(3);
        dsp_write(0);
        for (int pass = 0; pass < poll_passes; ++pass) {
            if (pc::mem_read32(spot) != dma_marker) {
                result = 0;
                break;
            }
            probe_pass();
        }
        // Masked again before the block is freed or another channel tried, so a late transfer
        // cannot write into it.
        pc::outp(0x0A, static_cast<std::uint8_t>(card.dma_channel | 4));
        remove_irq_handler(probe_record);
        if (result != 0) system_info.sb_dma = 0xFF;
    }
    free_B_mem(selector);
    return result;
}

// Returns -1 when port, IRQ and DMA were all found, else 0; sb_present is set only in the first
// case.
std::int16_t detect_sound_blaster() {
    system_info.sb_present = 0;
    system_info.sb_irq = 0xFF;
    system_info.sb_dma = 0xFF;
    if (find_sb_port() != 0 || find_sb_irq() != 0 || find_sb_dma() != 0) return 0;
    system_info.sb_present = -1;
    dsp_reset();
    dsp_write(0xD1);
    pc::outp(port(4), 0x22);
    // The mixer register is kept and put back, since the test overwrites it: a card that returns
    // the 55h just written has the mixer, and sb_pro becomes 1.
    std::uint8_t kept = pc::inp(port(5));
    pc::outp(port(4), 0x22);
    pc::outp(port(5), 0x55);
    system_info.sb_pro = pc::inp(port(5)) == 0x55 ? 1 : 0;
    pc::outp(port(4), 0x22);
    pc::outp(port(5), kept);
    dsp_write(0xE1);
    // Command E1h answers with the major number and then the minor; a byte that does not come
    // counts as 0.
    unsigned major = dsp_read() ? card.dsp_last : 0;
    unsigned minor = dsp_read() ? card.dsp_last : 0;
    system_info.sb_dsp_version = major << 8 | static_cast<unsigned>(bcd(minor));
    return -1;
}

}  // namespace zr
