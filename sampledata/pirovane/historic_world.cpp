/*
 * Builds a 90 by 60 map of Europe and the lands round the Mediterranean from tables in degrees.
 * historic_world starts with nothing but sea and lays down land and terrain, straits, foothills,
 * rivers, cities and roads in that order; later steps read the cells that earlier ones left, so
 * the order shapes the result. Areas are tested at cell centres, while rivers, cities and straits
 * are turned into cells through col_of and row_of. What looks random comes from a hash of the
 * cell, so each run gives the same map.
 */
#include "sampledata/pirovane/historic_world.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace pvdata {

namespace {

// At 1.5 columns and 2 rows a degree this spans 10 west to 50 east and 58 north down to 28 north.
// The numbers in col_of, row_of and the cell centres of historic_world belong to this size and
// have to change with it.
constexpr int W = 90, H = 60;

// These values are stored as they are in the map's cells, so renumbering them changes the map that
// is handed out.
enum Kind { land = 0, sea = 1, forest = 2, desert = 3, hill = 4, mountain = 5, river = 6, stream = 7, mouth = 10 };

// Degrees, with east and north positive; the tables write west as negative.
struct Pt {
    double lon, lat;
};
using Poly = std::vector<Pt>;

// Rows grow southwards, hence the subtraction from 58. Venice at 12.33, 45.44 gives 33.495 and
// 25.12, which is cell (33, 25).
double col_of(double lon) { return (lon + 10.0) * 1.5; }
double row_of(double lat) { return (58.0 - lat) * 2.0; }
// Floor and not a plain cast, which would pull a place just off the west or north edge into column
// or row 0. Neither function checks the range.
int cell_col(double lon) { return int(std::floor(col_of(lon))); }
int cell_row(double lat) { return int(std::floor(row_of(lat))); }

// Counts the edges that a line running east from the point crosses; an odd number means inside. In
// the square from (0, 0) to (2, 2) the point (1, 1) meets only the side at 2. Comparing with > at
// both ends counts a corner shared by two edges once and passes over level edges, so the division
// never meets a zero. The last point joins the first, so the tables need not repeat it.
bool inside(const Poly& p, double lon, double lat) {
    bool in = false;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        if ((p[i].lat > lat) != (p[j].lat > lat) &&
            lon < (p[j].lon - p[i].lon) * (lat - p[i].lat) / (p[j].lat - p[i].lat) + p[i].lon)
            in = !in;
    }
    return in;
}

// The mainland of Europe, Asia Minor, the Levant and North Africa, with
// the Black Sea and the Caspian cut out afterwards.
const Poly mainland = {
    {-9.0, 37.0},  {-7.4, 37.2},  {-6.3, 36.8},  {-5.6, 36.0},  {-4.4, 36.7},  {-2.1, 36.7},  {-0.8, 37.6},
    {0.2, 38.8},   {-0.3, 39.5},  {0.9, 40.8},   {2.2, 41.4},   {3.2, 42.0},   {3.1, 43.1},   {4.6, 43.4},
    {5.4, 43.2},   {6.6, 43.1},   {7.4, 43.7},   {8.9, 44.4},   {9.8, 44.1},   {10.5, 42.9},  {11.1, 42.4},
    {12.2, 41.7},  {13.0, 41.2},  {14.3, 40.8},  {14.9, 40.2},  {15.6, 40.0},  {15.6, 38.0},  {16.1, 38.0},
    {16.6, 38.8},  {17.2, 39.4},  {16.6, 40.1},  {17.2, 40.4},  {18.5, 40.1},  {18.0, 40.6},  {16.9, 41.2},
    {15.9, 41.6},  {16.1, 41.9},  {14.1, 42.6},  {13.5, 43.6},  {12.6, 44.1},  {12.3, 44.9},  {12.2, 45.2},
    {12.5, 45.6},  {13.8, 45.7},  {13.6, 45.0},  {14.0, 44.9},  {14.9, 44.9},  {15.2, 44.1},  {16.4, 43.5},
    {17.5, 43.0},  {18.1, 42.6},  {19.0, 41.9},  {19.4, 41.3},  {19.4, 40.4},  {20.0, 39.6},  {20.7, 38.9},
    {21.1, 38.3},  {21.6, 37.6},  {21.7, 36.8},  {22.4, 36.4},  {22.9, 36.7},  {22.8, 37.6},  {23.4, 37.5},
    {24.0, 37.7},  {23.6, 38.2},  {24.0, 38.6},  {22.9, 39.3},  {23.0, 40.0},  {22.9, 40.6},  {23.7, 40.2},
    {24.4, 40.9},  {25.9, 40.8},  {26.4, 40.5},  {26.2, 40.1},  {26.4, 39.5},  {26.9, 39.1},  {26.4, 38.4},
    {27.3, 37.9},  {27.2, 37.0},  {28.3, 36.7},  {29.6, 36.2},  {30.6, 36.8},  {32.0, 36.5},  {33.8, 36.2},
    {34.6, 36.8},  {35.6, 36.6},  {36.1, 36.7},  {35.9, 35.9},  {35.7, 35.0},  {35.8, 34.4},  {35.4, 33.6},
    {35.1, 32.9},  {34.8, 32.0},  {34.4, 31.4},  {33.3, 31.1},  {32.3, 31.3},  {31.8, 31.5},  {30.6, 31.5},
    {29.9, 31.2},  {28.5, 31.0},  {25.1, 31.8},  {23.0, 32.6},  {21.0, 32.9},  {20.1, 32.1},  {20.0, 31.0},
    {19.0, 30.4},  {17.0, 31.0},  {15.6, 31.5},  {15.2, 32.3},  {13.2, 32.9},  {11.5, 33.1},  {10.1, 33.8},
    {10.9, 34.6},  {11.1, 35.6},  {10.5, 36.3},  {11.1, 37.0},  {10.2, 36.9},  {9.9, 37.3},   {8.6, 36.9},
    {6.5, 37.0},   {5.0, 36.8},   {3.0, 36.9},   {1.0, 36.5},   {-0.6, 35.8},  {-2.2, 35.1},  {-4.4, 35.2},
    {-5.3, 35.8},  {-5.9, 35.8},  {-6.8, 34.0},  {-8.5, 33.2},  {-9.6, 30.4},  {-9.9, 28.0},  {51.0, 28.0},
    {51.0, 58.5},  {24.3, 58.5},  {24.0, 57.0},  {21.1, 56.8},  {21.0, 55.5},  {19.6, 54.5},  {18.6, 54.6},
    {16.5, 54.5},  {14.0, 54.0},  {11.0, 54.1},  {10.9, 54.6},  {10.0, 55.0},  {10.6, 56.5},  {10.6, 57.7},
    {9.5, 57.1},   {8.1, 56.8},   {8.1, 55.5},   {8.6, 54.0},   {7.0, 53.5},   {4.8, 53.0},   {4.0, 51.9},
    {3.2, 51.4},   {1.9, 51.0},   {1.5, 50.2},   {0.1, 49.6},   {-1.2, 49.4},  {-1.6, 49.7},  {-2.0, 48.6},
    {-4.7, 48.4},  {-4.3, 47.8},  {-2.2, 47.1},  {-1.2, 46.2},  {-1.2, 45.0},  {-1.5, 43.5},  {-3.8, 43.5},
    {-7.7, 43.8},  {-9.3, 43.0},  {-8.9, 41.5},  {-8.9, 40.0},  {-9.5, 38.8},  {-8.8, 38.2},
};

