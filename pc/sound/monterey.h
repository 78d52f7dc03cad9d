// The Monterey: a card with its own signal processor and 64 KB of memory,
// seen by the host through a 32 KB window in upper memory (base + 8 places
// it, base + 12 picks which half of the memory it shows). After a processor
// reset (base + 10: 1, then 0) the command port (base + 1) reads 12h and
// the processor takes 512 boot words through the host data registers (base
// + 5, + 6, + 7, while base + 2 bit 1 is set); then it waits for the memory
// image in the first half, checks the firmware's signatures
// (docs/monterey-firmware.md) and runs, clearing the image's first byte.
// The running firmware takes the MIDI queue's entries below 100h onto the
// machine's MIDI line once a command 9Ah has woken it, and between commands
// 92h and 93h plays the buffer queue's buffers at their descriptors' rate
// and size, posting a card message (the buffer's index) and interrupting
// after each; reading base + 7 acknowledges. base + 0 bit 0 enables the
// interrupt; base + 9 takes its code (IRQ 5, 7, 9, 10, 11, 12, 15 for 1-7)
// while base + 0 bit 1 is set.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "pc/clock.h"
#include "pc/sound/frame_clock.h"
#include "pc/sound/sample_out.h"

namespace pc {
struct Machine;

// The firmware's layout and signatures (docs/monterey-firmware.md).
constexpr int monterey_boot_words = 512;
constexpr std::size_t monterey_image_size = 7184;
constexpr std::size_t monterey_firmware_size = 2 + 3 * monterey_boot_words + monterey_image_size + 2;
constexpr std::uint32_t monterey_boot_signature = 0x4D5442;  // "MTB", the first boot word
constexpr char monterey_image_signature[3] = {'M', 'T', 'I'};

// Times: the processor answers 12h this long after its reset, holds a
// boot word, a command, for these long, and looks at the window for the
// memory image this often until it runs (for at most monterey_load_limit).
constexpr Time monterey_reset_answer = 50 * ns_per_us;
constexpr Time monterey_word_time = 5 * ns_per_us;
constexpr Time monterey_command_time = 10 * ns_per_us;
constexpr Time monterey_load_poll = 1 * ns_per_ms;
constexpr Time monterey_load_limit = 2 * ns_per_s;

struct Monterey {
    std::uint16_t port = 0x290;

    // Host-side registers.
    std::uint8_t control = 0;       // base + 0
    std::uint8_t window_code = 0;   // base + 8
    std::uint8_t irq_code = 0;      // base + 9
    std::uint8_t half = 0;          // base + 12
    std::uint8_t wait_states = 0, bit_mode = 0;  // base + 13, + 14: kept
    bool card_reset = false;        // base + 11 held at 1
    bool processor_reset = false;   // base + 10 held at 1
    std::uint8_t host_data[3] = {};

    // The card's memory; the half the window shows lives in the machine's
    // memory at the window while it is mapped.
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(0x10000);
    std::uint32_t window_at = 0;    // linear address, 0 while unmapped
    std::uint8_t window_half = 0;
    std::vector<std::uint8_t> under;  // what the window covers

    enum class Cpu { halted, booting, loading, running, failed };
    Cpu cpu = Cpu::halted;
    Time answer_at = 0;             // 12h from then on
    Time host_free_at = 0;
    Time command_free_at = 0;
    int words = 0;
    std::uint32_t first_word = 0, word_sum = 0, last_word = 0;
    Time load_until = 0;
    Wake load_wake;

    // The running firmware.
    bool midi_awake = false;
    bool control_word_next = false;
    std::uint8_t control_byte = 0;
    bool digital = false;           // between 92h and 93h
    bool playing = false;           // a buffer is playing
    std::uint32_t buffer_offset = 0;  // the buffer's samples, card memory offset
    std::int64_t buffer_frames = 0;   // frames in it, and played
    std::int64_t buffer_played = 0;
    int bits = 16, channels = 2, rate = 22050;
    std::uint16_t buffer_index = 0;   // the message its end posts
    FrameClock clock;
    Wake play_wake;
    SampleOut out;
    int audio_source = 0;
    bool interrupt = false;
    bool line_high = false;
    int line_irq = -1;              // the line raised, while high
    std::function<void(Time, std::int16_t, std::int16_t)> tap;

    std::uint8_t read(std::uint16_t port);
    void write(std::uint16_t port, std::uint8_t value);
    void catch_up(Time t);
    void render(Time t);

    // The card's memory at an offset (0-FFFFh), wherever it lies now.
    std::uint8_t* at(std::uint32_t offset);
    std::uint16_t word(std::uint32_t offset) { return static_cast<std::uint16_t>(*at(offset) | *at(offset + 1) << 8); }
    void set_word(std::uint32_t offset, std::uint16_t v) {
        *at(offset) = static_cast<std::uint8_t>(v);
        *at(offset + 1) = static_cast<std::uint8_t>(v >> 8);
    }
    int irq() const;

  private:
    void remap(std::uint8_t code, std::uint8_t new_half);
    void halt_processor();
    void boot_word(std::uint32_t w, Time t);
    bool image_valid();
    void look_for_image(Time t);
    void command(std::uint8_t c, Time t);
    void drain_midi(Time t);
    void next_buffer(Time t);
    void end_buffer(Time t);
    void post_message(std::uint16_t m);
    void frames(std::int64_t n);
    void schedule();
    void update_line();
};

// A queue as its descriptor at window offset `descriptor` says: the window
// offset of its entries, its last index, and where its two indexes lie.
struct MontereyQueue {
    std::uint32_t entries = 0;
    std::uint16_t last = 0;
    std::uint32_t read_index = 0, write_index = 0;  // offsets of the two indexes
    bool valid = false;
};
MontereyQueue monterey_queue(Monterey& card, std::uint32_t descriptor);

// The window's linear address for a code (0 for none).
std::uint32_t monterey_window_address(int code);

void install_monterey(Machine& m, std::uint16_t port);
Monterey* monterey();

}  // namespace pc
