/*
 * Plays games through a fixture that sets a worth directly, then checks the stored bytes, the
 * chains, the ranking and the ratings read back. The expected ratings follow from the worths
 * given: at 15 turns 150 of worth makes one point, at 30 turns it takes 600. Later tests damage
 * the history or leave half-finished replaces on disk, and check both the messages and the exact
 * files that remain.
 */
#include "pirovane/world/history.h"

#include <cstring>
#include <filesystem>
#include <optional>
#include <set>

#include "pc/test_record_image.h"
#include "pirovane/testing/world_fixture.h"

namespace pirovane {
namespace {

using pc::testing::ByteImage;

// Decodes hand-made bytes and encodes them again; the second half catches a field written at
// another offset or in another width than it is read.
TEST(HistoryRecords, ReadAndWriteTheirStoredLayouts) {
    // Multi-byte numbers are stored low byte first. The fields add up to 4 + 16 + 4 + 4 + 5 = 33
    // bytes.
    const Bytes history = ByteImage{}
                              .u32(0x00000042)
                              .text("Dandolo", 16)
                              .u32(0x000186A0)
                              .u32(0xFFFFFFF6)  // a rating of -10
                              .u8(60)
                              .u8(17)
                              .u8(11)
                              .u8(203)
                              .u8(1)
                              .bytes;
    HistoryRecord h{};
    ASSERT_TRUE(pc::record_decode(history_codec(), std::span<const std::uint8_t>(history), h));
    EXPECT_EQ(h.next, 0x42);
    EXPECT_STREQ(h.name, "Dandolo");
    EXPECT_EQ(h.worth, 100000);
    EXPECT_EQ(h.rating, -10);
    EXPECT_EQ(h.length, 60);
    EXPECT_EQ(h.month, 11);
    EXPECT_EQ(h.year, 203);
    EXPECT_EQ(h.first, 1);
    EXPECT_EQ(pc::record_encode(history_codec(), h), history);

    const Bytes high = ByteImage{}.text("Morosini", 16).u32(0x01020304).u32(77).bytes;
    HighScoreRecord s{};
    ASSERT_TRUE(pc::record_decode(high_score_codec(), std::span<const std::uint8_t>(high), s));
    EXPECT_STREQ(s.name, "Morosini");
    // Four different bytes, so a wrong byte order would show.
    EXPECT_EQ(s.worth, 0x01020304u);
    EXPECT_EQ(s.rating, 77u);
    EXPECT_EQ(pc::record_encode(high_score_codec(), s), high);
}

struct HistoryTest : testing::WorldFixture {
    // What the driver answers as the player's worth; finish sets it before each game.
    std::int32_t worth = 0;
    void SetUp() override {
        WorldFixture::SetUp();
        for (auto& f : game.families) {
            f.type = 0;
            f.start_option = 1;
        }
        game.settings = GameSettingsRecord{1, 1, 0, 15};
        // The lambda reads the member when it is called, so each game gets the worth set last.
        player_worth_driver = [this](int) { return worth; };
    }
    // Player 0, under a name, finishes a game of a length worth so much.
    int finish(const char* name, int length, std::int32_t w) {
        std::snprintf(game.families[0].name, sizeof game.families[0].name, "%s", name);
        game.settings.game_length = std::int16_t(length);
        game.current_player = 0;
        worth = w;
        return history_record_add();
    }
    // Reads the stored records in file order, not along the chains; 33 is written out so that a
    // change of the record size shows up here.
    std::vector<HistoryRecord> records() {
        Bytes b = get("HISTORY.DAT");
        std::vector<HistoryRecord> out(b.size() / 33);
        for (std::size_t i = 0; i < out.size(); ++i) pc::record_read(history_codec(), out[i], &b[i * 33]);
        return out;
    }
    // Lists the taken entries as "name rating", with the rating signed. Free entries are left out,
    // so the size of the result is the number of places taken.
    std::vector<std::string> table(int n) {
        HighScoreRecord e[10];
        EXPECT_TRUE(high_scores_read(n, e));
        std::vector<std::string> out;
        for (auto& r : e)
            if (r.name[0]) out.push_back(std::string(r.name) + " " + std::to_string(std::int32_t(r.rating)));
        return out;
    }
    // Returns all n entries, with 255 for the unfilled ones, and frees the block. An empty result
    // can also mean that no block was returned.
    std::vector<int> ratings(const char* name, int n, std::uint16_t* k, int filter) {
        std::uint8_t* b = history_ratings_load(name, n, k, filter);
        std::vector<int> out;
        if (!b) return out;
        for (int i = 0; i < n; ++i) out.push_back(b[i]);
        mem_delete(b);
        return out;
    }
};

TEST_F(HistoryTest, ChainsRunForwardByFamilyNameWhateverTheCase) {
    EXPECT_EQ(finish("Dandolo", 15, 1500), 1);
    std::vector<HistoryRecord> r = records();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].first, 1);
    EXPECT_EQ(r[0].next, 0);
    // 1500 / 150 = 10.
    EXPECT_EQ(r[0].rating, 10);
    EXPECT_EQ(r[0].length, 15);

