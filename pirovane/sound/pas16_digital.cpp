// The Pro Audio Spectrum 16's half of the digital output, through its
// resident driver: found on the multiplex interrupt, which also tells its
// IRQ and DMA channel; every register written is mirrored into the
// driver's state table, since the card's registers cannot be read back.
#include "pc/program.h"
#include "pirovane/platform/dpmi.h"
#include "pirovane/sound/digital_cards.h"
#include "pirovane/sound/sound_state.h"

namespace pirovane {

namespace {

constexpr std::uint16_t interrupt_status = 0x0B89, filter = 0x0B8A, interrupt_control = 0x0B8B,
                        cross_channel = 0x0F8A, rate_timer = 0x1388, buffer_count = 0x1389,
                        timer_control = 0x138B, config2 = 0x8389;

SoundSettings& S() { return snd.settings; }
DigitalOutputState& D() { return snd.dig; }

// Gives the place of a port's byte in the driver's state table, or -1 for a port that is not
// mirrored, such as config2.
int table_offset(std::uint16_t port) {
    switch (port) {
    case interrupt_status: return 0x0D;
    case filter: return 0x0E;
    case interrupt_control: return 0x0F;
    case cross_channel: return 0x12;
    case rate_timer: return 0x14;
    case buffer_count: return 0x16;
    case timer_control: return 0x1A;
    default: return -1;
    }
}

// Sends the byte to the card first, then copies it to the table if one has been found. For a
// 16-bit register, high is 1 for the second byte, which moves only the table address; the port
// stays the same.
void pas_write(std::uint16_t port, std::uint8_t v, int high = 0) {
    pc::outp(port, v);
    const int offset = table_offset(port);
    if (offset >= 0 && D().pas_state_table) pc::mem_write8(D().pas_state_table + std::uint32_t(offset + high), v);
}

// Both bytes go to the same port, low byte first, and land in the table as a little-endian word.
void pas_write16(std::uint16_t port, std::uint16_t v) {
    pas_write(port, std::uint8_t(v), 0);
    pas_write(port, std::uint8_t(v >> 8), 1);
}

// Calls the resident driver in real mode and returns the registers it leaves. All other registers
// go in as zero.
pc::dpmi::RealModeCall multiplex(std::uint16_t ax, std::uint16_t bx = 0) {
    pc::dpmi::RealModeCall rm{};
    rm.eax = ax;
    rm.ebx = bx;
    dpmi_realmode_int(0x2F, rm);
    return rm;
}

std::uint8_t cross_value() { return D().out_stereo ? 0x99 : 0xB9; }

}  // namespace

// Returns 0 and changes nothing unless BX, CX and DX xored together give the driver's signature.
// On success the table address is stored before the first pas_write, so that write is mirrored,
// and the driver's IRQ and DMA channel replace those in the settings.
std::uint16_t pas_detect() {
    const pc::dpmi::RealModeCall probe = multiplex(0xBC00, 0x3F3F);
    if (((probe.ebx ^ probe.ecx ^ probe.edx) & 0xFFFF) != 0x4D56) return 0;
    const pc::dpmi::RealModeCall table = multiplex(0xBC02);
    // The driver answers with a real-mode segment and offset; segment * 16 + offset makes the
    // linear address.
    D().pas_state_table = (table.edx & 0xFFFF) * 16 + (table.ebx & 0xFFFF);
    const pc::dpmi::RealModeCall wiring = multiplex(0xBC04);
    S().snd_irq = std::uint8_t(wiring.ecx);
    S().snd_dma = std::uint8_t(wiring.ebx);
    pas_write(interrupt_control, std::uint8_t(pc::inp(interrupt_control) | 0x08));
    return 0x200;
}

void pas_int66_setup() {
    const std::uint16_t stub = D().rm_stub_segment;
    if (!stub) return;
    // DPMI function 0x0201 sets a real-mode vector: interrupt 0x66 now enters the stub at offset
    // 3.
    pc::Regs r;
    r.a.x(0x0201);
    r.b.l(0x66);
    r.c.x(stub);
    r.d.x(3);
    pc::int86(0x31, r);
    const pc::dpmi::RealModeCall table = multiplex(0xBC03);
    const std::uint32_t at = (table.edx & 0xFFFF) * 16 + (table.ebx & 0xFFFF);
    // The stub's two far pointers, which it calls by SI.
    for (std::uint32_t i = 0; i < 8; ++i) pc::mem_write8(std::uint32_t(stub) * 16 + 0x16 + i, pc::mem_read8(at + i));
}

// Must run before pas_start, which loads the divisor. Stereo halves the clock: 22,050 gives 27 in
// stereo and 54 in mono. The tune is added to the divisor, so a positive one slows playback. A
// zero rate leaves the old divisor.
void pas_set_rate(std::uint32_t rate) {
    if (rate == 0) return;
    D().pas_rate_divisor = std::uint32_t(std::int32_t((D().out_stereo ? 596590 : 1193180) / rate) + S().snd_tune);
}

// Expects the rate, the DMA count and the DMA controller's setup to be ready. The channel is
// opened and both counters are loaded before 0x40 is set in the cross-channel register, and the
// filter is written last.
void pas_start() {
    const std::uint8_t cross = cross_value();
    pas_write(cross_channel, cross);
    dma_channel_mask(S().snd_dma, false);
    pas_write(timer_control, 0x36);
    pas_write16(rate_timer, std::uint16_t(D().pas_rate_divisor));
    pas_write(timer_control, 0x74);
    const std::uint32_t count = D().dig_dma_count;
    // The DMA count is one less than the length, so one is added. 0xFFFF stays as it is because
    // adding one would wrap to 0 in 16 bits.
    pas_write16(buffer_count, count == 0xFFFF ? 0xFFFF : std::uint16_t(count + 1));
    // The upper four bits are kept as read; bit 0x04 is set only for 16-bit samples.
    std::uint8_t c2 = std::uint8_t((pc::inp(config2) & ~0x0C) | 0x03);
    if (S().digital_16bit) c2 |= 0x04;
    pas_write(config2, c2);
    pas_write(cross_channel, cross);
    pas_write(cross_channel, std::uint8_t(cross | 0x40));
    pas_write(filter, 0xE9);
}

// Returns false, writing nothing, when bit 0x08 shows no interrupt of this kind pending. Otherwise
// the status is written back to clear it.
bool pas_acknowledge() {
    const std::uint8_t status = pc::inp(interrupt_status);
    if (!(status & 0x08)) return false;
    pas_write(interrupt_status, status);
    return true;
}

// Interrupts stay off until dig_running is cleared, so the card's handler cannot run in a
// half-stopped state. The caller's interrupt flag is then restored.
void pas_stop() {
    const bool flags = pc::save_flags();
    pc::cli();
    pas_write(filter, 0x29);
    pas_write(cross_channel, 0x99);
    dma_channel_mask(S().snd_dma, true);
    pas_write(cross_channel, 0x39);
    D().dig_running = 0;
    pc::restore_flags(flags);
}

}  // namespace pirovane
