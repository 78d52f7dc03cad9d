#include "zr/lib/bob.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "pc/test_record_image.h"
#include "pc/video/vga.h"
#include "sampledata/zr/bob_writer.h"
#include "zr/lib/files.h"
#include "zr/lib/test_machine.h"
#include "zr/lib/vga_draw.h"
#include "zr/lib/video.h"

namespace zr {
namespace {

using zrdata::Picture8;

// A picture with holes: colour 0 where (x + 2y) % 5 == 0, so every kind has
// skipped and drawn runs in most rows.
Picture8 holed(int w, int h, std::uint8_t base) {
    Picture8 p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.at(x, y) = (x + 2 * y) % 5 == 0 ? 0 : static_cast<std::uint8_t>(base + (x * 3 + y) % 40);
    return p;
}

struct BobTest : LibTest {
    static std::uint8_t page_pixel(int page, int x, int y) {
        std::uint32_t a = pixel_address(page, x, y);
        return pc::vga()->vram[a - video.pages[page & 3].base];
    }
    // The background: a pattern on the background page, copied to pages 0
    // and 1.
    static void fill_pages() {
        for (int page : {0, 1, 2})
            for (int y = 0; y < video.height; ++y)
                for (int x = 0; x < video.width; ++x)
                    pc::vga()->vram[pixel_address(page, x, y) - video.pages[page].base] = background(x, y);
    }
    static std::uint8_t background(int x, int y) { return static_cast<std::uint8_t>(100 + (x / 7 + y / 3) % 50); }

    struct Placed {
        const Picture8* picture;
        int kind;
        int x, y;  // where the image's top-left lands
    };
    // What the work page must show: the background with the pictures over
    // it in order, each clipped to the window.
    static void expect_page(int page, const std::vector<Placed>& placed, const char* what) {
        int wrong = 0;
        for (int y = 0; y < video.height && wrong < 5; ++y)
            for (int x = 0; x < video.width && wrong < 5; ++x) {
                std::uint8_t want = background(x, y);
                bool inside = x >= video.clip_x0 && x <= video.clip_x1 && y >= video.clip_y0 && y <= video.clip_y1;
                for (const Placed& p : placed) {
                    int px = x - p.x, py = y - p.y;
                    if (!inside || px < 0 || py < 0 || px >= p.picture->width || py >= p.picture->height) continue;
                    if (std::uint8_t v = p.picture->at(px, py)) want = v;
                }
                std::uint8_t got = page_pixel(page, x, y);
                if (got != want) {
                    ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << int(got) << ", not " << int(want);
                    ++wrong;
                }
            }
    }

    std::array<DrawEntry, 256> list{};
    std::array<RestoreEntry, 256> restore_a{}, restore_b{};
    void start_table() { init_draw_table(list.data(), 256, draw_mode::record, restore_a.data(), restore_b.data()); }
};

TEST(BobHeader, TheTableReadsTheHeaderFromItsDescription) {
    std::string why;
    EXPECT_TRUE(pc::record_layout_check(bob_header_codec(), &why)) << why;
    auto image = pc::testing::ByteImage{}
                     .u16(0x0102).u16(0x0304).u16(0x0506).u16(0x0708).u16(0x0905)
                     .u16(0xFFF6).u16(0x0B0C).u16(0x0D0E).u16(0xFFF0)
                     .bytes;
    EXPECT_TRUE(pc::testing::record_image_matches(
        bob_header_codec(), image, BobHeader{0x0102, 0x0304, 0x0506, 0x0708, 0x0905, -10, 0x0B0C, 0x0D0E, -16}));
}

// Each kind, inside and across every edge of a clip window smaller than the
// screen, and wholly outside it: the page shows exactly the clipped picture.
TEST_F(BobTest, EachKindDrawsClippedAtEveryEdge) {
    struct Case {
        int mode;
        int kind;
    };
    const Case modes[] = {{0, 1}, {0, 3}, {1, 1}, {1, 3}, {1, 5}};
    const std::array<std::array<int, 2>, 9> positions = {{
        {100, 80},   // inside
        {14, 60},    // across the left edge
        {290, 70},   // across the right edge
        {120, 5},    // across the top edge
        {130, 175},  // across the bottom edge
        {7, 3},      // across two edges at once
        {-60, 80},   // wholly left
        {320, 80},   // wholly right
        {100, 190},  // wholly below
    }};
    Picture8 picture = holed(37, 21, 10);
    for (const Case& c : modes) {
        ASSERT_EQ(Init_vm(c.mode), 0u);
        set_clip_window(16, 10, 303, 189);
        auto image = zrdata::bob_image(picture, c.kind);
        for (auto [x, y] : positions) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << " kind " << c.kind << " at " << x << ", " << y);
            fill_pages();
            start_table();
            list_bob(image.data(), x, y);
            flush_draw_table(0, 0);
            EXPECT_EQ(lib_error, 0u);
            expect_page(video.work, {{&picture, c.kind, x, y}}, "drawn");
            // Outside the window nothing is drawn and nothing is recorded.
            bool outside = x + 36 < 16 || x > 303 || y > 189;
            EXPECT_EQ(draw_table.lists[draw_table.in_use].count, outside ? 0 : 1);
        }
    }
}

