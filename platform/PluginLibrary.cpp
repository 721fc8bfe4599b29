/*
 * Keeps at most one library loaded: Open fills the handle that Symbol searches and Close gives
 * back, and an Open that fails leaves nothing loaded, only the reason.
 */
#include "platform/PluginLibrary.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include "platform/WorkFolders.h"

namespace platform {

PluginLibrary::~PluginLibrary()
{
    Close();
}

bool PluginLibrary::Open(const std::string& absolutePath)
{
    Close();
    error_.clear();
    if (absolutePath.empty() || absolutePath[0] != '/') {
        error_ = "not an absolute path";
        return false;
    }
    const std::string bytes = PathOnFileSystem(absolutePath);
    struct stat info {};
    if (::stat(bytes.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        error_ = "no such file";
        return false;
    }
    ::dlerror();
    // RTLD_NOW makes a function the library lacks fail here, not at its first call; RTLD_LOCAL
    // keeps its symbols from libraries loaded later.
    handle_ = ::dlopen(bytes.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* reason = ::dlerror();
        error_ = reason ? reason : "not loadable";
        return false;
    }
    path_ = absolutePath;
    return true;
}

void* PluginLibrary::Symbol(const char* name) const
{
    if (!handle_ || !name)
        return nullptr;
    return ::dlsym(handle_, name);
}

bool PluginLibrary::Close()
{
    if (!handle_)
        return false;
    const bool closed = ::dlclose(handle_) == 0;
    // Forgotten even when dlclose fails, so the destructor never closes it twice.
    handle_ = nullptr;
    path_.clear();
    return closed;
}

}  // namespace platform