// Outlines may run past the map's edge, since only the centres of its cells are tested. They turn
// mainland back into sea, but an island that overlaps one still comes out as land, because the
// islands are tested later.
const Poly waters[] = {
    // Black Sea
    {{28.0, 41.3}, {29.1, 41.2}, {31.3, 41.1}, {33.4, 42.0}, {35.2, 42.1}, {37.5, 41.1}, {39.7, 41.1}, {41.6, 41.5},
     {41.7, 42.6}, {39.6, 44.0}, {38.0, 44.6}, {37.0, 45.2}, {36.4, 45.3}, {35.5, 45.0}, {33.6, 44.4}, {32.5, 45.3},
     {33.5, 46.0}, {31.8, 46.6}, {30.3, 46.5}, {29.7, 45.4}, {28.7, 44.3}, {28.0, 43.0}, {27.8, 42.2}},
    // Sea of Azov
    {{35.0, 45.4}, {36.4, 45.5}, {38.0, 46.6}, {39.3, 47.3}, {37.5, 47.1}, {35.3, 46.4}},
    // Sea of Marmara, the Bosporus and the Dardanelles
    {{26.2, 40.1}, {26.7, 40.3}, {27.6, 40.3}, {29.2, 40.4}, {29.3, 41.4}, {28.8, 41.4}, {28.2, 41.0}, {27.0, 40.9},
     {26.4, 40.6}},
    // Caspian Sea
    {{46.9, 44.7}, {47.5, 43.0}, {48.5, 41.8}, {49.6, 40.3}, {48.9, 38.5}, {49.1, 37.5}, {51.0, 36.7}, {51.0, 47.0},
     {49.5, 46.6}, {47.6, 45.8}},
    // Persian Gulf
    {{47.9, 30.0}, {48.8, 29.8}, {51.0, 29.0}, {51.0, 27.5}, {48.2, 27.5}},
    // Gulfs of Suez and Aqaba
    {{32.5, 30.0}, {33.0, 30.0}, {34.0, 27.5}, {32.9, 27.5}},
    {{34.8, 29.6}, {35.1, 29.6}, {35.0, 27.5}, {34.3, 27.5}},
    // The Baltic reaching past Jutland, and the Skagerrak
    {{10.6, 57.8}, {11.9, 58.5}, {10.0, 58.5}, {9.5, 57.6}},
};

