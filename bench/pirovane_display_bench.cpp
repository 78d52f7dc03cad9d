// The trading game's display at 640 by 480 in 256 colours through the
// built-in banked VESA driver (VS640480.386, mode 101h: five 64 KB banks a
// screen): a full-screen image put, and a full-screen PCX picture decoded
// from its file straight into the screen. Each run first reads the screen
// back to check the picture really arrived, so a driver that draws nothing
// cannot look fast.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "kits/vdriver/vdriver.h"
#include "pc/machine.h"
#include "pc/test_temp_directory.h"
#include "pirovane/pending.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/files.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/pcx.h"
#include "pirovane/platform/video.h"
#include "pirovane/platform/platform_state.h"
#include "pirovane/gui/toolkit_state.h"
#include "sampledata/pirovane/font_writer.h"
#include "sampledata/pirovane/picture_writer.h"

namespace {

using namespace pirovane;

constexpr int width = 640;
constexpr int height = 480;
constexpr int vesa_640x480 = 12;  // the mode index of VS640480

// A picture with what a game screen has: a sky of wide bands (long runs),
// a sea of short waves, and a textured foreground whose bytes rarely
// repeat (single bytes, many of them needing the run escape).
std::vector<std::uint8_t> scene() {
    std::vector<std::uint8_t> p(std::size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t c;
            if (y < 160)
                c = std::uint8_t(16 + y / 10);
            else if (y < 320)
                c = std::uint8_t(64 + ((x / 6 + y / 3) % 8));
            else
                c = std::uint8_t((x * 7 ^ y * 13) + (x >> 3) * 29);
            p[std::size_t(y) * width + x] = c;
        }
    }
    return p;
}

void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A machine whose drive C: holds the VESA 640 by 480 driver, the game's
// fonts and the picture, with the display opened as the game opens it.
struct Display {
    pc::test::TempDirectory temp{"dosfive-bench"};
    std::filesystem::path dir = temp.path;
    char program_path[16] = "C:\\PIROVANE.EXE";
    std::vector<std::uint8_t> picture = scene();
    std::size_t pcx_bytes = 0;
    bool open = false;

    Display() {
        write_file(dir / "VS640480.386", vdriver::driver_file("VS640480"));
        for (const auto& f : pvdata::game_fonts) write_file(dir / f.file, pvdata::font_file(f.width, f.height));
        std::vector<std::uint8_t> palette(768);
        for (int i = 0; i < 768; ++i) palette[std::size_t(i)] = std::uint8_t(i % 64);
        const std::vector<std::uint8_t> pcx = pvdata::pcx_file(picture.data(), width, height, palette.data());
        pcx_bytes = pcx.size();
        write_file(dir / "SCENE.PCX", pcx);
        pc::Profile p;
        p.drives['C'] = dir.string();
        pc::boot(p);
        char* argv[] = {program_path, nullptr};
        path_init(argv);
        video_init(vesa_640x480, "CHAR1616");
        open = platform.screen_width == width && platform.screen_height == height;
    }
    ~Display() {
        // The game never gives its driver and fonts back; a bench does.
        if (toolkit.gui_button_font != platform.current_font) mem_delete(const_cast<BitmapFont*>(toolkit.gui_button_font));
        mem_delete(const_cast<BitmapFont*>(platform.current_font));
        mem_delete(platform.video.driver);
        toolkit.gui_button_font = nullptr;
        platform.current_font = nullptr;
        platform.video = VideoState{};
        platform.clip_state = ClipState{0, 0, 0, 0, 0};
        pc::shutdown();
    }

    // The screen read back through the driver equals the picture.
    bool screen_shows_picture() const {
        std::vector<std::uint8_t> back(picture.size());
        video_driver_get_image(0, 0, back.data(), width, height);
        return back == picture;
    }
    static void clear() { rect_fill(0, 0, width - 1, height - 1, 0); }
};

void BM_FullScreenPut(benchmark::State& state) {
    Display d;
    if (!d.open) {
        state.SkipWithError("the 640 by 480 VESA mode did not open");
        return;
    }
    Display::clear();
    image_put(d.picture.data(), 0, 0, width, height);
    if (!d.screen_shows_picture()) {
        state.SkipWithError("the put did not reach the screen");
        return;
    }
    for (auto _ : state) {
        image_put(d.picture.data(), 0, 0, width, height);
        benchmark::ClobberMemory();
    }
    state.counters["frames_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_FullScreenPut)->Unit(benchmark::kMillisecond);

// MB/s counts the screen's bytes (640 x 480 a picture); file_MB_per_s the
// coded file's bytes read.
void BM_FullScreenPcx(benchmark::State& state) {
    Display d;
    if (!d.open) {
        state.SkipWithError("the 640 by 480 VESA mode did not open");
        return;
    }
    Display::clear();
    if (pcx_draw_at("SCENE.PCX", 0, 0) != 0 || !d.screen_shows_picture()) {
        state.SkipWithError("the picture did not decode onto the screen");
        return;
    }
    for (auto _ : state) {
        if (pcx_draw_at("SCENE.PCX", 0, 0) != 0) {
            state.SkipWithError("the picture did not decode");
            break;
        }
    }
    const double n = double(state.iterations());
    state.counters["pictures_per_s"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
    state.counters["file_MB_per_s"] =
        benchmark::Counter(n * double(d.pcx_bytes) / 1e6, benchmark::Counter::kIsRate);
    state.counters["file_bytes"] = double(d.pcx_bytes);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_FullScreenPcx)->Unit(benchmark::kMillisecond);

}  // namespace