    finish("Morosini", 30, 600);
    finish("DANDOLO", 60, 1800);
    r = records();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[1].first, 1);
    // The upper-case name joined the existing chain, so it is not the first of its name.
    EXPECT_EQ(r[2].first, 0);
    // Two records of 33 bytes stood before it. The link skips the Morosini record between them.
    EXPECT_EQ(r[0].next, 66) << "the file's length before the append";
    EXPECT_EQ(r[1].next, 0);

    // The family's default name leaves no record and no high score.
    EXPECT_EQ(finish("Player 2", 15, 1500), 0);
    EXPECT_EQ(records().size(), 3u);
    // Three games of three lengths all reach the table for every length; the refused one adds
    // nothing.
    EXPECT_EQ(table(6).size(), 3u);
}

TEST_F(HistoryTest, HighScoresKeepTenEntriesInOrder) {
    finish("First", 15, 1500);  // rating 10
    // Ten entries of 24 bytes are written even when one is taken.
    EXPECT_EQ(get("HIGH5.DAT").size(), 240u);
    EXPECT_EQ(table(5), std::vector<std::string>{"First 10"});
    EXPECT_EQ(table(6), std::vector<std::string>{"First 10"});
    finish("Second", 15, 1500);  // equal in both: goes after
    finish("Third", 15, 3000);   // 20
    EXPECT_EQ(table(6), (std::vector<std::string>{"Third 20", "First 10", "Second 10"}));
    // Rating 0 and worth 0 never takes a free entry's place.
    finish("Nobody", 15, 0);
    EXPECT_EQ(table(6).size(), 3u);
    // A negative rating is never ranked above a real one.
    finish("Debtor", 15, -3000);
    EXPECT_EQ(table(6).size(), 3u);
    // Worths from 1500 to 2600, none reaching the 20 points of Third. The nine best, 1800 to 2600,
    // fill the places below it and push First and Second out.
    for (int i = 0; i < 12; ++i) finish("Many", 15, 1500 + 100 * i);
    const std::vector<std::string> full = table(6);
    ASSERT_EQ(full.size(), 10u);
    EXPECT_EQ(full.front(), "Third 20");
    const Bytes before = get("HIGH6.DAT");
    // Rating 1 finds no place, so the table's bytes must stay the same.
    finish("Low", 15, 150);  // below all ten
    EXPECT_EQ(get("HIGH6.DAT"), before);
    HighScoreRecord none[10];
    // Index 4 is the length of 30 turns, and each game above had 15.
    EXPECT_FALSE(high_scores_read(4, none)) << "no game of 30 turns yet";
}

TEST_F(HistoryTest, AShortHighScoreFileHasItsMissingEntriesFree) {
    Bytes one = pc::testing::ByteImage{}.text("Alone", 16).u32(100).u32(50).bytes;
    // 25 bytes hold one whole entry of 24; the extra byte must not turn into a second one.
    one.push_back(0x55);  // a torn second entry
    put("HIGH6.DAT", one);
    HighScoreRecord e[10];
    ASSERT_TRUE(high_scores_read(6, e));
    EXPECT_STREQ(e[0].name, "Alone");
    for (int i = 1; i < 10; ++i) EXPECT_EQ(e[i], HighScoreRecord{});
    // Rating 10 goes below the 50 but above the first free entry. The rewrite then brings the file
    // up to its full size.
    finish("Later", 15, 1500);
    EXPECT_EQ(table(6), (std::vector<std::string>{"Alone 50", "Later 10"}));
    EXPECT_EQ(get("HIGH6.DAT").size(), 240u);
}