// An island shows only where its outline covers the centre of a cell, and cells are two thirds of
// a degree wide and half a degree high. Allow for that when adding or trimming a small one.
const Poly islands[] = {
    // Britain and Ireland
    {{-5.7, 50.0}, {-3.0, 50.6}, {1.4, 51.1}, {1.8, 52.7}, {0.2, 53.5}, {-1.5, 55.6}, {-2.0, 57.7}, {-5.0, 58.6},
     {-6.3, 56.5}, {-4.9, 55.0}, {-3.0, 54.5}, {-3.2, 53.4}, {-4.6, 53.3}, {-4.2, 52.3}, {-5.3, 51.8}, {-3.0, 51.5},
     {-4.6, 51.1}},
    {{-6.0, 52.2}, {-6.1, 54.0}, {-5.5, 55.2}, {-8.1, 55.3}, {-10.5, 54.2}, {-10.5, 51.5}, {-8.2, 51.5}},
    // The south of Scandinavia
    {{11.7, 58.6}, {12.5, 56.3}, {12.9, 55.3}, {14.3, 55.4}, {16.4, 56.6}, {16.9, 58.6}},
    // Zealand and Funen
    {{11.0, 55.2}, {12.6, 55.5}, {12.3, 56.1}, {11.0, 55.9}},
    // Balearics
    {{2.3, 39.3}, {3.5, 39.3}, {3.5, 40.0}, {2.3, 40.0}},
    // Corsica and Sardinia
    {{8.5, 41.3}, {9.6, 41.3}, {9.6, 43.1}, {9.2, 43.1}, {8.6, 42.4}},
    {{8.2, 38.8}, {9.7, 39.0}, {9.9, 41.3}, {8.2, 41.0}},
    // Sicily
    {{12.4, 38.2}, {15.6, 38.35}, {15.1, 36.6}, {12.4, 37.5}},
    // Crete, Rhodes, Cyprus, Euboea, Chios, Lesbos
    {{23.5, 35.1}, {26.4, 35.0}, {26.4, 35.6}, {23.5, 35.7}},
    {{27.7, 35.9}, {28.3, 35.9}, {28.3, 36.5}, {27.7, 36.5}},
    {{32.2, 34.6}, {34.7, 35.0}, {34.7, 35.7}, {32.2, 35.3}},
    {{23.4, 38.1}, {24.6, 38.0}, {23.6, 39.0}, {22.9, 39.0}},
    {{25.8, 38.1}, {26.2, 38.1}, {26.2, 38.6}, {25.8, 38.6}},
    {{25.8, 39.0}, {26.6, 39.0}, {26.6, 39.4}, {25.8, 39.4}},
    // Corfu and Cephalonia
    {{19.6, 39.3}, {20.1, 39.3}, {20.1, 39.8}, {19.6, 39.8}},
    {{20.3, 38.0}, {20.8, 38.0}, {20.8, 38.5}, {20.3, 38.5}},
};

// An area and the terrain that its land cells take. An area reaching out over the sea does no
// harm, as sea cells are passed over before the regions are looked at.
struct Region {
    Poly area;
    Kind kind;
};

// Tested after `plains`, so a mountain replaces a hill or desert where the two overlap.
const Region mountains[] = {
    {{{6.0, 45.5}, {8.0, 46.6}, {10.5, 47.2}, {13.5, 47.5}, {15.5, 47.2}, {13.5, 46.3}, {10.5, 46.0}, {7.0, 44.5}}, mountain},
    {{{-1.8, 42.7}, {3.0, 42.3}, {3.0, 43.0}, {-1.8, 43.3}}, mountain},
    {{{9.5, 44.2}, {11.0, 44.2}, {13.5, 42.8}, {15.5, 41.0}, {16.3, 39.5}, {15.9, 39.0}, {14.8, 40.6}, {12.8, 42.5}, {10.5, 43.6}}, mountain},
    {{{15.5, 45.0}, {17.0, 44.5}, {20.5, 42.5}, {21.5, 40.5}, {22.0, 39.0}, {21.4, 38.9}, {20.3, 40.5}, {19.2, 42.2}, {16.5, 43.7}}, mountain},
    {{{22.5, 43.0}, {26.5, 42.8}, {26.5, 42.3}, {22.5, 42.4}}, mountain},
    {{{19.0, 49.5}, {22.5, 49.0}, {25.5, 47.8}, {26.0, 45.6}, {22.5, 45.2}, {24.8, 46.3}, {24.8, 47.5}, {22.0, 48.4}, {19.0, 48.8}}, mountain},
    {{{29.5, 37.2}, {33.0, 37.5}, {36.5, 38.2}, {40.5, 38.6}, {40.5, 38.0}, {36.5, 37.4}, {33.0, 36.9}, {29.5, 36.7}}, mountain},
    {{{39.5, 43.8}, {44.0, 43.2}, {48.0, 41.8}, {47.5, 41.2}, {44.0, 42.2}, {39.8, 43.2}}, mountain},
    {{{42.0, 39.5}, {45.0, 39.8}, {48.0, 38.8}, {47.5, 37.5}, {45.5, 37.0}, {42.5, 38.0}}, mountain},
    {{{45.5, 35.5}, {47.0, 34.5}, {49.5, 32.5}, {51.0, 31.0}, {51.0, 33.0}, {48.5, 34.8}, {46.0, 36.3}}, mountain},
    {{{-8.5, 31.0}, {-5.0, 32.5}, {0.0, 33.5}, {5.0, 34.8}, {8.0, 35.2}, {8.0, 34.6}, {4.0, 33.9}, {-1.0, 32.8}, {-5.5, 31.3}, {-8.5, 30.3}}, mountain},
    {{{35.5, 33.4}, {36.3, 34.7}, {36.7, 34.6}, {35.9, 33.3}}, mountain},
    {{{-4.0, 37.0}, {-2.5, 37.0}, {-2.5, 37.3}, {-4.0, 37.3}}, mountain},
};

