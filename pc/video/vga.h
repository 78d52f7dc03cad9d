// The VGA: its registers, the 256 KB (or more) of video memory behind the
// A0000h-BFFFFh aperture, the DAC, the retrace timing of the programmed mode,
// the VESA banked window, and the extended registers of the chip personality
// that the profile fits. Programs reach it through ports, memory and int 10h;
// tests and hosts through find_device<Vga>().
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/clock.h"
#include "pc/machine.h"
#include "pc/spare_memory.h"
#include "pc/video/chips.h"

namespace pc {

// A VESA mode the BIOS offers.
struct VesaMode {
    std::uint16_t number;
    int width, height, bits;  // bits: 8 (palette), 15 or 16 (direct colour)
    int bytes_per_line() const { return width * ((bits + 7) / 8); }
    std::uint32_t bytes() const { return std::uint32_t(bytes_per_line()) * std::uint32_t(height); }
};

struct Vga : MemoryAperture {
    // --- what the profile fitted ---
    ChipKind chip = ChipKind::vga;
    ChipState chip_state;
    std::uint32_t memory_bytes = 1024 * 1024;
    bool vesa_present = true;
    std::uint16_t vesa_version = 0x0102;
    int vesa_granularity_kb = 64;
    std::vector<VesaMode> vesa_modes;  // in the order the mode list gives them
    double refresh_override_hz = 0;    // 0: from the programmed timing
    Time retrace_jitter = 0;           // each frame's length varies by up to this

    // --- memory: plane p, offset o is vram[o * 4 + p] (so chain-4 is linear) ---
    std::vector<std::uint8_t> vram;
    std::array<std::uint8_t, 4> latch{};

    // --- registers ---
    std::uint8_t misc = 0x67;
    std::uint8_t seq_index = 0;
    std::array<std::uint8_t, 8> seq{};
    std::uint8_t gc_index = 0;
    std::array<std::uint8_t, 16> gc{};
    std::uint8_t crtc_index = 0;
    std::array<std::uint8_t, 64> crtc{};
    std::uint8_t attr_index = 0;
    bool attr_flipflop = false;   // false: next 3C0h write is an index
    bool attr_pas = true;         // palette address source: the screen is on
    std::array<std::uint8_t, 21> attr{};
    std::uint8_t feature = 0;

    // --- DAC: 6-bit entries ---
    std::array<std::uint8_t, 768> dac{};
    std::uint8_t dac_write_index = 0, dac_read_index = 0;
    int dac_write_step = 0, dac_read_step = 0;
    std::array<std::uint8_t, 3> dac_pending{};
    bool dac_reading = false;  // the last index written was 3C7h
    std::uint8_t pel_mask = 0xFF;

    // --- the BIOS mode in force ---
    int bios_mode = 3;              // 0..13h; for VESA modes the VESA number
    const VesaMode* svga = nullptr; // set while a VESA mode is on
    std::uint32_t window_pos = 0;   // VESA window A position in granularity units
    std::uint32_t window_base = 0;  // where window A starts in video memory, in bytes

    // --- retrace timing ---
    Time frame_origin = 0;   // start of the frame (line 0) that frame_length covers
    Time frame_length = 0;
    std::uint64_t jitter_seed = 0x2545F491u;

    ~Vga() override { give_back(vram); }

    // MemoryAperture: offsets from A0000h.
    std::uint8_t read8(std::uint32_t offset) override;
    void write8(std::uint32_t offset, std::uint8_t value) override;
    void read_block(std::uint32_t offset, std::uint8_t* dst, std::size_t n) override;
    void write_block(std::uint32_t offset, const std::uint8_t* src, std::size_t n) override;

    std::uint8_t read_port(std::uint16_t port);
    void write_port(std::uint16_t port, std::uint8_t value);

    // Standard register sets of the BIOS modes.
    void load_text_mode();
    void load_mode13();
    bool set_vesa_mode(std::uint16_t number, bool clear);
    // A 256-colour mode of the chip's own BIOS, shown through window A.
    void set_chip_mode(const VesaMode& m, bool clear);
    const VesaMode* find_vesa_mode(std::uint16_t number) const;
    bool vesa_mode_fits(const VesaMode& m) const { return m.bytes() <= memory_bytes; }

    // The mode's geometry as the CRTC describes it.
    bool text_mode() const { return !svga && !(gc[6] & 1); }
    bool chain4() const { return seq[4] & 0x08; }
    bool screen_off() const { return (seq[1] & 0x20) || !attr_pas; }
    std::uint16_t crtc_port() const { return (misc & 1) ? 0x3D4 : 0x3B4; }
    int display_width_chars() const { return crtc[1] + 1; }
    int display_scanlines() const;
    // The lines shown: the display end, or the start of vertical blanking
    // when that comes first.
    int visible_scanlines() const;
    int vertical_total() const;
    int retrace_start_line() const;
    int retrace_lines() const;
    int scanlines_per_row() const;  // the max scan line count, doubled by bit 7
    std::uint32_t start_address() const { return (std::uint32_t(crtc[0x0C]) << 8) | crtc[0x0D]; }
    std::uint32_t line_step() const { return std::uint32_t(crtc[0x13]) * 2; }  // plane offsets per row

    // Vertical retrace: the period of the programmed timing, and the status
    // bits of input status 1 at a machine time.
    Time nominal_frame_length() const;
    void timing_changed();
    std::uint8_t input_status(Time t);
    // The first time after t at which input_status may read otherwise.
    Time input_status_change(Time t);
    // For the machine's spin skip: when a read of the port may next differ.
    Time read_change(std::uint16_t port, Time now);

    // DAC entry as 8-bit RGB (0x00RRGGBB).
    std::uint32_t dac_rgb(std::uint8_t index) const;

  private:
    // The vertical timing input status follows, in scan lines, and the
    // shown part of each line as a fraction; worked out when the timing
    // changes.
    struct ScanTiming {
        int vtotal = 2, vdisplay = 0, retrace_start = 0, retrace_lines = 1;
        std::int64_t shown_num = 0, shown_den = 1;
        bool in_retrace(int line) const;
    } scan;
    // The scan line input status was last read in, so that further reads in
    // it (a program waiting on the status reads many) are comparisons.
    struct ScanLine {
        Time start = 0, shown_end = 0, end = 0;  // end 0: nothing known
        int line = 0;
        bool retrace = false;
    } scan_line;
    // Where each scan line starts and its picture ends, from the frame's
    // start, for the frame length they were worked out for (0: none yet).
    std::vector<Time> line_starts, picture_ends;
    Time lines_frame_length = 0;
    ScanTiming scan_timing() const;
    void find_scan_line(Time t);
    std::uint8_t read_planar(std::uint32_t plane_offset);
    void write_planar(std::uint32_t plane_offset, std::uint8_t value);
    // Where an aperture offset lands in the mapped range, or -1.
    std::int64_t map_offset(std::uint32_t offset) const;
    void advance_frames(Time t);
};

// The chip's own BIOS modes (int 10h function 00h with the chip's mode
// number): their geometry, or nullptr when the chip has no such mode.
const VesaMode* chip_bios_mode(const Vga& v, int mode);

// The VGA of the machine booted now (nullptr when none is fitted).
Vga* vga();

// Fits the VGA, its BIOS and the VESA BIOS the profile asks for.
void install_video(Machine& m);

// The standard BIOS mode sets (int 10h function 00h and 4F02h use these).
void video_set_mode(int mode, bool clear = true);

}  // namespace pc
