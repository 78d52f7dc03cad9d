// zr's pictures: the first byte picks the format by the file's extension,
// the rest is the file, loaded into the load arena and decoded as the game
// loads its screens; then shown on a page of the mode it was made for.
#include <vector>

#include "fuzz/support/fuzz_machine.h"
#include "zr/lib/files.h"
#include "zr/lib/picture.h"
#include "zr/lib/video.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const char* const names[] = {"C:\\PICTURE.VGA", "C:\\PICTURE.IFF", "C:\\PICTURE.LBM",
                                        "C:\\PICTURE.GIF", "C:\\PICTURE.PCX", "C:\\PICTURE.RAW"};
    if (size < 1) return 0;
    fuzz::machine();
    fuzz::begin_input();
    const char* name = names[data[0] % 6];
    if (!fuzz::put_file(name, {data + 1, size - 1})) return 0;
    // The game's arena is 350,000 bytes; a smaller one reaches the room
    // checks sooner.
    static std::vector<std::uint8_t> arena(350000);
    zr::files = zr::FileState{};
    zr::files.arena_start = zr::files.arena_pointer = arena.data();
    zr::files.arena_end = arena.data() + arena.size();
    if (zr::load_picture(name) == 0) {
        if (zr::video.mode_id != 1) zr::Init_vm(1);
        zr::show_picture(zr::picture_info.pixels, 2);
    }
    zr::picture_info = zr::PictureInfo{};
    return 0;
}
