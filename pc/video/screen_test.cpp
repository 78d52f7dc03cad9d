#include "pc/video/screen.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "pc/test_drive.h"

namespace pc {
namespace {

namespace fs = std::filesystem;

std::string file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The picture as libpng's whole-image writer stores it: what snapshots have
// always been, and what pictures kept by tests and people were compared with.
std::string whole_image_png(const ScreenImage& image, const fs::path& path) {
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t p : image.rgb) {
        bytes.push_back(static_cast<std::uint8_t>(p >> 16));
        bytes.push_back(static_cast<std::uint8_t>(p >> 8));
        bytes.push_back(static_cast<std::uint8_t>(p));
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width);
    png.height = png_uint_32(image.height);
    png.format = PNG_FORMAT_RGB;
    EXPECT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, bytes.data(), 0, nullptr));
    png_image_free(&png);
    return file_bytes(path);
}

ScreenImage picture(int width, int height, std::uint32_t (*pixel)(int x, int y)) {
    ScreenImage image;
    image.width = width;
    image.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.rgb.push_back(pixel(x, y));
    return image;
}

// Snapshots are written row by row; the file must not differ by a byte from
// the whole-image writer's, whatever the size and however well the picture
// compresses (flat areas, text-like stripes, noise that fills many blocks).
TEST(ScreenPng, RowByRowGivesTheWholeImageWritersBytes) {
    struct Case {
        const char* name;
        int width, height;
        std::uint32_t (*pixel)(int, int);
    };
    const Case cases[] = {
        {"one pixel", 1, 1, [](int, int) { return 0x123456u; }},
        {"odd sizes, gradient", 7, 3, [](int x, int y) { return std::uint32_t(x * 0x240000 + y * 0x5000 + 0x11); }},
        {"text screen", 640, 400,
         [](int x, int y) { return ((x / 8 + y / 16) % 5 && (x * 7 + y) % 3 == 0) ? 0xAAAAAAu : 0x0000AAu; }},
        {"noise", 640, 480,
         [](int x, int y) {
             std::uint32_t h = std::uint32_t(x) * 2654435761u ^ std::uint32_t(y) * 2246822519u;
             h ^= h >> 13;
             return (h * 3266489917u) & 0xFFFFFFu;
         }},
    };
    test::TempDirectory dir("dosfive-png");
    auto check = [&dir](const ScreenImage& image) {
        ASSERT_TRUE(write_png(image, (dir.path / "rows.png").string()));
        std::string ours = file_bytes(dir.path / "rows.png");
        std::string theirs = whole_image_png(image, dir.path / "whole.png");
        EXPECT_FALSE(ours.empty());
        EXPECT_TRUE(ours == theirs) << ours.size() << " bytes against " << theirs.size();
        EXPECT_FALSE(fs::exists(dir.path / "rows.png.part"));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenImage image = picture(c.width, c.height, c.pixel);
        check(image);
        // The same picture again (its bytes are kept), then with its last
        // pixel changed, and with the same pixels in another shape: none
        // may be given the bytes of the picture before.
        check(image);
        image.rgb.back() ^= 0x010000;
        check(image);
        if (c.width > 1) {
            std::swap(image.width, image.height);
            check(image);
        }
    }
}

// What cannot be a picture, or cannot be written, is refused and leaves
// nothing behind.
TEST(ScreenPng, RefusalsLeaveNothing) {
    test::TempDirectory dir("dosfive-png");
    ScreenImage empty;
    ScreenImage short_of_pixels = picture(4, 4, [](int, int) { return 0u; });
    short_of_pixels.rgb.pop_back();
    EXPECT_FALSE(write_png(empty, (dir.path / "a.png").string()));
    EXPECT_FALSE(write_png(short_of_pixels, (dir.path / "a.png").string()));
    EXPECT_FALSE(write_png(picture(2, 2, [](int, int) { return 0u; }), (dir.path / "none/a.png").string()));
    EXPECT_TRUE(fs::is_empty(dir.path));
}

}  // namespace
}  // namespace pc
