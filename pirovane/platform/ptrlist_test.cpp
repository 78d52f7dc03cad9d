// The pointer list: cursor moves at both ends, ownership on remove and
// delete, the stable string sort, the saved cursor, and refused heads.
#include "pirovane/platform/ptrlist.h"

#include <cstring>
#include <string>

#include "pirovane/testing/platform_fixture.h"

namespace pirovane {
namespace {

using PtrListTest = testing::PlatformFixture;

const char* text(void* p) { return static_cast<const char*>(p); }

TEST_F(PtrListTest, CursorMovesAndStopsAtBothEnds) {
    PtrList* list = list_new();
    EXPECT_EQ(list_first(list), nullptr);
    EXPECT_EQ(list_current(list), nullptr);
    char a[] = "a", b[] = "b", c[] = "c";
    for (char* p : {a, b, c}) ASSERT_EQ(list_add(list, p), 1);
    EXPECT_EQ(list_count(list), 3);
    EXPECT_EQ(list_current(list), nullptr);  // the count leaves it at the head
    EXPECT_EQ(list_next(list), a);           // from the head: the first
    EXPECT_EQ(list_last(list), c);
    EXPECT_EQ(list_next(list), nullptr);
    EXPECT_EQ(list_current(list), c);  // stayed
    EXPECT_EQ(list_prev(list), b);
    EXPECT_EQ(list_first(list), a);
    EXPECT_EQ(list_prev(list), nullptr);
    EXPECT_EQ(list_current(list), a);
    EXPECT_EQ(list_nth(list, 0), a);
    EXPECT_EQ(list_nth(list, 2), c);
    EXPECT_EQ(list_nth(list, 3), nullptr);
    EXPECT_EQ(list_current(list), nullptr);
    EXPECT_EQ(list_nth(list, -1), nullptr);
    EXPECT_EQ(list_seek(list, b), 1);
    EXPECT_EQ(list_current(list), b);
    char other[] = "x";
    EXPECT_EQ(list_seek(list, other), 0);
    EXPECT_EQ(list_current(list), nullptr);

    list_nth(list, 1);
    list_cursor_save(list);
    list_first(list);
    list_next(list);
    list_next(list);
    list_cursor_restore(list);
    EXPECT_EQ(list_current(list), b);
    list_delete(list);
}

TEST_F(PtrListTest, RemovingFreesOwnedDataOnlyAndNeverLeavesTheCursorOnAFreedNode) {
    PtrList* list = list_new();
    char borrowed[] = "kept";
    ASSERT_EQ(list_add(list, borrowed), 1);
    ASSERT_EQ(list_add_copy(list, "owned", 6), 1);
    ASSERT_EQ(list_add_copy(list, "third", 6), 1);
    void* owned = list_nth(list, 1);
    ASSERT_STREQ(text(owned), "owned");
    EXPECT_NE(owned, static_cast<const void*>("owned"));  // a copy

    // The cursor and the saved cursor both on the node that goes.
    list_cursor_save(list);
    list_remove(list, owned);  // ASan reports a leak or a double free
    EXPECT_EQ(list_current(list), nullptr);
    list_cursor_restore(list);
    EXPECT_EQ(list_current(list), nullptr);
    EXPECT_EQ(list_count(list), 2);

    list_seek(list, borrowed);
    list_remove(list, borrowed);
    EXPECT_STREQ(borrowed, "kept");
    EXPECT_EQ(list_current(list), nullptr);
    EXPECT_STREQ(text(list_next(list)), "third");

    list_remove_nth(list, 5);
    list_remove_nth(list, -1);
    EXPECT_EQ(list_count(list), 1);
    list_remove_nth(list, 0);
    EXPECT_EQ(list_count(list), 0);
    EXPECT_EQ(list_first(list), nullptr);

    // Owned and borrowed together: delete frees exactly the owned ones
    // (a leak or a free of the stack array would show under ASan).
    list_add(list, borrowed);
    list_add_copy(list, "mine", 5);
    EXPECT_EQ(list_delete(list), 1);
    EXPECT_STREQ(borrowed, "kept");
}

TEST_F(PtrListTest, SortIsStableBothWaysAndMovesOwnershipWithTheData) {
    struct Case {
        int direction;
        const char* want;
    } cases[] = {{1, "ant bee bee' cat dog"}, {-1, "dog cat bee bee' ant"}};
    for (const Case& c : cases) {
        PtrList* list = list_new();
        // Two equal strings told apart by their address.
        char bee1[] = "bee";
        list_add_copy(list, "dog", 4);
        list_add(list, bee1);
        list_add_copy(list, "ant", 4);
        list_add_copy(list, "bee", 4);
        list_add_copy(list, "cat", 4);
        list_sort(list, c.direction);
        std::string got;
        for (void* p = list_first(list); p; p = list_next(list)) {
            if (!got.empty()) got += ' ';
            got += text(p);
            // The later of the two equal ones (the copy) is marked.
            if (std::strcmp(text(p), "bee") == 0 && p != bee1) got += '\'';
        }
        // Descending keeps equal ones in their order too: the borrowed one first.
        EXPECT_EQ(got, c.want) << c.direction;
        list_delete(list);  // frees the copies wherever they moved, never bee1
    }
}

TEST_F(PtrListTest, AHeadThatIsNotItsOwnIsRefused) {
    PtrList* list = list_new();
    char a[] = "a";
    list_add(list, a);
    PtrList copy = *list;  // self still points at the original
    EXPECT_EQ(list_add(&copy, a), 0);
    EXPECT_EQ(list_first(&copy), nullptr);
    EXPECT_EQ(list_count(&copy), 0);
    EXPECT_EQ(list_delete(&copy), 0);
    EXPECT_EQ(list_add(nullptr, a), 0);
    EXPECT_EQ(list_count(list), 1);
    list_delete(list);
}

}  // namespace
}  // namespace pirovane
