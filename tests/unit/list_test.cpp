// Doubly linked lists of pool items: pushing and popping links and items,
// searches, moves, copies, release and the walk cursor.
#include "MemMgr/pool_private.h" // the pool's test hooks
#include "child.h"
#include <zorvo/List.h>
#include <zorvo/MemMgr.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Counts the pool nodes in use, so a test can compare counts before and after and catch a leak. A
// block larger than MEM_BLOCK_SIZE counts all of its Size in nodes, because it holds one
// allocation. A shared block counts MEM_BLOCK_NODES minus its free nodes: with 10 nodes free,
// MEM_BLOCK_NODES - 10.
long PoolNodesInUse() {
    long used = 0;
    for (const MemBlock* b = pMemB; b; b = b->pNext)
        used +=
            b->Size > MEM_BLOCK_SIZE ? b->Size / MEM_NODE_SIZE : MEM_BLOCK_NODES - b->FreeNodeCount;
    return used;
}

// Checks the links of list against its header and returns the items'
// texts from the front.
std::vector<std::string> Texts(const List* list) {
    std::vector<std::string> texts;
    int count = 0;
    int total = 0;
    const ListLink* prev = nullptr;
    // Walks forward while remembering the previous link, so each back pointer can be checked
    // against it.
    for (const ListLink* l = list->pFirst; l; prev = l, l = l->pNext) {
        EXPECT_EQ(l->pPrev, prev);
        ++count;
        total += l->ItemSize;
        // Every item is read as a NUL-terminated string, so the lists checked here must hold only
        // text pushed through Push.
        texts.emplace_back(static_cast<const char*>(l->pItem));
    }
    // After the loop prev is the last link reached, so it must be the header's pLast. Count and
    // TotalSize must also agree with what was walked.
    EXPECT_EQ(list->pLast, prev);
    EXPECT_EQ(list->Count, count);
    EXPECT_EQ(list->TotalSize, total);
    return texts;
}

using Strings = std::vector<std::string>;

char* Push(List* list, const char* text) {
    // The size includes the terminator, so the copy in the list is a complete C string. "a" costs
    // 2 bytes of TotalSize.
    return static_cast<char*>(ListPushItem(list, text, static_cast<int>(std::strlen(text)) + 1));
}

Strings Walk(List* list, bool backward = false) {
    Strings seen;
    // Step 0 starts the list's own cursor and any later step moves it on. Walks that overlap on
    // one list would therefore disturb each other.
    for (int step = 0;; ++step) {
        const void* item = backward ? ListWalkBackward(list, step) : ListWalk(list, step);
        if (!item)
            break;
        seen.emplace_back(static_cast<const char*>(item));
    }
    return seen;
}

TEST(List, PushesAtTheEndOrAtTheFront) {
    for (const char front : {0, 1}) {
        List* list = ListCreate();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->pFirst, nullptr);
        EXPECT_EQ(list->Count, 0);
        // The flag is read on each push: when it is set, a new item goes in at the front.
        list->flPushFront = front;
        Push(list, "a");
        Push(list, "b");
        Push(list, "c");
        const Strings order = front ? Strings{"c", "b", "a"} : Strings{"a", "b", "c"};
        EXPECT_EQ(Texts(list), order);
        EXPECT_EQ(Walk(list), order);
        EXPECT_EQ(Walk(list, true), Strings(order.rbegin(), order.rend()));
        // Three one-letter strings of 2 bytes each give 6.
        EXPECT_EQ(list->TotalSize, 6);
        ListDel(list);
    }
}

