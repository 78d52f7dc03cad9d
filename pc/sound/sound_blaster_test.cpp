#include "pc/sound/sound_blaster.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "pc/crt/crt.h"
#include "pc/dma.h"
#include "pc/machine.h"
#include "pc/sound/mixer.h"
#include "pc/sound/test_card.h"
#include "pc/test_machine.h"

namespace pc {
namespace {

// The card seen from a DOS program: the port sequences the programs use.
struct Card {
    std::uint16_t base = 0x220;

    // Reset as the sample player does: a short pulse, then up to 1000 polls.
    bool reset_polling(int polls) const {
        outp(base + 6, 1);
        outp(base + 6, 0);
        for (int i = 0; i < polls; ++i)
            if (inp(base + 0x0E) & 0x80) return inp(base + 0x0A) == 0xAA;
        return false;
    }
    // Reset as the sound library does: 20 reads of the reset port as the
    // pulse, then up to 32 bounded reads.
    bool reset_bounded() const {
        outp(base + 6, 1);
        for (int i = 0; i < 20; ++i) inp(base + 6);
        outp(base + 6, 0);
        for (int r = 0; r < 32; ++r) {
            int b = read();
            if (b == 0xAA) return true;
        }
        return false;
    }
    int read() const {
        for (int i = 0; i < 512; ++i)
            if (inp(base + 0x0E) & 0x80) return inp(base + 0x0A);
        return -1;
    }
    void write(std::uint8_t b) const {
        for (int i = 0; i < 65535 && (inp(base + 0x0C) & 0x80); ++i) {
        }
        outp(base + 0x0C, b);
    }
    void write(std::initializer_list<int> bytes) const {
        for (int b : bytes) write(std::uint8_t(b));
    }
    int mixer(std::uint8_t index) const {
        outp(base + 4, index);
        return inp(base + 5);
    }
    void mixer(std::uint8_t index, std::uint8_t v) const {
        outp(base + 4, index);
        outp(base + 5, v);
    }
};

int vector_of(int irq) { return irq < 8 ? 8 + irq : 0x70 + irq - 8; }

// What an unsigned 8-bit byte 80h + i sounds as.
std::int16_t level_of(int i) { return std::int16_t(std::int8_t(std::uint8_t(i)) * 256); }

using test::dma_program;

std::uint16_t dma_count(int ch) {
    bool word = ch >= 4;
    outp(word ? 0xD8 : 0x0C, 0);
    std::uint16_t port = word ? std::uint16_t(0xC0 + 4 * (ch - 4) + 2) : std::uint16_t(2 * ch + 1);
    std::uint8_t lo = inp(port);
    return std::uint16_t(lo | (inp(port) << 8));
}

// Counts interrupts per IRQ line, acknowledging the card as a handler does.
struct IrqWatch {
    std::array<int, 16> fired{};
    void install(const Card& card) {
        outp(0x21, 0x00);
        outp(0xA1, 0x00);
        for (int irq : {2, 3, 5, 7, 9, 10, 11, 12, 15}) {
            set_vector(std::uint8_t(vector_of(irq)), [this, irq, card](Regs&) {
                ++fired[std::size_t(irq)];
                inp(card.base + 0x0E);
                inp(card.base + 0x0F);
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
    // Polls as the probes do until some line fired.
    bool wait(const Card& card, int polls) const {
        for (int i = 0; i < polls; ++i) {
            if (total()) return true;
            inp(card.base + 0x0C);
        }
        return total() != 0;
    }
};

// The FM chip's detection as the sound library makes it, with its waits
// after each index and data byte: 0 found, 1 the flags did not clear, 2 the
// timer did not fire.
int fm_detect(int index_wait, int data_wait) {
    auto w = [&](std::uint8_t r, std::uint8_t v) {
        outp(0x388, r);
        for (int i = 0; i < index_wait; ++i) inp(0x388);
        outp(0x389, v);
        for (int i = 0; i < data_wait; ++i) inp(0x388);
    };
    auto wait_for = [](int bits) {
        for (int i = 0; i < 64; ++i)
            if ((inp(0x388) & 0xE0) == bits) return true;
        return false;
    };
    w(0x01, 0x00);
    w(0x04, 0x60);
    w(0x04, 0x80);
    if (!wait_for(0x00)) return 1;
    w(0x02, 0xFF);
    w(0x04, 0x21);
    if (!wait_for(0xC0)) return 2;
    w(0x04, 0x60);
    w(0x04, 0x80);
    return 0;
}

// The MPU-401 handshake: up to 32 resets, then UART mode; the reset that
// was acknowledged (1 on time), 0 for none.
bool mpu_command(std::uint8_t c) {
    int i = 0;
    while (i < 65535 && (inp(0x331) & 0x40)) ++i;
    if (i == 65535) return false;
    outp(0x331, c);
    for (i = 0; i < 65535; ++i)
        if (!(inp(0x331) & 0x80) && inp(0x330) == 0xFE) return true;
    return false;
}

int mpu_handshake() {
    for (int attempt = 1; attempt <= 32; ++attempt) {
        if (mpu_command(0xFF)) {
            for (int u = 0; u < 32; ++u)
                if (mpu_command(0x3F)) return attempt;
            return 0;
        }
        for (int p = 0; p < 5376; ++p) inp(0x331);
    }
    return 0;
}

TEST(SoundBlasterProbe, EachProfileAnswersTheProgramsProbes) {
    struct Row {
        const char* profile;
        std::uint16_t version;   // 0: no card
        bool mixer;
        int irq;                 // the line that fires, -1 none
        int dma;                 // the channel that moves, -1 none
        const char* blaster;
        int fm;                  // fm_detect's result
        int mpu;                 // mpu_handshake's result
    };
    const Row rows[] = {
        {"sound=sb1", 0x0105, false, 7, 1, "A220 I7 D1 T1", 0, 1},
        {"sound=sb2;sb.irq=2", 0x0201, false, 9, 1, "A220 I2 D1 T3", 0, 1},
        {"sound=sbpro;sb.dma=3;sb.port=240", 0x0302, true, 5, 3, "A240 I5 D3 T4", 0, 1},
        {"sound=sb16", 0x0405, true, 5, 1, "A220 I5 D1 H5 P330 T6", 0, 1},
        {"sound=sb16;sb.irq=10;sb.dma=0;sb.hdma=6;mpu.ack_after=3", 0x0405, true, 10, 0, "A220 I10 D0 H6 P330 T6", 0, 3},
        {"sound=sb16;sb.fault=noirq;mpu=none", 0x0405, true, -1, 1, "A220 I5 D1 H5 T6", 0, 0},
        {"sound=sb16;sb.fault=nodma;opl=none", 0x0405, true, 5, -1, "A220 I5 D1 H5 P330 T6", 1, 1},
        {"sound=none;mpu=none", 0, false, -1, -1, nullptr, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.profile);
        test::boot_with(row.profile);
        const char* blaster = crt::getenv("BLASTER");
        if (row.blaster) {
            ASSERT_NE(blaster, nullptr);
            EXPECT_STREQ(blaster, row.blaster);
        } else {
            EXPECT_EQ(blaster, nullptr);
        }
        Card card;
        if (blaster && blaster[1] == '2' && blaster[2] == '4') card.base = 0x240;
        // The FM chip (with the OPL2's or the OPL3's waits) and the MPU-401.
        bool opl2 = std::string(row.profile).find("sb1") != std::string::npos ||
                    std::string(row.profile).find("sb2") != std::string::npos;
        EXPECT_EQ(opl2 ? fm_detect(6, 42) : fm_detect(16, 16), row.fm);
        EXPECT_EQ(mpu_handshake(), row.mpu);
        bool present = row.version != 0;
        EXPECT_EQ(card.reset_polling(1000), present);
        EXPECT_EQ(card.reset_bounded(), present);
        if (!present) {
            shutdown();
            continue;
        }
        card.write(0xE1);
        int major = card.read(), minor = card.read();
        EXPECT_EQ((major << 8) | minor, row.version);
        card.write({0xE0, 0xAA});
        EXPECT_EQ(card.read(), 0x55);

        // The mixer test: 55h written to 22h reads back on the Pro and the 16.
        int saved = card.mixer(0x22);
        card.mixer(0x22, 0x55);
        EXPECT_EQ(card.mixer(0x22) == 0x55, row.mixer);
        card.mixer(0x22, std::uint8_t(saved));

        // F2h and a silent 80h block interrupt on the card's line only.
        IrqWatch watch;
        watch.install(card);
        card.write(0xF2);
        EXPECT_EQ(watch.wait(card, 50000), row.irq >= 0);
        if (row.irq >= 0) {
            EXPECT_EQ(watch.fired[std::size_t(row.irq)], 1);
        }
        watch.fired = {};
        card.write({0x80, 3, 0});
        EXPECT_EQ(watch.wait(card, 50000), row.irq >= 0);
        if (row.irq >= 0) {
            EXPECT_EQ(watch.fired[std::size_t(row.irq)], watch.total());
        }

        // 24h fills a marker through the card's channel only.
        for (int ch : {0, 1, 3}) {
            SCOPED_TRACE(ch);
            const std::uint32_t spot = 0x31000;
            mem_write32(spot, 0x12345678);
            dma_program(ch, 0x44, spot, 4);
            card.write({0x40, 256 - 1000000 / 16000});
            card.write({0x24, 3, 0});
            bool changed = false;
            for (int i = 0; i < 50000 && !changed; ++i) {
                changed = mem_read32(spot) != 0x12345678;
                inp(card.base + 0x0E);
            }
            EXPECT_EQ(changed, ch == row.dma);
            if (changed) {
            EXPECT_EQ(mem_read8(spot), 0x80);
        }
            outp(0x0A, std::uint8_t(ch | 4));
            card.reset_polling(1000);
        }
        shutdown();
    }
}

// --- what is heard ---

struct Played {
    Time at;
    std::int16_t l, r;
};

struct SoundBlasterPlay : ::testing::Test {
    Card card;
    IrqWatch irqs;
    std::vector<Played> played;

    void boot(const std::string& profile) {
        test::boot_with(profile);
        irqs.install(card);
        sound_blaster()->tap = [this](Time t, std::int16_t l, std::int16_t r) { played.push_back({t, l, r}); };
        ASSERT_TRUE(card.reset_polling(1000));
        card.write(0xD1);
    }
    void TearDown() override { shutdown(); }
    static void fill(std::uint32_t at, std::size_t n, int step) {
        for (std::size_t i = 0; i < n; ++i) mem_write8(at + std::uint32_t(i), std::uint8_t(0x80 + int(i) * step));
    }
    std::vector<std::int16_t> capture() {
        audio_flush(now());
        return audio_captured();
    }
};

TEST_F(SoundBlasterPlay, SingleCycleBlockPlaysItsBytesAtTheTimeConstantRate) {
    boot("sound=sb16");
    const std::uint32_t buf = 0x20000;
    const int n = 300;
    fill(buf, n, 0);
    for (int i = 0; i < n; ++i) mem_write8(buf + std::uint32_t(i), std::uint8_t(i % 2 ? 0xC0 : 0x40));
    dma_program(1, 0x48, buf, n);
    card.write({0x40, 211, 0x14, (n - 1) & 0xFF, (n - 1) >> 8});
    Time start = now();
    test::run_for(40 * ns_per_ms);
    ASSERT_EQ(played.size(), std::size_t(n));
    EXPECT_EQ(irqs.total(), 1);
    // 1,000,000 / (256 - 211) = 22,222 Hz: 45 us apart.
    EXPECT_EQ(played[1].at - played[0].at, 45 * ns_per_us);
    EXPECT_EQ(played.back().at - start, n * 45 * ns_per_us);
    EXPECT_EQ(played[0].l, (0x40 - 0x80) * 256);
    EXPECT_EQ(played[1].r, (0xC0 - 0x80) * 256);
    // In the mix: about 595 frames of sound, then silence.
    auto out = capture();
    std::size_t loud = 0, last_loud = 0;
    for (std::size_t i = 0; i < out.size() / 2; ++i)
        if (out[i * 2] != 0) ++loud, last_loud = i;
    EXPECT_NEAR(double(loud), n * 44100.0 / 22222.2, 2.0);
    EXPECT_LT(last_loud + 10, out.size() / 2);
    EXPECT_EQ(dma_count(1), 0xFFFF);
}

TEST_F(SoundBlasterPlay, AutoInitWrapsAndStopsWhereAsked) {
    boot("sound=sbpro");
    const std::uint32_t buf = 0x20000;
    fill(buf, 200, 1);
    dma_program(1, 0x58, buf, 200);
    card.write({0x40, 256 - 50, 0x48, 99, 0, 0x1C});  // 20 kHz, blocks of 100
    test::run_for(22 * ns_per_ms);                   // 440 frames: four blocks and a bit
    EXPECT_EQ(irqs.total(), 4);
    ASSERT_GE(played.size(), 440u);
    for (std::size_t i = 0; i < 440; ++i) ASSERT_EQ(played[i].l, level_of(int(i % 200))) << i;

    // Pause: the position holds; continue: it goes on from the next byte.
    card.write(0xD0);
    std::size_t at_pause = played.size();
    std::uint16_t count_at_pause = dma_count(1);
    test::run_for(10 * ns_per_ms);
    EXPECT_EQ(played.size(), at_pause);
    EXPECT_EQ(dma_count(1), count_at_pause);
    card.write(0xD4);
    test::run_for(1 * ns_per_ms);
    ASSERT_GT(played.size(), at_pause);
    EXPECT_EQ(played[at_pause].l, level_of(int(at_pause % 200)));

    // Exit auto-init: the block in progress ends with its interrupt, then
    // nothing more.
    int before = irqs.total();
    card.write(0xDA);
    test::run_for(30 * ns_per_ms);
    EXPECT_EQ(irqs.total(), before + 1);
    EXPECT_EQ(played.size() % 100, 0u);
}

TEST_F(SoundBlasterPlay, SixteenBitStereoComesOutSampleForSample) {
    boot("sound=sb16");
    const std::uint32_t buf = 0x40000;  // 16-bit channel 5: word addresses in a 128 KB page
    const int frames = 512;
    for (int i = 0; i < frames; ++i) {
        mem_write16(buf + std::uint32_t(i) * 4, std::uint16_t(i * 37 - 9000));
        mem_write16(buf + std::uint32_t(i) * 4 + 2, std::uint16_t(-i * 41 + 7000));
    }
    dma_program(5, 0x58, buf, frames * 2);
    card.write({0x41, 44100 >> 8, 44100 & 0xFF, 0xB6, 0x30, (frames * 2 - 1) & 0xFF, (frames * 2 - 1) >> 8});
    test::run_for(30 * ns_per_ms);
    card.write(0xD9);
    test::run_for(20 * ns_per_ms);
    auto out = capture();
    // Find the first frame and compare every one after it.
    std::size_t first = 0;
    while (first < out.size() / 2 && out[first * 2] == 0 && out[first * 2 + 1] == 0) ++first;
    ASSERT_LT(first + 2 * frames, out.size() / 2);
    for (int i = 0; i < 2 * frames; ++i) {
        ASSERT_EQ(out[(first + std::size_t(i)) * 2], std::int16_t((i % frames) * 37 - 9000)) << i;
        ASSERT_EQ(out[(first + std::size_t(i)) * 2 + 1], std::int16_t(-(i % frames) * 41 + 7000)) << i;
    }
    EXPECT_EQ(irqs.total(), 3);
}

TEST_F(SoundBlasterPlay, SpeakerAndVolumesShapeWhatIsHeard) {
    struct Case {
        const char* name;
        bool speaker;
        int master;  // 22h, -1 left as it is
        bool heard;
    };
    for (Case c : {Case{"speaker on", true, -1, true}, Case{"speaker off", false, -1, false},
                   Case{"master at 0", true, 0x00, false}, Case{"master halfway", true, 0x99, true}}) {
        SCOPED_TRACE(c.name);
        played.clear();
        boot("sound=sbpro");
        if (!c.speaker) card.write(0xD3);
        if (c.master >= 0) card.mixer(0x22, std::uint8_t(c.master));
        fill(0x20000, 100, 0);
        for (int i = 0; i < 100; ++i) mem_write8(0x20000 + std::uint32_t(i), 0xF0);
        dma_program(1, 0x48, 0x20000, 100);
        card.write({0x40, 211, 0x14, 99, 0});
        test::run_for(10 * ns_per_ms);
        ASSERT_EQ(played.size(), 100u);
        int level = played[50].l;
        if (!c.heard) {
            EXPECT_EQ(level, 0);
        } else if (c.master < 0) {
            EXPECT_EQ(level, (0xF0 - 0x80) * 256);
        } else {
            EXPECT_LT(level, (0xF0 - 0x80) * 256 / 2);
        }
        if (c.heard) {
            EXPECT_GT(level, 0);
        }
        shutdown();
    }
}

TEST_F(SoundBlasterPlay, CountReadMidBlockAndBuffersAcrossAPage) {
    boot("sound=sb16");
    // A buffer whose end crosses 30000h wraps to the page's start, as the
    // chip's address does.
    const std::uint32_t buf = 0x2FF00;
    fill(buf, 256, 1);
    mem_write8(0x20000, 0x11);
    mem_write8(0x30000, 0x99);
    dma_program(1, 0x48, buf, 300);
    card.write({0x40, 256 - 100, 0x14, 299 & 0xFF, 299 >> 8});  // 10 kHz
    test::run_for(100 * ns_per_us * 50 + 50 * ns_per_us);
    EXPECT_EQ(dma_count(1), 299 - 50);
    test::run_for(40 * ns_per_ms);
    ASSERT_EQ(played.size(), 300u);
    EXPECT_EQ(played[255].l, level_of(255));
    EXPECT_EQ(played[256].l, (0x11 - 0x80) * 256);
}

TEST_F(SoundBlasterPlay, CommandsAndMixerIndexesItDoesNotKnowChangeNothing) {
    boot("sound=sbpro");
    // A 16-bit command on the Pro takes its three arguments and nothing
    // plays; an unknown mixer index neither sticks nor disturbs the others.
    card.write({0xB6, 0x30, 0xFF, 0x00});
    card.write({0xE1});
    EXPECT_EQ(card.read(), 3);
    EXPECT_EQ(card.read(), 2);
    int master = card.mixer(0x22);
    card.mixer(0x99, 0x12);
    EXPECT_EQ(card.mixer(0x99), 0xFF);
    EXPECT_EQ(card.mixer(0x22), master);
    test::run_for(10 * ns_per_ms);
    EXPECT_TRUE(played.empty());
    EXPECT_EQ(irqs.total(), 0);
}

}  // namespace
}  // namespace pc
