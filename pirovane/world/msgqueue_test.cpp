#include "pirovane/world/msgqueue.h"

#include <string>
#include <vector>

#include "pirovane/testing/world_fixture.h"
#include "pirovane/world/gamestate.h"

namespace pirovane {
namespace {

struct MessageQueueTest : testing::WorldFixture {
    std::vector<EventMessage*> all() {
        std::vector<EventMessage*> v;
        for (EventMessage* m = game.msg_queue; m; m = m->next) v.push_back(m);
        return v;
    }
};

TEST_F(MessageQueueTest, PostingFillsAndAppends) {
    msg_post(0x05, 2, 17, "Genoa", -1, 1234);
    msg_post(0x0F, 1, 3, nullptr, 0, 0);
    msg_post(0x01, 0, 9, "abcdef", 3, -5);
    auto v = all();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0]->type, 17);
    EXPECT_EQ(v[0]->subject, 2);
    EXPECT_EQ(v[0]->bits, 0x05);
    EXPECT_EQ(v[0]->text_length, 6);  // counts the terminator
    EXPECT_STREQ(v[0]->text, "Genoa");
    EXPECT_EQ(v[0]->value, 1234);
    EXPECT_EQ(v[1]->text_length, 0);
    EXPECT_STREQ(v[1]->text, "");
    EXPECT_EQ(v[2]->text_length, 3);
    EXPECT_STREQ(v[2]->text, "abc");  // zero-terminated even so
    EXPECT_EQ(v[2]->value, -5);
}

// Posting goes on at the end whatever the purge took away, the last message
// included.
TEST_F(MessageQueueTest, PostingAfterAPurgeAppendsAtTheEnd) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bits;  // of the messages posted first, types 1, 2, ...
        std::vector<int> kept;           // the types left after player 0's purge, then the new one (9)
    };
    const Case cases[] = {
        {"the last one purged", {0x01, 0x11}, {1, 9}},
        {"all purged", {0x11, 0x00}, {9}},
        {"the first purged", {0x00, 0x01}, {2, 9}},
        {"none purged", {0x01, 0x02}, {1, 2, 9}},
    };
    game.current_player = 0;
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        for (std::size_t i = 0; i < t.bits.size(); ++i) msg_post(t.bits[i], 0, int(i + 1), nullptr, 0, 0);
        msg_purge_read();
        msg_post(0x01, 0, 9, nullptr, 0, 0);
        std::vector<int> types;
        for (EventMessage* m : all()) types.push_back(m->type);
        EXPECT_EQ(types, t.kept);
        msg_free_all();
    }
}

TEST_F(MessageQueueTest, PurgeFollowsTheReadMarks) {
    msg_post(0x00, 0, 1, nullptr, 0, 0);         // no recipient: goes at the next purge
    msg_post(0x05 | 0x10, 0, 2, "x", -1, 0);     // to 0 and 2, read by 0
    msg_post(0x01, 0, 3, nullptr, 0, 0);         // to 0, unread
    game.current_player = 0;
    msg_purge_read();
    auto v = all();
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0]->type, 2);
    EXPECT_EQ(v[0]->bits, 0x04);  // only player 2's bit is left
    EXPECT_EQ(v[1]->type, 3);     // an unread message survives
    game.current_player = 2;
    msg_purge_read();
    EXPECT_EQ(all().size(), 2u);  // player 2 has not read it yet
    v[0]->bits |= 0x40;
    msg_purge_read();
    v = all();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0]->type, 3);
    msg_free_all();
    EXPECT_EQ(game.msg_queue, nullptr);
}

