#include "pc/sound/wss.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "pc/dma.h"
#include "pc/machine.h"
#include "pc/sound/test_card.h"
#include "pc/sound/mixer.h"
#include "pc/test_machine.h"

namespace pc {
namespace {

int vector_of(int irq) { return irq < 8 ? 8 + irq : 0x70 + irq - 8; }

// The codec as the sound library drives it: every access waits for the
// initialisation bit (8192 reads), the index carries the mode change bit.
struct Driver {
    std::uint16_t index_port = 0x534;
    std::uint8_t flags = 0;

    bool ready() const {
        for (int i = 0; i < 8192; ++i)
            if (!(inp(index_port) & 0x80)) return true;
        return false;
    }
    bool set(int r, std::uint8_t v) const {
        if (!ready()) return false;
        outp(index_port, std::uint8_t(r | flags));
        outp(std::uint16_t(index_port + 1), v);
        return true;
    }
    int get(int r) const {
        if (!ready()) return -1;
        outp(index_port, std::uint8_t(r | flags));
        return inp(std::uint16_t(index_port + 1));
    }
    void enter_mode_change() {
        flags = 0x40;
        outp(index_port, flags);
    }
    // Leaving: the calibration wait as the library makes it. Returns
    // whether bit 5 was seen set, then clear.
    bool leave_mode_change() {
        flags = 0;
        outp(index_port, 9);
        if (!(inp(std::uint16_t(index_port + 1)) & 0x08)) return false;
        int i = 0;
        while (i < 5000 && !(inp(std::uint16_t(index_port + 1)) & 0x20)) ++i;
        if (i == 5000) return false;
        i = 0;
        while (i < 5000 && (inp(std::uint16_t(index_port + 1)) & 0x20)) ++i;
        return i < 5000;
    }
    void format(std::uint8_t f) {
        enter_mode_change();
        set(8, f);
        set(9, 0x04);
        leave_mode_change();
    }
    // Start as the library does: the count, stopped, status cleared,
    // interrupt on, playback on.
    void start(std::uint16_t count) {
        set(15, std::uint8_t(count));
        set(14, std::uint8_t(count >> 8));
        set(9, 0x04);
        set(10, 0x00);
        outp(std::uint16_t(index_port + 2), 0);
        set(10, 0x02);
        set(9, 0x01);
    }
};

struct Irqs {
    std::array<int, 16> fired{};
    std::vector<Time> at;
    void install(std::uint16_t status_port) {
        outp(0x21, 0x00);
        outp(0xA1, 0x00);
        for (int irq : {3, 5, 7, 9, 10, 11, 12, 15}) {
            set_vector(std::uint8_t(vector_of(irq)), [this, irq, status_port](Regs&) {
                ++fired[std::size_t(irq)];
                at.push_back(now());
                outp(status_port, 0);
                if (irq >= 8) outp(0xA0, 0x20);
                outp(0x20, 0x20);
            });
        }
    }
    int total() const {
        int n = 0;
        for (int f : fired) n += f;
        return n;
    }
};

// The driver's rate table: the clock code of the nearest rate.
std::uint8_t clock_code(unsigned rate) {
    static const std::uint16_t limits[14] = {6065, 7310, 8800, 10312, 13512, 17450, 20475,
                                             24735, 29710, 32537, 35437, 40950, 46050, 0xFFFF};
    static const std::uint8_t codes[14] = {0x01, 0x0F, 0x00, 0x0E, 0x03, 0x02, 0x05, 0x07, 0x04, 0x06, 0x0D, 0x09, 0x0B, 0x0C};
    for (int i = 0; i < 14; ++i)
        if (limits[i] >= rate) return codes[i];
    return 0x0C;
}

TEST(WssCodec, InitialisesAMomentAfterPowerOnAndTheFaultKeepsItThere) {
    struct Row {
        const char* profile;
        bool stuck;
    };
    for (Row row : {Row{"sound=wss", false}, Row{"sound=wss;wss.fault=init", true}}) {
        SCOPED_TRACE(row.profile);
        test::boot_with(row.profile);
        EXPECT_EQ(inp(0x534) & 0x80, 0x80);
        outp(0x534, 6);  // lost while it initialises
        int polls = 0;
        while (polls < 8192 && (inp(0x534) & 0x80)) ++polls;
        Driver d;
        if (row.stuck) {
            EXPECT_EQ(polls, 8192);
            EXPECT_FALSE(d.set(6, 0x05));
            EXPECT_EQ(d.get(6), -1);
        } else {
            EXPECT_LT(polls, 8192);
            EXPECT_GE(now(), codec_init_time);
            EXPECT_LE(now(), codec_init_time + 2 * ns_per_us);
            EXPECT_EQ(inp(0x534), 0x00);  // the index write while it initialised was lost
            EXPECT_TRUE(d.set(6, 0x05));
            EXPECT_EQ(d.get(6), 0x05);
            EXPECT_EQ(d.get(12) & 0x0F, 0x0A);
        }
        EXPECT_EQ(inp(0x533) & 0x3F, 0x04);  // the ID answers whatever the codec does
        shutdown();
    }
}

TEST(WssCodec, FormatOnlyInModeChangeAndTheCalibrationShowsAfterIt) {
    test::boot_with("sound=wss");
    test::run_for(2 * ns_per_ms);
    Driver d;
    // Outside mode change the format register keeps what it had.
    d.set(8, 0x5B);
    EXPECT_EQ(d.get(8), 0x00);
    d.enter_mode_change();
    EXPECT_EQ(inp(0x534) & 0x40, 0x40);
    d.set(8, 0x5B);
    d.set(9, 0x0C);  // auto-calibrate, single channel
    EXPECT_EQ(d.get(8), 0x5B);
    Time left_at = now();
    EXPECT_TRUE(d.leave_mode_change());
    // Bit 5 stood for the calibration's time, in register 11 as in 9.
    EXPECT_GE(now() - left_at, codec_calibration_time);
    EXPECT_LT(now() - left_at, codec_calibration_time + 20 * ns_per_us);
    EXPECT_EQ(d.get(11) & 0x20, 0);
    // Outside mode change only playback and capture enable move in 9.
    d.set(9, 0x01);
    EXPECT_EQ(d.get(9), 0x0D);
    d.set(9, 0x00);
    // Without auto-calibration nothing shows.
    d.enter_mode_change();
    d.set(9, 0x04);
    EXPECT_FALSE(d.leave_mode_change());
    EXPECT_EQ(d.get(11) & 0x20, 0);
    shutdown();
}

TEST(WssCodec, PlaysAtTheRateOfEachClockCode) {
    struct Row {
        unsigned asked;   // what the library asks its table for
        std::uint8_t code;
        double hz;        // what the code means
    };
    const Row rows[] = {
        {22050, 0x07, 22050}, {22000, 0x07, 22050}, {46051, 0x0C, 48000}, {8000, 0x00, 8000},
        {11025, 0x03, 11025}, {44100, 0x0B, 44100}, {5512, 0x01, 5512.5}, {27000, 0x04, 24576000.0 / 896},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.asked);
        test::boot_with("sound=wss");
        test::run_for(2 * ns_per_ms);
        std::vector<Time> at;
        wss()->codec.tap = [&](Time t, std::int16_t, std::int16_t) { at.push_back(t); };
        Driver d;
        ASSERT_EQ(clock_code(row.asked), row.code);
        d.format(row.code);
        test::dma_program(1, 0x58, 0x20000, 4096);
        d.start(4095);
        test::run_for(100 * ns_per_ms);
        ASSERT_GT(at.size(), 400u);
        double measured = double(at.size() - 1) * 1e9 / double(at.back() - at.front());
        EXPECT_NEAR(measured, row.hz, row.hz * 1e-4);
        shutdown();
    }
}

TEST(WssCodec, OneInterruptABlockOfTheCountShiftedForStereoAnd16Bit) {
    struct Row {
        std::uint8_t format;  // 22,050 Hz plus stereo and 16-bit
        std::uint32_t ring;   // bytes
        std::uint16_t count;  // the library's: bytes - 1, >> 1 for stereo, >> 1 for 16-bit
        int irq, dma;
    };
    const Row rows[] = {
        {0x07, 4096, 4095, 7, 1},
        {0x17, 4096, 2047, 9, 0},
        {0x47, 8192, 4095, 10, 3},
        {0x57, 32768, 8191, 11, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.count);
        test::boot_with("sound=wss");
        test::run_for(2 * ns_per_ms);
        Irqs irqs;
        irqs.install(0x536);
        outp(0x530, wss_config_value(row.irq, row.dma));
        Driver d;
        d.format(row.format);
        d.set(6, 0);
        d.set(7, 0);
        test::dma_program(row.dma, 0x58, 0x20000, row.ring);
        d.start(row.count);
        Time start = now();
        const double period = 768.0 / 16934400.0;  // code 07h
        double block = (row.count + 1) * period;
        test::run_for(Time((3 * block + 0.001) * 1e9));
        ASSERT_EQ(irqs.fired[std::size_t(row.irq)], 3);
        EXPECT_EQ(irqs.total(), 3);
        // Each at the ring's end: the DMA count has just wrapped.
        EXPECT_NEAR(double(irqs.at[0] - start) / 1e9, block, 3e-6);
        EXPECT_NEAR(double(irqs.at[2] - irqs.at[1]) / 1e9, block, 2e-6);
        shutdown();
    }
}

TEST(WssCodec, StatusHoldsTheInterruptUntilWrittenAndTheEnableGatesTheLine) {
    test::boot_with("sound=wss");
    test::run_for(2 * ns_per_ms);
    int fired = 0;
    outp(0x21, 0x00);
    set_vector(0x0F, [&](Regs&) {
        ++fired;
        outp(0x20, 0x20);
    });
    Driver d;
    d.format(0x07);
    test::dma_program(1, 0x58, 0x20000, 100);
    d.start(99);
    d.set(10, 0x00);  // interrupt off
    test::run_for(10 * ns_per_ms);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(inp(0x536) & 1, 1);
    d.set(10, 0x02);  // on: the pending interrupt comes
    EXPECT_EQ(fired, 1);
    test::run_for(10 * ns_per_ms);
    EXPECT_EQ(fired, 1);  // never acknowledged: the line stays up, no new edge
    outp(0x536, 0);
    EXPECT_EQ(inp(0x536) & 1, 0);
    test::run_for(5 * ns_per_ms);
    EXPECT_EQ(fired, 2);
    // Playback off: no more blocks.
    d.set(9, 0x04);
    outp(0x536, 0);
    test::run_for(10 * ns_per_ms);
    EXPECT_EQ(fired, 2);
    shutdown();
}

TEST(WssCodec, ToneIsHeardAtItsPitchAndLevelAndTheMuteLineSilencesIt) {
    struct Row {
        const char* name;
        std::uint8_t pins;   // register 10 besides the interrupt enable
        std::uint8_t dac;    // registers 6 and 7
        double level;        // the left channel's peak, of full scale
    };
    const Row rows[] = {
        {"full", 0x00, 0x00, 0.5},
        {"6 dB down", 0x00, 0x04, 0.5 * 0.501},
        {"dac muted", 0x00, 0x80, 0.0},
        {"mute line", 0x40, 0x00, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::boot_with("sound=wss");
        test::run_for(2 * ns_per_ms);
        Irqs irqs;
        irqs.install(0x536);
        Driver d;
        d.format(0x57);  // 22,050 Hz, 16-bit stereo
        d.set(6, row.dac);
        d.set(7, row.dac);
        const int frames = 2205;  // a tenth of a second: 1 kHz fits it whole
        test::write_tone(0x20000, frames, 2, 16, true, 1000, 22050, 0.5);
        test::dma_program(1, 0x58, 0x20000, frames * 4);
        d.start(std::uint16_t(frames - 1));
        d.set(10, std::uint8_t(0x02 | row.pins));
        test::run_for(500 * ns_per_ms);
        audio_flush(now());
        const auto& out = audio_captured();
        std::size_t from = test::first_sound(out);
        if (row.level == 0) {
            EXPECT_EQ(from, out.size() / 2);
        } else {
            if (row.dac == 0) test::keep_capture("card-wss.wav");
            test::Tone t = test::measure_tone(out, from + 100, 44100 * 4 / 10);
            EXPECT_NEAR(t.hz, 1000, 2);
            EXPECT_NEAR(t.peak[0], row.level, 0.01);
            EXPECT_NEAR(t.peak[1], row.level / 2, 0.01);
            EXPECT_GE(irqs.fired[7], 4);
        }
        shutdown();
    }
}

}  // namespace
}  // namespace pc
