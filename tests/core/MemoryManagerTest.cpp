/*
 * Checks MemoryManager_klasse, which hands out zero-filled blocks of two kinds: plain ones, and
 * shared ones backed by a named mapping with a handle. Pointers to shared blocks are turned into
 * an array of handles, which a receiver turns back into pointers to views of its own. Faults are
 * expected as serious-error reports, compared with their order, line and code. Tests that use
 * mappings take platform::MappingCount() first and compare it at the end, so a leaked mapping
 * shows whatever the count was before. The last two tests cover the low-memory handler.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/MemoryManager.h"
#include "platform/MemoryMapping.h"
#include "tests/support/TestEnv.h"

namespace {
// A serious-error report as the dialog showed it.
struct Report {
    std::string file, line, function, code;
    // Memberwise equality lets whole vectors of reports be compared at once; the stream operator
    // below gives readable output when they differ.
    bool operator==(const Report&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Report& r)
{
    return out << "{" << r.file << ", " << r.line << ", " << r.function << ", " << r.code << "}";
}

// Other dialog kinds are left out and the order is kept, so a comparison also fixes the sequence
// of the reports.
std::vector<Report> Reports()
{
    std::vector<Report> reports;
    for (const DialogRequest& r : testenv::Dialogs().Shown())
        if (r.kind == DialogRequest::Kind::SeriousError)
            reports.push_back({r.file, r.line, r.message, r.code});
    return reports;
}

Report MemMgr(int line, const char* function, int code)
{
    return {"MemMgr", std::to_string(line), function, std::to_string(code)};
}

bool AllZero(const void* block, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(block);
    for (std::size_t i = 0; i < size; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

// A pointer array {n, blocks...} in a plain block of the manager.
std::intptr_t* PointerArray(MemoryManager_klasse& manager, const std::vector<void*>& blocks)
{
    // One word more than there are blocks, for the count in front: two blocks give {2, a, b}. The
    // array is itself a block of the manager, so the caller must free it or the destructor reports
    // it.
    auto* words = static_cast<std::intptr_t*>(manager.Alloc((blocks.size() + 1) * sizeof(std::intptr_t), 0));
    words[0] = static_cast<std::intptr_t>(blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i)
        words[i + 1] = reinterpret_cast<std::intptr_t>(blocks[i]);
    return words;
}
}  // namespace

TEST(MemoryManager, PlainBlockIsZeroFilledCountedAndFreedOnce)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    MemoryManager_klasse manager("TORVALE");
    void* block = manager.Alloc(100, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(AllZero(block, 100));
    EXPECT_EQ(manager.BlockAnzahl(), 1);
    // A plain block has no mapping behind it, hence handle 0 and no description.
    EXPECT_EQ(manager.MemoryHandleAusPointer(block), 0);
    EXPECT_EQ(manager.BlockBeschreibung(block), nullptr);

    EXPECT_EQ(manager.Free(block), 0);
    EXPECT_EQ(manager.BlockAnzahl(), 0);
    EXPECT_TRUE(Reports().empty());

    // The address no longer belongs to the manager: the second Free is refused with a report, and
    // the count stays at 0 instead of going negative.
    EXPECT_EQ(manager.Free(block), -1);
    EXPECT_EQ(Reports(), std::vector<Report>{MemMgr(400, "Free", -1)});
    EXPECT_EQ(manager.BlockAnzahl(), 0);
}

TEST(MemoryManager, SharedBlocksAreNamedFoundAndSkipNamesTakenElsewhere)
{
    const int mappingsBefore = platform::MappingCount();
    MemoryManager_klasse manager("TORVALE");
    void* first = manager.Alloc(15328, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(AllZero(first, 15328));

    const SpeicherBlock* block = manager.BlockBeschreibung(first);
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(block->name, "!MEM!TORVALE!BLOCK!1");
    EXPECT_EQ(block->size, 15328);
    EXPECT_EQ(block->liveCount, 1);
    EXPECT_EQ(block->view, first);
    EXPECT_NE(block->handle, 0);
    EXPECT_EQ(manager.MemoryHandleAusPointer(first), block->handle);
    EXPECT_EQ(manager.MemoryPointerAusHandle(block->handle), first);
    EXPECT_EQ(manager.MemoryPointerAusName("!MEM!TORVALE!BLOCK!1"), first);
    // Names are compared with their letter case.
    EXPECT_EQ(manager.MemoryPointerAusName("!mem!torvale!block!1"), nullptr);

    // Someone else holds the next name: the manager passes over it.
    const int32_t foreign = platform::CreateMapping("!MEM!TORVALE!BLOCK!2", 16);
    ASSERT_NE(foreign, 0);
    void* second = manager.Alloc(16, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(manager.BlockBeschreibung(second)->name, "!MEM!TORVALE!BLOCK!3");
    // The number in the name and the live count are separate: the name skipped to 3, but the
    // manager holds two blocks, since the foreign mapping is not its own.
    EXPECT_EQ(manager.BlockBeschreibung(second)->liveCount, 2);
    EXPECT_TRUE(platform::CloseMapping(foreign));

    EXPECT_EQ(manager.Free(first), 0);
    EXPECT_EQ(manager.Free(second), 0);
    EXPECT_EQ(manager.MemoryPointerAusName("!MEM!TORVALE!BLOCK!1"), nullptr);
    EXPECT_EQ(manager.BlockAnzahl(), 0);
    EXPECT_EQ(platform::MappingCount(), mappingsBefore);
    EXPECT_TRUE(Reports().empty());
}

TEST(MemoryManager, HandleArrayTravelsToPointerArrayThatOutlivesTheSendersBlocks)
{
    const int mappingsBefore = platform::MappingCount();
    MemoryManager_klasse manager("TORVALE");
    auto* a = static_cast<char*>(manager.Alloc(64, 1));
    auto* b = static_cast<char*>(manager.Alloc(128, 1));
    std::strcpy(a, "block a");
    std::strcpy(b, "block b");
    std::intptr_t* pointers = PointerArray(manager, {a, b});

    // The result is a handle to a shared block holding 32-bit values, the count first and then one
    // handle per pointer. Handles are passed on because an address has no meaning in another
    // process.
    const int32_t handleArray = manager.AllocHandleArray(pointers);
    ASSERT_NE(handleArray, 0);
    const auto* handles = static_cast<const int32_t*>(manager.MemoryPointerAusHandle(handleArray));
    ASSERT_NE(handles, nullptr);
    EXPECT_EQ(handles[0], 2);
    EXPECT_EQ(handles[1], manager.MemoryHandleAusPointer(a));
    EXPECT_EQ(handles[2], manager.MemoryHandleAusPointer(b));

    // Receives the view of the handle array. It must be kept, since FreePointerArray needs it
    // together with the pointer array.
    void* mappedView = nullptr;
    std::intptr_t* received = manager.AllocPointerArray(platform::kCurrentProcess, handleArray, mappedView);
    ASSERT_NE(received, nullptr);
    ASSERT_NE(mappedView, nullptr);
    EXPECT_EQ(received[0], 2);
    const auto* a2 = reinterpret_cast<const char*>(received[1]);
    const auto* b2 = reinterpret_cast<const char*>(received[2]);
    ASSERT_NE(a2, nullptr);
    ASSERT_NE(b2, nullptr);
    EXPECT_STREQ(a2, "block a");
    EXPECT_STREQ(b2, "block b");

    // The sender gives everything back while the receiver still works with its views.
    manager.FreeHandleArray(handleArray);
    manager.Free(pointers);
    manager.Free(a);
    manager.Free(b);
    // A mapping lives on while a view of it exists, so the contents outlast the sender's Free
    // calls.
    EXPECT_STREQ(a2, "block a");
    EXPECT_STREQ(b2, "block b");
    EXPECT_EQ(manager.BlockAnzahl(), 1);  // the receiver's pointer array

    // This releases the receiver's views too; the mapping count returns to its starting value only
    // after that.
    manager.FreePointerArray(mappedView, received);
    EXPECT_EQ(manager.BlockAnzahl(), 0);
    EXPECT_EQ(platform::MappingCount(), mappingsBefore);
    EXPECT_TRUE(Reports().empty());
}

TEST(MemoryManager, HandleArrayFaultsAreReported)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    MemoryManager_klasse manager("TORVALE");
    void* shared = manager.Alloc(32, 1);
    void* plain = manager.Alloc(32, 0);
    std::intptr_t* pointers = PointerArray(manager, {shared, plain});

    const int32_t handleArray = manager.AllocHandleArray(pointers);
    ASSERT_NE(handleArray, 0);
    const auto* handles = static_cast<const int32_t*>(manager.MemoryPointerAusHandle(handleArray));
    EXPECT_EQ(handles[0], 2);
    EXPECT_EQ(handles[1], manager.MemoryHandleAusPointer(shared));
    // A block without a handle does not abort the call. Its slot stays in the array as 0, so the
    // other entries keep their positions.
    EXPECT_EQ(handles[2], 0);

    EXPECT_EQ(manager.AllocHandleArray(nullptr), 0);
    manager.FreeHandleArray(handleArray);
    manager.FreeHandleArray(handleArray);
    // Three faults came before: a block without a handle, a null array and a second release of the
    // same handle array.
    EXPECT_EQ(Reports(),
              (std::vector<Report>{MemMgr(733, "AllocHandleArray", -1), MemMgr(743, "AllocHandleArray", -4),
                                   MemMgr(777, "FreeHandleArray", -1)}));
    // Freed by hand, because the destructor would report any block still held.
    manager.Free(pointers);
    manager.Free(plain);
    manager.Free(shared);
}

TEST(MemoryManager, PointerArrayOfAnEmptyOrForeignHandleArrayIsNone)
{
    const int mappingsBefore = platform::MappingCount();
    MemoryManager_klasse manager("TORVALE");
    std::intptr_t* none = PointerArray(manager, {});
    const int32_t empty = manager.AllocHandleArray(none);
    ASSERT_NE(empty, 0);

    // An empty array maps, but gives no pointer array; the view is given back alone.
    void* view = nullptr;
    // The caller must look at the view as well as the result: null is returned for a count of 0,
    // yet the mapping is open and has to be given back.
    EXPECT_EQ(manager.AllocPointerArray(platform::kCurrentProcess, empty, view), nullptr);
    EXPECT_NE(view, nullptr);
    manager.FreePointerArray(view, nullptr);

    // Another process's handles cannot be reached from here.
    view = reinterpret_cast<void*>(1);
    EXPECT_EQ(manager.AllocPointerArray(4711, empty, view), nullptr);
    EXPECT_EQ(view, nullptr);

    manager.FreeHandleArray(empty);
    manager.Free(none);
    EXPECT_EQ(platform::MappingCount(), mappingsBefore);
    EXPECT_TRUE(Reports().empty());
}

TEST(MemoryManager, DestructorReportsAndReleasesBlocksLeftOver)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    const int mappingsBefore = platform::MappingCount();
    {
        MemoryManager_klasse manager("TORVALE");
        manager.Alloc(15328, 1);
        manager.Alloc(10, 0);
    }
    // The inner scope has ended, so the destructor has run. Code -2 appears here but not in the
    // second round, where no plain block was left over.
    EXPECT_EQ(Reports(), (std::vector<Report>{MemMgr(132, "~MemoryManager_klasse", -1),
                                              MemMgr(135, "~MemoryManager_klasse", -2),
                                              MemMgr(138, "~MemoryManager_klasse", -3)}));
    // Reporting the leftovers does not replace releasing them: the shared block's mapping is gone
    // as well.
    EXPECT_EQ(platform::MappingCount(), mappingsBefore);

    testenv::Dialogs().ClearShown();
    {
        MemoryManager_klasse manager("TORVALE");
        manager.Alloc(15328, 1);
    }
    EXPECT_EQ(Reports(), (std::vector<Report>{MemMgr(132, "~MemoryManager_klasse", -1),
                                              MemMgr(138, "~MemoryManager_klasse", -3)}));
    EXPECT_EQ(platform::MappingCount(), mappingsBefore);
}

TEST(MemoryManager, FirstLowMemoryWarnsLaterOnTheGuiThread)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    MemoryManager_klasse manager("TORVALE");
    EXPECT_NE(MemoryManager_klasse::NewHandler(0), 0);
    // Nothing is shown from inside the handler.
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());

    // The warning arrives through the event loop, so events must be processed for it to appear.
    // The loop stops at the first dialog and gives up after 5 seconds, which then fails the size
    // check.
    QElapsedTimer waited;
    waited.start();
    while (testenv::Dialogs().Shown().empty() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    const DialogRequest& shown = testenv::Dialogs().Shown()[0];
    EXPECT_EQ(shown.kind, DialogRequest::Kind::Warning);
    EXPECT_NE(shown.text.find("Warning: Low Memory !"), std::string::npos) << shown.text;
}

TEST(MemoryManagerDeathTest, SecondFailingAllocationEndsTheProcess)
{
    if (testenv::kAddressSanitizer)
        GTEST_SKIP() << "under AddressSanitizer a failing allocation ends the process before the "
                        "program's out-of-memory handler runs";
    // This style runs the test program anew for the child instead of continuing from a fork, so
    // the warning already given in the test before is not carried over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A request for 2 to the power of 60 bytes cannot be met. The first failure prints the
    // warning, the next one the error and ends the process with EXIT_FAILURE, so both texts must
    // stand in the child's error output. The volatile pointer keeps the allocation from being
    // optimised away.
    EXPECT_EXIT(
        {
            MemoryManager_klasse manager("TORVALE");
            void* volatile never = ::operator new(std::size_t(1) << 60);
            (void)never;
        },
        ::testing::ExitedWithCode(EXIT_FAILURE), "Warning: Low Memory !\nError: Insufficient Memory !");
}
