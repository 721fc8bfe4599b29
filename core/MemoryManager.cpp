/*
 * Hands out zero-filled blocks from two sources, the C heap and named mappings, and records them
 * so that an address alone is enough to give a block back. Plain blocks sit in a list; shared
 * blocks sit in two tables keyed by mapping handle, one for views and one for descriptors, and
 * Free tries the tables before the list. Handle arrays and pointer arrays are themselves such
 * blocks. The low-memory path is separate: the new-handler frees a process-wide reserve and raises
 * a flag, which a timer callback turns into a warning.
 */
#include "core/MemoryManager.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/MessageService.h"
#include "platform/ErrorOutput.h"
#include "platform/MemoryMapping.h"
#include "platform/TimerService.h"

namespace {
const char* const kSource = ".\\Source\\MemMgr";

int Report(int code, const char* function, int16_t line)
{
    return Velmorin_klasse::FehlerMelden(code, function, kSource, line);
}

// The reserves the out-of-memory handler lives on, process-wide.
std::atomic<void*> g_reserve32{nullptr};
std::atomic<void*> g_reserve16{nullptr};
std::atomic<void*> g_reserve8{nullptr};
// Set by the handler; the GUI thread shows the warning and clears it.
std::atomic<bool> g_lowMemoryPending{false};

constexpr int kNoticePeriodMs = 1000;
const char* const kLowMemoryText = "Warning: Low Memory !";
const char* const kInsufficientMemoryText = "Error: Insufficient Memory !";

// Leaves an existing reserve alone. calloc rather than operator new keeps a failure here out of
// the new-handler; the reserve then just stays null.
void AllocateReserve(std::atomic<void*>& reserve, std::size_t size)
{
    if (reserve.load())
        return;
    void* block = std::calloc(size, 1);
    void* none = nullptr;
    // If another thread stored its block since the check, that one stays and this one is freed.
    if (!reserve.compare_exchange_strong(none, block))
        std::free(block);
}

bool ReleaseReserve(std::atomic<void*>& reserve)
{
    // The exchange hands the block to one caller even when several threads run out of memory
    // together; the others get null, which free ignores, and return false.
    void* block = reserve.exchange(nullptr);
    std::free(block);
    return block != nullptr;
}

void InstalledNewHandler()
{
    MemoryManager_klasse::NewHandler(0);
}

void ShowPendingLowMemoryWarning(uint32_t /*timerId*/)
{
    // Reading and clearing in one step gives one warning per raised flag, and a flag raised while
    // the warning is up is kept for a later tick.
    if (g_lowMemoryPending.exchange(false))
        MessageService_class::ShowWarning(MessageService_class::Build::Normal, 0, kLowMemoryText);
}
}  // namespace

MemoryManager_klasse::MemoryManager_klasse(const String_class& instanceName) : instanceName_(instanceName)
{
    // glibc's heap has no new-mode: a failing operator new reaches the handler, a failing block
    // allocation of this manager is reported (-6) and does not end the process.
    std::set_new_handler(&InstalledNewHandler);
    AllocateReserve(g_reserve32, 32768);
    AllocateReserve(g_reserve16, 16384);
    AllocateReserve(g_reserve8, 8192);
    // The handler may run on any thread and inside any allocation, so it only raises a flag;
    // this timer shows the warning on the GUI thread.
    noticeTimer_ = platform::TimerService::Start(kNoticePeriodMs, &ShowPendingLowMemoryWarning);
}

