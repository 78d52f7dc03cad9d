/*
 * Scrambles one 300-byte payload under three trailer tags, then adds an empty payload, a scrambled
 * file with one byte changed, and the payload left unscrambled.
 */
#include "fuzz/support/seeds.h"
#include "sampledata/zr/data_scrambler.h"
#include "zr/lib/data_trailer.h"

FUZZ_SEEDS(zr_data_file) {
    namespace t = zr::trailer;
    fuzz::Bytes payload;
    for (int i = 0; i < 300; ++i) payload.push_back(std::uint8_t(i * 7 + (i >> 3)));
    sink.add("cod0", zrdata::scramble_data_file(payload, t::tag_cod0, 0x12345678u));
    sink.add("cod1", zrdata::scramble_data_file(payload, t::tag_cod1, 0xCAFEF00Du));
    sink.add("cod2", zrdata::scramble_data_file(payload, t::tag_cod2, 0xBEEFu));
    sink.add("empty-cod0", zrdata::scramble_data_file({}, t::tag_cod0, 1));
    auto broken = zrdata::scramble_data_file(payload, t::tag_cod0, 7);
    // Changed after scrambling, so the trailer was made for different bytes.
    broken[10] ^= 0x55;
    sink.add("check-fails", broken);
    sink.add("plain", payload);
}