// Hot spots move the picture: spot 1 by default, spot 2 when the entry asks
// and the image has one (the kind's bit 1: run images only); asked of an
// image without it, no offset at all.
TEST_F(BobTest, HotSpotsShiftThePicture) {
    ASSERT_EQ(Init_vm(1), 0u);
    Picture8 picture = holed(9, 7, 20);
    auto runs = zrdata::bob_image(picture, bob_kind::runs, {-4, -3, 5, 6});
    auto planes = zrdata::bob_image(picture, bob_kind::planar, {-4, -3, 5, 6});
    fill_pages();
    start_table();
    list_bob(runs.data(), 50, 50, 0);
    list_bob(runs.data(), 150, 50, 1);
    list_bob(planes.data(), 50, 150, 0);
    list_bob(planes.data(), 150, 150, 1);
    flush_draw_table(0, 0);
    expect_page(video.work, {{&picture, 3, 46, 47}, {&picture, 3, 155, 56}, {&picture, 5, 46, 147}, {&picture, 5, 150, 150}},
                "hot spots");
}

// Random frames of random BOBs of every kind on two alternating pages: after
// every flush the page holds the background and this frame's BOBs only, so
// each erase restored exactly what its frame drew.
TEST_F(BobTest, EveryFrameErasesWhatThisPageShowedTwoFlushesAgo) {
    ASSERT_EQ(Init_vm(1), 0u);
    set_clip_window(8, 8, 311, 191);
    std::vector<Picture8> pictures = {holed(16, 8, 1), holed(23, 13, 50), holed(5, 30, 90), holed(40, 9, 130)};
    std::vector<std::vector<std::uint8_t>> images;
    std::vector<std::pair<int, int>> which;  // picture, kind
    for (int p = 0; p < 4; ++p)
        for (int kind : {1, 3, 5}) {
            images.push_back(zrdata::bob_image(pictures[std::size_t(p)], kind));
            which.push_back({p, kind});
        }
    fill_pages();
    start_table();
    std::uint32_t seed = 12345;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % std::uint32_t(n));
    };
    for (int frame = 0; frame < 12; ++frame) {
        std::vector<Placed> placed;
        int count = 1 + next(6);
        for (int i = 0; i < count; ++i) {
            int k = next(static_cast<int>(images.size()));
            int x = next(360) - 30, y = next(240) - 25;
            list_bob(images[std::size_t(k)].data(), x, y);
            placed.push_back({&pictures[std::size_t(which[std::size_t(k)].first)], which[std::size_t(k)].second, x, y});
        }
        flush_draw_table(0, 0);
        ASSERT_EQ(lib_error, 0u);
        expect_page(video.work, placed, "frame");
        flip_page();
    }
}