TEST(List, PushItemCopiesOrZeroFills) {
    const long before = PoolNodesInUse();
    List list{};
    // A size of zero or less, or a null list, gives null and takes no pool node, as the count
    // check below confirms.
    EXPECT_EQ(ListPushItem(&list, "x", 0), nullptr);
    EXPECT_EQ(ListPushItem(&list, "x", -5), nullptr);
    EXPECT_EQ(ListPushItem(nullptr, "x", 2), nullptr);
    EXPECT_EQ(list.Count, 0);
    EXPECT_EQ(list.pFirst, nullptr);
    EXPECT_EQ(PoolNodesInUse(), before);

    char source[] = "abc";
    // The item is a new pool copy: changing the source afterwards leaves it as it was.
    char* copy = static_cast<char*>(ListPushItem(&list, source, 4));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, source);
    source[0] = 'z';
    EXPECT_STREQ(copy, "abc");
    // A null source with a size gives that many zero bytes.
    const char* zeros = static_cast<const char*>(ListPushItem(&list, nullptr, 40));
    ASSERT_NE(zeros, nullptr);
    EXPECT_EQ(std::string(zeros, 40), std::string(40, '\0'));
    EXPECT_EQ(list.Count, 2);
    // TotalSize counts the items' requested sizes, 4 + 40, not pool nodes.
    EXPECT_EQ(list.TotalSize, 44);
    ListDelAllItems(&list);
    // Releasing all items gives back both the links and the items. The header lives on the stack
    // and stays.
    EXPECT_EQ(PoolNodesInUse(), before);
}

