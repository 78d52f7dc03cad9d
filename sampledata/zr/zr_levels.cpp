// The 61 levels of zr_lds.tab: shapes a player knows (a pyramid, invaders,
// a heart, letters, a castle...), every brick family among them, bricks
// that carry spells, teleport pairs, and enemies that come faster as the
// levels go on.
#include <array>
#include <string>
#include <vector>

#include "pc/record_codec.h"
#include "sampledata/zr/zr_art.h"
#include "zr/game/data_manifest.h"
#include "zr/game/level.h"

namespace zrdata {

namespace {

// '#' a breakable brick coloured by its row, '2' and '3' the same taking 2
// or 3 hits, '*' one carrying a spell, '=' striped, 'S' stone, 'G' gold
// stone, 'X' a cracked brick that shrinks the racket, 'M' riveted metal
// (several hits, comes back), 'A' and 'B' the two ends of a teleport.
using Shape = std::vector<std::string>;

const std::vector<Shape>& shapes() {
    static const std::vector<Shape> s = {
        {  // 0: a rainbow arch
         "",
         "....##########....",
         "..##############..",
         ".#####*####*#####.",
         "######......######",
         "##2##........##2##",
         "#*#.....MM.....#*#",
         "##.....SMMS.....##",
         "#......SSSS......#"},
        {  // 1: a pyramid
         "", "",
         "........##........",
         ".......####.......",
         "......##*###......",
         ".....########.....",
         "....####22####....",
         "...###*####*###...",
         "..##############..",
         ".2222222222222222.",
         "SS..............SS"},
        {  // 2: an invader
         "", "",
         "....#.........#...",
         ".....#.......#....",
         "....###########...",
         "...##.###*###.##..",
         "..###############.",
         "..#.#########.#.#.",
         "..#.#.......#.#.#.",
         ".....##...##......",
         "",
         "M......M.M......M."},
        {  // 3: a heart
         "", "",
         "...####....####...",
         "..######..######..",
         ".################.",
         ".#######*########.",
         "..################.",
         "...##############..",
         "....############...",
         "......########.....",
         "........####.......",
         ".........##........"},
        {  // 4: stripes with teleports
         "", "",
         "A================B",
         "",
         "##################",
         "22222222222222222",
         "",
         "###*######*#######",
         "SS..SS..SS..SS..SS"},
        {  // 5: a castle
         "",
         "#.#.#......#.#.#",
         "#####.#.#.#####",
         "#*###.#####.###*#",
         "#####.##*##.#####",
         "##2##.#####.##2##",
         "#####G#####G#####",
         "##################",
         "SSSSSSSSSSSSSSSSSS"},
        {  // 6: a diamond
         "", "",
         "........MM........",
         ".......#22#.......",
         "......##**##......",
         ".....###33###.....",
         "....####XX####....",
         ".....###33###.....",
         "......##**##......",
         ".......#22#.......",
         "........MM........"},
        {  // 7: a checkerboard
         "", "",
         "#.#.#.#.#.#.#.#.#.",
         ".#.#.#.#.*.#.#.#.#",
         "#.#.#.#.#.#.#.#.#.",
         ".2.2.2.2.2.2.2.2.2",
         "#.#.#.*.#.#.#.#.#.",
         ".#.#.#.#.#.#.#.#.#",
         "",
         "X.......MM.......X"},
        {  // 8: the letters Z R
         "", "",
         "..######..######..",
         "......##..##...##.",
         ".....##...##...##.",
         "....##....######..",
         "...##.....##.##...",
         "..##......##..##..",
         "..######..##...##.",
         "",
         "A................B"},
        {  // 9: a smile
         "", "",
         "....##########....",
         "...#..........#...",
         "..#...**..**...#..",
         "..#............#..",
         "..#..#......#..#..",
         "..#...######...#..",
         "...#..........#...",
         "....##########....",
         "",
         "SS.G..........G.SS"},
        {  // 10: waves
         "", "",
         "##....##....##....",
         "..##....##....##..",
         "....##....##....##",
         "",
         "22....22....22....",
         "..3*....33....3*..",
         "....22....22....22",
         "",
         "MMMM..........MMMM"},
        {  // 11: a frame around a core
         "", "",
         "SSSSSSSSSSSSSSSSSS",
         "S................S",
         "S..############..S",
         "S..#*########*#..S",
         "S..####MMMM####..S",
         "S..############..S",
         "S................S",
         "SSSSSS......SSSSSS",
         "",
         "A................B"},
    };
    return s;
}

struct Builder {
    zr::LevelRecord record{};
    int spell_turn = 0;

    void put(int column, int row, int type, int counter = 0) {
        if (column < 0 || column >= zr::wall_columns || row < 0 || row >= zr::wall_rows) return;
        record.cells[row * zr::wall_columns + column] = zr::BrickCell{static_cast<std::uint8_t>(counter), static_cast<std::uint8_t>(type)};
    }
};

std::vector<std::uint8_t> encode(const zr::LevelRecord& r) { return pc::record_encode(zr::level_record_codec(), r); }

}  // namespace

zr::LevelRecord make_level(int n) {
    Builder b;
    const Shape& shape = shapes()[std::size_t(n % static_cast<int>(shapes().size()))];
    // Later rounds of the shapes are harder: more hits, more stone.
    int round = n / static_cast<int>(shapes().size());
    bool mirror = round % 2 == 1;
    for (int row = 0; row < static_cast<int>(shape.size()) && row < zr::wall_rows; ++row) {
        const std::string& line = shape[std::size_t(row)];
        for (int column = 0; column < zr::wall_columns && column < static_cast<int>(line.size()); ++column) {
            int col = mirror ? zr::wall_columns - 1 - column : column;
            int hue = (row * 3 + n * 5) % 16;
            int extra = std::min(2, round / 2);
            switch (line[std::size_t(column)]) {
            case '#': b.put(col, row, 1 + hue + 16 * std::min(2, extra)); break;
            case '2': b.put(col, row, 1 + hue + 16 * std::min(2, 1 + extra / 2)); break;
            case '3': b.put(col, row, 1 + hue + 32); break;
            case '=': b.put(col, row, 97 + hue + 16 * std::min(2, extra)); break;
            case '*': {
                // Spells in turn, strength growing with the level.
                int spell = (n * 7 + b.spell_turn++ * 11) % 28;
                int variant = std::min(3, (n + b.spell_turn) % 4);
                b.put(col, row, 49 + hue, (spell + 1) << 2 | variant);
                break;
            }
            case 'S': b.put(col, row, 145 + (n + column) % 9); break;
            case 'G': b.put(col, row, 154 + 10 * (n % 9)); break;
            case 'X': b.put(col, row, 245 + column % 3); break;
            case 'M': b.put(col, row, 250 + (n / 3 + column) % 6); break;
            case 'A': b.put(col, row, mirror ? 249 : 248); break;
            case 'B': b.put(col, row, mirror ? 248 : 249); break;
            default: break;
            }
        }
    }
    b.record.enemy_interval = static_cast<std::uint16_t>(std::max(90, 600 - n * 8));
    for (int k = 0; k < 8; ++k) b.record.enemy_kinds[k] = static_cast<std::uint8_t>((n + k * 3) % 8);
    return b.record;
}

std::vector<std::uint8_t> level_file() {
    std::vector<std::uint8_t> out;
    for (int n = 0; n < zr::data::level_count; ++n) {
        auto bytes = encode(make_level(n));
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

}  // namespace zrdata