// Where two of these overlap, the later entry wins. Land that neither this table nor the mountains
// cover is left to noise.
const Region plains[] = {
    // Inner Anatolia and the Spanish meseta are high, hilly ground.
    {{{29.0, 39.5}, {34.0, 40.3}, {38.5, 40.0}, {38.5, 38.5}, {33.0, 38.0}, {29.0, 38.5}}, hill},
    {{{-6.5, 41.8}, {-2.5, 42.0}, {-1.5, 40.5}, {-2.5, 38.8}, {-6.0, 38.8}}, hill},
    // The deserts of Africa, Sinai and Arabia.
    {{{-10.5, 30.5}, {0.0, 32.5}, {9.5, 33.0}, {10.0, 32.0}, {15.0, 31.0}, {19.5, 30.3}, {25.0, 31.2}, {29.0, 30.5}, {30.5, 30.5}, {30.6, 27.0}, {-10.5, 27.0}}, desert},
    {{{31.9, 30.7}, {34.5, 31.0}, {35.0, 30.0}, {35.0, 27.0}, {32.0, 27.0}}, desert},
    {{{36.5, 32.5}, {39.0, 34.5}, {41.0, 34.2}, {44.0, 32.5}, {46.5, 30.5}, {51.0, 28.5}, {51.0, 27.0}, {35.5, 27.0}, {35.5, 30.0}}, desert},
};

// A hash of the cell scaled to at least 0 and less than 1. It keeps no state, so the order of
// calls does not matter. `salt` gives each use its own draw: 1 for forests and hills, 2 for oases,
// 3 for foothills. Changing a constant here redraws them all.
double noise(int x, int y, int salt) {
    std::uint32_t h = std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u ^ std::uint32_t(salt) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return double(h & 0xFFFF) / 65536.0;
}

// `kind` is river or stream. river_path lets a river run on over another river's cells, but ends a
// stream when it reaches one.
struct River {
    Kind kind;
    std::vector<Pt> course;  // from the source to where it meets the sea or a larger river
};

// The order matters: a stream ends only at a river that is already on the map, so it has to stand
// after the one it joins, as the Adige stands after the Po.
const River rivers[] = {
    {river, {{7.6, 45.0}, {9.2, 45.1}, {10.8, 45.0}, {11.8, 44.95}, {12.4, 44.95}}},                // Po
    {stream, {{11.0, 46.5}, {11.2, 45.5}, {11.9, 45.2}, {12.3, 45.2}}},                              // Adige
    {river, {{5.9, 46.2}, {4.8, 45.8}, {4.8, 44.5}, {4.6, 43.5}}},                                   // Rhone
    {river, {{8.6, 48.0}, {10.0, 48.4}, {13.0, 48.5}, {16.3, 48.3}, {18.9, 47.9}, {19.0, 46.5},
             {19.3, 45.3}, {20.5, 44.85}, {22.5, 44.4}, {25.0, 43.7}, {27.8, 44.1}, {28.8, 44.9}, {29.6, 45.2}}},  // Danube
    {river, {{31.2, 27.6}, {31.0, 29.0}, {31.25, 30.1}, {31.1, 30.9}, {31.2, 31.4}}},               // Nile
    {river, {{7.6, 47.6}, {8.2, 49.0}, {7.6, 50.3}, {6.9, 50.9}, {6.2, 51.6}, {4.4, 51.9}}},        // Rhine
    {stream, {{12.6, 43.0}, {12.4, 42.3}, {12.3, 41.8}}},                                            // Tiber
    {stream, {{11.8, 43.8}, {10.9, 43.7}, {10.3, 43.7}}},                                            // Arno
    {stream, {{-3.0, 42.8}, {-1.0, 41.6}, {0.8, 40.8}}},                                             // Ebro
    {stream, {{-3.0, 40.2}, {-5.0, 39.9}, {-7.5, 39.4}, {-9.0, 38.9}}},                              // Tagus
    {river, {{-3.0, 38.0}, {-5.0, 37.7}, {-6.0, 37.2}, {-6.3, 36.8}}},                               // Guadalquivir
    {river, {{38.8, 39.2}, {38.5, 37.8}, {38.5, 36.6}, {40.8, 35.0}, {43.0, 33.6}, {44.8, 32.2},
             {46.5, 31.0}, {47.9, 30.1}, {48.6, 29.6}}},                                                         // Euphrates
    {river, {{41.0, 38.0}, {42.6, 37.0}, {43.2, 36.2}, {44.0, 34.5}, {44.4, 33.3}, {45.5, 32.2},
             {46.5, 31.4}}},                                                                          // Tigris
    {stream, {{4.5, 48.2}, {2.4, 48.8}, {1.0, 49.3}, {0.2, 49.5}}},                                  // Seine
    {stream, {{-1.8, 51.7}, {-0.2, 51.5}, {0.9, 51.5}}},                                             // Thames
    {river, {{30.5, 51.5}, {30.5, 50.4}, {32.0, 48.5}, {33.5, 47.3}, {32.4, 46.7}}},                // Dnieper
    {river, {{40.0, 52.0}, {41.0, 49.5}, {40.5, 47.8}, {39.4, 47.2}}},                               // Don
    {river, {{19.9, 50.0}, {21.0, 51.5}, {19.2, 53.2}, {18.8, 54.4}}},                               // Vistula
};

