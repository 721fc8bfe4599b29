#pragma once
// A shared library loaded at run time (a receiver plug-in).
//
// A library is only ever loaded by its absolute path, never through the system's library
// search, so that no file planted in another folder can stand in for it. Its functions are
// looked up by name at every call. Closing drops this object's reference; the system keeps the
// code in memory until the last reference of the process is gone.
#include <string>

namespace platform {

class PluginLibrary {
public:
    PluginLibrary() = default;
    ~PluginLibrary();  // closes
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // Loads the library at `absolutePath`; false (and the reason in Fehler()) for a relative
    // path, a missing file or one that does not load. An open library is closed first.
    bool Open(const std::string& absolutePath);
    // The exported symbol of that name, or null (also when nothing is loaded).
    void* Symbol(const char* name) const;
    // Closes the library; true when there was one and it closed.
    bool Close();

    bool IsOpen() const { return handle_ != nullptr; }
    const std::string& Path() const { return path_; }
    const std::string& Fehler() const { return error_; }

private:
    void* handle_ = nullptr;
    std::string path_;
    std::string error_;
};

}  // namespace platform
