/*
 * Supplies files from the park's sample data, then a text packed with method 1, whole, halved and
 * with one byte changed, and plain bytes that were not packed.
 */
#include "fuzz/support/seeds.h"
#include "sampledata/wendmoor/packer.h"
#include "sampledata/wendmoor/park_art.h"

FUZZ_SEEDS(wendmoor_packed_file) {
    using sampledata::wendmoor::pack_method1;
    for (const char* name : {"data/mpalette.dat", "data/mpointer.tab", "data/mfont-0.tab", "data/mspr-0.inf"})
        sink.add(std::string(name).substr(5), sampledata::wendmoor::park_data_files().at(name));
    fuzz::Bytes text(4000);
    // The phrase has 19 characters with its last space, so the index never reaches the closing
    // NUL.
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = std::uint8_t("the carousel turns "[i % 19]);
    const fuzz::Bytes packed = pack_method1(text);
    sink.add("text", packed);
    fuzz::Bytes cut = packed;
    cut.resize(cut.size() / 2);
    sink.add("text-cut-short", cut);
    fuzz::Bytes flipped = packed;
    flipped[30] ^= 0x55;
    sink.add("text-damaged", flipped);
    sink.add("not-packed", "plain bytes");
}
