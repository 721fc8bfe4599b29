#pragma once
// Named memory mappings of this process: what the paging-file mappings of Windows gave the
// memory manager.
//
// Blocks never leave their process. A mapping is a zero-filled heap block under a name,
// reached through 32-bit handles (never 0, never negative). Mapping a view gives the block's
// own address, so every view of one mapping shows the same bytes. A mapping lives while a
// handle or a view refers to it; its name can be opened only while a handle is open. Views
// are not write-protected.
//
// All functions may be called from any thread.
#include <cstdint>
#include <string>

namespace platform {

// The current-process pseudo-handle: the only source process a handle can be duplicated from.
constexpr int32_t kCurrentProcess = -1;

// A new handle to the mapping of that name (exact, case-sensitive); 0 when there is none.
int32_t OpenMapping(const std::string& name);
// A new zero-filled mapping of `size` bytes under the name, and its first handle; 0 when the
// name is taken, the size is 0 or there is no memory.
int32_t CreateMapping(const std::string& name, uint32_t size);
// Address of a view of the whole mapping; null for a handle that is not open.
void* MapView(int32_t handle);
// Gives up one view of the mapping at that address; false when no view is mapped there.
bool UnmapView(const void* view);
// Closes the handle; false when it is not open.
bool CloseMapping(int32_t handle);
// A new handle to the mapping that `handle` names in `sourceProcess`; 0 when the source is not
// this process or the handle is not open there.
int32_t DuplicateMapping(int32_t sourceProcess, int32_t handle);
// Size in bytes of the mapping behind an open handle; 0 when it is not open.
uint32_t MappingSize(int32_t handle);
// Number of mappings alive in the process (with a handle or a view).
int MappingCount();

}  // namespace platform
