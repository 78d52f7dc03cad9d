// The instrument set and the EMU8000's ROM made from it, and the two places
// a driver's author reads them from: docs/wavetable-cards.md's ROM map and
// its tables of levels and times must say what the machine holds.
#include "pc/sound/instrument_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "pc/sound/emu8000_tables.h"

namespace pc {
namespace {

// A file that cannot be opened reads as an empty string; the tests then fail for want of their
// headings.
std::string docs() {
    std::ifstream in(std::string(DOSFIVE_SOURCE_DIR) + "/docs/wavetable-cards.md");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Walks the ROM in address order, with previous_end marking how far it has been checked, so the
// gaps, the samples and the tail are all covered.
TEST(InstrumentSet, TheRomHoldsEverySampleBehindSilenceWithItsIdentification) {
    const InstrumentSet& set = instrument_set();
    const SampleRom& rom = sample_rom();
    ASSERT_EQ(rom.samples.size(), set.samples.size());
    EXPECT_EQ(rom.words[2], rom_id[0] | rom_id[1] << 8);
    EXPECT_EQ(rom.words[3], rom_id[2] | rom_id[3] << 8);
    // The four header words come first, so the first gap begins after them.
    std::uint32_t previous_end = 4;
    for (std::size_t i = 0; i < set.samples.size(); ++i) {
        const InstrumentSample& s = set.samples[i];
        const RomSample& r = rom.samples[i];
        SCOPED_TRACE(s.name);
        // Stops the test on a wrong length, because the comparison after it reads s.data.size()
        // words of the ROM.
        ASSERT_EQ(r.end - r.start, s.data.size());
        EXPECT_TRUE(std::equal(s.data.begin(), s.data.end(), rom.words.begin() + r.start,
                               [](std::int16_t a, std::uint16_t b) { return a == std::int16_t(b); }));
        // A driver starts a note 46 words before its sample: silence there.
        ASSERT_GE(r.start, previous_end + 46);
        // Checks the whole gap, not only the 46 words a driver needs.
        EXPECT_TRUE(std::all_of(rom.words.begin() + previous_end, rom.words.begin() + r.start, [](std::uint16_t w) { return w == 0; }));
        previous_end = r.end;
        if (s.looped) {
            EXPECT_EQ(r.loop_start, r.start + s.loop_start);
            EXPECT_EQ(r.loop_end, r.start + s.loop_end);
            EXPECT_EQ(s.data[s.loop_end], s.data[s.loop_start]);
            // A whole number of cycles of its root key in the loop (the noise
            // has no pitch).
            if (s.name == "noise") continue;
            // Works back from what a player is told, root key and cents, to the cycles in the
            // loop. The piano gives 2,107 * 261.63 / 22,050, about 25. Rounding to whole cents can
            // shift this by 0.03 percent, within the tolerance below.
            double cycles = (s.loop_end - s.loop_start) * 440.0 * std::pow(2.0, (s.root_key - 69 + s.fine_cents / 100.0) / 12) / s.rate;
            EXPECT_NEAR(cycles, std::round(cycles), 0.001 * cycles);  // within 2 cents
        }
    }
    EXPECT_TRUE(std::all_of(rom.words.begin() + previous_end, rom.words.end(), [](std::uint16_t w) { return w == 0; }));
    EXPECT_GE(rom.words.size(), previous_end + 46);
    // Every program and drum names a sample there is.
    for (const InstrumentVoice& v : set.programs) EXPECT_LT(std::size_t(v.sample), set.samples.size());
    // Compared as signed numbers, since -1 marks a silent key and must pass. The programs are
    // compared unsigned above, where a -1 would turn into a huge number and fail.
    for (const InstrumentVoice& v : set.drums) EXPECT_LT(v.sample, int(set.samples.size()));
}

TEST(InstrumentSet, TheDocumentedRomMapIsTheRoms) {
    const std::string text = docs();
    const SampleRom& rom = sample_rom();
    const InstrumentSet& set = instrument_set();
    // Skips tables before this heading. Without the heading, substr throws and the test fails.
    std::istringstream lines(text.substr(text.find("## The instrument set")));
    std::string line;
    std::size_t rows = 0;
    while (std::getline(lines, line)) {
        // Only rows whose first cell starts with a digit are data; this drops the column titles
        // and the line of dashes.
        if (line.size() < 3 || line[0] != '|' || !std::isdigit(static_cast<unsigned char>(line[2]))) continue;
        std::vector<std::string> cells;
        std::istringstream row(line);
        std::string cell;
        // The row's leading bar yields an empty cell 0, so the columns count from 1. A row such as
        // "| 0 | piano | 68 | 3278 | 1170 | 3277 | 60 | 0 |" gives nine cells.
        while (std::getline(row, cell, '|')) {
            cell.erase(0, cell.find_first_not_of(' '));
            cell.erase(cell.find_last_not_of(' ') + 1);
            cells.push_back(cell);
        }
        // The scan runs to the end of the document, so narrower numbered tables further on are
        // passed over.
        if (cells.size() < 9) continue;
        const std::size_t i = std::stoul(cells[1]);
        ASSERT_LT(i, rom.samples.size()) << line;
        const RomSample& r = rom.samples[i];
        const InstrumentSample& s = set.samples[i];
        EXPECT_EQ(cells[2], s.name);
        EXPECT_EQ(cells[3], std::to_string(r.start)) << s.name;
        EXPECT_EQ(cells[4], std::to_string(r.end)) << s.name;
        EXPECT_EQ(cells[5], s.looped ? std::to_string(r.loop_start) : "-") << s.name;
        EXPECT_EQ(cells[6], s.looped ? std::to_string(r.loop_end) : "-") << s.name;
        EXPECT_EQ(cells[7], std::to_string(s.root_key)) << s.name;
        EXPECT_EQ(cells[8], std::to_string(s.fine_cents)) << s.name;
        ++rows;
    }
    // The comparisons above see only the rows that exist; the count catches a sample left out of
    // the document.
    EXPECT_EQ(rows, rom.samples.size());
}

// The numbers of the code block under a "### title" heading.
std::vector<int> documented(const std::string& text, const std::string& title) {
    // The newline makes the title match to the end of its line, so a longer heading that starts
    // the same is not taken. A missing heading returns no numbers, which fails the caller's
    // comparison.
    std::size_t at = text.find("### " + title + "\n");
    if (at == std::string::npos) return {};
    std::size_t open = text.find("```", at), close = text.find("```", open + 3);
    // Takes the text between the two fences, without the backticks. Reading stops at the first
    // thing that is not a number, so the block must hold numbers alone, separated by white space.
    std::istringstream in(text.substr(open + 3, close - open - 3));
    std::vector<int> out;
    int x;
    while (in >> x) out.push_back(x);
    return out;
}

TEST(InstrumentSet, TheDocumentedLevelsAndTimesAreTheChips) {
    const std::string text = docs();
    struct Table {
        const char* title;
        std::vector<int> values;
        std::size_t falls_from;  // the first entry a search looks at
    };
    // Brings the chip's tables to one type, so that they compare directly with the numbers read
    // from the text.
    auto all = [](const auto& a) { return std::vector<int>(a.begin(), a.end()); };
    const Table tables[] = {
        {"Velocity attenuation (dB)", all(emu8000_tables::velocity_attenuation), 0},
        {"Volume attenuation (dB)", all(emu8000_tables::volume_attenuation), 11},
        {"Expression share", all(emu8000_tables::expression_attenuation), 0},
        {"Attack times (ms)", all(emu8000_tables::attack_ms), 1},
        {"Decay and release times (ms)", all(emu8000_tables::decay_ms), 0},
    };
    // Each table is compared in full, but its order is checked only from falls_from on: for the
    // volume table the first pair is entries 11 and 12. Equal neighbours pass.
    for (const Table& t : tables) {
        SCOPED_TRACE(t.title);
        EXPECT_EQ(documented(text, t.title), t.values);
        // Falling, as a driver's searches of them expect.
        for (std::size_t i = t.falls_from + 1; i < t.values.size(); ++i) EXPECT_LE(t.values[i], t.values[i - 1]) << i;
    }
}

}  // namespace
}  // namespace pc
