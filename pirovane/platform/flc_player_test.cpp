// The animation player on the 640 by 480 screen: every frame our writer
// makes decodes to its picture and palette, single and double buffered;
// pacing; a click stops the play; looping; damaged frames end it with -4.
#include "pirovane/platform/flc_player.h"

#include <cstring>

#include "pc/video/vga.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/events.h"
#include "pirovane/testing/platform_fixture.h"
#include "pirovane/platform/platform_state.h"
#include "sampledata/pirovane/flc_writer.h"
#include "sampledata/pirovane/intro_art.h"

namespace pirovane {
namespace {

using Bytes = std::vector<std::uint8_t>;
// The width is even. The odd-width case passes W + 1, which is 41, so that a row ends in a single
// pixel outside the two-pixel words.
constexpr int W = 40, H = 30;

// Frames that exercise every chunk the writer makes: a byte-run start with
// colours, word and byte deltas (an odd width gives the last-pixel words),
// a palette change alone, and a frame with no change at all.
pvdata::Animation sample(int width = W, bool fli = false) {
    pvdata::Animation a;
    a.width = width;
    a.height = H;
    a.fli = fli;
    a.speed = fli ? 5 : 30;
    // Every value stays below 64, the range of the DAC's 6-bit components, so a palette can later
    // be compared with the DAC byte for byte.
    Bytes palette(768);
    for (int i = 0; i < 768; ++i) palette[std::size_t(i)] = std::uint8_t((i * 5) % 64);
    for (int f = 0; f < 6; ++f) {
        pvdata::AnimationFrame fr;
        fr.pixels.resize(std::size_t(width * H));
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < width; ++x) {
                // Each later rule overwrites the earlier ones. The background holds 1 to 5. The
                // block is 8 pixels wide and 14 rows high and moves 5 pixels a frame: in frame 1
                // it covers columns 6 to 13 in colour 41, in frame 2 columns 11 to 18 in colour
                // 42.
                int v = (x / 4 + y / 3) % 5 + 1;
                if (f >= 1 && x > f * 5 && x < f * 5 + 9 && y > 5 && y < 20) v = 40 + f;   // a moving block
                if (f >= 2 && y == 25) v = 7;                                                // a line
                if (f == 4 && x == width - 1) v = 90;                                         // the last column
                fr.pixels[std::size_t(y * width + x)] = std::uint8_t(v);
            }
        // Frame 5 is not in the list yet, so back() is frame 4, its last column included. What the
        // loop drew for frame 5 is thrown away.
        if (f == 5) fr.pixels = a.frames.back().pixels;  // nothing changes
        if (f == 0 || f == 3) {
            // The first component of colour 41 goes from 39, which is (123 * 5) % 64, to 63.
            // Frames other than 0 and 3 keep an empty palette, meaning that the colours stay as
            // they were.
            if (f == 3) palette[3 * 41] = 63;
            fr.palette = palette;
        }
        fr.delta = f % 2 ? pvdata::Delta::word : pvdata::Delta::byte;
        a.frames.push_back(fr);
    }
    return a;
}

// record appends to both lists in one call, so entry i of each belongs to the same decoded frame.
struct Seen {
    std::vector<Bytes> frames, palettes;
};
// An FlcCallback is a plain function pointer with no slot for test data, so record finds the
// running test's results through this global. It must point at a live Seen before a frame reaches
// stage 1.
Seen* seen = nullptr;
// The frame before whose decoding record posts a click. Frames count from 0, so -1 matches none.
int stop_after = -1;

// The click is posted at stage 0, yet that frame is still decoded and captured at stage 1, because
// the play notices input only while it waits. The picture is read back from the screen position
// held in the player, so a test may move x and y before playing.
void record(FlcPlayer* p, int frame, int stage) {
    if (stage == 0 && frame == stop_after) event_post(nullptr, 2, 0, 0);
    if (stage != 1) return;
    Bytes px(std::size_t(flc_width(p) * flc_height(p)));
    video_driver_get_image(p->x, p->y, px.data(), flc_width(p), flc_height(p));
    seen->frames.push_back(px);
    seen->palettes.push_back(Bytes(pc::vga()->dac.begin(), pc::vga()->dac.end()));
}

struct FlcPlayerTest : testing::PlatformFixture {
    Seen got;
    void SetUp() override {
        PlatformFixture::SetUp();
        video_open(12);
        input_init(input_timer, 0);
        // Each test runs in a fixture object of its own, so the pointer has to be set again every
        // time, and stop_after must lose what an earlier test left in it.
        seen = &got;
        stop_after = -1;
    }
    // A failed ASSERT leaves a test before its flc_close, so streams may still be open here. They
    // are closed and released before the base fixture takes down the platform they belong to.
    void TearDown() override {
        while (platform.streams.open) mem_delete(stream_close(platform.streams.open));
        PlatformFixture::TearDown();
    }
    // The palette each frame shows, as the DAC holds it (6-bit).
    static std::vector<Bytes> palettes_of(const pvdata::Animation& a) {
        std::vector<Bytes> out;
        Bytes now;
        for (const auto& f : a.frames) {
            // An empty palette repeats the last one given. For sample() this yields frame 0's
            // palette for frames 0 to 2 and frame 3's for frames 3 to 5.
            if (!f.palette.empty()) now = f.palette;
            out.push_back(now);
        }
        return out;
    }
};

TEST_F(FlcPlayerTest, EveryFrameDecodesToItsPictureAndPalette) {
    struct Case {
        const char* what;
        int width;
        bool fli, packed;
        int flags;
    } cases[] = {
        {"FLC", W, false, false, 0},
        {"FLC with an odd width", W + 1, false, false, 0},
        {"FLI", W, true, false, 0},
        {"packed", W, false, true, 0},
        {"double buffered", W, false, false, flc_double_buffer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The assignment empties the lists in place, so seen still points at the right object and
        // no pictures carry over from the previous case.
        got = Seen{};
        pvdata::Animation a = sample(c.width, c.fli);
        Bytes file = pvdata::animation_file(a);
        put_file("GAME/ANIM.FLC", c.packed ? pvdata::packed_stream(file) : file);
        FlcPlayer p;
        ASSERT_EQ(flc_open(&p, "ANIM.FLC", 250000, 500000, c.packed, c.flags), 0);
        // A position away from the corner shows that the decoder adds x and y to what it draws.
        // The double-buffered case keeps the position flc_open gave it.
        if (!c.flags) {
            p.x = 100;
            p.y = 60;
        }
        EXPECT_EQ(flc_play(&p, record, 1, 0), 0);
        flc_close(&p);
        // The counts must match before the loop indexes both lists with the same i.
        ASSERT_EQ(got.frames.size(), a.frames.size());
        std::vector<Bytes> palettes = palettes_of(a);
        for (std::size_t i = 0; i < a.frames.size(); ++i) {
            EXPECT_EQ(got.frames[i], a.frames[i].pixels) << "frame " << i;
            EXPECT_EQ(got.palettes[i], palettes[i]) << "frame " << i;
        }
    }
}

TEST_F(FlcPlayerTest, TheIntroDecodesToWhatWasDrawn) {
    pvdata::Animation a = pvdata::intro_animation();
    put_file("GAME/vuq-117.flc", pvdata::animation_file(a));
    FlcPlayer p;
    // As the intro opens it: unpacked, single buffered, centred.
    ASSERT_EQ(flc_open(&p, "vuq-117.flc", 250000, 500000, 0, 0), 0);
    flc_center(&p);
    // On the 640 by 480 screen these are the margins of a 320 by 200 picture: (640 - 320) / 2 and
    // (480 - 200) / 2.
    EXPECT_EQ(p.x, 160);
    EXPECT_EQ(p.y, 140);
    got = Seen{};
    EXPECT_EQ(flc_play(&p, record, 1, 0), 0);
    flc_close(&p);
    ASSERT_EQ(got.frames.size(), a.frames.size());
    std::vector<Bytes> palettes = palettes_of(a);
    for (std::size_t i = 0; i < a.frames.size(); ++i) {
        ASSERT_EQ(got.frames[i], a.frames[i].pixels) << "frame " << i;
        ASSERT_EQ(got.palettes[i], palettes[i]) << "frame " << i;
    }
}

TEST_F(FlcPlayerTest, FramesTakeTheirTimeAndAClickStops) {
    // want is in timer ticks per frame. With ticks 0 the file's speed decides, and 71 ms comes to
    // 7 whole ticks just as 30 ms comes to 3. A positive ticks overrides the file.
    struct Case {
        bool fli;
        int ticks, want;
    } cases[] = {
        {true, 0, 7},    // FLI speed 5: 71 ms
        {false, 0, 3},   // FLC speed 30 ms
        {false, 5, 5},   // the caller's pace
    };
    for (const Case& c : cases) {
        pvdata::Animation a = sample(W, c.fli);
        put_file("GAME/ANIM.FLC", pvdata::animation_file(a));
        FlcPlayer p;
        ASSERT_EQ(flc_open(&p, "ANIM.FLC", 250000, 500000, 0, 0), 0);
        // The count starts after flc_open, so only the play is measured: 42, 18 and 30 ticks for
        // the three cases.
        std::uint32_t start = platform.timer_ticks;
        EXPECT_EQ(flc_play(&p, nullptr, c.ticks, 0), 0);
        // Six frames, the empty last one included.
        EXPECT_EQ(platform.timer_ticks - start, std::uint32_t(6 * c.want)) << c.fli << " " << c.ticks;
        flc_close(&p);
    }

    // A click during the third frame's wait.
    put_file("GAME/ANIM.FLC", pvdata::animation_file(sample()));
    FlcPlayer p;
    ASSERT_EQ(flc_open(&p, "ANIM.FLC", 250000, 500000, 0, 0), 0);
    got = Seen{};
    // record posts the click before frame 2 is decoded. Frames 0, 1 and 2 are therefore captured,
    // and the wait after frame 2 returns flc_stopped.
    stop_after = 2;
    EXPECT_EQ(flc_play(&p, record, 2, 0), flc_stopped);
    EXPECT_EQ(got.frames.size(), 3u);
    flc_close(&p);
}

TEST_F(FlcPlayerTest, LoopingRepeatsTheFramesAfterTheFirst) {
    for (bool packed : {true, false}) {
        SCOPED_TRACE(packed);
        // A loop's last frame leads back to the first, so that the deltas
        // after it apply again.
        pvdata::Animation a = sample();
        a.frames.push_back(a.frames[0]);
        // The closing frame has number 6 and brings back the first picture but no colours, so
        // frame 3's palette stays in force through the next round. That is why only pictures are
        // compared below.
        a.frames.back().palette.clear();
        Bytes file = pvdata::animation_file(a);
        put_file("GAME/ANIM.FLC", packed ? pvdata::packed_stream(file) : file);
        FlcPlayer p;
        ASSERT_EQ(flc_open(&p, "ANIM.FLC", 250000, 500000, packed, 0), 0);
        got = Seen{};
        std::vector<int> order;
        // A lambda converts to a function pointer only if it captures nothing. The static pointer
        // gives it access to the local list, and is set anew in each round because order is a new
        // object.
        static std::vector<int>* frames_seen;
        frames_seen = &order;
        stop_after = -1;
        auto count = [](FlcPlayer* pl, int frame, int stage) {
            if (stage == 0) frames_seen->push_back(frame);
            // Message 200 is a key press, the other way to stop. The 15th start is 7 frames of the
            // first round, 6 of the second and 2 of the third, which makes it frame 2.
            if (stage == 0 && frames_seen->size() == 15) event_post(nullptr, 200, 0, 0);
            record(pl, frame, stage);
        };
        EXPECT_EQ(flc_play(&p, count, 1, 1), flc_stopped);
        EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6, 1, 2}));
        // The frames after the first come round as they were.
        ASSERT_EQ(got.frames.size(), 15u);
        for (std::size_t k = 7; k < 15; ++k) EXPECT_EQ(got.frames[k], a.frames[std::size_t(order[k])].pixels) << k;
        flc_close(&p);
    }
}

