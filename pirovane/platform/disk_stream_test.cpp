// Disk streams: the measured rate, reading at open, bytes handed out whole
// across the ring's end, the end of a file, looping, and packed data.
#include "pirovane/platform/disk_stream.h"

#include "pirovane/platform/events.h"
#include "pirovane/testing/platform_fixture.h"
#include "pirovane/platform/platform_state.h"
#include "sampledata/pirovane/flc_writer.h"

namespace pirovane {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct DiskStreamTest : testing::PlatformFixture {
    void SetUp() override {
        PlatformFixture::SetUp();
        start();
    }
    void start() {
        input_init(input_timer, 0);
        platform.streams = StreamShared{};
    }
    void TearDown() override {
        while (platform.streams.open) mem_delete(stream_close(platform.streams.open));
        PlatformFixture::TearDown();
    }
    static Bytes counting(std::size_t n) {
        Bytes b(n);
        for (std::size_t i = 0; i < n; ++i) b[i] = std::uint8_t(i * 7 + i / 251);
        return b;
    }
    // Reads the whole stream in pieces of `piece`, checking each against
    // the data.
    static void read_all(DiskStream* s, const Bytes& want, int piece) {
        for (std::size_t at = 0; at < want.size();) {
            int n = int(std::min<std::size_t>(std::size_t(piece), want.size() - at));
            const std::uint8_t* p = stream_peek(s, n, 0);
            ASSERT_NE(p, nullptr) << "at " << at;
            ASSERT_EQ(Bytes(p, p + n), Bytes(want.begin() + long(at), want.begin() + long(at) + n)) << "at " << at;
            stream_consume(s, n, 0);
            at += std::size_t(n);
        }
    }
};

TEST_F(DiskStreamTest, TheRateIsMeasuredOnTheIntroFileAndRoundedToTheTable) {
    struct Case {
        const char* settings;
        bool file;
        int want;
    } cases[] = {
        {"", false, 1500},                       // no INTRO.C13
        {"dos.read_rate=450000", true, 4500},    // 4,500 bytes a tick
        {"dos.read_rate=80000", true, 1500},     // slower than the table's floor
        {"dos.read_rate=2000000", true, 9000},   // faster than its top
        {"dos.read_rate=0", true, 9000},         // the whole file at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        boot(c.settings);
        start();
        if (c.file) put_file("INTRO.C13", Bytes(1200000, 1));
        // In the start directory (C:\), not the game's.
        EXPECT_EQ(stream_calibrate("INTRO.C13"), c.want);
    }
}

TEST_F(DiskStreamTest, AShortFileIsReadWholeAtOpenAndItsEndGivesNull) {
    Bytes data = counting(700);  // less than a tick's 1,500 bytes
    put_file("GAME/SHORT.DAT", data);
    DiskStream* s = stream_open("SHORT.DAT", 4096, 256, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->rate, 700);
    const std::uint8_t* p = stream_peek(s, 700, stream_no_wait);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Bytes(p, p + 700), data);
    EXPECT_EQ(stream_peek(s, 701, 0), nullptr);  // past the end: nothing, at once
    stream_consume(s, 700, 0);
    EXPECT_EQ(stream_peek(s, 1, 0), nullptr);
    EXPECT_EQ(stream_open("NONE.DAT", 4096, 256, 0), nullptr);
}

TEST_F(DiskStreamTest, PeeksAcrossTheRingsEndAreWholeAndLoopingStartsOver) {
    Bytes data = counting(40000);
    put_file("GAME/LONG.DAT", data);
    // A ring of 10,000 bytes turned four times by pieces of 3,000 and 1,777.
    for (int piece : {3000, 1777}) {
        DiskStream* s = stream_open("LONG.DAT", 10000, 3000, 0);
        ASSERT_NE(s, nullptr);
        read_all(s, data, piece);
        EXPECT_EQ(stream_peek(s, 1, 0), nullptr);
        mem_delete(stream_close(s));
    }
    DiskStream* s = stream_open("LONG.DAT", 10000, 3000, stream_loop);
    Bytes twice = data;
    twice.insert(twice.end(), data.begin(), data.end());
    read_all(s, twice, 2999);
    // More than the ring holds whole is refused rather than overrun.
    EXPECT_EQ(stream_peek(s, 10000 + 3513, 0), nullptr);
}