// One row of the table below, turned into a MapCity by historic_world. `exporter` has an effect
// only if the same good is also listed in `goods`, because only the listed goods get their flags
// from it.
struct CitySite {
    const char* name;
    double lon, lat;
    int culture;
    int holder;
    std::vector<std::pair<int, int>> goods;  // good, availability percent
    int exporter = -1;                       // the good this city sends far
};

// Goods: 0 Silver, 1 Gold, 2 Gems, 3 Relics, 4 Silk, 5 Pearl, 6 Ivory,
// 7 Furs, 8 Cloves, 9 Nutmeg, 10 Cinnamon, 11 Grog!, 12 Wool, 13 Cloth,
// 14 Glass, 15 Iron, 16 Wheat, 17 Fish.
const CitySite city_sites[] = {
    {"Venice", 12.33, 45.44, 0, 6, {{14, 100}, {13, 90}, {17, 80}, {11, 60}}, 14},
    {"Genoa", 8.93, 44.41, 0, 170, {{13, 90}, {15, 80}, {17, 70}, {11, 50}}},
    {"Florence", 11.25, 43.77, 0, 165, {{13, 90}, {12, 80}, {0, 50}}},
    {"Rome", 12.25, 41.85, 0, 160, {{3, 100}, {16, 70}, {11, 60}}, 3},
    {"Naples", 14.27, 40.85, 0, 150, {{16, 90}, {11, 90}, {17, 70}}},
    {"Palermo", 13.36, 38.12, 0, 150, {{16, 100}, {17, 80}, {11, 60}}},
    {"Bari", 16.87, 41.12, 0, 160, {{11, 90}, {16, 80}, {12, 60}}},
    {"Zara", 15.23, 44.12, 0, 180, {{17, 90}, {12, 80}}},
    {"Ragusa", 18.09, 42.65, 0, 160, {{0, 80}, {17, 80}, {11, 60}}},
    {"Durazzo", 19.45, 41.32, 0, 150, {{16, 80}, {12, 80}}},
    {"Athens", 23.73, 37.98, 0, 150, {{11, 90}, {0, 70}, {12, 60}}},
    {"Thessalonica", 22.94, 40.64, 0, 140, {{16, 90}, {0, 70}, {12, 70}}},
    {"Constantinople", 28.98, 41.02, 1, 130, {{4, 80}, {2, 60}, {7, 60}, {1, 50}, {3, 40}}, 4},
    {"Smyrna", 27.14, 38.42, 1, 130, {{4, 70}, {11, 80}, {13, 60}}},
    {"Candia", 25.13, 35.34, 0, 180, {{11, 100}, {16, 70}}},
    {"Rhodes", 28.00, 36.20, 0, 140, {{17, 80}, {11, 70}}},
    {"Famagusta", 33.94, 35.12, 0, 150, {{13, 80}, {11, 80}, {16, 60}}},
    {"Aleppo", 37.16, 36.20, 2, 120, {{4, 90}, {10, 70}, {8, 60}, {2, 50}}, 4},
    {"Damascus", 36.30, 33.50, 2, 120, {{13, 90}, {15, 70}, {9, 70}, {10, 60}}},
    {"Jerusalem", 35.20, 31.78, 2, 120, {{3, 100}, {8, 70}, {9, 60}, {5, 50}}},
    {"Alexandria", 29.92, 31.20, 2, 120, {{8, 90}, {9, 90}, {10, 80}, {5, 70}, {6, 60}}, 8},
    {"Cairo", 31.24, 29.80, 2, 115, {{1, 80}, {6, 80}, {16, 90}, {5, 60}}, 6},
    {"Tripoli", 13.19, 32.89, 2, 110, {{6, 90}, {1, 70}}},
    {"Tunis", 10.18, 36.80, 2, 115, {{16, 80}, {1, 70}, {6, 60}}},
    {"Algiers", 3.06, 36.75, 2, 110, {{16, 80}, {17, 70}}},
    {"Ceuta", -5.32, 35.89, 2, 110, {{1, 90}, {6, 80}}, 1},
    {"Seville", -5.98, 37.39, 0, 140, {{0, 90}, {11, 80}, {12, 60}}},
    {"Lisbon", -9.14, 38.72, 0, 140, {{17, 90}, {11, 80}, {1, 50}}},
    {"Valencia", -0.38, 39.47, 0, 150, {{4, 80}, {16, 80}}},
    {"Barcelona", 2.17, 41.39, 0, 150, {{13, 90}, {12, 70}}},
    {"Marseille", 5.37, 43.30, 0, 155, {{11, 90}, {17, 80}, {12, 60}}},
    {"Lyon", 4.83, 45.76, 0, 145, {{4, 80}, {13, 80}, {11, 70}}},
    {"Paris", 2.35, 48.86, 3, 140, {{16, 90}, {13, 70}, {11, 60}}},
    {"Bruges", 3.22, 51.21, 3, 150, {{13, 100}, {12, 70}, {17, 70}}, 13},
    {"London", -0.13, 51.50, 3, 145, {{12, 100}, {15, 70}, {17, 70}}, 12},
    {"Cologne", 6.96, 50.94, 3, 145, {{15, 90}, {11, 70}, {14, 50}}},
    {"Augsburg", 10.90, 48.37, 0, 150, {{0, 90}, {15, 80}, {13, 60}}},
    {"Vienna", 16.37, 48.21, 0, 150, {{15, 80}, {7, 60}, {16, 80}}},
    {"Buda", 19.04, 47.50, 0, 140, {{1, 80}, {16, 80}, {0, 60}}},
    {"Belgrade", 20.46, 44.82, 0, 130, {{16, 90}, {15, 70}}},
    {"Trebizond", 39.72, 41.00, 1, 125, {{4, 80}, {0, 80}, {2, 60}}},
    {"Sinope", 35.15, 42.03, 1, 125, {{15, 80}, {17, 80}}},
    {"Caffa", 35.38, 45.03, 1, 140, {{7, 90}, {16, 80}, {17, 70}}, 7},
    {"Tana", 38.90, 46.90, 1, 125, {{7, 90}, {17, 80}, {16, 60}}},
    {"Baghdad", 44.36, 33.31, 2, 110, {{2, 80}, {5, 80}, {4, 70}, {10, 70}}, 2},
    {"Tabriz", 46.30, 38.08, 1, 110, {{4, 100}, {2, 70}}},
    {"Lubeck", 10.69, 53.87, 3, 130, {{17, 90}, {7, 80}, {15, 60}}},
    {"Danzig", 18.65, 54.35, 3, 125, {{16, 90}, {7, 70}}},
    {"Kiev", 30.50, 50.45, 1, 115, {{7, 90}, {16, 80}}},
    {"Cracow", 19.94, 50.06, 0, 125, {{0, 80}, {15, 80}}},
};