TEST(List, PushItemWithoutMemoryLeavesTheListAlone) {
    // The lambda runs apart from this test, and its exit status, printed output and error text
    // come back in r for the checks at the end.
    const ChildResult r = RunInChild([] {
        List* list = ListCreate();
        Push(list, "a");
        const long before = PoolNodesInUse();
        // MemMapFailures = 1 makes the next pool mapping fail.
        MemMapFailures = 1; // the item needs a block of its own
        // Prints 1 for the null result, the count still 1, and 1 for the unchanged node total.
        std::printf("%d %d %d\n", ListPushItem(list, nullptr, 100000) == nullptr, list->Count,
                    PoolNodesInUse() == before);
        std::printf("%s\n", static_cast<char*>(list->pLast->pItem));
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "1 1 1\na\n");
    // The failed allocation reports itself on the error stream, and the child still exits with 0.
    EXPECT_EQ(r.err, "ERROR: Unable to allocate memory\n");
}

TEST(List, FindByPositionAndPositionOfItem) {
    List list{};
    const char* a = Push(&list, "a");
    Push(&list, "b");
    const char* c = Push(&list, "c");
    struct Case {
        int n;
        const char* item;
    };
    for (const Case& k :
         std::vector<Case>{{1, a}, {3, c}, {0, nullptr}, {-1, nullptr}, {4, nullptr}})
        EXPECT_EQ(ListFindItemN(&list, k.n), k.item) << k.n;
    EXPECT_STREQ(static_cast<char*>(ListFindItemN(&list, 2)), "b");
    EXPECT_EQ(ListGetItemPos(&list, a), 1);
    EXPECT_EQ(ListGetItemPos(&list, c), 3);
    // ListGetItemPos returns the 1-based position of the exact pointer, or 0. A literal with the
    // same text is a different pointer.
    EXPECT_EQ(ListGetItemPos(&list, "a"), 0) << "a pointer comparison";
    EXPECT_EQ(ListGetItemPos(&list, nullptr), 0);
    ListDelAllItems(&list);
}

TEST(List, PopItems) {
    const long before = PoolNodesInUse();
    List list{};
    Push(&list, "a");
    char* b = Push(&list, "b");
    Push(&list, "c");
    Push(&list, "d");

    // An item not in the list gives null and leaves every link in place.
    EXPECT_EQ(ListPopItem(&list, const_cast<char*>("x"), 1), nullptr) << "not in the list";
    EXPECT_EQ(Texts(&list), (Strings{"a", "b", "c", "d"}));

    // With the last argument 0 the link is removed but the item is handed back, and the caller
    // must PutMem it.
    char* kept = static_cast<char*>(ListPopItem(&list, b, 0));
    EXPECT_EQ(kept, b);
    EXPECT_STREQ(kept, "b") << "the item passes to the caller";
    EXPECT_EQ(Texts(&list), (Strings{"a", "c", "d"}));
    PutMem(kept);

    // A null item takes the first one, "a". With release set it is freed, and null is returned.
    EXPECT_EQ(ListPopItem(&list, nullptr, 1), nullptr) << "released";
    EXPECT_EQ(Texts(&list), (Strings{"c", "d"}));
    char* d = static_cast<char*>(ListPopLastItem(&list, 0));
    EXPECT_STREQ(d, "d");
    PutMem(d);
    EXPECT_EQ(Texts(&list), Strings{"c"});
    char* c = static_cast<char*>(ListPopFirstItem(&list, 0));
    EXPECT_STREQ(c, "c");
    PutMem(c);
    EXPECT_EQ(list.pFirst, nullptr);
    EXPECT_EQ(list.pLast, nullptr);
    EXPECT_EQ(list.Count, 0);
    EXPECT_EQ(list.TotalSize, 0);
    // Pops on an empty list return null.
    EXPECT_EQ(ListPopFirstItem(&list, 0), nullptr);
    EXPECT_EQ(ListPopLastItem(&list, 0), nullptr);
    EXPECT_EQ(ListPopItem(&list, nullptr, 0), nullptr);
    EXPECT_EQ(PoolNodesInUse(), before) << "every link and item went back";
}

TEST(List, ReleasingEverythingReturnsThePool) {
    const long before = PoolNodesInUse();
    List* list = ListCreate();
    for (const char* t : {"a", "b", "c"})
        Push(list, t);
    // The second item, "b", is popped and freed by the list itself. The last one is freed below by
    // the caller.
    ListPopItem(list, ListFindItemN(list, 2), 1);
    PutMem(ListPopLastItem(list, 0));
    ListDelAllItems(list);
    EXPECT_EQ(list->Count, 0);
    EXPECT_EQ(list->pFirst, nullptr);
    EXPECT_EQ(list->pLast, nullptr);
    Push(list, "again");
    EXPECT_EQ(Texts(list), Strings{"again"}) << "the emptied header takes new pushes";
    // ListDel frees the header as well, so the count returns to its value from before ListCreate.
    ListDel(list);
    EXPECT_EQ(PoolNodesInUse(), before);
}

TEST(List, LinkLayer) {
    // These links live on the stack: the link layer only rewires pointers and adds up ItemSize,
    // and never allocates.
    ListLink links[4] = {};
    for (int i = 0; i < 4; ++i)
        links[i].ItemSize = 10 + i;
    List list{};
    for (ListLink& l : links)
        ListPushLink(&list, &l);
    EXPECT_EQ(list.Count, 4);
    // 10 + 11 + 12 + 13 = 46.
    EXPECT_EQ(list.TotalSize, 46);

    ListPopLink(&list, &links[2]); // a middle one
    EXPECT_EQ(links[1].pNext, &links[3]);
    EXPECT_EQ(links[3].pPrev, &links[1]);
    // Unlinking leaves the popped link's own pointers as they were, so a caller must not read them
    // as list state.
    EXPECT_EQ(links[2].pPrev, &links[1]) << "the popped link's pointers stay";
    EXPECT_EQ(links[2].pNext, &links[3]);
    // A null link means the first.
    ListPopLink(&list, nullptr); // the first
    EXPECT_EQ(list.pFirst, &links[1]);
    EXPECT_EQ(links[1].pPrev, nullptr);
    ListPopLink(&list, &links[3]); // the last
    EXPECT_EQ(list.pLast, &links[1]);
    EXPECT_EQ(links[1].pNext, nullptr);
    EXPECT_EQ(list.Count, 1);
    // Only links[1] is left, with its ItemSize of 11.
    EXPECT_EQ(list.TotalSize, 11);
    ListPopLink(&list, &links[1]);
    EXPECT_EQ(list.pFirst, nullptr);
    EXPECT_EQ(list.pLast, nullptr);
    EXPECT_EQ(list.Count, 0);
    EXPECT_EQ(list.TotalSize, 0);
    ListPopLink(&list, &links[1]); // empty: nothing happens
    EXPECT_EQ(list.Count, 0);

    // A header whose fields disagree starts afresh with the pushed link.
    List odd{};
    // Count 3 with null first and last pointers: the push trusts the pointers and resets the count
    // to 1.
    odd.Count = 3;
    ListPushLink(&odd, &links[0]);
    EXPECT_EQ(odd.Count, 1);
    EXPECT_EQ(odd.pFirst, &links[0]);
    EXPECT_EQ(odd.pLast, &links[0]);
    EXPECT_EQ(links[0].pPrev, nullptr);
    EXPECT_EQ(links[0].pNext, nullptr);
    odd.pFirst = nullptr;
    // With pFirst null there is no first link to take, so nothing changes, and the now-wrong Count
    // of 1 stays.
    ListPopLink(&odd, nullptr); // no first link to take
    EXPECT_EQ(odd.Count, 1);
}

TEST(List, MoveItems) {
    List from{};
    List to{};
    Push(&from, "a");
    char* b = Push(&from, "b");
    Push(&to, "x");

    // Items are matched by address, so a literal with the same text moves nothing.
    ListMoveItem(const_cast<char*>("b"), &from, &to);
    EXPECT_EQ(Texts(&from), (Strings{"a", "b"})) << "not the same pointer: nothing moves";
    EXPECT_EQ(Texts(&to), Strings{"x"});

    ListMoveItem(b, &from, &to);
    EXPECT_EQ(Texts(&from), Strings{"a"});
    // A moved item goes to the end of the destination, or to its front when flPushFront is set.
    EXPECT_EQ(Texts(&to), (Strings{"x", "b"}));
    // The same item pointer now sits in the destination list; no copy is made.
    EXPECT_EQ(ListFindItemN(&to, 2), b) << "the item itself moves";

    to.flPushFront = 1;
    ListMoveItem(ListFindItemN(&from, 1), &from, &to);
    EXPECT_EQ(Texts(&from), Strings{});
    EXPECT_EQ(Texts(&to), (Strings{"a", "x", "b"}));
    ListMoveItem(b, &from, &to); // empty source
    // An empty source or a null destination moves nothing.
    ListMoveItem(b, &to, nullptr);
    EXPECT_EQ(Texts(&to), (Strings{"a", "x", "b"}));
    ListDelAllItems(&to);
}

TEST(List, CopyMakesNewItems) {
    List src{};
    for (const char* t : {"one", "two", "three"})
        Push(&src, t);
    // A stack link with an item but ItemSize 0: ListCopy copies only items with a size, so this
    // link has no counterpart.
    ListLink empty{};
    char dummy[] = "zero";
    empty.pItem = dummy;
    ListPushLink(&src, &empty); // a link of size 0 is not copied

    List dst{};
    Push(&dst, "old");
    ListCopy(&src, &dst);
    EXPECT_EQ(Texts(&dst), (Strings{"old", "one", "two", "three"}));
    // The copies start after "old". The loop stops when dst runs out, so the source's uncopied
    // zero-size link is never compared.
    for (const ListLink *s = src.pFirst, *d = dst.pFirst->pNext; d; s = s->pNext, d = d->pNext) {
        EXPECT_NE(d->pItem, s->pItem);
        EXPECT_EQ(d->ItemSize, s->ItemSize);
        EXPECT_EQ(std::memcmp(d->pItem, s->pItem, static_cast<std::size_t>(s->ItemSize)), 0);
    }
    EXPECT_EQ(src.Count, 4);
    // The stack link is taken out so that only links made by the pool remain when the list is
    // released.
    ListPopLink(&src, &empty);
    EXPECT_EQ(Texts(&src), (Strings{"one", "two", "three"}));

    // Copied into itself, a list gets each item once more and the copy ends.
    ListCopy(&src, &src);
    // Only the three items present when the copy began are copied, so the list doubles once
    // instead of growing without end.
    EXPECT_EQ(Texts(&src), (Strings{"one", "two", "three", "one", "two", "three"}));
    ListCopy(&src, nullptr);
    ListCopy(nullptr, &src);
    EXPECT_EQ(src.Count, 6);
    ListDelAllItems(&src);
    ListDelAllItems(&dst);
}

TEST(List, WalkEndsAndRestarts) {
    List list{};
    EXPECT_EQ(ListWalk(&list, 0), nullptr);
    EXPECT_EQ(ListWalkBackward(&list, 0), nullptr);
    Push(&list, "a");
    Push(&list, "b");
    EXPECT_STREQ(static_cast<char*>(ListWalk(&list, 0)), "a");
    EXPECT_STREQ(static_cast<char*>(ListWalk(&list, 1)), "b");
    EXPECT_EQ(ListWalk(&list, 2), nullptr);
    // Past the end the cursor stays there: later steps keep giving null.
    EXPECT_EQ(ListWalk(&list, 3), nullptr) << "stays at the end";
    Push(&list, "c");
    // Items pushed after the end are not picked up. Only step 0 restarts the walk.
    EXPECT_EQ(ListWalk(&list, 4), nullptr) << "until started again";
    EXPECT_STREQ(static_cast<char*>(ListWalk(&list, 0)), "a");
    EXPECT_STREQ(static_cast<char*>(ListWalkBackward(&list, 0)), "c");
    // Any nonzero step means "next", whatever its value, so 7 gives the item just before "c".
    EXPECT_STREQ(static_cast<char*>(ListWalkBackward(&list, 7)), "b");
    ListDelAllItems(&list);
}

// Taking out the item that a walk would return next ends that walk: the
// cursor never points at a released link.
TEST(List, WalkEndsWhenItsNextItemIsTaken) {
    List list{};
    Push(&list, "a");
    char* b = Push(&list, "b");
    Push(&list, "c");
    EXPECT_STREQ(static_cast<char*>(ListWalk(&list, 0)), "a");
    // "b" is where the cursor would go next. Taking it out ends the walk rather than leaving the
    // cursor on a freed link.
    ListPopItem(&list, b, 1);
    EXPECT_EQ(ListWalk(&list, 1), nullptr);

    // Taking the item just returned leaves the walk going.
    EXPECT_STREQ(static_cast<char*>(ListWalk(&list, 0)), "a");
    // Taking out "a", the item just returned, does not touch the cursor's next item, so the walk
    // goes on to "c".
    ListPopFirstItem(&list, 1);
    EXPECT_STREQ(static_cast<char*>(ListWalk(&list, 1)), "c");

    EXPECT_STREQ(static_cast<char*>(ListWalkBackward(&list, 0)), "c");
    ListDelAllItems(&list);
    EXPECT_EQ(ListWalkBackward(&list, 1), nullptr);
    // Releasing all items also clears the cursor.
    EXPECT_EQ(list.pWalk, nullptr);
}

TEST(List, DumpPrintsFirstWords) {
    const ChildResult r = RunInChild([] {
        List list{};
        for (const int v : {7, -1, 123456})
            ListPushItem(&list, &v, sizeof v);
        ListLink bare{};
        ListPushLink(&list, &bare); // no item
        ListDump(&list);
        ListDump(nullptr);
    });
    // Each line shows the 1-based index and the item's first word as an int. The bare link shows
    // 0, and the null list prints nothing.
    EXPECT_EQ(r.out, "  1) 7\n  2) -1\n  3) 123456\n  4) 0\n");
}

TEST(List, NullListsDoNothing) {
    // Each call passes a null list or a null link. None may crash, and the non-null list must stay
    // empty.
    ListLink link{};
    ListPushLink(nullptr, &link);
    ListPopLink(nullptr, &link);
    List list{};
    ListPushLink(&list, nullptr);
    EXPECT_EQ(list.Count, 0);
    EXPECT_EQ(ListPopItem(nullptr, nullptr, 1), nullptr);
    EXPECT_EQ(ListPopFirstItem(nullptr, 1), nullptr);
    EXPECT_EQ(ListPopLastItem(nullptr, 1), nullptr);
    EXPECT_EQ(ListFindItemN(nullptr, 1), nullptr);
    EXPECT_EQ(ListGetItemPos(nullptr, &link), 0);
    ListMoveItem(&link, nullptr, &list);
    ListDel(nullptr);
    ListDelAllItems(nullptr);
    EXPECT_EQ(ListWalk(nullptr, 0), nullptr);
    EXPECT_EQ(ListWalkBackward(nullptr, 0), nullptr);
}

} // namespace
