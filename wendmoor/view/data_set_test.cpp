// The data set the build writes, as the program loads it: every animation
// the game names is there, every chain ends in a last frame, every sprite
// an element draws lies in its bank and its rows stay within the file.
#include <gtest/gtest.h>

#include <set>

#include "wendmoor/sim/things/anim_chain.h"
#include "wendmoor/sim/visitors/person_look.h"
#include "wendmoor/testing/park_fixture.h"
#include "wendmoor/view/thing_draw.h"

namespace wendmoor {
namespace {

using DataSet = test::ParkFixture;

// Decodes a sprite's rows; false when they run past the bytes it has.
bool rows_complete(const SpriteTabEntry& e, int rows) {
    const std::uint8_t* p = e.data;
    const std::uint8_t* end = e.data + e.available;
    for (int r = 0; r < rows; ++r)
        for (;;) {
            if (p >= end) return false;
            const int c = std::int8_t(*p++);
            if (c == 0) break;
            if (c > 0) {
                if (end - p < c) return false;
                p += c;
            }
        }
    return true;
}

TEST_F(DataSet, EveryAnimationTheGameNamesIsThereAndEndsInALastFrame) {
    std::set<int> named = {95,  96,  103, 104, 105, 106, 109, 163, 172, 173, 176, 177, 178, 179, 180, 185, 186, 190,
                           199, 200, 201, 202, 203, 204, 205, 206, 207, 209, 210, 212, 213, 294, 295, 298, 299, 300,
                           316, 317, 318, 319, 322, 325, 333, 336, 355, 359, 363, 366, 377, 379, 380, 385, 392, 411,
                           426, 428, 429, 430, 431, 433, 453, 454, 455, 456, 463, 469, 481, 498, 499, 500, 501, 502,
                           503, 534, 536, 537, 538, 543, 544, 566, 587, 590, 592, 593, 599, 600, 601, 602, 610, 611,
                           612, 613, 615, 626, 632, 636, 662, 663};
    for (int d = 0; d < 4; ++d)
        for (int base : {72, 186, 191, 195, 336, 411, 415, 421, 491}) named.insert(base + d);
    for (int n : scenery_item_anims) named.insert(n);
    for (int n : carried_item_anims)
        if (n) named.insert(n);
    for (const auto& look : person_look_table) {
        for (int e = 1; e < person_look_entries; ++e) named.insert(look[std::size_t(e)]);
        for (int d = 0; d < 4; ++d) named.insert(look[0] + d);
    }
    for (const auto& family : coaster_families)
        for (const CoasterShape& s : family) {
            named.insert(s.foot);
            named.insert(s.support);
            for (std::uint16_t car : s.car) named.insert(car);
        }

    for (int n : named) {
        SCOPED_TRACE(n);
        std::uint16_t f = anim_first_frame(std::uint16_t(n));
        ASSERT_NE(f, 0);
        int steps = 0;
        while (!anim_is_last_frame(f) && steps < 1000) {
            f = anim_next_frame(f);
            ASSERT_NE(f, 0) << "a chain that ends without its last frame";
            ++steps;
        }
        EXPECT_LT(steps, 1000);
    }
}

TEST_F(DataSet, EverySpriteAnElementDrawsLiesInItsBank) {
    const AnimTables& t = anim_tables();
    const SpriteBank& bank = sprite_banks().things;
    ASSERT_GT(t.elements.size(), 1u);
    for (std::size_t i = 1; i < t.elements.size(); ++i) {
        const AnimElement& e = t.elements[i];
        if (e.sprite == 0) continue;
        const SpriteTabEntry* s = bank.at_offset(e.sprite);
        ASSERT_NE(s, nullptr) << "element " << i;
        ASSERT_NE(s->data, nullptr) << "element " << i;
    }
    // Each bank's sprites decode within their files (heights are doubled in
    // the 320x200 mode the game starts in).
    for (const SpriteBank* b : {&sprite_banks().things, &sprite_banks().blocks, &sprite_banks().pointer,
                                &sprite_banks().font, &sprite_banks().requester}) {
        ASSERT_GT(b->count(), 0u);
        for (std::size_t i = 0; i < b->count(); ++i) {
            const SpriteTabEntry& e = *b->entry(i);
            ASSERT_NE(e.data, nullptr);
            EXPECT_TRUE(rows_complete(e, e.height / 2)) << "entry " << i;
            EXPECT_LE(e.width / 2, 127);
            EXPECT_LE(e.height / 2, 127);
        }
    }
    EXPECT_EQ(sprite_banks().blocks.count(), 257u);
    // The looks land on their own blocks of sprites.
    for (int look = 1; look < look_count; ++look)
        EXPECT_EQ(t.looks[std::size_t(look)][0], std::uint16_t(6 * (1 + 49 * look)));
}

}  // namespace
}  // namespace wendmoor