TEST_F(HistoryTest, RatingsLoadTakesTheLastOrTheFirstGames) {
    // Thirty records span several blocks of the walk: the one at 231 links to 264, the start of
    // the second block.
    for (int g = 1; g <= 30; ++g) finish("Dandolo", 15, 150 * g);  // ratings 1 to 30
    // Another name among the family's games, so the next link has to step over a record.
    finish("Other", 15, 150 * 99);
    // 30000 / 600 gives a rating of 50.
    finish("Dandolo", 30, 600 * 50);  // another length: passed over by filter 5
    std::vector<int> want;
    for (int g = 6; g <= 30; ++g) want.push_back(g);

    std::uint16_t k = 0xFFFF;
    // The last 25 of 30 are 6 to 30, and k comes back as all 30 that matched. The lower-case name
    // must find the same chain.
    EXPECT_EQ(ratings("dandolo", 25, &k, 5), want);
    EXPECT_EQ(k, 30);
    // Skipping the first five gives the same window from the other side, but here k comes back as
    // the number taken.
    k = 5;
    EXPECT_EQ(ratings("Dandolo", 25, &k, 5), want);
    EXPECT_EQ(k, 25);
    k = 0xFFFF;
    // Filter 6 adds the game of 30 turns, which was played last and so ends the list.
    std::vector<int> all = ratings("Dandolo", 31, &k, 6);
    EXPECT_EQ(k, 31);
    EXPECT_EQ(all.back(), 50);

    std::uint16_t few = 0;
    finish("Short", 15, 150);
    finish("Short", 15, 300);
    finish("Short", 15, 450);
    // Fewer games than asked for: the rest of the block keeps its 255, and k tells how many
    // entries are real.
    EXPECT_EQ(ratings("Short", 5, &few, 5), (std::vector<int>{1, 2, 3, 255, 255}));
    EXPECT_EQ(few, 3);
}

TEST_F(HistoryTest, NegativeRatingsAreStoredAsNought) {
    finish("Debtor", 15, -3000);
    // The history keeps the sign, -3000 / 150 = -20. Only the loaded byte is raised to 0.
    EXPECT_EQ(records()[0].rating, -20);
    std::uint16_t k = 0;
    EXPECT_EQ(ratings("Debtor", 1, &k, 6), std::vector<int>{0});
}

TEST_F(HistoryTest, ACorruptChainIsReportedNotWalkedForEver) {
    finish("Dandolo", 15, 1500);  // at 0, next 66
    finish("Other", 15, 1500);    // at 33
    finish("Dandolo", 15, 1500);  // at 66, next 99
    finish("Dandolo", 15, 1500);  // at 99, the chain's last
    const Bytes good = get("HISTORY.DAT");
    ASSERT_EQ(good.size(), 132u);
    // record is the byte offset of the record whose link is overwritten, next the bad link put
    // there. Each case breaks one condition of the walk; 70, for example, leaves 4 when divided by
    // 33.
    struct Case {
        const char* what;
        std::size_t record;
        std::uint32_t next;
    } cases[] = {
        {"next at itself", 99, 99},       {"next pointing back", 99, 66},      {"next off a boundary", 66, 70},
        {"next past the end", 66, 33 * 40}, {"next at another name", 0, 33},
    };
    for (const Case& c : cases) {
        Bytes bad = good;
        // The link is the record's first field, so the record's offset is also the link's.
        pc::put_le(&bad[c.record], c.next, 4);
        put("HISTORY.DAT", bad);
        // Cleared for each case, since exactly one message is expected from the game that follows.
        msgbox_shown.clear();
        EXPECT_EQ(finish("Dandolo", 15, 1500), 0) << c.what;
        EXPECT_EQ(msgbox_shown, std::vector<std::string>{"History database is corrupted.\nPlease delete HISTORY.DAT file."})
            << c.what;
        EXPECT_EQ(get("HISTORY.DAT"), bad) << c.what << ": nothing written";
        std::uint16_t k = 0xFFFF;
        ratings("Dandolo", 4, &k, 6);  // ends too
    }
}