TEST_F(FlcPlayerTest, DamagedFilesAndFramesAreRefused) {
    pvdata::Animation a = sample();
    Bytes good = pvdata::animation_file(a);
    // The first frame follows the 128-byte header and starts with its own size, low byte first.
    // Two bytes are enough for this small picture, and adding them gives the start of the second
    // frame.
    std::size_t first = 128, second = first + (good[first] | good[first + 1] << 8);
    auto with = [&](auto change) {
        Bytes f = good;
        change(f);
        return f;
    };
    // The undamaged first frame has to play before the frame under test is reached, so a bad
    // result can only come from the latter.
    auto frame_after_first = [&](Bytes frame) {
        Bytes f(good.begin(), good.begin() + long(second));
        f.insert(f.end(), frame.begin(), frame.end());
        f[6] = 2;  // two frames
        return f;
    };
    // Only the chunk's size field is falsified, while the frame around it keeps its true length of
    // 22 bytes: a 16-byte header and a 6-byte chunk header. Sizes 0 and 4 are too small for the
    // chunk header, and 200 runs past the frame.
    auto chunk_sized = [&](std::uint32_t size) {
        Bytes c = pvdata::chunk(13, {});
        c[0] = std::uint8_t(size);
        c[1] = std::uint8_t(size >> 8);
        return pvdata::frame_of({c});
    };
    // play is looked at only when open is 0. In the cut byte run, 0x85 announces 123 literal
    // pixels (256 - 133) but two follow; the cut word delta announces five words and has none.
    struct Case {
        const char* what;
        Bytes file;
        int open, play;
    } cases[] = {
        {"not an animation", with([](Bytes& f) { f[4] = 0x34; }), flc_cannot_open, 0},
        {"shorter than its header", Bytes(good.begin(), good.begin() + 100), flc_cannot_open, 0},
        {"a frame without its magic", with([&](Bytes& f) { f[first + 4] = 0; }), 0, flc_bad_frame},
        {"a frame smaller than its header", with([&](Bytes& f) { f[first] = 8, f[first + 1] = 0, f[first + 2] = 0; }), 0,
         flc_bad_frame},
        {"a frame larger than the stream holds", with([&](Bytes& f) { f[first + 3] = 0x7F; }), 0, flc_bad_frame},
        {"the file ends inside a frame", Bytes(good.begin(), good.begin() + long(second) + 30), 0, flc_bad_frame},
        {"a chunk of size 0", frame_after_first(chunk_sized(0)), 0, flc_bad_frame},
        {"a chunk smaller than its header", frame_after_first(chunk_sized(4)), 0, flc_bad_frame},
        {"a chunk past its frame", frame_after_first(chunk_sized(200)), 0, flc_bad_frame},
        {"a byte run cut short", frame_after_first(pvdata::frame_of({pvdata::chunk(15, {0, 0x85, 1, 2})})), 0,
         flc_bad_frame},
        {"a word delta cut short", frame_after_first(pvdata::frame_of({pvdata::chunk(7, {3, 0, 1, 0, 0, 5})})), 0,
         flc_bad_frame},
        {"a copy chunk too small", frame_after_first(pvdata::frame_of({pvdata::chunk(16, Bytes(10, 3))})), 0,
         flc_bad_frame},
        {"a copy chunk of a picture larger than a count holds", [&] {
             // 65535 * 65535 is 4294836225, beyond a signed 32-bit count. Wrapped round it would
             // be -131071, and a chunk of 10 bytes would then seem large enough.
             Bytes f(good.begin(), good.begin() + long(first));
             Bytes frame = pvdata::frame_of({pvdata::chunk(16, Bytes(10, 3))});
             f.insert(f.end(), frame.begin(), frame.end());
             f[6] = 1;
             f[8] = f[9] = f[10] = f[11] = 0xFF;  // 65535 by 65535
             return f;
         }(),
         0, flc_bad_frame},
        {"an unknown chunk is passed over", frame_after_first(pvdata::frame_of({pvdata::chunk(99, Bytes(10, 3))})), 0,
         0},
        {"a word with top bits 01 is passed over",
         frame_after_first(pvdata::frame_of({pvdata::chunk(7, {1, 0, 0, 0x40, 0, 0})})), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put_file("GAME/BAD.FLC", c.file);
        FlcPlayer p;
        int opened = flc_open(&p, "BAD.FLC", 50000, 500000, 0, 0);
        EXPECT_EQ(opened, c.open);
        // The player is played and closed only after a successful open.
        if (opened == 0) {
            p.x = 10;
            p.y = 10;
            EXPECT_EQ(flc_play(&p, nullptr, 1, 0), c.play);
            flc_close(&p);
        }
    }
    FlcPlayer p;
    EXPECT_EQ(flc_open(&p, "NONE.FLC", 50000, 500000, 0, 0), flc_cannot_open);
}

}  // namespace
}  // namespace pirovane
