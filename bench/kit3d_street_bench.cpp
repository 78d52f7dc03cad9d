// Frames per second of the 3D kit's software renderer on a scene the size
// of the rat game's street, at 640x480, in 8-bit and 16-bit colour.
#include <benchmark/benchmark.h>

#include "kits/kit3d/test_street.h"

namespace {

using namespace kit3d;

void street_frames(benchmark::State& state) {
    const int depth = static_cast<int>(state.range(0));
    test_street::Street s = test_street::make_street(depth);
    int frame = 0;
    std::size_t polygons = 0;
    for (auto _ : state) {
        // A slow turn, so the view changes from frame to frame.
        Matrix turn;
        matrix_rotate(&turn, {0, fixed_one, 0}, (frame++ % 40 < 20 ? 1 : -1) * fixed_one / 2, combine_replace);
        camera_transform(s.camera, &turn, combine_post);
        test_street::draw(s);
        benchmark::DoNotOptimize(s.camera->raster.pixels.data());
    }
    for (Clump* c : s.scene->clumps) polygons += c->polygons.size();
    for (Clump* e : s.entities) polygons += e->polygons.size();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["polygons"] = double(polygons);
    kit_reset();
}

BENCHMARK(street_frames)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