TEST_F(DiskStreamTest, ReadingKeepsToTheCreditOfEachTick) {
    put_file("GAME/PACE.DAT", counting(200000));
    DiskStream* s = stream_open("PACE.DAT", 100000, 1000, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->rate, 1500);
    std::int32_t left = s->to_read;
    // 100 ticks earn 150,000 bytes, read in 8,192-byte steps: the ring's
    // 100,000 bytes fill after 67 ticks and the rest waits.
    std::uint32_t start = platform.timer_ticks;
    while (platform.timer_ticks - start < 30) {
        NORMAL* w;
        int m, a, b;
        event_get(&w, &m, &a, &b);
    }
    std::int32_t read = left - s->to_read;
    EXPECT_GE(read, 29 * 1500 - 8192);
    EXPECT_LE(read, 31 * 1500);
    EXPECT_EQ(read % 8192, 0);
    stream_add_credit(s, 500000);
    EXPECT_EQ(s->ring_bytes, 100000);  // full, never past the read position
}

TEST_F(DiskStreamTest, PackedStreamsUnpackThroughTheirWindow) {
    // Long enough to move the window several times, with repeats to refer
    // back to and blocks ending inside groups.
    Bytes data;
    for (int i = 0; i < 60000; ++i) data.push_back(std::uint8_t(i % 300 < 150 ? i / 7 : unsigned(i) * unsigned(i) >> 5));
    for (std::size_t block : {std::size_t(16384), std::size_t(1000), std::size_t(37)}) {
        SCOPED_TRACE(block);
        put_file("GAME/PACKED.DAT", pvdata::packed_stream(data, block));
        DiskStream* s = stream_open("PACKED.DAT", 20000, 5000, stream_packed);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->unpacked_length, 60000);
        read_all(s, data, 4321);
        EXPECT_EQ(stream_peek(s, 1, 0), nullptr);
        mem_delete(stream_close(s));
    }
}

TEST_F(DiskStreamTest, APackedLengthPastASignedCountIsRefused) {
    for (std::uint32_t length : {0x80000000u, 0x80000D74u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(length);
        Bytes f = {std::uint8_t(length), std::uint8_t(length >> 8), std::uint8_t(length >> 16), std::uint8_t(length >> 24)};
        f.insert(f.end(), 64, 0);
        put_file("GAME/HUGE.DAT", f);
        EXPECT_EQ(stream_open("HUGE.DAT", 4096, 200, stream_packed), nullptr);
    }
}

TEST_F(DiskStreamTest, PackedItemsByHand) {
    auto packed = [](std::uint32_t length, Bytes groups) {
        Bytes f = {std::uint8_t(length), std::uint8_t(length >> 8), 0, 0};
        f.insert(f.end(), groups.begin(), groups.end());
        return f;
    };
    struct Case {
        const char* what;
        Bytes file;
        Bytes want;  // empty: the stream fails
    } cases[] = {
        // 'A', then distance 1 length 9, then the block's end.
        {"distance 1 repeats", packed(10, {0x01, 'A', (1 << 3) | 7, 0, 0, 0}), Bytes(10, 'A')},
        // A block ends after one item; the next group starts right after
        // the end word.
        {"block ends inside a group", packed(3, {0x01, 'x', 0, 0, 0xFF, 'y', 'z', 0, 0, 0, 0, 0, 0, 0}), {'x', 'y', 'z'}},
        {"reference before the data", packed(4, {0x01, 'q', (2 << 3) | 1, 0}), {}},
        {"group cut by the file's end", packed(2, {0x03, 'q'}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put_file("GAME/HAND.DAT", c.file);
        DiskStream* s = stream_open("HAND.DAT", 4096, 200, stream_packed);
        ASSERT_NE(s, nullptr);
        std::int32_t n = c.want.empty() ? std::int32_t(c.file[0]) : std::int32_t(c.want.size());
        const std::uint8_t* p = stream_peek(s, n, 0);
        if (c.want.empty()) {
            EXPECT_EQ(p, nullptr);
        } else {
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(Bytes(p, p + n), c.want);
        }
        mem_delete(stream_close(s));
    }
}

}  // namespace
}  // namespace pirovane