TEST_F(BobTest, ErrorsStopTheDrawingAndStayInTheErrorWord) {
    struct Case {
        const char* what;
        int mode;
        Picture8 picture;
        int kind;
        int x, y;
        LibErrorCode error;
    };
    const Case cases[] = {
        {"wider than two lines", 1, Picture8(641, 1, 5), 1, 0, 0, err::bob_size},
        {"taller than two screens", 1, Picture8(1, 401, 5), 1, 0, 0, err::bob_size},
        {"x beyond 32000", 1, Picture8(4, 4, 5), 1, 32001, 0, err::bob_coordinates},
        {"x OR y beyond 32000", 1, Picture8(4, 4, 5), 1, 0x4000, 0x3E81, err::bob_coordinates},
        {"y below -32000", 1, Picture8(4, 4, 5), 3, 0, -32001, err::bob_coordinates},
        {"planar image in a chained mode", 0, Picture8(4, 4, 5), 5, 10, 10, err::bob_planar_in_chained},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Init_vm(c.mode), 0u);
        fill_pages();
        lib_error = 0;
        start_table();
        Picture8 dot(3, 3, 77);
        auto bad = zrdata::bob_image(c.picture, c.kind);
        auto good = zrdata::bob_image(dot, 1);
        list_bob(bad.data(), c.x, c.y);
        list_bob(good.data(), 20, 20);  // not drawn after the failing entry
        flush_draw_table(0, 0);
        EXPECT_EQ(lib_error, c.error);
        EXPECT_EQ(page_pixel(video.work, 21, 21), background(21, 21));
    }

    // A header beyond 4096 bytes.
    lib_error = 0;
    auto image = zrdata::bob_image(Picture8(2, 2, 1), 1);
    image[6] = 0x01;
    image[7] = 0x10;  // 4097
    draw_bob(image.data(), 5, 5);
    EXPECT_EQ(lib_error, err::bob_header);
}

TEST_F(BobTest, KindsWithoutPixelsDrawNothingAndRecordNothing) {
    ASSERT_EQ(Init_vm(1), 0u);
    fill_pages();
    for (std::uint16_t kind : {0, 2, 4}) {
        start_table();
        auto image = zrdata::bob_image(Picture8(8, 8, 9), 1);
        image[8] = static_cast<std::uint8_t>(kind);
        list_bob(image.data(), 40, 40);
        flush_draw_table(0, 0);
        EXPECT_EQ(lib_error, 0u);
        EXPECT_EQ(draw_table.lists[draw_table.in_use].count, 0);
        EXPECT_EQ(page_pixel(video.work, 41, 41), background(41, 41));
    }
}

// The list holds 256 entries: a 257th is not written (nothing beyond the
// list changes) and the flush reports the overflow after drawing the 256.
TEST_F(BobTest, A257thEntryIsRefusedAndTheFlushReportsIt) {
    ASSERT_EQ(Init_vm(1), 0u);
    fill_pages();
    std::array<DrawEntry, 257> guarded{};
    guarded[256] = DrawEntry{nullptr, 11, 22, 33};
    init_draw_table(guarded.data(), 256, draw_mode::record, restore_a.data(), restore_b.data());
    auto dot = zrdata::bob_image(Picture8(1, 1, 66), 1);
    for (int i = 0; i < 257; ++i) list_bob(dot.data(), i % 300, i / 300);
    EXPECT_EQ(guarded[256].x, 11);
    EXPECT_EQ(guarded[256].flags, 33);
    flush_draw_table(0, 0);
    EXPECT_EQ(lib_error, err::bob_draw_table);
    EXPECT_EQ(page_pixel(video.work, 255, 0), 66);
    EXPECT_EQ(page_pixel(video.work, 256, 0), background(256, 0));
    EXPECT_EQ(draw_table.current, 0);
}

// Run data that go past the end of the arena stop the image with an error
// instead of reading beyond it.
TEST_F(BobTest, ADamagedImageInTheArenaStopsAtTheArenaEnd) {
    ASSERT_EQ(Init_vm(1), 0u);
    fill_pages();
    for (int kind : {1, 3, 5}) {
        auto image = zrdata::bob_image(holed(20, 10, 3), kind);
        // Planar images draw from their plane images, not from the shape after them.
        std::size_t cut = 5 + (kind == 5 ? zrdata::bob_runs(holed(20, 10, 3)).size() : 0);
        std::vector<std::uint8_t> arena(image.begin(), image.end() - static_cast<std::ptrdiff_t>(cut));
        files.arena_start = arena.data();
        files.arena_end = arena.data() + arena.size();
        lib_error = 0;
        draw_bob(arena.data(), 30, 30);
        EXPECT_EQ(lib_error, err::bob_damaged) << "kind " << kind;
    }
}

