/*
 * Seeds the archive fuzz target with well-formed archives of several shapes and two spoiled copies
 * of the fullest one.
 */
#include "fuzz/support/seeds.h"
#include "sampledata/installer/game_archive_writer.h"

namespace {

fuzz::Bytes bytes(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

FUZZ_SEEDS(archive) {
    namespace ga = game_archive;
    // Mixes nested paths, an empty file and a contentless name ending in a backslash.
    auto files = std::vector<ga::File>{{"park", bytes("the park program")},
                                       {"data\\lang0-0.dat", bytes("language file")},
                                       {"data\\snd\\snds0-0.dat", bytes("")},
                                       {"save\\", {}},
                                       {"readme.txt", bytes("read me")}};
    auto whole = ga::write_archive(files);
    sink.add("tree", whole);
    sink.add("one-file", ga::write_archive({{"park", bytes("123456789")}}));
    sink.add("empty", ga::write_archive({}));
    // Works on a copy, since the damaged seed below needs the full bytes.
    auto cut = whole;
    cut.resize(cut.size() - 3);
    sink.add("cut-short", cut);
    auto damaged = whole;
    // Flips one bit, so the length stays right.
    damaged.back() ^= 0x40;
    sink.add("damaged", damaged);
}
