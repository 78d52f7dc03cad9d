// The gun's cycle and its shots, and the HUD's columns and face, on
// stand-in models (clumps with no polygons draw nothing).
#include "dovrake/gun.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "dovrake/entities.h"
#include "dovrake/hud.h"
#include "dovrake/street.h"
#include "kits/kit3d/device.h"
#include "kits/kit3d/state.h"

namespace dovrake {
namespace {

using kit3d::fixed_one;

kit3d::Clump* empty_model() { return kit3d::clump_register(std::make_unique<kit3d::Clump>()); }

// Builds a street with a camera, an entity list and a loaded gun at rest, without reading a model
// file. The picks stay empty until a test fills them in.
struct Gun : ::testing::Test {
    void SetUp() override {
        kit3d::kit_reset();
        kit3d::random_seed(99);
        // The state is cleared before the camera is made, since the assignment would otherwise
        // wipe the new camera pointer.
        street = StreetState{};
        street.camera = kit3d::camera_create(320, 200);
        camera_reset();
        street.rat_scene = kit3d::scene_create();
        ASSERT_EQ(entity_list_create(), 1);
        rats = RatAssets{};
        for (kit3d::Clump*& f : rats.frames) f = empty_model();
        rats.collision = rats.trophy = empty_model();
        debris = DebrisAssets{};
        debris.piece = empty_model();
        debris.spark = empty_model();
        gun = GunState{};
        gun.gun = empty_model();
        gun.sight = empty_model();
        gun.hit = empty_model();
        kit3d::Raster frames;
        kit3d::raster_init(frames, 4, 20, 8);  // five frames of 4x4
        gun.muzzle = kit3d::texture_register("gun", std::move(frames), 5);
        // The last of the five frames is the idle one, so the gun can fire on its first update.
        gun.frame = 4;
        gun.cycle = gun_ready;
        street.gun_shown = 1;
    }
    void TearDown() override {
        entity_list_destroy();
        kit3d::kit_reset();
    }
    // Runs frames of the gun; which of them raised a shot.
    std::vector<int> shots(int frames) {
        std::vector<int> out;
        for (int f = 1; f <= frames; ++f) {
            gun_update();
            if (gun.fire_event) out.push_back(f);
            gun.fire_event = 0;
        }
        return out;
    }
    // Fills in the pick by hand, so the rat need not be in view. The clump has to be the rat's
    // proxy, because gun_fire reaches the entity and its owner through that clump's user data.
    void aim_at(Rat* r) {
        street.rat_pick = kit3d::PickRecord{};
        street.rat_pick.kind = kit3d::pick_clump;
        street.rat_pick.clump = r->proxy;
        street.rat_pick.hit = {r->entity.x, r->entity.y + 3000, r->entity.z};
    }
    // Fires one shot without the cycle and returns how many entities it added, which is the number
    // of debris pieces.
    int shoot() {
        std::size_t before = entity_list.items.size();
        gun.fire_event = 1;
        gun_fire();
        return int(entity_list.items.size() - before);
    }
};

TEST_F(Gun, FiresEveryFourthFrameWithFiveMuzzleFrames) {
    street.trigger_held = 1;
    // Frame 1 fires from the idle frame and sets the muzzle to 0. Frames 2 to 5 bring it back to
    // 4, and frame 5 fires in that same update.
    EXPECT_EQ(shots(12), (std::vector<int>{1, 5, 9}));
    street.trigger_held = 0;
    gun.frame = 0;
    EXPECT_EQ(shots(8), std::vector<int>{}) << "released: no more shots";
    EXPECT_EQ(gun.frame, 4) << "the flash played out to the idle frame";
}

TEST_F(Gun, HidingItStopsTheShotsAtOnceAndLowersItWithinFiveFrames) {
    street.trigger_held = 1;
    street.gun_shown = 0;
    // Five steps of 3276 take the gun from 17039 to 33419, just past the lowered mark of 32768.
    EXPECT_EQ(shots(5), std::vector<int>{});
    EXPECT_GE(gun.cycle, gun_lowered);
    street.gun_shown = 1;
    // Five steps back reach 17039 exactly, but the test for a shot belongs to the update after
    // that, so the first shot comes in the next batch.
    EXPECT_EQ(shots(5), std::vector<int>{}) << "still rising";
    EXPECT_FALSE(shots(8).empty()) << "ready again";
}

TEST_F(Gun, ARatDiesOnItsFifthHit) {
    // The eye starts at z 3, so a rat at z 5 is pushed towards greater z.
    Rat* r = rat_create(0, 0, 5 * fixed_one);
    rat_create(fixed_one, 0, 9 * fixed_one);  // another, so no trophy comes yet
    aim_at(r);
    for (int hit = 1; hit <= 4; ++hit) {
        EXPECT_EQ(shoot(), 5) << "five pieces a hit";
        EXPECT_EQ(r->hit_points, 4 - hit);
        EXPECT_GT(r->vz, 0) << "knocked away from the eye";
        EXPECT_EQ(static_cast<DebrisPiece*>(entity_list.items.back()->owner)->entity.model, debris.piece);
    }
    // The fifth hit takes the count below zero, and gun_fire returns after the burst of 20 without
    // adding the usual five pieces.
    EXPECT_EQ(shoot(), 20) << "it bursts";
    EXPECT_EQ(rats.alive, 1);
    EXPECT_EQ(rats.score, 1);
    EXPECT_EQ(r->entity.x, entity_list.dead[0]) << "parked at the dead marker";
}

TEST_F(Gun, TheTrophyOnlyClangsAndMoves) {
    Rat* t = trophy_create(0, 0, 6 * fixed_one);
    aim_at(t);
    // The trophy loses a point per shot like a rat, but starts with so many that three shots leave
    // it above 1000.
    for (int shot = 0; shot < 3; ++shot) {
        Fixed vz = t->vz;
        EXPECT_EQ(shoot(), 2) << "two sparks";
        EXPECT_EQ(static_cast<DebrisPiece*>(entity_list.items.back()->owner)->entity.model, debris.spark);
        EXPECT_GT(t->vz, vz);
    }
    EXPECT_GT(t->hit_points, 1000);
}

TEST_F(Gun, AShotAtTheSkyOrTheStreet) {
    EXPECT_EQ(shoot(), 0) << "nothing under the sight";
    // The rat pick is still empty here, so gun_fire falls through to the street pick.
    street.street_pick.kind = kit3d::pick_clump;
    street.street_pick.hit = {0, 0, 2 * fixed_one};
    EXPECT_EQ(shoot(), 1) << "a spark where it struck";
    EXPECT_EQ(shoot() + shoot(), 2);
    gun.fire_event = 0;
    EXPECT_EQ(entity_list.items.size(), 3u);
}

TEST(Hud, ColumnsInBaseFiveAndTheFace) {
    // 31 is 25 + 5 + 1, one rat in each column. 125 needs a fourth digit, so the three columns are
    // empty again.
    struct Case {
        int score, units, fives, twenty_fives;
    } cases[] = {{0, 0, 0, 0}, {7, 2, 1, 0}, {25, 0, 0, 1}, {31, 1, 1, 1}, {124, 4, 4, 4}, {125, 0, 0, 0}};
    for (const Case& c : cases) {
        int n[3];
        hud_columns(c.score, n);
        EXPECT_EQ(n[0], c.units) << c.score;
        EXPECT_EQ(n[1], c.fives) << c.score;
        EXPECT_EQ(n[2], c.twenty_fives) << c.score;
    }
    // The index is 3 * alive / 14 rounded down: 10 gives 30 / 14 = 2, and 4 gives 12 / 14 = 0.
    const int faces[][2] = {{14, 3}, {10, 2}, {7, 1}, {4, 0}, {0, 0}};
    for (const auto& f : faces) EXPECT_EQ(hud_face(f[0]), f[1]) << f[0] << " alive";
}

}  // namespace
}  // namespace dovrake
