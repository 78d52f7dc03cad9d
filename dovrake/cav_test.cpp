// The animation reader and stepper on a small figure: a root with two
// tagged parts.
#include "dovrake/cav.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kits/kit3d/state.h"
#include "pc/test_drive.h"

namespace dovrake {
namespace {

using kit3d::Clump;
using kit3d::fixed_one;

struct Cav : pc::test::FreshDriveTest {
    Clump* figure = nullptr;
    Clump* arm = nullptr;  // tag 1
    Clump* leg = nullptr;  // tag 2

    void SetUp() override {
        FreshDriveTest::SetUp();
        kit3d::kit_reset();
        SetUpFigure();
    }
    void SetUpFigure() {
        auto root = std::make_unique<Clump>();
        for (int tag : {1, 2}) {
            auto part = std::make_unique<Clump>();
            part->tag = tag;
            part->parent = root.get();
            root->children.push_back(std::move(part));
        }
        figure = kit3d::clump_register(std::move(root));
        arm = kit3d::clump_find_tag(figure, 1);
        leg = kit3d::clump_find_tag(figure, 2);
    }
    void TearDown() override {
        cav_free(figure);
        kit3d::kit_reset();
        FreshDriveTest::TearDown();
    }
    int load(const std::string& text) {
        put(c / "FIG.CAV", text);
        return cav_load(figure, "fig.cav", 0);
    }
    static CavTrack* track(Clump* part) { return static_cast<CavTrack*>(part->user_data); }
    // The x of each slot's translation row, in units.
    static std::vector<double> xs(Clump* part) {
        std::vector<double> out;
        if (CavTrack* t = track(part))
            for (int i = 0; i < t->frame_count; ++i) out.push_back(t->matrices[i]->m[3][0] / 65536.0);
        return out;
    }
};

// A transform moving the part to x, with an identity orientation.
std::string at(int tag, double x) {
    return "transform " + std::to_string(tag) + " 1 0 0 0 1 0 0 0 1 " + std::to_string(x) + " 0 0\n";
}

TEST_F(Cav, EachPartLoopsOverItsOwnFrames) {
    ASSERT_EQ(load("frame 0\n" + at(1, 1) + at(2, 10) + "frame 1\n" + at(1, 2) + at(2, 20) + "frame 2\n" + at(1, 3)),
              1);
    EXPECT_EQ(xs(arm), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(xs(leg), (std::vector<double>{10, 20}));
    EXPECT_EQ(figure->user_data, nullptr) << "the untagged root has no track";
    kit3d::Scene* scene = kit3d::scene_create();
    kit3d::scene_add_clump(scene, figure);
    std::vector<double> arm_seen, leg_seen;
    for (int i = 0; i < 6; ++i) {
        cav_step_scene(scene);
        arm_seen.push_back(arm->transform.m[3][0] / 65536.0);
        leg_seen.push_back(leg->transform.m[3][0] / 65536.0);
    }
    EXPECT_EQ(arm_seen, (std::vector<double>{1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(leg_seen, (std::vector<double>{10, 20, 10, 20, 10, 20}));
    EXPECT_EQ(track(arm)->index, 6);
}

TEST_F(Cav, TheTwelveValuesAreTheRowsInOrder) {
    ASSERT_EQ(load("transform 1 0.5 1 2 3 4 5 6 7 8 -1.25 9 0.1\n"), 1);
    const kit3d::Matrix& m = *track(arm)->matrices[0];
    const kit3d::Fixed expected[4][4] = {{fixed_one / 2, fixed_one, 2 * fixed_one, 0},
                                         {3 * fixed_one, 4 * fixed_one, 5 * fixed_one, 0},
                                         {6 * fixed_one, 7 * fixed_one, 8 * fixed_one, 0},
                                         {-fixed_one * 5 / 4, 9 * fixed_one, 6553, fixed_one}};
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(m.m[r][k], expected[r][k]) << r << "," << k;
}

TEST_F(Cav, WhatTheReaderTakesAndWhereItStops) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<double> arm, leg;
    } cases[] = {
        {"only comments", "# a figure\n# walking\n", {}, {}},
        {"keywords in any case", "FRAME 0\n" + at(1, 1) + "Frame 1\nTRANSFORM 1 1 0 0 0 1 0 0 0 1 2 0 0\n", {1, 2}, {}},
        {"a comment inside a statement", "transform 1 # the arm\n 1 0 0 0 1 0 0 0 1 4 0 0\n", {4}, {}},
        {"a word before a value is skipped", "transform 1 1 0 0 0 1 0 0 0 1 left 1.5 0 0\n", {1.5}, {}},
        {"a tag of letters ends the file", "transform arm 1 0 0 0 1 0 0 0 1 3 0 0\n" + at(1, 1), {}, {}},
        {"a part not in the model", at(9, 5) + at(2, 6), {}, {6}},
        {"an unknown keyword ends the file", at(1, 1) + "rotate 1 2 3\n" + at(2, 6), {1}, {}},
        {"a comment for a keyword ends the file", at(1, 1) + "#end\n" + at(2, 6), {1}, {}},
        {"a short transform at the end", at(1, 1) + "transform 2 1 0 0", {1}, {}},
        {"a frame without its number", at(1, 1) + "frame\n", {1}, {}},
        // Frames out of the expected order.
        {"a negative frame ends the file", at(1, 1) + "frame -1\n" + at(1, 7) + at(2, 7), {1}, {}},
        {"frames going back keep the slots", "frame 0\n" + at(1, 1) + "frame 1\n" + at(1, 2) + "frame 2\n" + at(1, 3) +
                                                 "frame 0\n" + at(1, 9),
         {9, 2, 3}, {}},
        {"a gap takes the frame before it", "frame 0\n" + at(1, 1) + "frame 3\n" + at(1, 4), {1, 1, 1, 4}, {}},
        {"a part first seen later starts from the identity", "frame 2\n" + at(2, 5), {}, {0, 0, 5}},
    };
    for (const Case& k : cases) {
        cav_free(figure);
        ASSERT_EQ(load(k.text), 1) << k.name;
        EXPECT_EQ(xs(arm), k.arm) << k.name;
        EXPECT_EQ(xs(leg), k.leg) << k.name;
    }
}

// A frame number is what a file makes the game allocate (a matrix for every
// slot up to it), so one no track can hold ends the reading before anything
// is allocated for it; numbers too long for an int count as far out of range,
// not as whatever their low bits say.
TEST_F(Cav, AFrameNoTrackCanHoldEndsTheFile) {
    // n slots, the identity's x in all but the last.
    const auto ending = [](int n, double last) {
        std::vector<double> v(std::size_t(n), 0.0);
        v.back() = last;
        return v;
    };
    struct Case {
        const char* name;
        int first_frame;
        std::string text;
        std::vector<double> arm, leg;
    } cases[] = {
        {"the last frame", 0, "frame 1023\n" + at(1, 5) + at(2, 6), ending(1024, 5), ending(1024, 6)},
        {"one past the last", 0, "frame 0\n" + at(1, 1) + "frame 1024\n" + at(1, 5) + at(2, 6), {1}, {}},
        {"a frame of eight digits", 0, at(1, 1) + "frame 99999999\n" + at(1, 5), {1}, {}},
        {"the largest int", 0, at(1, 1) + "frame 2147483647\n" + at(1, 5), {1}, {}},
        {"2^32, frame 0 in its low bits", 0, at(1, 1) + "frame 4294967296\n" + at(1, 5), {1}, {}},
        {"far below the first", 0, at(1, 1) + "frame -4294967296\n" + at(1, 5), {1}, {}},
        {"a first frame past the last", 1024, at(1, 5), {}, {}},
        {"the last as the first frame", 1023, at(1, 5), ending(1024, 5), {}},
        // A tag too long for an int names no part (rather than tag 1 by its
        // low bits): the statement is read and ignored.
        {"a tag of 2^32 + 1", 0, "transform 4294967297 1 0 0 0 1 0 0 0 1 5 0 0\n" + at(2, 6), {}, {6}},
    };
    for (const Case& k : cases) {
        cav_free(figure);
        kit3d::kit_reset();
        SetUpFigure();
        put(c / "FIG.CAV", k.text);
        ASSERT_EQ(cav_load(figure, "fig.cav", k.first_frame), 1) << k.name;
        EXPECT_EQ(xs(arm), k.arm) << k.name;
        EXPECT_EQ(xs(leg), k.leg) << k.name;
        EXPECT_EQ(kit3d::kit().matrices.items.size(), k.arm.size() + k.leg.size())
            << k.name << ": a matrix for each slot and none for the refused frame";
    }
}

TEST_F(Cav, AGapSlotIsAMatrixOfItsOwnAndAReplacedOneIsGivenBack) {
    ASSERT_EQ(load("frame 0\n" + at(1, 1) + "frame 2\n" + at(1, 3) + "frame 1\n" + at(1, 2) + at(1, 2.5)), 1);
    EXPECT_EQ(xs(arm), (std::vector<double>{1, 2.5, 3}));
    CavTrack* t = track(arm);
    EXPECT_NE(t->matrices[0], t->matrices[1]);
    // Three slots, three matrices alive: the gap's copy and the first
    // frame-1 matrix went back when their slots were written again.
    EXPECT_EQ(kit3d::kit().matrices.items.size(), 3u);
}

TEST_F(Cav, AMissingFileSaysSo) {
    EXPECT_EQ(cav_load(figure, "chappy.cav", 0), 0);
    EXPECT_EQ(arm->user_data, nullptr);
}

}  // namespace
}  // namespace dovrake