// Base prices of the goods in tenths of a Florin.
const int good_base[20] = {1500, 2000, 3000, 2500, 800, 1000, 1200, 1100, 650, 700,
                           750,  600,  450,  800,  700, 400,  300,  350,  750, 500};

// Works in two passes: the course is first turned into a chain of cells without looking at the
// map, then the chain is followed from the source and painted until it meets the sea or, for a
// stream, a river. Cells after that point are dropped, so a course may safely be drawn a little
// too long.
void river_path(MapData& m, const River& r) {
    // A 4-connected course, so that boats can follow it cell by cell.
    std::vector<std::pair<int, int>> cells;
    // Sampling hits the same cell several times in a row, and each leg starts where the last one
    // ended; both repeats are dropped here.
    auto add = [&](int x, int y) {
        if (!cells.empty() && cells.back() == std::make_pair(x, y)) return;
        cells.emplace_back(x, y);
    };
    // Written as i + 1 < size so that an empty course, or one with a single point, gives no cells
    // instead of wrapping below zero.
    for (std::size_t i = 0; i + 1 < r.course.size(); ++i) {
        double x0 = col_of(r.course[i].lon), y0 = row_of(r.course[i].lat);
        double x1 = col_of(r.course[i + 1].lon), y1 = row_of(r.course[i + 1].lat);
        // More than four samples for each cell along the longer axis, so no sample moves on by
        // more than one column or row. A span of 2.4 columns gives ceil(9.6) + 1 = 11 steps. The
        // extra 1 also keeps the division by `steps` valid when both ends are the same.
        int steps = int(std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)) * 4)) + 1;
        for (int s = 0; s <= steps; ++s) {
            double t = double(s) / steps;
            int cx = int(std::floor(x0 + (x1 - x0) * t)), cy = int(std::floor(y0 + (y1 - y0) * t));
            if (!cells.empty()) {
                auto [px, py] = cells.back();
                // Going from (3, 4) to (4, 5) adds (4, 4) first, so each cell shares a side with
                // the one before it.
                if (px != cx && py != cy) add(cx, py);  // no diagonal joins
            }
            add(cx, cy);
        }
    }
    for (auto [x, y] : cells) {
        // Cells off the map are passed over rather than ending the course, since a river may begin
        // outside: the Nile's source at 27.6 north falls in row 60, one below the last.
        if (x < 0 || x >= W || y < 0 || y >= H) continue;
        int k = m.kind(x, y);
        if (k == sea) break;
        // Looks at the four side neighbours only. `at_river` is set by large rivers alone, so a
        // stream's own earlier cells do not trigger it.
        bool at_sea = false, at_river = false;
        const int ox[4] = {0, 0, 1, -1}, oy[4] = {-1, 1, 0, 0};
        for (int d = 0; d < 4; ++d) {
            int nx = x + ox[d], ny = y + oy[d];
            if (nx < 0 || nx >= W || ny < 0 || ny >= H) continue;
            at_sea |= m.kind(nx, ny) == sea;
            at_river |= m.kind(nx, ny) == river;
        }
        if (k == river) {
            // A small river ends where it joins a large one.
            if (r.kind == stream) break;
            // Large rivers may share cells, as where the Tigris runs into the Euphrates. The cell
            // is left alone and the course goes on.
            continue;
        }
        // The first cell that touches the sea becomes the mouth and ends the course, even if more
        // points follow.
        if (at_sea) {
            m.kind(x, y) = mouth;
            break;
        }
        // The check for a stream is needed because a river's own previous cell would set
        // `at_river` and end it after one step.
        if (r.kind == stream && at_river) {
            m.kind(x, y) = mouth;
            break;
        }
        // Replaces whatever terrain was there, mountains included.
        m.kind(x, y) = std::uint8_t(r.kind);
    }
}