TEST_F(MessageQueueTest, FileRoundTripKeepsOrderBitsAndTexts) {
    msg_post(0x13, 1, 18, "Ragusa", -1, 7);
    msg_post(0x0F, 2, 3, nullptr, 0, 0);
    msg_post(0x08, 5, 42, "A longer text than eighty characters, so that the reader cannot keep it "
                          "in a small buffer of its own.", -1, -99);
    {
        testing::OpenFile f("MSG.BIN", "wb");
        EXPECT_EQ(msg_write_file(game.msg_queue, f), 0);
    }
    Bytes file = get("MSG.BIN");
    EXPECT_EQ(file.back(), 255);
    EXPECT_EQ(file[0], 18);
    EXPECT_EQ(file[3], 7);  // "Ragusa" and its terminator
    msg_free_all();
    {
        testing::OpenFile f("MSG.BIN", "rb");
        EXPECT_EQ(msg_read_file(game.msg_queue, f), 0);
    }
    auto v = all();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0]->type, 18);
    EXPECT_EQ(v[0]->bits, 0x13);
    EXPECT_STREQ(v[0]->text, "Ragusa");
    EXPECT_EQ(v[0]->value, 7);
    EXPECT_EQ(v[1]->text_length, 0);
    EXPECT_EQ(v[1]->subject, 2);
    EXPECT_EQ(v[2]->type, 42);
    EXPECT_EQ(v[2]->value, -99);
    EXPECT_EQ(std::string(v[2]->text).substr(0, 13), "A longer text");
}

// Each message: type, subject, recipient bits, text length (with the
// terminator), the value in four bytes low first, the text; 255 ends the
// block. Laid out here by hand, so a writer and reader that agree on a wrong
// order cannot pass.
TEST_F(MessageQueueTest, TheBlockIsLaidOutAsDescribed) {
    const Bytes image = {18, 1, 0x13, 7, 0x04, 0x03, 0x02, 0x01, 'R', 'a', 'g', 'u', 's', 'a', 0,
                         3,  2, 0x0F, 0, 0xFE, 0xFF, 0xFF, 0xFF, 255};
    msg_post(0x13, 1, 18, "Ragusa", -1, 0x01020304);
    msg_post(0x0F, 2, 3, nullptr, 0, -2);
    {
        testing::OpenFile f("MSG.BIN", "wb");
        EXPECT_EQ(msg_write_file(game.msg_queue, f), 0);
    }
    EXPECT_EQ(get("MSG.BIN"), image);

    msg_free_all();
    put("MSG.BIN", image);
    {
        testing::OpenFile f("MSG.BIN", "rb");
        EXPECT_EQ(msg_read_file(game.msg_queue, f), 0);
    }
    auto v = all();
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0]->type, 18);
    EXPECT_EQ(v[0]->subject, 1);
    EXPECT_EQ(v[0]->bits, 0x13);
    EXPECT_EQ(v[0]->text_length, 7);
    EXPECT_STREQ(v[0]->text, "Ragusa");
    EXPECT_EQ(v[0]->value, 0x01020304);
    EXPECT_EQ(v[1]->type, 3);
    EXPECT_EQ(v[1]->subject, 2);
    EXPECT_EQ(v[1]->bits, 0x0F);
    EXPECT_EQ(v[1]->text_length, 0);
    EXPECT_EQ(v[1]->value, -2);
}

TEST_F(MessageQueueTest, EmptyQueueIsTheEndByteAlone) {
    {
        testing::OpenFile f("MSG.BIN", "wb");
        EXPECT_EQ(msg_write_file(game.msg_queue, f), 0);
    }
    EXPECT_EQ(get("MSG.BIN"), Bytes{255});
}

TEST_F(MessageQueueTest, BrokenFilesFailWithoutReadingOn) {
    struct Case {
        const char* what;
        Bytes bytes;
        std::size_t posted;
    };
    const Case cases[] = {
        {"no end byte", {3, 0, 1, 0, 0, 0, 0, 0}, 1},
        {"record cut short", {3, 0, 1, 4, 0, 0, 0, 0, 'a', 'b'}, 0},
        {"unknown type", {77, 0, 1, 0, 0, 0, 0, 0, 255}, 0},
        {"empty file", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        msg_free_all();
        put("BAD.BIN", c.bytes);
        testing::OpenFile f("BAD.BIN", "rb");
        EXPECT_GT(msg_read_file(game.msg_queue, f), 0);
        EXPECT_EQ(all().size(), c.posted);
    }
}

}  // namespace
}  // namespace pirovane
