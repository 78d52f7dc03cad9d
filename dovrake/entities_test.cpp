// The entity list's sort and growth, rats, the trophy and debris, on
// stand-in models (a clump with no polygons draws nothing).
#include "dovrake/entities.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dovrake/sound/sample_bank.h"
#include "dovrake/sound/sbmix.h"
#include "dovrake/street.h"
#include "kits/kit3d/device.h"
#include "kits/kit3d/state.h"
#include "pc/test_drive.h"

namespace dovrake {
namespace {

using kit3d::fixed_from_double;
using kit3d::fixed_one;

// Runs the entity list, the rats, the trophy and the debris without model files, checking sort
// order, growth, lifetimes and landing. Street::start builds a small world by filling the globals
// by hand, and Street::stop takes it down; both are static so that the landing fixture can borrow
// them on top of its own drive and sound bank. The tests act as the game's frame does, with
// entity_list_update before entity_list_render, since the first picks the sort and the dead marker
// that the second relies on.
kit3d::Clump* empty_model() { return kit3d::clump_register(std::make_unique<kit3d::Clump>()); }

struct Street : ::testing::Test {
    void SetUp() override { start(); }
    void TearDown() override { stop(); }
    static void start() {
        kit3d::kit_reset();
        // A fixed seed makes the random draws, and so the outcome of each test, the same on every
        // run.
        kit3d::random_seed(1234);
        street = StreetState{};
        street.camera = kit3d::camera_create(320, 200);
        // Comes after the camera is made and stored in the fresh street state, which it sets up.
        camera_reset();
        street.rat_scene = kit3d::scene_create();
        ASSERT_EQ(entity_list_create(), 1);
        rats = RatAssets{};
        for (kit3d::Clump*& f : rats.frames) f = empty_model();
        rats.collision = empty_model();
        rats.shadow = empty_model();
        rats.trophy = empty_model();
        rats.trophy_shadow = empty_model();
        rats.turn_left = kit3d::matrix_create();
        rats.turn_right = kit3d::matrix_create();
        // debris.shadow stays null, so debris_render skips the shadow and draws the piece alone.
        debris = DebrisAssets{};
        debris.piece = empty_model();
        debris.spark = empty_model();
        for (int i = 0; i < 8; ++i) debris.spin[i] = kit3d::matrix_create(), debris.spin_step[i] = kit3d::matrix_create();
    }
    static void stop() {
        // The list goes first, while the kit and the rat scene still stand, because its destroy
        // callbacks and its scratch matrix need them; kit_reset comes last.
        entity_list_destroy();
        rats_free();
        debris_free();
        kit3d::kit_reset();
    }
    static Entity* at(double x, double y, double z) {
        auto* e = new Entity;
        entity_init(e, fixed_from_double(x), fixed_from_double(y), fixed_from_double(z), nullptr);
        // Set after entity_init, which installs a destroy that does nothing. The list then frees
        // the entity, so a test must not delete it.
        e->destroy = [](Entity* self) { delete self; };
        entity_list_add(e);
        return e;
    }
};

// The letters in a comparator's name follow the order of the axes, not x, y, z. For (0.8, 0.1,
// -0.5) the order is x, z, y with signs plus, minus, plus, hence pnp.
TEST_F(Street, TheComparatorFollowsTheViewDirection) {
    struct Case {
        const char* name;
        double v[3];
        EntityCompare compare;
        int order[3];
        int dead[3];  // in units
    } cases[] = {
        {"exactly -z", {0, 0, -1}, entity_compare_nnn, {2, 1, 0}, {-20, -20, 20}},
        {"exactly +z", {0, 0, 1}, entity_compare_pnn, {2, 1, 0}, {-20, -20, -20}},
        {"along +x", {1, 0, 0}, entity_compare_pnn, {0, 2, 1}, {-20, -20, -20}},
        {"mostly -x, a little down", {-0.9, -0.2, 0.1}, entity_compare_nnp, {0, 1, 2}, {20, 20, -20}},
        {"x before z before y", {0.8, 0.1, -0.5}, entity_compare_pnp, {0, 2, 1}, {-20, -20, 20}},
        {"z before x before y", {0.5, 0.1, 0.8}, entity_compare_ppp, {2, 0, 1}, {-20, -20, -20}},
        {"down, x before z", {0.3, -0.9, 0.1}, entity_compare_npp, {1, 0, 2}, {-20, 20, -20}},
        {"down, z before x", {-0.1, -0.9, 0.3}, entity_compare_npn, {1, 2, 0}, {20, 20, -20}},
        {"up and along -z", {0.1, 0.5, -0.6}, entity_compare_npp, {2, 1, 0}, {-20, -20, 20}},
    };
    for (const Case& c : cases) {
        entity_sort_choose({fixed_from_double(c.v[0]), fixed_from_double(c.v[1]), fixed_from_double(c.v[2])});
        EXPECT_EQ(entity_list.compare, c.compare) << c.name;
        EXPECT_EQ(entity_list.primary, c.order[0]) << c.name;
        EXPECT_EQ(entity_list.secondary, c.order[1]) << c.name;
        EXPECT_EQ(entity_list.tertiary, c.order[2]) << c.name;
        // The marker lies opposite to the view on each axis, and a zero component counts as
        // positive: the view (0, 0, -1) gives -20, -20, 20.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(entity_list.dead[i], c.dead[i] * fixed_one) << c.name << " " << i;
    }
}

TEST_F(Street, FarthestFirstAndTheDeadDestroyedAtTheEnd) {
    std::vector<Entity*> drawn;
    // Static, because a lambda used as a plain function pointer cannot capture a local.
    static std::vector<Entity*>* log;
    log = &drawn;
    Entity* near = at(0, 0, 2.5);
    Entity* far = at(0, 0, 1.0);
    Entity* high = at(0, 1, 1.0);  // the same z: the secondary axis, y, ascending
    Entity* dying = at(0, 0, 0.5);
    for (Entity* e : {near, far, high, dying}) e->render = [](Entity* self) { log->push_back(self); };
    entity_list_update();  // the camera looks along -z
    // Marked only after the update has chosen the marker for this view. Here z becomes +20, which
    // the ascending sort puts behind all the live ones.
    entity_mark_dead(dying);
    entity_list_render();
    EXPECT_EQ(drawn, (std::vector<Entity*>{far, high, near}));
    EXPECT_EQ(entity_list.items.size(), 3u) << "the dead one went";
}

TEST_F(Street, TheListGrowsByFive) {
    // This is the list's own count of room, not the vector's capacity, which may be larger.
    EXPECT_EQ(entity_list.capacity, 20);
    for (int i = 0; i < 20; ++i) at(0, 0, i * 0.1);
    EXPECT_EQ(entity_list.capacity, 20);
    at(0, 0, 3);
    EXPECT_EQ(entity_list.capacity, 25);
    EXPECT_EQ(entity_list.items.size(), 21u);
}

TEST_F(Street, ARoadRatAtTheKerbIsHeldAndChoosesAgain) {
    Rat* r = rat_create(75366, 0, 5 * fixed_one);  // 1.15, on the road
    ASSERT_NE(r, nullptr);
    // Facing +x and running.
    kit3d::matrix_rotate(r->matrix, {0, fixed_one, 0}, 90 * fixed_one, kit3d::combine_replace);
    // The rotation replaced the whole matrix, position included, so the rat's place has to be put
    // back after it.
    kit3d::matrix_translate(r->matrix, 75366, 0, 5 * fixed_one, kit3d::combine_post);
    for (int frame = 0; frame < 5; ++frame) {
        r->type = rat_run;
        r->timer = 30;
        r->vy = 0;
        rat_update(&r->entity);
        EXPECT_EQ(r->entity.x, 75366) << frame;
        EXPECT_EQ(r->entity.y, 0) << "the kerb is not climbed";
        // A plain countdown would take the timer from 30 to 29, so another value shows that it was
        // set afresh.
        EXPECT_NE(r->timer, 29) << "a new behaviour each frame it runs out";
    }
}

TEST_F(Street, KillingTheLastRatDropsOneTrophyAndTheSpawnerRests) {
    rats.spawn_interval = 200;
    Rat* a = rat_create(0, 0, 2 * fixed_one);
    Rat* b = rat_create(0, 0, 3 * fixed_one);
    EXPECT_EQ(rats.alive, 2);
    rat_kill(a);
    EXPECT_EQ(street.rat_scene->clumps.size(), 1u) << "the proxy left the rat scene";
    rat_kill(b);
    EXPECT_EQ(rats.alive, 0);
    EXPECT_EQ(rats.score, 2);
    int trophies = 0;
    // The update callback is checked before the cast, since owner is an untyped pointer and only a
    // rat or trophy record may be read as a Rat.
    for (Entity* e : entity_list.items)
        if (e->update == rat_update && static_cast<Rat*>(e->owner)->trophy) ++trophies;
    EXPECT_EQ(trophies, 1);
    EXPECT_EQ(street.rat_scene->clumps.size(), 1u) << "the trophy's proxy";
    // Enough calls for five spawn intervals of 200, so a spawner still at work would show up.
    for (int i = 0; i < 1000; ++i) rat_spawner_update();
    EXPECT_EQ(rats.alive, 0);
    entity_list_update();
    entity_list_render();
    EXPECT_EQ(entity_list.items.size(), 1u) << "only the trophy is left";
}

TEST_F(Street, TheSpawnerMakesRatsUpToTheMaximum) {
    rats.spawn_interval = 0;  // as at set-up: one rat a call
    // Six calls more than the maximum of 14, to show that the extra ones add nothing.
    for (int i = 0; i < 20; ++i) rat_spawner_update();
    EXPECT_EQ(rats.alive, 14);
    for (Entity* e : entity_list.items) {
        EXPECT_EQ(e->y, 4 * fixed_one) << "dropped from 4.0";
        EXPECT_GE(e->x, -117964);
        // The bound comes to 116891, about 1.78, against -1.8 on the other side.
        EXPECT_LE(e->x, 255 * 921 - 117964);
    }
}

TEST_F(Street, ADebrisGroupGoesWithItsLastPiece) {
    debris_burst(0, fixed_one, 5 * fixed_one, 20, debris.piece);
    ASSERT_EQ(entity_list.items.size(), 20u);
    // Good only while pieces remain: the last debris_destroy deletes the group, so g is not read
    // after the loop.
    DebrisGroup* g = static_cast<DebrisPiece*>(entity_list.items[0]->owner)->group;
    EXPECT_EQ(g->count, 20);
    for (Entity* e : entity_list.items) {
        auto* p = static_cast<DebrisPiece*>(e->owner);
        // The spread is 3276 and the random factor stays within -1 to 1, so no speed can reach
        // 3277.
        EXPECT_LT(std::abs(p->vx), 3277);
        EXPECT_LT(std::abs(p->vy), 3277);
    }
    // They fall and come to rest; the group is freed with the last one (the
    // sanitizer sees a leak or a double free otherwise).
    for (int frame = 0; frame < 2000 && !entity_list.items.empty(); ++frame) {
        entity_list_update();
        entity_list_render();
    }
    EXPECT_TRUE(entity_list.items.empty());
}

// Adds a fresh drive and a loaded sound to the street, for the one test that needs a landing to be
// heard. TearDown undoes the steps in reverse, the sound bank first and the drive last.
struct RatLanding : pc::test::FreshDriveTest {
    void SetUp() override {
        FreshDriveTest::SetUp();
        Street::start();
        put(c / "BOINK.SB", std::string(100, '\x40'));
        ASSERT_EQ(sample_bank_init(), 1);
        // The 300 and the 3 come back in the test: the sound is looked for on voice 3, with a step
        // of step_base / 300.
        ASSERT_EQ(sample_bank_load("boink.sb", 63, 300, 3), 1);
    }
    void TearDown() override {
        sample_bank_shutdown();
        Street::stop();
        FreshDriveTest::TearDown();
    }
};

// It lands on the 40th frame at 40 x 0.005 = 0.1996 a frame: the boink's
// volume is the integer part of 0.1996 x 50, 9.
TEST_F(RatLanding, ARatDroppedFrom4LandsWithABoinkByItsSpeed) {
    Rat* r = rat_create(0, 4 * fixed_one, 5 * fixed_one);
    ASSERT_NE(r, nullptr);
    int frames = 0;
    while (r->entity.y > 0 && frames < 100) {
        rat_update(&r->entity);
        ++frames;
    }
    // Gravity of 327 a frame gives a fall of 327 x 780 = 255060 after 39 frames, short of the
    // 262144 that is 4.0, and 327 x 820 = 268140 after 40.
    EXPECT_EQ(frames, 40);
    EXPECT_EQ(sbmix.voices[3]->volume, 9);
    EXPECT_EQ(sbmix.voices[3]->step, sbmix.step_base / 300);
    EXPECT_NEAR(r->vy / 65536.0, 0.2 / 4, 0.01) << "it leaves the floor at a quarter of the speed";
}

}  // namespace
}  // namespace dovrake