// Takes one step for each cell along the longer axis and scales the other with integer division:
// (0, 0) to (3, 1) passes (1, 0) and (2, 0). Division rounds towards the starting point, so
// swapping the ends can give other cells. Diagonal joins are allowed, unlike in river_path. Both
// ends must lie on the map, as nothing is checked here; `n` is 0 when they are the same cell.
void road_between(MapData& m, int x0, int y0, int x1, int y1) {
    int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    int n = std::max(dx, dy);
    for (int s = 0; s <= n; ++s) {
        int x = x0 + (n ? (x1 - x0) * s / n : 0), y = y0 + (n ? (y1 - y0) * s / n : 0);
        // Sea cells get no road, so a line across water is left with a gap.
        if (m.kind(x, y) != sea) m.road(x, y) = 1;
    }
}

}  // namespace

MapData historic_world() {
    MapData m(W, H, sea);
    for (int x = 0; x < W; ++x) {
        for (int y = 0; y < H; ++y) {
            // The centre of the cell, the inverse of col_of and row_of half a cell in: (33, 25)
            // gives 12.33 east and 45.25 north.
            double lon = (x + 0.5) / 1.5 - 10.0, lat = 58.0 - (y + 0.5) / 2.0;
            bool is_land = inside(mainland, lon, lat);
            for (const auto& w : waters)
                if (inside(w, lon, lat)) is_land = false;
            // Has to follow the waters, or an island lying inside one of them would be cut away
            // again.
            for (const auto& i : islands)
                if (inside(i, lon, lat)) is_land = true;
            if (!is_land) continue;
            // Each match overwrites the one before, so the last region that holds the centre
            // decides.
            int k = land;
            for (const auto& r : plains)
                if (inside(r.area, lon, lat)) k = r.kind;
            for (const auto& r : mountains)
                if (inside(r.area, lon, lat)) k = r.kind;
            // Only cells that no region claimed get here. One draw serves all three tests: north
            // of 47 degrees about 55 in 100 turn to forest, between 43 and 47 about 20 in 100, and
            // above 0.93 the cell becomes a hill at any latitude.
            if (k == land) {
                double n = noise(x, y, 1);
                if (lat > 47.0 && n < 0.55) k = forest;
                else if (lat > 43.0 && n < 0.2) k = forest;
                else if (n > 0.93) k = hill;
            } else if (k == desert && noise(x, y, 2) < 0.08) {
                k = land;  // oases
            }
            m.kind(x, y) = std::uint8_t(k);
        }
    }
    // Straits the chart is too coarse to show.
    auto water = [&](double lon, double lat) { m.kind(cell_col(lon), cell_row(lat)) = sea; };
    water(-5.6, 35.95);   // Gibraltar
    water(-5.3, 35.95);
    water(29.05, 41.1);   // Bosporus
    water(26.4, 40.2);    // Dardanelles
    water(15.6, 38.25);   // Messina
    water(36.6, 45.3);    // Kerch
    // Hills at the feet of the mountains.
    MapData relief = m;
    for (int x = 0; x < W; ++x) {
        for (int y = 0; y < H; ++y) {
            if (relief.kind(x, y) != land && relief.kind(x, y) != forest) continue;
            // The draw belongs to the cell and not to the neighbour, so about 60 in 100 of the
            // cells beside a mountain turn to hills, however many mountains they touch. Desert
            // keeps its kind.
            for (int d = 0; d < 4; ++d) {
                const int ox[4] = {0, 0, 1, -1}, oy[4] = {-1, 1, 0, 0};
                int nx = x + ox[d], ny = y + oy[d];
                if (nx >= 0 && nx < W && ny >= 0 && ny < H && relief.kind(nx, ny) == mountain && noise(x, y, 3) < 0.6)
                    m.kind(x, y) = hill;
            }
        }
    }
    // Comes after the terrain, which it paints over, and before the cities, which check whether
    // they stand on a river.
    for (const auto& r : rivers) river_path(m, r);

    for (const auto& site : city_sites) {
        MapCity c;
        // Nothing checks the range from here on, so every site has to lie within the map's
        // degrees.
        c.x = cell_col(site.lon);
        c.y = cell_row(site.lat);
        c.name = site.name;
        c.culture = std::uint8_t(site.culture);
        c.holder = std::uint8_t(site.holder);
        // A city stands on open land, or on its river.
        int under = m.kind(c.x, c.y);
        // Any other ground is cleared, sea included, so a coastal site whose cell came out as
        // water still stands on land. A river keeps its cell, as its course would otherwise be
        // broken there.
        if (under != river && under != stream && under != mouth) m.kind(c.x, c.y) = land;
        // Gives each good the values of one that the city does not list, a price of 29900 and no
        // flags; the next loop overwrites the listed ones.
        for (int g = 0; g < goods; ++g) {
            c.price[g] = 29900;
            c.good_flags[g] = 0;
        }
        for (auto [g, percent] : site.goods) {
            c.availability[g] = std::uint8_t(percent);
            // Where a good comes from it is cheaper than anywhere else.
            c.base_price[g] = std::uint16_t(good_base[g] * 7 / 10 / 10);
            c.price[g] = std::uint16_t(c.base_price[g] * 10);
            // 100 percent gives a stock of 30, 80 gives 26 and 50 gives 20. `stock` holds the same
            // amount times 256, so 30 is stored as 7680.
            c.normal_stock[g] = std::uint16_t(20 + (percent - 50) / 5);
            c.stock[g] = std::uint16_t(c.normal_stock[g] * 256);
            // Bit 0 marks a listed good, and the number above it is 5 for the city's export and 3
            // otherwise, which makes the byte 11 or 7.
            c.good_flags[g] = std::uint8_t(1 | (site.exporter == g ? 5 << 1 : 3 << 1));
        }
        // No site lists goods 18 and 19. They get bit 0 alone, with no number above it.
        c.good_flags[18] = c.good_flags[19] = 1;
        m.cities.push_back(c);
    }
    // Sorted by position, as the game keeps and writes its cities.
    std::sort(m.cities.begin(), m.cities.end(),
              [](const MapCity& a, const MapCity& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    // Returns a reference into `m.cities`, so it may be used only after the sort and while the
    // list stays as it is. A name that is not found gives the first city, so a misspelt road leads
    // there without any error.
    auto city = [&](const char* name) -> const MapCity& {
        for (const auto& c : m.cities)
            if (c.name == name) return c;
        return m.cities.front();
    };
    // The names must match those in `city_sites` letter for letter. The order within a pair can
    // matter too, as road_between rounds towards the first.
    const char* roads[][2] = {
        {"Genoa", "Florence"},    {"Florence", "Rome"},          {"Rome", "Naples"},       {"Naples", "Bari"},
        {"Florence", "Venice"},   {"Rome", "Bari"},      {"Venice", "Augsburg"},   {"Augsburg", "Cologne"},
        {"Cologne", "Bruges"},    {"Bruges", "Paris"},       {"Paris", "Lyon"},        {"Lyon", "Marseille"},
        {"Marseille", "Genoa"},   {"Marseille", "Barcelona"}, {"Barcelona", "Valencia"}, {"Valencia", "Seville"},
        {"Seville", "Lisbon"},    {"Augsburg", "Vienna"},    {"Vienna", "Buda"},       {"Buda", "Belgrade"},
        {"Belgrade", "Constantinople"}, {"Durazzo", "Thessalonica"}, {"Thessalonica", "Constantinople"},
        {"Thessalonica", "Athens"}, {"Aleppo", "Damascus"},  {"Damascus", "Jerusalem"},
        {"Alexandria", "Cairo"},  {"Aleppo", "Baghdad"},     {"Cracow", "Vienna"},     {"Cracow", "Danzig"},
        {"Lubeck", "Cologne"},    {"Kiev", "Cracow"},        {"Trebizond", "Tabriz"},  {"Venice", "Zara"},
    };
    // Roads come last because they need the final positions of the cities and the final sea cells.
    // They are kept apart from the terrain, so a road does not change the kind of the cell it
    // crosses.
    for (auto& r : roads) {
        const MapCity& a = city(r[0]);
        const MapCity& b = city(r[1]);
        road_between(m, a.x, a.y, b.x, b.y);
    }
    return m;
}

}  // namespace pvdata
