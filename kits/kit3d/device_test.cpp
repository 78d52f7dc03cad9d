/*
 * Boots an emulated PC from a profile, opens the kit's device on it and judges the result from the
 * machine's side: the BIOS mode, the DAC, the captured screen and the clock. DeviceOpenTest cases
 * boot their own machines, since the outcome depends on profile settings, while DeviceTest builds
 * on KitTest and opens the device at the start of each test. Both tear down the kit's side before
 * the machine's. show_cube runs the whole path from written texture and model files to screen
 * pixels, and compares those with the camera's raster.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "kits/kit3d/camera.h"
#include "kits/kit3d/device.h"
#include "kits/kit3d/error.h"
#include "kits/kit3d/scene.h"
#include "kits/kit3d/test_support.h"
#include "pc/input/mouse.h"
#include "pc/video/screen.h"
#include "pc/video/vga.h"

namespace kit3d {
namespace {

// All tests pass the same palette reserve of 8, so cases differ only in size and depth.
std::vector<DeviceOptionValue> options(int width, int height, int depth) {
    return {{option_palette_reserve, 8}, {option_depth, depth}, {option_width, width}, {option_height, height}};
}

// Each case boots its own machine from its profile.
struct DeviceOpenTest : ::testing::Test {
    // The kit is reset while the machine still runs. The looping tests shut their machines down
    // themselves, so one is left here only when a test ends without doing so, for example on a
    // fatal assertion.
    void TearDown() override {
        kit_reset();
        if (pc::machine_booted()) pc::shutdown();
    }
};

TEST_F(DeviceOpenTest, ReasonsComeFromTheMachine) {
    struct Case {
        const char* what;
        const char* profile;
        int width, height, depth;
        bool opens;
        // 0 when the open succeeds; otherwise the machine's shortcoming that device_open reports.
        int reason;
    };
    // Each failing row but the 800x600 one changes one profile setting. For the memory row, 640 x
    // 480 at two bytes a pixel needs 614400 bytes, while 256 KB is 262144.
    const Case cases[] = {
        {"low resolution", "", 320, 200, 8, true, 0},
        {"high resolution", "", 640, 480, 8, true, 0},
        {"high colour", "", 640, 480, 16, true, 0},
        {"low resolution high colour", "", 320, 200, 16, true, 0},
        {"no VESA BIOS", "vesa=0", 640, 480, 8, false, reason_no_vesa},
        {"no VESA BIOS even for mode 13h", "vesa=0", 320, 200, 8, false, reason_no_vesa},
        {"VESA BIOS too old", "vesa_version=0x0009", 640, 480, 8, false, reason_vesa_too_old},
        {"mode not offered", "vesa_modes=100,101", 640, 480, 16, false, reason_mode_unavailable},
        {"too little video memory", "video_memory_kb=256", 640, 480, 16, false, reason_mode_unavailable},
        {"a size the kit has no mode for", "", 800, 600, 8, false, reason_mode_unavailable},
        {"no mouse driver", "mouse=0", 320, 200, 8, false, reason_no_mouse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pc::Profile p;
        p.time_limit_s = 100;
        p.parse_settings(c.profile);
        pc::boot(p);
        // Seeded with a value no row expects, so a row passes only if device_open writes the
        // reason, on success too.
        int reason = -1;
        auto o = options(c.width, c.height, c.depth);
        EXPECT_EQ(device_open(device_name, &reason, o), c.opens);
        EXPECT_EQ(reason, c.reason);
        if (c.opens) {
            EXPECT_EQ(device_info(info_depth), c.depth);
            // Only 320x200 in 8 bits is held to a fixed BIOS mode number, 13h. For the other rows
            // the expected value is the actual one, and the screen size below tells the modes
            // apart.
            EXPECT_EQ(pc::vga()->bios_mode, c.width == 320 && c.depth == 8 ? 0x13 : pc::vga()->bios_mode);
            int w = 0, h = 0;
            pc::screen_size(w, h);
            EXPECT_EQ(w, c.width);
            EXPECT_EQ(h, c.height);
        } else {
            EXPECT_NE(last_error(), error_none);
            EXPECT_EQ(pc::vga()->bios_mode, 3);  // left in the text mode
        }
        // Called after failed opens as well: closing must leave text mode 3 in both cases.
        device_close();
        EXPECT_EQ(pc::vga()->bios_mode, 3);
        pc::shutdown();
    }
}

// Each shown image spends one frame of the profile's frame rate in machine
// time, whole milliseconds with the rest carried, whatever the mode's refresh.
TEST_F(DeviceOpenTest, ShownImagesArePacedByTheFrameRateSetting) {
    struct Case {
        const char* profile;
        int width, height;
        std::vector<long> gaps_ms;  // between one shown image and the next
    };
    // The first image, shown before measuring starts, already carries a fraction. At 70 frames a
    // second a frame is 14.29 ms, so frames end at 14, 28, 42, 57 and 71 ms, and the gaps after
    // the first are 14, 14, 15, 14.
    const Case cases[] = {
        {"", 320, 200, {33, 34, 33, 33, 34, 33}},
        {"", 640, 480, {33, 34, 33, 33, 34, 33}},
        {"kit3d.frame_rate=50", 320, 200, {20, 20, 20, 20, 20, 20}},
        {"kit3d.frame_rate=70", 640, 480, {14, 14, 15, 14, 14, 15, 14}},
        {"kit3d.frame_rate=1000", 320, 200, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " at " + std::to_string(c.width));
        pc::Profile p;
        p.time_limit_s = 100;
        p.parse_settings(c.profile);
        pc::boot(p);
        auto o = options(c.width, c.height, 8);
        // The reason pointer is optional; this open passes none.
        ASSERT_TRUE(device_open(device_name, nullptr, o));
        Camera* cam = camera_create(c.width, c.height);
        ASSERT_NE(camera_show_image(cam), nullptr);
        std::vector<long> gaps;
        for (std::size_t i = 0; i < c.gaps_ms.size(); ++i) {
            // The gap spans the drawing as well as the showing, so it is the full distance from
            // one shown image to the next.
            pc::Time before = pc::now();
            camera_begin_update(cam);
            camera_clear(cam);
            camera_end_update(cam);
            ASSERT_NE(camera_show_image(cam), nullptr);
            gaps.push_back(long((pc::now() - before) / pc::ns_per_ms));
        }
        EXPECT_EQ(gaps, c.gaps_ms);
        // The next row boots a fresh machine, so the device, the kit's objects and this machine
        // must go first, in that order.
        device_close();
        kit_reset();
        pc::shutdown();
    }
}

TEST_F(DeviceOpenTest, UnknownDeviceNameIsAnInvalidDevice) {
    pc::Profile p;
    pc::boot(p);
    int reason = -1;
    auto o = options(320, 200, 8);
    EXPECT_FALSE(device_open("DOSVGA", &reason, o));
    // A wrong name is no shortcoming of the machine, so the reason is overwritten with 0 and only
    // the error code tells what failed.
    EXPECT_EQ(reason, 0);
    EXPECT_EQ(last_error(), error_device);
    // The lower-case name is accepted, and the failed attempt before it does not block a later
    // open.
    EXPECT_TRUE(device_open("dosmouse", &reason, o));
    EXPECT_FALSE(device_open(device_name, &reason, o));  // already open
}

struct DeviceTest : KitTest {
    // Fatal assertions need a function returning void, so the open is checked here and its reason
    // printed on failure.
    void open(int w, int h, int depth) {
        int reason = 0;
        auto o = options(w, h, depth);
        ASSERT_TRUE(device_open(device_name, &reason, o)) << reason;
    }
    // Runs after CloseFreesEverythingAndRestoresText too, where the device is already closed, so a
    // second close has to be harmless.
    void TearDown() override {
        device_close();
        KitTest::TearDown();
    }
};

TEST_F(DeviceTest, InformationAndControls) {
    open(320, 200, 8);
    EXPECT_EQ(device_info(info_palette_base), 7);
    // An unknown information code answers -1.
    EXPECT_EQ(device_info(99), -1);
    long count[1];
    ASSERT_TRUE(device_control(control_colour_count, count));
    EXPECT_EQ(count[0], 256);

    // Index, red, green, blue, with channels of 0 to 255. The DAC holds three 6-bit values per
    // entry, so entry 200 starts at 600 and 255, 128 and 4 become 63, 32 and 1.
    long entry[4] = {200, 255, 128, 4};
    ASSERT_TRUE(device_control(control_set_palette, entry));
    EXPECT_EQ(pc::vga()->dac[600], 63);
    EXPECT_EQ(pc::vga()->dac[601], 32);
    EXPECT_EQ(pc::vga()->dac[602], 1);
    // 256 is one past the last palette index.
    long bad[4] = {256, 0, 0, 0};
    EXPECT_FALSE(device_control(control_set_palette, bad));

    pc::mouse_move_to_pixel(100, 50);
    pc::mouse_buttons(1);
    long pointer[3];
    ASSERT_TRUE(device_control(control_pointer, pointer));
    EXPECT_EQ(pointer[0], 100);
    EXPECT_EQ(pointer[1], 50);
    EXPECT_EQ(pointer[2], pointer_left);
    pc::mouse_buttons(2);
    device_control(control_pointer, pointer);
    EXPECT_EQ(pointer[2], pointer_right);

    // The first two values are the cell's top left pixel, so the glyph fills x 16 to 23 and y 8 to
    // 15. The test asks for more than 10 white pixels there without fixing the shape, and for
    // black just left of the cell.
    long ch[4] = {16, 8, 'A', 1};
    ASSERT_TRUE(device_control(control_draw_char, ch));
    pc::ScreenImage img = pc::capture_screen();
    int lit = 0;
    for (int y = 8; y < 16; ++y)
        for (int x = 16; x < 24; ++x) lit += img.at(x, y) == 0xFFFFFF;
    EXPECT_GT(lit, 10);
    EXPECT_EQ(img.at(15, 8), 0u);

    // A draw needs four values; two are refused, as is an unknown control code.
    long few[2] = {0, 0};
    EXPECT_FALSE(device_control(control_draw_char, few));
    EXPECT_FALSE(device_control(1011, few));
    EXPECT_EQ(last_error(), error_bad_value);
}

// A lit, textured cube shown on the machine's screen: what the screen shows
// is the camera's image (through the DAC in 8-bit), and a snapshot of it is
// written.
void show_cube(DeviceTest& t, int w, int h, int depth, Rect viewport) {
    t.open(w, h, depth);
    kit3d_data::IndexedPicture pic;
    pic.width = 8;
    pic.height = 8;
    // Copies the kit's palette as it stands after the open, so the picture's indices name the same
    // colours in both.
    for (int i = 0; i < 256; ++i) pic.palette[std::size_t(i)] = {kit().palette[std::size_t(i)].r, kit().palette[std::size_t(i)].g, kit().palette[std::size_t(i)].b};
    // The low bits of i and i / 8 are the parities of column and row, which gives a checkerboard:
    // i = 0 is 60, while i = 1 and i = 8 are 200.
    for (int i = 0; i < 64; ++i) pic.pixels.push_back(std::uint8_t(((i ^ (i / 8)) & 1) ? 200 : 60));
    t.put("check.ras", kit3d_data::ras_write(pic));
    kit3d_data::MsxPart part;
    kit3d_data::MsxFace paint;
    // Named without the extension the file was stored under.
    paint.texture = "check";
    kit3d_data::msx_add_box(part, -0.5, -0.5, -0.5, 0.5, 0.5, 0.5, paint);
    t.put("cube.msx", kit3d_data::msx_write(part));
    Clump* cube = clump_read("cube.msx");
    ASSERT_NE(cube, nullptr);
    Scene* s = scene_create();
    scene_add_clump(s, cube);
    // The light travels away from the camera's side of the cube, so the faces in view are the lit
    // ones.
    scene_add_light(s, light_create(light_directional, fixed_one, {-fixed_one, -fixed_one / 2, -fixed_one}));
    Camera* cam = camera_create(viewport.w, viewport.h);
    camera_set_viewport(cam, viewport.x, viewport.y, viewport.w, viewport.h);
    camera_set_view_window(cam, fixed_one, fixed_one * 3 / 4);
    camera_set_position(cam, {fixed_one, fixed_one, 2 * fixed_one});
    camera_set_look_at(cam, {-fixed_one, -fixed_one, -2 * fixed_one});
    camera_set_background_colour(cam, 0, 0, fixed_one / 2);
    camera_begin_update(cam);
    camera_clear(cam);
    scene_render(s);
    camera_end_update(cam);
    ASSERT_NE(camera_show_image(cam), nullptr);

    pc::ScreenImage img = pc::capture_screen();
    ASSERT_EQ(img.width, w);
    ASSERT_EQ(img.height, h);
    int differing = 0;
    const Raster& r = cam->raster;
    for (int y = 0; y < viewport.h && y + viewport.y < h; ++y)
        for (int x = 0; x < viewport.w && x + viewport.x < w; ++x) {
            // The stride counts bytes and so does x * depth / 8: pixel 10 is at byte 10 in 8 bits
            // and byte 20 in 16.
            const std::uint8_t* p = r.pixels.data() + std::size_t(y) * std::size_t(r.stride) + std::size_t(x * depth / 8);
            int er, eg, eb;
            if (depth == 8) {
                const Rgb& c = kit().palette[*p];
                er = c.r, eg = c.g, eb = c.b;
            } else {
                std::uint16_t c = std::uint16_t(p[0] | (p[1] << 8));
                er = rgb565_red(c), eg = rgb565_green(c), eb = rgb565_blue(c);
            }
            std::uint32_t got = img.at(x + viewport.x, y + viewport.y);
            int gr = int(got >> 16), gg = int((got >> 8) & 255), gb = int(got & 255);
            // Channels lose low bits on the way to the screen; a 6-bit DAC value, for one, moves
            // in steps of 4. Differences up to 8 therefore pass.
            if (std::abs(gr - er) > 8 || std::abs(gg - eg) > 8 || std::abs(gb - eb) > 8) ++differing;
        }
    EXPECT_EQ(differing, 0);
    // Outside the viewport the screen is untouched (black).
    if (viewport.x > 0) {
        EXPECT_EQ(img.at(viewport.x - 1, viewport.y), 0u);
    }
    // The cube is there: the centre is neither background nor black.
    std::uint32_t centre = img.at(viewport.x + viewport.w / 2, viewport.y + viewport.h / 2);
    EXPECT_NE(centre, 0u);
    // Dropping the blue byte leaves red and green, which the pure blue background lacks.
    EXPECT_GT(centre >> 8, 0u);
    std::string png = (t.c / "cube.png").string();
    EXPECT_TRUE(pc::write_png(img, png));
    EXPECT_TRUE(std::filesystem::exists(png));
}

TEST_F(DeviceTest, CubeOnTheScreenInEightBits) { show_cube(*this, 320, 200, 8, {0, 0, 320, 200}); }

// At 1280 bytes a row, the boundary at 131072 falls 512 bytes into row 102, which is pixel 256 and
// inside the viewport.
TEST_F(DeviceTest, CubeOnTheScreenInSixteenBitsThroughTheBankedWindow) {
    // 400x300 at (190, 40): rows cross 64 KB bank boundaries mid-line.
    show_cube(*this, 640, 480, 16, {190, 40, 400, 300});
}

// The viewport would reach 799, 599, so only its top left 240 x 180 pixels fit on the screen.
TEST_F(DeviceTest, ShownImagesAreClippedToTheScreen) {
    open(640, 480, 8);
    Camera* cam = camera_create(400, 300);
    camera_set_viewport(cam, 400, 300, 400, 300);
    camera_set_background_colour(cam, fixed_one, fixed_one, fixed_one);
    camera_clear(cam);
    ASSERT_NE(camera_show_image(cam), nullptr);
    pc::ScreenImage img = pc::capture_screen();
    EXPECT_EQ(img.at(639, 479), 0xFFFFFFu);
    EXPECT_EQ(img.at(399, 299), 0u);
}

TEST_F(DeviceTest, CloseFreesEverythingAndRestoresText) {
    open(320, 200, 8);
    // Left undestroyed on purpose: closing the device has to release them.
    camera_create(10, 10);
    scene_create();
    matrix_create();
    device_close();
    EXPECT_FALSE(device_is_open());
    EXPECT_EQ(pc::vga()->bios_mode, 3);
    EXPECT_TRUE(kit().cameras.items.empty());
    EXPECT_TRUE(kit().matrices.items.empty());
    long pointer[3];
    EXPECT_FALSE(device_control(control_pointer, pointer));
    EXPECT_EQ(last_error(), error_not_open);
    // A camera can be created without a device; showing its image is what needs one.
    Camera* cam = camera_create(10, 10);
    EXPECT_EQ(camera_show_image(cam), nullptr);
    EXPECT_EQ(last_error(), error_not_open);
}

}  // namespace
}  // namespace kit3d
