/*
 * Drives the card the way a host program does, with port accesses and writes through the window,
 * and compares what comes out: MIDI bytes, messages, interrupts and sound. Except for the reset
 * and window checks, the tests rely on start() to lay out the queues, send the boot words and wait
 * until the image's first byte is cleared. The helpers share fixed window offsets, so the
 * addresses in start() and those in queue_put() and the tests must change together. Each test
 * boots its own machine and shuts it down.
 */
#include "pc/sound/monterey.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "pc/host/audio_midi.h"
#include "pc/machine.h"
#include "pc/sound/test_card.h"
#include "pc/sound/midi_line.h"
#include "pc/sound/mixer.h"
#include "pc/test_drive.h"
#include "pc/test_machine.h"

namespace pc {
namespace {

constexpr std::uint16_t base = 0x290;
// The place for window code 3, start()'s default; the helpers write here whatever code is passed.
constexpr std::uint32_t window = 0xD0000;

// The library's waits: 20,001 reads each.
bool host_wait() {
    for (int i = 0; i < 20001; ++i)
        if (inp(base + 2) & 0x02) return true;
    return false;
}
// Waits for bit 7 to clear. The 12h of a reset processor passes too, but a failed or still loading
// one reads 80h until the loop gives up.
bool command_wait() {
    for (int i = 0; i < 20001; ++i)
        if (!(inp(base + 1) & 0x80)) return true;
    return false;
}
void command(std::uint8_t c) {
    if (command_wait()) outp(base + 1, c);
}
bool dsp_reset() {
    outp(base + 10, 1);
    outp(base + 10, 0);
    for (int i = 0; i < 20001; ++i)
        if (inp(base + 1) == 0x12) return true;
    return false;
}

// Equal indexes mean an empty queue, so both start at 0.
void descriptor(std::uint32_t at, std::uint16_t address, std::uint16_t last) {
    mem_write16(window + at, address);
    mem_write16(window + at + 2, last);
    mem_write16(window + at + 4, 0);
    mem_write16(window + at + 6, 0);
}

// The library's start, up to the firmware running; false where it fails.
bool start(const test::MontereyFirmware& f, int window_code = 3) {
    outp(base + 11, 1);
    test::run_for(50 * ns_per_ms);
    outp(base + 11, 0);
    outp(base + 8, std::uint8_t(window_code));
    outp(base + 12, 0);
    // Both halves are cleared, one after the other, since the window shows only one at a time.
    mem_fill(window, 0, 0x8000);
    outp(base + 12, 1);
    mem_fill(window, 0, 0x8000);
    outp(base + 12, 0);
    // The card's word address 7600h is byte offset 6C00h, and last index 23 makes room for three
    // descriptors of eight words.
    descriptor(0x7F00, 0x7600, 23);
    descriptor(0x7F08, 0x7618, 23);
    // 7630h is offset 6C60h, with 512 entries.
    descriptor(0x7F10, 0x7630, 511);
    descriptor(0x7F18, 0x7830, 255);
    // 7930h is offset 7260h, with 32 entries, where the interrupt handler below reads its
    // messages.
    descriptor(0x7F20, 0x7930, 31);
    if (!dsp_reset()) return false;
    for (std::uint32_t w : f.words) {
        if (!host_wait()) return false;
        // The low byte must go last, since the write to base + 7 hands the word over.
        outp(base + 5, std::uint8_t(w >> 16));
        outp(base + 6, std::uint8_t(w >> 8));
        outp(base + 7, std::uint8_t(w));
    }
    outp(base + 12, 0);
    outp(base + 8, std::uint8_t(window_code));
    mem_write(window, f.image.data(), f.image.size());
    // The image arrives with 1 in its first byte; the firmware's clearing of it is the only sign
    // of success looked for.
    for (int i = 0; i < 20001; ++i) {
        if (mem_read8(window) == 0) return true;
        poll();
    }
    return false;
}

// The MIDI queue's put, as the library makes it.
void queue_put(std::uint16_t e) {
    const std::uint32_t q = window + 0x7F10;
    std::uint16_t w = mem_read16(q + 6), r = mem_read16(q + 4);
    std::uint16_t next = w == 511 ? 0 : std::uint16_t(w + 1);
    // A write index that would meet the read index means a full queue, so this waits for room and
    // gives up if none comes.
    for (int i = 0; i < 20001 && next == mem_read16(q + 4); ++i) poll();
    if (next == mem_read16(q + 4)) return;
    mem_write16(window + 0x6C60 + 2u * w, e);
    mem_write16(q + 6, next);
    // The wake is needed only if the queue was empty before this put. The entry and the index must
    // be in place by then, because the command drains the queue at once.
    if (w == r) command(0x9A);
}

TEST(Monterey, ResetBootAndTheFirmwaresSignatures) {
    struct Row {
        const char* name;
        int bad_word;     // a boot word changed, -1 none
        int bad_byte;     // an image byte changed, -1 none
        bool runs;
    };
    const Row rows[] = {
        {"ours", -1, -1, true},
        {"first boot word", 0, -1, false},
        {"a boot word off its sum", 200, -1, false},
        {"image signature", -1, 2, false},
        {"image byte off its sum", -1, 4000, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::boot_with("sound=monterey");
        test::MontereyFirmware f = test::monterey_firmware();
        // Flipping one bit is enough: word 0 loses the signature and word 200 only the sum.
        if (row.bad_word >= 0) f.words[std::size_t(row.bad_word)] ^= 0x10;
        if (row.bad_byte >= 0) f.image[std::size_t(row.bad_byte)] ^= 0x10;
        EXPECT_EQ(start(f), row.runs);
        // A refused image keeps its 1, whether the boot words or the image itself failed.
        EXPECT_EQ(mem_read8(window), row.runs ? 0 : 1);
        EXPECT_EQ(command_wait(), row.runs);
        shutdown();
    }
    // The reset's answer comes a moment after the pulse.
    test::boot_with("sound=monterey");
    EXPECT_EQ(inp(base + 1) & 0x80, 0x80);
    outp(base + 10, 1);
    outp(base + 10, 0);
    Time pulse = now();
    EXPECT_NE(inp(base + 1), 0x12);
    // Only the reads pass machine time here, so the answer must be seen within 5 microseconds of
    // falling due.
    while (inp(base + 1) != 0x12) {
    }
    EXPECT_GE(now() - pulse, monterey_reset_answer);
    EXPECT_LT(now() - pulse, monterey_reset_answer + 5 * ns_per_us);
    shutdown();
}

TEST(Monterey, TheWindowShowsEitherHalfWhereItsCodePutsIt) {
    struct Row {
        int code;
        std::uint32_t at;
    };
    for (Row row : {Row{2, 0xC8000}, Row{3, 0xD0000}, Row{4, 0xD4000}, Row{5, 0xD8000}, Row{6, 0xE0000}, Row{7, 0xE8000}}) {
        SCOPED_TRACE(row.code);
        test::boot_with("sound=monterey");
        mem_write8(row.at + 10, 0x77);  // what lies there without the card
        outp(base + 8, std::uint8_t(row.code));
        EXPECT_EQ(monterey()->window_at, row.at);
        outp(base + 12, 0);
        mem_write8(row.at + 10, 0xA0);
        outp(base + 12, 1);
        EXPECT_EQ(mem_read8(row.at + 10), 0x00);
        mem_write8(row.at + 10, 0xA1);
        outp(base + 12, 0);
        EXPECT_EQ(mem_read8(row.at + 10), 0xA0);
        // Offset 800Ah is byte 10 of the second half, which the window no longer shows; its value
        // must have been saved to the card.
        EXPECT_EQ(*monterey()->at(0x800A), 0xA1);
        outp(base + 8, 0);  // away: what was there shows again
        EXPECT_EQ(mem_read8(row.at + 10), 0x77);
        EXPECT_EQ(*monterey()->at(10), 0xA0);
        shutdown();
    }
}

TEST(Monterey, MidiQueueGoesOutOnTheLineOnceWokenAndWraps) {
    test::boot_with("sound=monterey;mpu=none");
    std::vector<std::uint8_t> sent;
    midi_line()->listeners.push_back([&](Time, std::uint8_t b) { sent.push_back(b); });
    ASSERT_TRUE(start(test::monterey_firmware()));
    // An entry without the wake waits.
    mem_write16(window + 0x6C60, 0x90);
    // The write index moves by hand, without the command queue_put() would send, so the entry has
    // to stay where it is.
    mem_write16(window + 0x7F16, 1);
    poll();
    EXPECT_TRUE(sent.empty());
    command(0x9A);
    EXPECT_EQ(sent, std::vector<std::uint8_t>{0x90});
    EXPECT_EQ(mem_read16(window + 0x7F14), 1);
    // The control word passes to the card, not the line; entries of 100h
    // and more are not MIDI bytes.
    sent.clear();
    // FE00h announces a control word, FFF4h is that word and leaves F4h, and 0150h is dropped;
    // only 3Ch and 64h are sent.
    for (std::uint16_t e : {0xFE00, 0xFFF4, 0x3C, 0x0150, 0x64}) queue_put(e);
    EXPECT_EQ(sent, (std::vector<std::uint8_t>{0x3C, 0x64}));
    EXPECT_EQ(monterey()->control_byte, 0xF4);
    // Round the 512 entries and past the end, every byte in order.
    sent.clear();
    std::vector<std::uint8_t> want;
    // 1500 entries go round the 512 slots almost three times, so the wrap of both indexes is
    // crossed twice.
    for (int i = 0; i < 1500; ++i) {
        queue_put(std::uint16_t(i & 0x7F));
        want.push_back(std::uint8_t(i & 0x7F));
    }
    poll();
    EXPECT_EQ(sent, want);
    EXPECT_EQ(mem_read16(window + 0x7F14), mem_read16(window + 0x7F16));
    shutdown();
}

TEST(Monterey, ItsMidiBytesReachTheMidiLogAsAnMpu401s) {
    test::TempDirectory dir;
    const std::string log = (dir.path / "midi.txt").string();
    test::boot_with("sound=monterey;mpu=none");
    ASSERT_TRUE(start_midi_log(machine(), log));
    ASSERT_TRUE(start(test::monterey_firmware()));
    Time sent = now();
    for (std::uint16_t e : {0x90, 0x3C, 0x64}) queue_put(e);
    shutdown();
    // One line a byte: its machine time, the byte in hexadecimal.
    std::istringstream lines(test::get(log));
    std::vector<std::string> bytes;
    long long t = 0;
    std::string b;
    while (lines >> t >> b) {
        EXPECT_GE(t, sent);
        bytes.push_back(b);
    }
    EXPECT_EQ(bytes, (std::vector<std::string>{"90", "3C", "64"}));
}

TEST(Monterey, BuffersPlayInTurnWithACardMessageAndInterruptEach) {
    test::boot_with("sound=monterey");
    ASSERT_TRUE(start(test::monterey_firmware()));
    // IRQ 10 (code 4), acknowledged on + 7, messages read as the library does.
    std::vector<std::uint16_t> messages;
    std::vector<Time> at;
    // Clears the masks of both interrupt controllers, since IRQ 10 reaches the processor through
    // the second one.
    outp(0xA1, 0x00);
    outp(0x21, 0x00);
    // IRQ 10 is the second controller's third line, hence vector 70h + 2.
    set_vector(0x72, [&](Regs&) {
        // The card is acknowledged before the controllers, so its line is already low when they
        // accept new interrupts.
        inp(base + 7);
        outp(0xA0, 0x20);
        outp(0x20, 0x20);
        at.push_back(now());
        const std::uint32_t q = window + 0x7F20;
        // One interrupt may stand for several messages, so the queue is read until it is empty.
        while (mem_read16(q + 6) != mem_read16(q + 4)) {
            std::uint16_t r = mem_read16(q + 4);
            std::uint16_t m = mem_read16(window + 0x7260 + 2u * r);
            messages.push_back(m);
            mem_write16(q + 4, r == 31 ? 0 : std::uint16_t(r + 1));
            // The buffer played goes to the back of the queue.
            std::uint16_t w = std::uint16_t(mem_read16(window + 0x7F06) + 8);
            mem_write16(window + 0x7F06, w > 23 ? 0 : w);
        }
    });
    ASSERT_TRUE(host_wait());
    // The code is taken only while bit 1 is set; bit 0 then enables the interrupt on the line
    // chosen.
    outp(base + 0, 0x02);
    outp(base + 9, 4);
    outp(base + 0, 0x00);
    outp(base + 0, 0x01);
    // Three buffers of 9,216 bytes of 16-bit stereo at 22,050, a tone.
    for (int i = 0; i < 3; ++i) {
        // The samples start 4608 words, or 9216 bytes, apart. The third buffer ends at 27648,
        // which is 6C00h, exactly where these descriptors begin.
        std::uint32_t d = window + 0x6C00 + 16u * std::uint32_t(i);
        for (std::uint16_t v : {std::uint16_t(0x4000 + 4608 * i), std::uint16_t(9216), std::uint16_t(1), std::uint16_t(16),
                                std::uint16_t(2), std::uint16_t(22050), std::uint16_t(i), std::uint16_t(i + 1)}) {
            mem_write16(d, v);
            d += 2;
        }
    }
    test::write_tone(window, 3 * 2304, 2, 16, true, 735, 22050, 0.5);
    // Index 16 queues the first two buffers. Three would bring the index back to 0 and look empty,
    // so the third is queued by the first interrupt.
    mem_write16(window + 0x7F06, 16);
    command(0x92);
    Time started = now();
    // Nine buffers of 104.5 ms take about 940 ms, so the ninth message falls inside this second
    // and the tenth does not.
    test::run_for(1000 * ns_per_ms);
    // 2,304 frames a buffer: one every 104.5 ms, the buffers 0, 1, 2 in turn.
    ASSERT_GE(messages.size(), 9u);
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(messages[i], i % 3) << i;
    EXPECT_NEAR(double(at[0] - started) / 1e9, 2304 / 22050.0, 1e-5);
    // Measured across three buffers, so a gap or a rounding error at each join would add up.
    EXPECT_NEAR(double(at[8] - at[5]) / 1e9, 3 * 2304 / 22050.0, 1e-5);
    audio_flush(now());
    const auto& out = audio_captured();
    test::keep_capture("card-monterey.wav");
    test::Tone t = test::measure_tone(out, test::first_sound(out) + 100, 44100 * 9 / 10);
    EXPECT_NEAR(t.hz, 735, 1);
    EXPECT_NEAR(t.peak[0], 0.5, 0.01);
    EXPECT_NEAR(t.peak[1], 0.25, 0.01);
    // Stopped: no more messages.
    command(0x93);
    std::size_t n = messages.size();
    test::run_for(300 * ns_per_ms);
    EXPECT_EQ(messages.size(), n);
    shutdown();
}

TEST(Monterey, AnUnacknowledgedInterruptHoldsItsLineAndAnEmptyQueueFallsSilent) {
    test::boot_with("sound=monterey");
    ASSERT_TRUE(start(test::monterey_firmware()));
    int fired = 0;
    outp(0x21, 0x00);
    set_vector(0x0D, [&](Regs&) {  // IRQ 5, code 1
        ++fired;
        outp(0x20, 0x20);
    });
    outp(base + 9, 1);  // without control bit 1: not taken
    EXPECT_EQ(monterey()->irq(), -1);
    outp(base + 0, 0x02);
    outp(base + 9, 1);
    outp(base + 0, 0x01);
    EXPECT_EQ(monterey()->irq(), 5);
    // One short 8-bit mono buffer, queued once.
    std::uint32_t d = window + 0x6C00;
    // 100 bytes of 8-bit mono at 11025 Hz last about 9 ms, well within the 30 ms run below.
    for (std::uint16_t v : {0x4000, 100, 1, 8, 1, 11025, 0, 1}) {
        mem_write16(d, v);
        d += 2;
    }
    mem_write16(window + 0x7F06, 8);
    command(0x92);
    test::run_for(30 * ns_per_ms);
    // The handler does not read base + 7, so the line stays high and nothing fires again.
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(monterey()->line_high);
    inp(base + 7);
    EXPECT_FALSE(monterey()->line_high);
    EXPECT_FALSE(monterey()->playing);
    // A buffer queued later starts at once.
    mem_write16(window + 0x7F06, 16);
    // The second descriptor lies 16 bytes after the first; it gets the same samples and, from the
    // loop below, the same format.
    mem_write16(window + 0x6C10, 0x4000);
    for (std::uint16_t i = 1; i < 8; ++i) mem_write16(window + 0x6C10 + 2u * i, mem_read16(window + 0x6C00 + 2u * i));
    // No second 92h is sent: the card is still between 92h and 93h and looks at its queue whenever
    // it catches up.
    poll();
    EXPECT_TRUE(monterey()->playing);
    test::run_for(30 * ns_per_ms);
    // The second interrupt can come only because the read of base + 7 lowered the line in between.
    EXPECT_EQ(fired, 2);
    shutdown();
}

}  // namespace
}  // namespace pc
