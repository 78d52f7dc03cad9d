/*
 * Writes a 12 by 8 map with two cities in several forms: complete, with its map part written under
 * magic_words, cut to two thirds, and without Venice. The historic world is added last.
 */
#include "fuzz/support/seeds.h"
#include "sampledata/pirovane/historic_world.h"
#include "sampledata/pirovane/map_writer.h"

FUZZ_SEEDS(world_map) {
    using namespace pvdata;
    MapData small(12, 8, 1);
    for (int y = 0; y < 8; ++y) small.kind(0, y) = 0;
    small.road(3, 3) = small.road(4, 3) = 1;
    MapCity venice;
    venice.x = 3;
    venice.y = 3;
    venice.name = "VENICE";
    venice.open_to[0] = venice.open_to[1] = 1;
    MapCity genoa = venice;
    genoa.x = 8;
    genoa.y = 5;
    genoa.name = "GENOA";
    small.cities = {venice, genoa};
    sink.add("small.map", map_file_bytes(small));
    auto words = map_part_bytes(small, magic_words);
    auto cities = city_part_bytes(small);
    words.insert(words.end(), cities.begin(), cities.end());
    sink.add("whole-words.map", words);
    auto cut = map_file_bytes(small);
    cut.resize(cut.size() * 2 / 3);
    sink.add("cut-short.map", cut);
    // Genoa is dropped and Venice renamed, so the target's search for VENICE fails and no new game
    // is set up.
    small.cities.pop_back();
    small.cities[0].name = "NOWHERE";
    sink.add("no-venice.map", map_file_bytes(small));
    sink.add("historic.map", map_file_bytes(historic_world()));
}