MemoryManager_klasse::~MemoryManager_klasse()
{
    if (views_.GetCount() > 0 || descriptors_.GetCount() > 0)
        Report(-1, "~MemoryManager_klasse", 132);
    if (!plainBlocks_.IsEmpty())
        Report(-2, "~MemoryManager_klasse", 135);
    if (blockCount_ != 0)
        Report(-3, "~MemoryManager_klasse", 138);

    while (views_.GetCount() > 0) {
        void* view = views_.GetAnyEntry();
        const int32_t handle = views_.CurrentKey;
        if (view)
            Free(view);
        else
            Report(-4, "~MemoryManager_klasse", 146);
        // Free normally drops the entry. Removing it here when it is still present, or when its
        // view was null, makes the table shrink each round so that the loop ends.
        if (views_.GetAt(handle) || !view)
            views_.Remove(handle);
    }
    // Free deletes a descriptor along with its view, so what is left here are descriptors without
    // a view entry.
    while (descriptors_.GetCount() > 0) {
        delete static_cast<SpeicherBlock*>(descriptors_.GetAnyEntry());
        descriptors_.Remove(descriptors_.CurrentKey);
    }
    while (!plainBlocks_.IsEmpty()) {
        const List_class::Pos pos = plainBlocks_.GetHeadPosition();
        if (void* block = plainBlocks_.GetAt(pos)) {
            Free(block);
        } else {
            Report(-5, "~MemoryManager_klasse", 152);
            plainBlocks_.RemoveAt(pos);
        }
    }

    if (noticeTimer_)
        platform::TimerService::Stop(noticeTimer_);
    ReleaseReserve(g_reserve32);
    ReleaseReserve(g_reserve16);
    ReleaseReserve(g_reserve8);
}

void* MemoryManager_klasse::Alloc(uint32_t size, int shared)
{
    void* block = nullptr;
    try {
        if (blockCount_ >= 0x7FFFFFFF) {
            Report(-7, "Alloc", 331);
            return nullptr;
        }
        if (!shared) {
            // calloc may return null for zero bytes, so size 0 asks for one byte and null can only
            // mean failure.
            block = std::calloc(size > 0 ? size : 1, 1);
            if (!block) {
                Report(-6, "Alloc", 327);
                return nullptr;
            }
            plainBlocks_.AddTail(block);
            ++blockCount_;
            return block;
        }

        // A free mapping name: a name someone else holds already is passed over.
        String_class name;
        for (int64_t tried = 0;; ++tried) {
            if (tried >= 2147483649LL) {
                Report(-5, "Alloc", 315);
                return nullptr;
            }
            // Counting in unsigned avoids signed overflow: after 2147483647 the next number is
            // -2147483648. The number advances before use, so the first is 1.
            nameNumber_ = static_cast<int32_t>(static_cast<uint32_t>(nameNumber_) + 1u);
            name = "!MEM!" + instanceName_ + "!BLOCK!" + String_class(nameNumber_);
            const int32_t existing = platform::OpenMapping(name);
            if (!existing)
                break;
            // A successful open means the name is taken; the handle was only a probe and is closed
            // before the next number is tried.
            platform::CloseMapping(existing);
        }

        const int32_t handle = platform::CreateMapping(name, size);
        if (!handle) {
            Report(-4, "Alloc", 312);
            return nullptr;
        }
        block = platform::MapView(handle);
        if (!block) {
            platform::CloseMapping(handle);
            Report(-3, "Alloc", 309);
            return nullptr;
        }
        ++blockCount_;
        std::memset(block, 0, size);

        auto* descriptor = new (std::nothrow) SpeicherBlock;
        if (!descriptor) {
            Report(-1, "Alloc", 302);
            return block;
        }
        descriptor->size = static_cast<int32_t>(size);
        descriptor->liveCount = blockCount_;
        descriptor->handle = handle;
        descriptor->view = block;
        // Copies at most 63 characters; the descriptor's name starts out all zero, so the last
        // byte still ends the string. A longer name would be cut and no longer match in
        // MemoryPointerAusName.
        std::strncpy(descriptor->name, name.c_str(), SpeicherBlock::kNameSize - 1);

        void* value = descriptor;
        descriptors_.Add(handle, value);
        value = block;
        if (!views_.Add(handle, value))
            Report(-2, "Alloc", 306);
    } catch (...) {
        Report(-8, "Alloc", 335);
    }
    return block;
}

