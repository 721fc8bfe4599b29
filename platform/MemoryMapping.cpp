/*
 * Keeps named heap blocks alive by counting their open handles and mapped views. One registry,
 * under one lock, finds a mapping by handle, by name or by block address. Creating, opening and
 * duplicating each add a handle, and MapView adds a view; closing and unmapping take one away and
 * then let ReleaseIfUnused decide what ends. After the last handle closes, a block with views left
 * has lost its name but is still found by its address.
 */
#include "platform/MemoryMapping.h"

#include <cstdlib>
#include <map>
#include <mutex>

namespace platform {
namespace {
struct Mapping {
    std::string name;
    uint32_t size = 0;
    void* bytes = nullptr;
    int handles = 0;
    int views = 0;
};

// Every access to the maps, and to the counts in the mappings they point to, happens under `lock`.
// byAddress holds each living mapping exactly once, which is why MappingCount can use its size.
struct Registry {
    std::mutex lock;
    std::map<int32_t, Mapping*> byHandle;
    std::map<std::string, Mapping*> byName;  // mappings with at least one open handle
    std::map<const void*, Mapping*> byAddress;
    int32_t lastHandle = 0;
};

Registry& Mappings()
{
    static Registry registry;
    return registry;
}

// Caller holds the lock.
int32_t NewHandle(Registry& r, Mapping* mapping)
{
    do {
        // Starts again at 1 after INT32_MAX, so the addition cannot overflow; the loop then skips
        // numbers still open. With 1 and 2 open after such a restart, the next handle is 3.
        r.lastHandle = r.lastHandle >= INT32_MAX ? 1 : r.lastHandle + 1;
    } while (r.byHandle.count(r.lastHandle));
    r.byHandle[r.lastHandle] = mapping;
    ++mapping->handles;
    return r.lastHandle;
}

// Caller holds the lock. Ends the name with the last handle and the mapping with the last
// handle and view.
void ReleaseIfUnused(Registry& r, Mapping* mapping)
{
    if (mapping->handles == 0) {
        const auto named = r.byName.find(mapping->name);
        // This can run a second time for a mapping whose name went earlier, when its last view
        // goes. By then CreateMapping may have given the name to a new mapping, whose entry must
        // stay.
        if (named != r.byName.end() && named->second == mapping)
            r.byName.erase(named);
    }
    if (mapping->handles == 0 && mapping->views == 0) {
        r.byAddress.erase(mapping->bytes);
        std::free(mapping->bytes);
        delete mapping;
    }
}
}  // namespace

int32_t OpenMapping(const std::string& name)
{
    Registry& r = Mappings();
    std::lock_guard<std::mutex> guard(r.lock);
    const auto found = r.byName.find(name);
    return found == r.byName.end() ? 0 : NewHandle(r, found->second);
}

int32_t CreateMapping(const std::string& name, uint32_t size)
{
    // calloc may answer a size of 0 with null or with a unique pointer, so that size is refused
    // before.
    if (size == 0)
        return 0;
    Registry& r = Mappings();
    std::lock_guard<std::mutex> guard(r.lock);
    if (r.byName.count(name))
        return 0;
    void* bytes = std::calloc(size, 1);
    if (!bytes)
        return 0;
    auto* mapping = new Mapping;
    mapping->name = name;
    mapping->size = size;
    mapping->bytes = bytes;
    r.byName[name] = mapping;
    r.byAddress[bytes] = mapping;
    return NewHandle(r, mapping);
}

void* MapView(int32_t handle)
{
    Registry& r = Mappings();
    std::lock_guard<std::mutex> guard(r.lock);
    const auto found = r.byHandle.find(handle);
    if (found == r.byHandle.end())
        return nullptr;
    // Two calls give the same address but count two views, so it takes two UnmapView calls to give
    // them up.
    ++found->second->views;
    return found->second->bytes;
}

bool UnmapView(const void* view)
{
    Registry& r = Mappings();
    std::lock_guard<std::mutex> guard(r.lock);
    // Only the block's start address is a key; a pointer further into the block is not found.
    const auto found = r.byAddress.find(view);
    // A mapping with open handles but no view is found here too; the count must not fall below 0.
    if (found == r.byAddress.end() || found->second->views == 0)
        return false;
    Mapping* mapping = found->second;
    --mapping->views;
    ReleaseIfUnused(r, mapping);
    return true;
}

bool CloseMapping(int32_t handle)
{
    Registry& r = Mappings();
    std::lock_guard<std::mutex> guard(r.lock);
    const auto found = r.byHandle.find(handle);
    if (found == r.byHandle.end())
        return false;
    Mapping* mapping = found->second;
    // The entry goes before ReleaseIfUnused, which may delete the mapping it points to.
    r.byHandle.erase(found);
    --mapping->handles;
    ReleaseIfUnused(r, mapping);
    return true;
}

int32_t DuplicateMapping(int32_t sourceProcess, int32_t handle)
{
    if (sourceProcess != kCurrentProcess)
        return 0;
    Registry& r = Mappings();
    std::lock_guard<std::mutex> guard(r.lock);
    const auto found = r.byHandle.find(handle);
    // The duplicate is counted as a handle of its own and has to be closed separately.
    return found == r.byHandle.end() ? 0 : NewHandle(r, found->second);
}

uint32_t MappingSize(int32_t handle)
{
    Registry& r = Mappings();
    std::lock_guard<std::mutex> guard(r.lock);
    const auto found = r.byHandle.find(handle);
    return found == r.byHandle.end() ? 0 : found->second->size;
}

int MappingCount()
{
    Registry& r = Mappings();
    std::lock_guard<std::mutex> guard(r.lock);
    return static_cast<int>(r.byAddress.size());
}

}  // namespace platform
