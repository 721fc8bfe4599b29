/*
 * Checks the walking rules of the pointer list and of the hash table keyed by int32_t. The tests
 * store addresses of cells in one shared vector, so a stored value is known by its address and its
 * content is not read. Small helpers fill a table or drain a walk into a vector, which is then
 * compared as a whole. Both containers carry a position of their own: a list walk needs First
 * before Next, and table lookups, walks and removals can move the current entry that later calls
 * read.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "core/List.h"
#include "core/Table.h"

namespace {
// Distinct addresses to store: value(k) stands for "the value stored under key k".
std::vector<int> g_cells(64);
// The index has to lie in 0 to 63, the size of g_cells. The vector keeps its size, so the
// addresses stay valid and distinct for the whole run.
void* Cell(int i)
{
    return &g_cells[static_cast<std::size_t>(i)];
}

// Add takes the value by reference and may overwrite it, hence the local copy. The result 1 means
// a new key, so this helper serves only keys the table does not hold yet. A failed ASSERT leaves
// just this helper; the calling test goes on.
void Put(Table_class& table, int32_t key, void* value)
{
    void* v = value;
    ASSERT_EQ(table.Add(key, v), 1) << "key " << key;
}

// The walk ends at the first null value, so it suits only tables without stored nulls. It moves
// the table's current entry as a side effect.
std::vector<void*> AscendingWalk(Table_class& table)
{
    std::vector<void*> out;
    for (void* v = table.GetFirst(); v; v = table.GetNext())
        out.push_back(v);
    return out;
}

// GetNextAssoc takes the position by reference, fills in key and value and steps on; the position
// tests false after the last entry. The table is const here, so this walk leaves its current entry
// alone.
std::vector<int32_t> BucketOrderKeys(const Table_class& table)
{
    std::vector<int32_t> keys;
    int32_t key = 0;
    void* value = nullptr;
    for (Table_class::Pos pos = table.GetStartPosition(); pos;) {
        table.GetNextAssoc(pos, key, value);
        keys.push_back(key);
    }
    return keys;
}

// The result of First is dropped on purpose: the first Next hands out the same element again, and
// keeping both would list it twice.
std::vector<void*> Elements(List_class& list)
{
    std::vector<void*> out;
    list.First();
    for (void* v = list.Next(); v; v = list.Next())
        out.push_back(v);
    return out;
}
}  // namespace

TEST(ListTest, WalkReturnsTheFirstElementTwiceThenEachInTurn)
{
    List_class list(10);
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.Next(), nullptr);
    list.AddTail(Cell(1));
    list.AddTail(Cell(2));
    EXPECT_EQ(list.First(), Cell(1));
    EXPECT_EQ(list.Next(), Cell(1));
    EXPECT_EQ(list.Next(), Cell(2));
    EXPECT_EQ(list.Next(), nullptr);
}

TEST(ListTest, RemovingTheNodeAtTheCurrentPositionKeepsTheWalkGoing)
{
    List_class list(10);
    for (int i = 1; i <= 3; ++i)
        list.AddTail(Cell(i));
    list.First();
    EXPECT_EQ(list.Next(), Cell(1));  // the position is now on the second node
    // Removing the node the walk stands on has to move the position to the node after it.
    // Otherwise the next call would follow a removed node instead of returning Cell(3).
    list.RemoveAt(list.Find(Cell(2)));
    EXPECT_EQ(list.Next(), Cell(3));
    EXPECT_EQ(list.Next(), nullptr);
    EXPECT_EQ(list.GetCount(), 2);
}

TEST(ListTest, FindInsertBeforeAndRemove)
{
    List_class list(10);
    list.AddTail(Cell(1));
    list.AddTail(Cell(3));
    list.AddTail(Cell(1));
    const List_class::Pos first = list.Find(Cell(1));
    // With a start position the search begins behind it, so passing the last hit finds the next
    // duplicate: the first search stops at the head, this one at the third node.
    const List_class::Pos second = list.Find(Cell(1), first);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(list.Find(Cell(1), second), nullptr);
    // Inserting before a found node turns 1, 3, 1 into 1, 2, 3, 1; a null position then puts 0 at
    // the front. The position in `second` is still good after both inserts and is used below to
    // remove the last 1, not the first.
    list.InsertBefore(list.Find(Cell(3)), Cell(2));
    list.InsertBefore(nullptr, Cell(0));
    EXPECT_EQ(Elements(list), (std::vector<void*>{Cell(0), Cell(1), Cell(2), Cell(3), Cell(1)}));
    list.RemoveAt(second);
    list.RemoveAt(list.GetHeadPosition());
    EXPECT_EQ(Elements(list), (std::vector<void*>{Cell(1), Cell(2), Cell(3)}));
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.First(), nullptr);
}

TEST(TableTest, AscendingWalkWithNegativeAndFarApartKeys)
{
    Table_class table;
    Put(table, 5, Cell(5));
    Put(table, -3, Cell(3));
    Put(table, 40, Cell(40));
    EXPECT_EQ(AscendingWalk(table), (std::vector<void*>{Cell(3), Cell(5), Cell(40)}));
    // The walk's last scan left the current entry at the last entry in bucket order (-3 lies in
    // bucket 15, after 5 in bucket 0 and 40 in bucket 2).
    EXPECT_EQ(table.CurrentKey, -3);

    // Keys more than 2^31 apart are still each other's neighbours.
    Table_class wide;
    // INT32_MAX minus INT32_MIN is 4294967295, which a signed 32-bit difference cannot hold.
    // Ordering by such a difference would misplace these keys.
    Put(wide, INT32_MAX, Cell(4));
    Put(wide, INT32_MIN, Cell(1));
    Put(wide, 0, Cell(3));
    Put(wide, -1, Cell(2));
    EXPECT_EQ(AscendingWalk(wide), (std::vector<void*>{Cell(1), Cell(2), Cell(3), Cell(4)}));
}

TEST(TableTest, BucketOrderIsByUnsignedKeyShiftedModulo17NewestFirst)
{
    // Buckets: 0 and 1 -> 0; 16 -> 1; 40 -> 2; -1 and -3 -> 15 (as unsigned: 0xFFFFFFFx >> 4).
    Table_class table;
    for (const int32_t key : {0, 16, 1, -1, 40, -3})
        Put(table, key, Cell(key < 0 ? -key : key));
    const std::vector<int32_t> expected{1, 0, 16, 40, -3, -1};
    EXPECT_EQ(BucketOrderKeys(table), expected);

    // The copy walks the same way.
    Table_class copy(table);
    // Adding the entries to the copy in walk order would reverse each bucket, giving 0 before 1
    // and -1 before -3, as the newest entry goes in front.
    EXPECT_EQ(BucketOrderKeys(copy), expected);

    // Draining with GetAnyEntry follows the same order.
    std::vector<int32_t> drained;
    // GetAnyEntry makes the first entry in bucket order the current one, so CurrentKey names the
    // entry to remove. The loop ends when the empty table returns null.
    while (table.GetAnyEntry()) {
        drained.push_back(table.CurrentKey);
        table.Remove(table.CurrentKey);
    }
    EXPECT_EQ(drained, expected);
    EXPECT_EQ(table.GetCount(), 0);
}

TEST(TableTest, BucketWalkSurvivesRemovalOfTheEntryJustReturned)
{
    Table_class table;
    for (const int32_t key : {0, 1, 2, 16, 40})
        Put(table, key, Cell(key));
    std::vector<int32_t> seen;
    int32_t key = 0;
    void* value = nullptr;
    for (Table_class::Pos pos = table.GetStartPosition(); pos;) {
        // The position already points past the returned entry when the call comes back, which is
        // why the Remove below does not break the walk. Keys 0, 1 and 2 share bucket 0 and come
        // newest first.
        table.GetNextAssoc(pos, key, value);
        seen.push_back(key);
        table.Remove(key);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{2, 1, 0, 16, 40}));
    EXPECT_TRUE(table.IsEmpty());
}

TEST(TableTest, FindNeighbours)
{
    Table_class table;
    Put(table, 5, Cell(5));
    Put(table, -3, Cell(3));
    Put(table, 40, Cell(40));
    struct Case {
        int32_t key;
        int result;
        int64_t lower;
        int64_t upper;
    };
    // The outputs are distances, not keys: for 5 they are 5 - (-3) = 8 and 40 - 5 = 35. A side
    // without a neighbour gives 0. For the absent key 6 the result is 0 and both outputs keep
    // their 77.
    for (const Case& c : {Case{5, 1, 8, 35}, Case{-3, 1, 0, 8}, Case{40, 1, 35, 0}, Case{6, 0, 77, 77}}) {
        SCOPED_TRACE(c.key);
        int64_t lower = 77;
        int64_t upper = 77;
        EXPECT_EQ(table.FindNeighbours(c.key, lower, upper), c.result);
        EXPECT_EQ(lower, c.lower);
        EXPECT_EQ(upper, c.upper);
    }
}

TEST(TableTest, AddOfAnExistingKeyKeepsTheOldValueAndHandsItBack)
{
    Table_class table;
    Put(table, 7, Cell(1));
    table.GetAt(7);
    // A second, different value shows which one survives: Add returns 0, leaves the entry as it
    // was and writes the stored value into the argument.
    void* value = Cell(2);
    EXPECT_EQ(table.Add(7, value), 0);
    EXPECT_EQ(value, Cell(1));
    EXPECT_EQ(table.GetAt(7), Cell(1));
    EXPECT_EQ(table.GetCount(), 1);
}

TEST(TableTest, CurrentEntryAfterLookupsAndRemovals)
{
    Table_class table;
    table.CurrentKey = 99;
    EXPECT_EQ(table.GetFirst(), nullptr);  // empty: current entry untouched
    EXPECT_EQ(table.CurrentKey, 99);

    Put(table, 0, Cell(0));
    Put(table, 1, Cell(1));  // bucket 0, in front of 0
    Put(table, 40, Cell(40));
    EXPECT_EQ(table.GetAt(40), Cell(40));
    EXPECT_EQ(table.GetAt(12345), nullptr);
    EXPECT_EQ(table.CurrentKey, 40);

    table.Remove(40);  // current becomes the first entry in bucket order: key 1
    EXPECT_EQ(table.CurrentKey, 1);
    EXPECT_EQ(table.GetCurrent(), Cell(1));

    table.Remove(0);
    table.GetAt(1);
    table.Remove(1);  // emptied: the current entry keeps the removed key
    // CurrentKey and CurrentValue alone do not prove that the entry still exists; on an emptied
    // table only the null from GetCurrent tells.
    EXPECT_EQ(table.CurrentKey, 1);
    EXPECT_EQ(table.CurrentValue, Cell(1));
    EXPECT_EQ(table.GetCurrent(), nullptr);
    EXPECT_EQ(table.GetAnyEntry(), nullptr);
}

TEST(TableTest, KeepOrderedListsTheValuesInKeyOrder)
{
    // Built with 1, the table keeps its values in OrderedValues by ascending key, whatever the
    // order of the Add calls: 20 arrives last but lands between 10 and 30.
    Table_class table(1);
    Put(table, 10, Cell(10));
    Put(table, 30, Cell(30));
    table.GetAt(30);
    Put(table, 20, Cell(20));
    EXPECT_EQ(table.CurrentKey, 30) << "Add does not move the current entry";
    EXPECT_EQ(Elements(table.OrderedValues), (std::vector<void*>{Cell(10), Cell(20), Cell(30)}));

    Put(table, -5, Cell(5));  // smaller than all: front
    Put(table, 99, Cell(9));  // greater than all: end
    EXPECT_EQ(Elements(table.OrderedValues),
              (std::vector<void*>{Cell(5), Cell(10), Cell(20), Cell(30), Cell(9)}));

    table.Remove(20);
    EXPECT_EQ(Elements(table.OrderedValues), (std::vector<void*>{Cell(5), Cell(10), Cell(30), Cell(9)}));
    table.RemoveOrdered(30);  // the entry stays, its value leaves the list
    EXPECT_EQ(table.GetAt(30), Cell(30));
    EXPECT_EQ(Elements(table.OrderedValues), (std::vector<void*>{Cell(5), Cell(10), Cell(9)}));

    // RemoveAll has to empty the ordered list along with the entries, or the list would still hold
    // values the table has dropped.
    table.RemoveAll();
    EXPECT_TRUE(table.OrderedValues.IsEmpty());
}