// What a replace stopped at any step leaves beside the history and the
// high-score tables, and what the next start makes of it: the new copy
// when it is whole, else the old one; a file under its name stays; the
// copies go.
TEST_F(HistoryTest, TheStartPutsBackAWholeCopyOfAReplaceStoppedHalfWay) {
    finish("Dandolo", 15, 1500);
    const Bytes old_history = get("HISTORY.DAT");
    const Bytes old_scores = get("HIGH5.DAT");
    // The second game gives both files a newer state, so each case can tell which of the two was
    // put back.
    finish("Morosini", 15, 2500);
    const Bytes new_history = get("HISTORY.DAT");
    const Bytes new_scores = get("HIGH5.DAT");
    ASSERT_NE(old_history, new_history);
    ASSERT_NE(old_scores, new_scores);
    Bytes torn_history = new_history;
    // 66 - 5 = 61 bytes, no multiple of 33, so the copy is refused by its length.
    torn_history.resize(new_history.size() - 5);
    Bytes bad_link = new_history;
    // The length is right here, so only the check of the links can refuse this copy.
    pc::put_le(&bad_link[0], 7u, 4);  // a link off a record's start
    Bytes torn_scores = new_scores;
    // 100 bytes instead of 240.
    torn_scores.resize(100);
    struct Case {
        const char* what;
        std::optional<Bytes> file, fresh, kept;  // under the name, NAME.EX#, NAME.EX~
        Bytes stands;
        std::optional<Bytes> scores_file, scores_fresh, scores_kept;
        std::optional<Bytes> scores_stand;  // none: no table
    } cases[] = {
        {"stopped while the copy was written", old_history, torn_history, {}, old_history,
         old_scores, torn_scores, {}, old_scores},
        {"stopped before the old file stood aside", old_history, new_history, {}, old_history,
         old_scores, new_scores, {}, old_scores},
        {"stopped with the old file aside", {}, new_history, old_history, new_history,
         {}, new_scores, old_scores, new_scores},
        {"stopped with the new one in place", new_history, {}, old_history, new_history,
         new_scores, {}, old_scores, new_scores},
        {"a torn copy and the old file aside", {}, torn_history, old_history, old_history,
         {}, torn_scores, old_scores, old_scores},
        {"a copy that fails the check", {}, bad_link, old_history, old_history,
         {}, old_scores, old_scores, old_scores},
        {"a first replace stopped with a whole copy", {}, new_history, {}, new_history,
         {}, new_scores, {}, new_scores},
        {"a first replace stopped while its copy was written", {}, torn_history, {}, {},
         {}, torn_scores, {}, {}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        // Files left by the case before would show up in the listing and spoil the comparison.
        for (const auto& e : std::filesystem::directory_iterator(c)) std::filesystem::remove(e.path());
        // An empty optional means the file is absent, which is not the same as a file of no bytes.
        auto place = [this](const char* name, const std::optional<Bytes>& bytes) {
            if (bytes) put(name, *bytes);
        };
        place("HISTORY.DAT", t.file);
        place("HISTORY.DA#", t.fresh);
        place("HISTORY.DA~", t.kept);
        place("HIGH5.DAT", t.scores_file);
        place("HIGH5.DA#", t.scores_fresh);
        place("HIGH5.DA~", t.scores_kept);
        history_recover();
        std::set<std::string> left;
        for (const auto& e : std::filesystem::directory_iterator(c)) left.insert(e.path().filename().string());
        std::set<std::string> expected;
        // Empty bytes stand for no history at all: the torn first copy is dropped and nothing
        // takes its place.
        if (!t.stands.empty()) {
            expected.insert("HISTORY.DAT");
            EXPECT_EQ(get("HISTORY.DAT"), t.stands);
        }
        if (t.scores_stand) {
            expected.insert("HIGH5.DAT");
            EXPECT_EQ(get("HIGH5.DAT"), *t.scores_stand);
        }
        // Compares the whole directory, so a working copy left behind fails the case even when the
        // contents are right.
        EXPECT_EQ(left, expected);
    }
}

TEST_F(HistoryTest, WithoutAHistoryThereAreNoRatings) {
    std::uint16_t k = 0;
    // Called directly, since the helper would turn the null into an empty list.
    EXPECT_EQ(history_ratings_load("Dandolo", 5, &k, 6), nullptr);
    EXPECT_EQ(msgbox_shown, std::vector<std::string>{"No history database!"});
}

}  // namespace
}  // namespace pirovane