// An image in a file cut short stops at its file's end, not at the
// arena's: the file loaded after it is not read as the rest of its pixels.
TEST_F(BobTest, AnImageStopsAtTheEndOfItsFile) {
    ASSERT_EQ(Init_vm(1), 0u);
    fill_pages();
    std::vector<std::uint8_t> arena(4096, 0);
    files.arena_start = files.arena_pointer = arena.data();
    files.arena_end = arena.data() + arena.size();
    for (int kind : {1, 3, 5}) {
        SCOPED_TRACE(kind);
        auto image = zrdata::bob_image(holed(20, 10, 3), kind);
        std::size_t cut = 5 + (kind == 5 ? zrdata::bob_runs(holed(20, 10, 3)).size() : 0);
        write_host_file("CUT.BOB", std::vector<std::uint8_t>(image.begin(), image.end() - std::ptrdiff_t(cut)));
        // What comes after it would make the image whole, were it read.
        write_host_file("NEXT.DAT", std::vector<std::uint8_t>(image.end() - std::ptrdiff_t(cut), image.end()));
        files.arena_pointer = files.arena_start;
        const std::uint8_t* bob = files.arena_pointer;
        ASSERT_EQ(load_file("CUT.BOB", files.arena_pointer, 4096), 0u);
        ASSERT_EQ(load_file("NEXT.DAT", arena.data() + image.size() - cut, 4096), 0u);
        lib_error = 0;
        draw_bob(bob, 30, 30);
        EXPECT_EQ(lib_error, err::bob_damaged);
        EXPECT_EQ(loaded_end(bob), bob + image.size() - cut);
    }
}

TEST(Animation, ListsStepByDurationAndLoopOverTheirLastEntries) {
    // a for 2 ticks, b for 1, c for 2, then back 2 entries (to b).
    const std::int32_t list[] = {10, 2, 20, 1, 30, 2, 0, -2};
    AnimState s;
    std::vector<std::int32_t> seen;
    for (int tick = 0; tick < 9; ++tick) seen.push_back(step_anim(list, s));
    EXPECT_EQ(seen, (std::vector<std::int32_t>{10, 10, 20, 30, 30, 20, 30, 30, 20}));
}

TEST(Boxes, OverlapIsInclusiveAndMarginsShrinkTheFirstBox) {
    EXPECT_EQ(test_box_overlap({0, 0, 10, 10}, {10, 10, 20, 20}), -1);  // one shared pixel
    EXPECT_EQ(test_box_overlap({0, 0, 10, 10}, {11, 0, 20, 10}), 0);
    EXPECT_EQ(test_box_overlap({0, 0, 10, 10}, {0, 11, 10, 20}), 0);
    BobHeader a{0, 10, 10, 18, 1, 0, 0, 0, 0}, b{0, 4, 4, 18, 1, -2, -2, 0, 0};
    // B covers 12..16; A at 0 covers 0..10, or 3..7 with margins of 3.
    EXPECT_EQ(test_bob_overlap(a, 0, 0, b, 14, 14, 0, 0, 0, 0), 0);
    EXPECT_EQ(test_bob_overlap(a, 2, 2, b, 14, 14, 0, 0, 0, 0), -1);
    EXPECT_EQ(test_bob_overlap(a, 5, 5, b, 14, 14, 0, 0, 4, 4), 0);
    EXPECT_EQ(test_bob_overlap(a, 6, 6, b, 14, 14, 3, 3, 0, 0), -1);
}

// The helpers that build the boxes from a position and a size, the second
// with each box's hot spot added.
TEST(Boxes, SizeAndHotSpotHelpersBuildTheirBoxesFromPositions) {
    EXPECT_EQ(test_size_overlap(0, 0, 10, 10, 10, 10, 5, 5), -1);   // corner to corner
    EXPECT_EQ(test_size_overlap(0, 0, 10, 10, 11, 0, 5, 5), 0);
    EXPECT_EQ(test_size_overlap(20, 20, 4, 4, 10, 10, 10, 10), -1);
    // A at 0 with hot spot (8, 8) covers 8..12; B at 20 with (-6, -6) covers 14..18.
    EXPECT_EQ(test_hot_size_overlap(0, 0, 8, 8, 4, 4, 20, 20, -6, -6, 4, 4), 0);
    EXPECT_EQ(test_hot_size_overlap(0, 0, 8, 8, 4, 4, 20, 20, -8, -8, 4, 4), -1);  // B from 12
    EXPECT_EQ(test_hot_size_overlap(0, 0, 0, 0, 4, 4, 20, 20, -6, -6, 4, 4), 0);    // A's spot counts
}

}  // namespace
}  // namespace zr