int MemoryManager_klasse::Free(void* address)
{
    try {
        // A non-zero handle marks a shared block. The steps go on after a failed unmap or close,
        // so the records and the count are still cleared; when both fail, the second report's code
        // is returned.
        if (const int32_t handle = HandleOfView(address)) {
            int result = 0;
            delete static_cast<SpeicherBlock*>(descriptors_.GetAt(handle));
            if (!platform::UnmapView(address))
                result = Report(-1, "Free", 376);
            if (!platform::CloseMapping(handle))
                result = Report(-2, "Free", 380);
            descriptors_.Remove(handle);
            views_.Remove(handle);
            --blockCount_;
            return result;
        }
        // An address in neither the view table nor this list is reported and not freed.
        const List_class::Pos pos = plainBlocks_.Find(address);
        if (!pos)
            return Report(-1, "Free", 400);
        std::free(address);
        plainBlocks_.RemoveAt(pos);
        --blockCount_;
        return 0;
    } catch (...) {
        return Report(-2, "free", 405);
    }
}

// The cost grows with the number of shared blocks. Just the start address of a view matches; a
// pointer into the middle of a block gives 0.
int32_t MemoryManager_klasse::HandleOfView(const void* view)
{
    if (!view)
        return 0;
    Table_class::Pos pos = views_.GetStartPosition();
    while (pos) {
        int32_t handle = 0;
        void* value = nullptr;
        views_.GetNextAssoc(pos, handle, value);
        if (value == view)
            return handle;
    }
    return 0;
}

int32_t MemoryManager_klasse::MemoryHandleAusPointer(const void* view)
{
    return HandleOfView(view);
}

void* MemoryManager_klasse::MemoryPointerAusHandle(int32_t handle)
{
    return views_.GetAt(handle);
}

SpeicherBlock* MemoryManager_klasse::BlockBeschreibung(const void* view)
{
    const int32_t handle = HandleOfView(view);
    return handle ? static_cast<SpeicherBlock*>(descriptors_.GetAt(handle)) : nullptr;
}

void* MemoryManager_klasse::MemoryPointerAusName(const String_class& name)
{
    try {
        Table_class::Pos pos = descriptors_.GetStartPosition();
        while (pos) {
            int32_t handle = 0;
            void* value = nullptr;
            descriptors_.GetNextAssoc(pos, handle, value);
            const auto* descriptor = static_cast<const SpeicherBlock*>(value);
            if (descriptor && name == descriptor->name)
                return descriptor->view;
        }
    } catch (...) {
        Report(-1, "MemoryPointerAusName", 483);
    }
    return nullptr;
}

int MemoryManager_klasse::SpeicherBeruehren(void* /*address*/, uint32_t /*length*/)
{
    return 0;
}

int32_t MemoryManager_klasse::AllocHandleArray(const std::intptr_t* pointerArray)
{
    if (!pointerArray) {
        Report(-4, "AllocHandleArray", 743);
        return 0;
    }
    const std::intptr_t n = pointerArray[0];
    int32_t* words = nullptr;
    // n = 3 asks for (3 + 1) * 4 = 16 bytes. The upper bound keeps the byte count below
    // 2147483648, so it fits the 32-bit size; outside the range words stays null and -3 is
    // reported.
    if (n >= 0 && n < INT32_MAX / 4)
        words = static_cast<int32_t*>(Alloc(static_cast<uint32_t>((n + 1) * 4), 1));
    if (!words) {
        Report(-3, "AllocHandleArray", 740);
        return 0;
    }
    const int32_t handle = MemoryHandleAusPointer(words);
    if (!handle) {
        Report(-2, "AllocHandleArray", 737);
        return 0;
    }
    words[0] = static_cast<int32_t>(n);
    // A block that does not resolve leaves 0 in its word and the loop goes on, so word i still
    // belongs to pointer i.
    for (std::intptr_t i = 1; i <= n; ++i) {
        words[i] = MemoryHandleAusPointer(reinterpret_cast<const void*>(pointerArray[i]));
        if (!words[i])
            Report(-1, "AllocHandleArray", 733);
    }
    return handle;
}

