#include "pirovane/world/plague.h"

#include "pirovane/world/calamity.h"
#include "pirovane/testing/world_fixture.h"
#include "pirovane/world/gamestate.h"

namespace pirovane {
namespace {

struct PlagueTest : testing::GroupsFixture {
    void SetUp() override {
        GroupsFixture::SetUp();
        // Cities in list order: (0,0), (1,0), (2,0), (5,0), (19,0).
        letters({"CCC..C.............C", "...................."});
        for (int i = 0; i < list().count; ++i) city(i).plague = 3;
    }
    CityList& list() { return *game.city_list; }
    CityRecord& city(int i) { return game.city_list->cities[i]; }
    int plague_messages() {
        int n = 0;
        for (EventMessage* m = game.msg_queue; m; m = m->next) n += m->type == 18;
        return n;
    }
};

TEST_F(PlagueTest, AStruckCityReadsNoughtAfterTheStep) {
    city(3).plague = 255;
    citylist_plague_step(&list());
    EXPECT_EQ(city(3).plague, 0);
    EXPECT_EQ(city(0).plague, 3);  // 4 to 19 fall back to 3 while a plague is active
    citylist_plague_step(&list());
    citylist_plague_step(&list());
    EXPECT_EQ(city(3).plague, 2);
    citylist_plague_step(&list());
    EXPECT_EQ(city(3).plague, 3);  // over
    EXPECT_EQ(city(0).plague, 4);  // no plague anywhere: the clear ones count on
}

TEST_F(PlagueTest, ActivePlagueInfectsOpenCitiesAround) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        msg_free_all();
        pc::crt::srand(seed);
        city(0).plague = 30;   // earlier in the list, one cell away
        city(1).plague = 0;    // becomes 1: active and spreading
        city(2).plague = 30;   // later in the list, one cell away
        city(3).plague = 10;   // not open to infection
        city(4).plague = 30;   // 18 cells away: out of reach
        list().plague_timer = 0;
        citylist_plague_step(&list());
        EXPECT_EQ(city(1).plague, 1);
        EXPECT_EQ(city(0).plague, 0);  // caught after its own step
        EXPECT_EQ(city(2).plague, 0);  // 255, then its own step
        EXPECT_EQ(city(3).plague, 3);
        EXPECT_EQ(city(4).plague, 31);
        EXPECT_EQ(plague_messages(), 2);
    }
    // Long after the last outbreak the plague no longer spreads.
    city(0).plague = 30;
    city(1).plague = 0;
    list().plague_timer = 11;
    citylist_plague_step(&list());
    EXPECT_EQ(city(0).plague, 31);
}

TEST_F(PlagueTest, OutbreakInTheCityLongestClear) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        msg_free_all();
        pc::crt::srand(seed);
        int bytes[] = {25, 40, 3, 40, 21};
        for (int i = 0; i < 5; ++i) city(i).plague = std::uint8_t(bytes[i]);
        list().plague_timer = 60;  // beyond any draw of 30 to 49
        citylist_plague_step(&list());
        EXPECT_EQ(list().plague_timer, 0);
        // One of the two cities at 40 was struck and reads 0; the other 41.
        EXPECT_TRUE((city(1).plague == 0 && city(3).plague == 41) || (city(1).plague == 41 && city(3).plague == 0))
            << int(city(1).plague) << " " << int(city(3).plague);
        EXPECT_EQ(game.msg_queue->type, 18);
        EXPECT_EQ(game.msg_queue->bits, 0x0F);
    }
    // Soon after an outbreak there is none.
    msg_free_all();
    list().plague_timer = 0;
    for (int i = 0; i < 5; ++i) city(i).plague = 100;
    citylist_plague_step(&list());
    EXPECT_EQ(game.msg_queue, nullptr);
}

TEST_F(PlagueTest, UndamagedCitiesHireAgain) {
    const std::uint8_t hire[] = {8, 0x80 | 12, 0x80 | 14, 255};
    std::copy(std::begin(hire), std::end(hire), city(0).hire);
    std::copy(std::begin(hire), std::end(hire), city(1).hire);
    city(1).damage = 2;
    citylist_plague_step(&list());
    EXPECT_EQ(city(0).hire[1], 12);
    EXPECT_EQ(city(0).hire[2], 0x80 | 14);
    EXPECT_EQ(city(1).hire[1], 0x80 | 12);
}

TEST_F(PlagueTest, StruckGroupsLoseAboutAThirdOfTheirUnits) {
    pc::crt::srand(4);
    int died = 0, groups_lost = 0;
    for (int i = 0; i < 200; ++i) {
        GroupRecord* g = group(0, 0, 0);
        for (int u = 1; u < 15; ++u) group_unit_add(g, unit_init(unit_alloc(), 0, 0));
        GroupRecord* single = group(7, 1, 0);
        game.selected_group = single;
        if (group_plague_strike(&list(), single)) {
            ++groups_lost;
            EXPECT_EQ(game.selected_group, nullptr);
        }
        EXPECT_EQ(group_plague_strike(&list(), g), 0);
        died += 15 - g->unit_count;
        groups_free_all();
    }
    EXPECT_NEAR(died / 3000.0, 0.35, 0.03);
    EXPECT_NEAR(groups_lost / 200.0, 0.35, 0.1);
}

}  // namespace
}  // namespace pirovane
