#pragma once
// The memory manager of a process: hands out and takes back the larger memory blocks, and
// installs the process's out-of-memory handler.
//
// A block is plain (zero-filled heap memory) or shared: a zero-filled named mapping of
// platform/MemoryMapping.h, known by its 32-bit mapping handle, so that a display control can
// hand a set of blocks to the application's event handler as a handle array. Mapping names are
// "!MEM!" + instance name + "!BLOCK!" + a sequence number, e.g. "!MEM!TORVALE!BLOCK!1".
// Blocks never leave their process.
//
// Each process has one manager, created at start-up by its application object ("TORVALE",
// "TORVALE!KALVENOR", "TORVALE!BRISAULT", "TORVALE!SEMTIVA", "TORVALE!RECEIVERAPP") and
// deleted last. It takes no lock: all callers run on the GUI thread.
//
// Arrays:
// - handle array: a shared block of n + 1 32-bit words: word 0 holds n, words 1..n the mapping
//   handles of n shared blocks;
// - pointer array: a plain block of n + 1 pointer-sized words (std::intptr_t): word 0 holds n,
//   words 1..n block addresses.
//
// Failures are reported through Velmorin_klasse::FehlerMelden (".\Source\MemMgr") with the
// codes -1 to -8 of each operation; no operation throws.
#include <cstddef>
#include <cstdint>

#include "core/List.h"
#include "core/StringClass.h"
#include "core/Table.h"
#include "core/Velmorin.h"

// Descriptor of one shared block, owned by the manager.
struct SpeicherBlock {
    static constexpr std::size_t kNameSize = 64;

    int32_t size = 0;           // bytes
    int32_t liveCount = 0;      // the live block count right after the block was counted
    int32_t handle = 0;         // mapping handle
    void* view = nullptr;       // address of the block
    char name[kNameSize] = {};  // mapping name, zero-terminated, at most 63 characters
};

class MemoryManager_klasse : public Manager_klasse {
public:
    // Installs the out-of-memory handler and allocates the three reserves it lives on. The
    // instance name must leave room for "!MEM!" + name + "!BLOCK!" + 11 digits in 63 characters.
    explicit MemoryManager_klasse(const String_class& instanceName);
    // Reports the blocks their owners did not give back, releases them, then the reserves.
    ~MemoryManager_klasse() override;
    MemoryManager_klasse(const MemoryManager_klasse&) = delete;
    MemoryManager_klasse& operator=(const MemoryManager_klasse&) = delete;

    // Address of a new zero-filled block of `size` bytes (shared with `shared` non-zero), or
    // null.
    void* Alloc(uint32_t size, int shared);
    // Gives a plain or shared block back. 0, or the code of the report.
    int Free(void* address);

    // Mapping handle of the shared block at that address; 0 for any other address.
    int32_t MemoryHandleAusPointer(const void* view);
    // Address of the shared block of that mapping handle, or null.
    void* MemoryPointerAusHandle(int32_t handle);
    // Descriptor of the shared block at that address, or null.
    SpeicherBlock* BlockBeschreibung(const void* view);
    // Address of the shared block of that mapping name (exact, case-sensitive), or null.
    void* MemoryPointerAusName(const String_class& name);
    // Always 0: blocks are committed zero-filled memory already, so touching a range changes
    // nothing.
    int SpeicherBeruehren(void* address, uint32_t length);

    // Mapping handle of a new handle array for the shared blocks of a pointer array, or 0. A
    // block that is not a shared block of this manager gives 0 in its word (reported).
    int32_t AllocHandleArray(const std::intptr_t* pointerArray);
    // Gives a handle array of AllocHandleArray back.
    void FreeHandleArray(int32_t handle);
    // The receiver's side: maps the handle array `handle` of `sourceProcess`
    // (platform::kCurrentProcess; the array's view is returned in `mappedView`) and each block
    // it names; returns a new pointer array of those blocks' views (0 for a block that could
    // not be mapped), or null when the array is empty or cannot be mapped. The views stay
    // valid while mapped, even after the sender gave its blocks back.
    std::intptr_t* AllocPointerArray(int32_t sourceProcess, int32_t handle, void*& mappedView);
    // Unmaps the blocks of a pointer array of AllocPointerArray and gives the array back
    // (when given), then unmaps the handle array's view (when given).
    void FreePointerArray(void* mappedView, std::intptr_t* pointerArray);

    // The out-of-memory handler. The first time it releases the 32 KB reserve, has the GUI
    // thread show "Warning: Low Memory !" and returns non-zero (the allocation is tried again);
    // after that it releases the 16 KB reserve and ends the process with "Error: Insufficient
    // Memory !" on stderr. It never shows anything itself.
    static int NewHandler(std::size_t requested);

    // Plain and shared blocks currently allocated.
    int32_t BlockAnzahl() const { return blockCount_; }
    const String_class& InstanzName() const { return instanceName_; }

private:
    // Mapping handle of the shared block whose view is `view` (walks the view table), or 0.
    int32_t HandleOfView(const void* view);

    int32_t blockCount_ = 0;
    Table_class views_;        // mapping handle -> view address
    Table_class descriptors_;  // mapping handle -> SpeicherBlock*
    List_class plainBlocks_{10};
    int32_t nameNumber_ = 0;  // last number used in a mapping name; only grows
    String_class instanceName_;
    uint32_t noticeTimer_ = 0;  // shows the low-memory warning on the GUI thread
};