void MemoryManager_klasse::FreeHandleArray(int32_t handle)
{
    void* view = MemoryPointerAusHandle(handle);
    if (!view) {
        Report(-1, "FreeHandleArray", 777);
        return;
    }
    // Releases just the array; the blocks its words name stay allocated.
    Free(view);
}

std::intptr_t* MemoryManager_klasse::AllocPointerArray(int32_t sourceProcess, int32_t handle,
                                                       void*& mappedView)
{
    // Each duplicated handle is closed once its view is mapped: the view keeps the block alive.
    mappedView = nullptr;
    const int32_t arrayHandle = platform::DuplicateMapping(sourceProcess, handle);
    if (!arrayHandle)
        return nullptr;
    const uint32_t arraySize = platform::MappingSize(arrayHandle);
    mappedView = platform::MapView(arrayHandle);
    platform::CloseMapping(arrayHandle);
    // From here on a null return can leave mappedView set; FreePointerArray accepts it together
    // with a null pointer array.
    if (!mappedView || arraySize < 4)
        return nullptr;

    const auto* handles = static_cast<const int32_t*>(mappedView);
    // n is read from the mapping, so it is checked against the mapped size: n = 3 needs (3 + 1) *
    // 4 = 16 bytes. The sum is done in 64 bits so that a large n cannot wrap round and pass.
    const int32_t n = handles[0];
    // Only the words the mapping holds are read.
    if (n <= 0 || (static_cast<uint64_t>(n) + 1) * 4 > arraySize)
        return nullptr;
    auto* pointers = static_cast<std::intptr_t*>(
        Alloc(static_cast<uint32_t>((static_cast<uint64_t>(n) + 1) * sizeof(std::intptr_t)), 0));
    if (!pointers)
        return nullptr;
    pointers[0] = n;
    for (int32_t i = 1; i <= n; ++i) {
        // Starts null for each entry, so a block that cannot be duplicated or mapped gives 0 in
        // its place and later indexes do not shift.
        void* view = nullptr;
        if (const int32_t blockHandle = platform::DuplicateMapping(sourceProcess, handles[i])) {
            view = platform::MapView(blockHandle);
            platform::CloseMapping(blockHandle);
        }
        pointers[i] = reinterpret_cast<std::intptr_t>(view);
    }
    return pointers;
}

void MemoryManager_klasse::FreePointerArray(void* mappedView, std::intptr_t* pointerArray)
{
    if (pointerArray) {
        const std::intptr_t n = pointerArray[0];
        for (std::intptr_t i = 1; i <= n; ++i) {
            // These views were mapped directly, not through Alloc, so they are undone with
            // UnmapView rather than Free.
            const auto* view = reinterpret_cast<const void*>(pointerArray[i]);
            if (view && !platform::UnmapView(view))
                Report(-1, "FreePointerArray", 664);
        }
        // Comes after the loop, which reads the view addresses from this block.
        Free(pointerArray);
    }
    if (mappedView && !platform::UnmapView(mappedView))
        Report(-2, "FreePointerArray", 674);
}

int MemoryManager_klasse::NewHandler(std::size_t /*requested*/)
{
    // Succeeds once per filled reserve: the first failure frees 32768 bytes for the retry, the
    // next finds null and goes on to the exit below.
    if (ReleaseReserve(g_reserve32)) {
        platform::WriteErrorLineRaw(kLowMemoryText);
        g_lowMemoryPending = true;
        return 1;
    }
    ReleaseReserve(g_reserve16);
    platform::WriteErrorLineRaw(kInsufficientMemoryText);
    // _Exit runs no destructors or atexit handlers, which might allocate again.
    std::_Exit(EXIT_FAILURE);
}
