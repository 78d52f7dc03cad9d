// The Sound Blaster family's half of the digital output: the DSP reached
// through bounded reads and writes, the rate as a time constant (or the
// 16's rate command in stereo), the start commands by DSP version and mode.
#include "pc/program.h"
#include "pirovane/sound/digital_cards.h"
#include "pirovane/sound/output.h"
#include "pirovane/sound/sound_state.h"

namespace pirovane {

namespace {

SoundSettings& S() { return snd.settings; }
DigitalOutputState& D() { return snd.dig; }
std::uint16_t port(int offset) { return std::uint16_t(S().sb_port + offset); }
int major() { return D().dsp_version >> 8; }
bool stereo() { return D().out_stereo != 0; }

// Waits while bit 7 says the DSP is busy, but writes after 65535 polls in any case, so a silent
// card cannot hang the program.
void dsp_write(std::uint8_t v) {
    for (int i = 0; i < 65535 && (pc::inp(port(0x0C)) & 0x80); ++i) {
    }
    pc::outp(port(0x0C), v);
}

// Unlike dsp_write, gives up after 512 polls without writing and says so, which suits detection,
// where there may be no card.
bool dsp_write_bounded(std::uint8_t v) {
    for (int i = 0; i < 512; ++i) {
        if (!(pc::inp(port(0x0C)) & 0x80)) {
            pc::outp(port(0x0C), v);
            return true;
        }
    }
    return false;
}

// Bit 7 of the status port tells that a byte is waiting. On false, v is left as it was.
bool dsp_read_bounded(std::uint8_t& v) {
    for (int i = 0; i < 512; ++i) {
        if (pc::inp(port(0x0E)) & 0x80) {
            v = pc::inp(port(0x0A));
            return true;
        }
    }
    return false;
}

void mixer_write(std::uint8_t index, std::uint8_t v) {
    pc::outp(port(4), index);
    pc::outp(port(5), v);
}

std::uint8_t mixer_read(std::uint8_t index) {
    pc::outp(port(4), index);
    return pc::inp(port(5));
}

// Low byte first, the reverse of the rate command in sb_set_rate.
void count_write(std::uint32_t count) {
    dsp_write(std::uint8_t(count));
    dsp_write(std::uint8_t(count >> 8));
}

void sbpro_output_setup() {
    if (S().sb_clone && S().digital_16bit) dsp_write(0xAC);
    else dsp_write(stereo() ? 0xA8 : 0xA0);
    mixer_write(0x0E, stereo() ? 0x22 : 0x00);
}

}  // namespace

bool dsp_reset() {
    pc::outp(port(6), 1);
    // The reads serve as a delay: the reset line must stay high for a few microseconds.
    for (int i = 0; i < 20; ++i) pc::inp(port(6));
    pc::outp(port(6), 0);
    for (int i = 0; i < 32; ++i) {
        std::uint8_t v = 0;
        // A DSP that has come out of reset answers 0xAA; other bytes are passed over.
        if (dsp_read_bounded(v) && v == 0xAA) return true;
    }
    return false;
}

std::uint16_t sb_detect() {
    if (!dsp_reset()) return 0;
    std::uint8_t v = 0;
    // The DSP returns the complement of the byte sent with 0xE0, so 0xAA must come back as 0x55.
    if (!dsp_write_bounded(0xE0) || !dsp_write_bounded(0xAA) || !dsp_read_bounded(v) || v != 0x55) return 0;
    std::uint8_t hi = 0, lo = 0;
    if (!dsp_write_bounded(0xE1) || !dsp_read_bounded(hi) || !dsp_read_bounded(lo)) return 0;
    D().dsp_version = std::uint16_t(hi << 8 | lo);
    if (D().dsp_version < 0x101) return 0;
    // Kept so that sb_close can put it back, as sbpro_output_setup overwrites this register.
    if (major() == 3) D().sbpro_output_reg = mixer_read(0x0E);
    dsp_write(0xD1);
    if (S().sb_type >= 6) {
        mixer_write(0x44, 0);
        mixer_write(0x45, 0);
    }
    return D().dsp_version;
}

void sb_set_rate(std::uint32_t rate) {
    if (rate == 0) return;
    if (stereo() && major() >= 4) {
        const std::uint32_t r = std::uint32_t(std::int32_t(rate) + 4 * S().snd_tune);
        dsp_write(0x41);
        dsp_write(std::uint8_t(r >> 8));
        dsp_write(std::uint8_t(r));
        return;
    }
    // The time constant is 256 minus the microseconds per sample, wrapped to a byte: 22050 gives
    // 45, sent as 211 with no tuning. Stereo sends two samples a frame, so the time halves to 22.
    std::uint32_t d = 1000000 / rate;
    if (stereo() && S().sb_clone != 2) d = 500000 / rate;
    if (stereo() && S().digital_soundman) d += 2;
    dsp_write(0x40);
    dsp_write(std::uint8_t(std::uint8_t(S().snd_tune) - d));
}

void sb_start() {
    if (major() == 3) sbpro_output_setup();
    // The channel is opened before the start command, because the card begins to ask for data at
    // once.
    dma_channel_mask(S().snd_dma, false);
    const bool autoinit = S().dma_auto_init != 0;
    std::uint32_t count = D().dig_dma_count;
    if (stereo() && major() >= 4) {
        const bool wide = S().digital_16bit != 0;
        // The DSP counts samples; 16-bit samples on an 8-bit channel are two
        // DMA bytes each.
        if (wide && S().snd_dma < 4) count = ((count + 1) >> 1) - 1;
        dsp_write(std::uint8_t((wide ? 0xB0 : 0xC0) + (autoinit ? 6 : 0)));
        dsp_write(wide ? 0x30 : 0x20);
        count_write(count);
    } else if (major() == 3 && stereo()) {
        // The start commands 0x90 and 0x91 take no count, so the block size must be set first with
        // 0x48.
        dsp_write(0x48);
        count_write(count);
        dsp_write(autoinit ? 0x90 : 0x91);
    } else if (autoinit) {
        dsp_write(0x48);
        count_write(count);
        dsp_write(0x1C);
    } else {
        // The single-cycle command carries its own count behind it.
        dsp_write(0x14);
        count_write(count);
    }
}

// False means the interrupt was not for this transfer. Version 4 tells 8-bit and 16-bit interrupts
// apart in a mixer register, and each has its own port to read as the acknowledgement.
bool sb_acknowledge() {
    if (major() >= 4) {
        const std::uint8_t status = mixer_read(0x82);
        if (S().digital_16bit) {
            if (!(status & 2)) return false;
            pc::inp(port(0x0F));
        } else {
            if (!(status & 1)) return false;
            pc::inp(port(0x0E));
        }
        return true;
    }
    // Older cards have no such register; a DMA count that has run down past 0 to 0xFFFF shows that
    // the block is finished.
    if (dma_count_read() != 0xFFFF) return false;
    pc::inp(port(0x0E));
    return true;
}

void sb_stop() {
    if (!D().dig_running) return;
    pc::cli();
    // In this stereo mode the DSP runs at high speed and takes no commands until it is reset.
    if (major() == 3 && stereo()) dsp_reset();
    bool halted = false;
    for (int round = 0; round < 1000 && !halted; ++round) {
        // A moment with interrupts on, so the card's interrupt can end a
        // single-cycle block.
        pc::sti();
        pc::cli();
        if (!D().dig_running) {
            pc::sti();
            return;
        }
        // Waits to see the DSP busy and then free again, so the halt command goes out just after a
        // busy spell.
        if (pc::inp(port(0x0C)) & 0x80) {
            for (int i = 0; i < 3000 && (pc::inp(port(0x0C)) & 0x80); ++i) {
            }
            pc::outp(port(0x0C), 0xD0);
            halted = true;
        }
    }
    if (!halted) dsp_reset();
    D().dig_running = 0;
    dma_channel_mask(S().snd_dma, true);
    // Clears an interrupt the card may still hold, before interrupts come back on.
    pc::inp(port(0x0E));
    pc::sti();
}

void sb_close() {
    dsp_write(0xD3);
    if (major() == 3) mixer_write(0x0E, D().sbpro_output_reg);
}

}  // namespace pirovane
