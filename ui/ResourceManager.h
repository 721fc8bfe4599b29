#pragma once
// The resource manager of the process: the running module's name, version numbers and title.
//
// There is at most one per process; the start-up code creates it and registers it with
// SetInstance, the shutdown code unregisters and deletes it. Code that only wants the title or
// version asks Instance() and does without when it is null.
#include "core/StringClass.h"

class ResourceManager_klasse {
public:
    ResourceManager_klasse();
    ~ResourceManager_klasse();
    ResourceManager_klasse(const ResourceManager_klasse&) = delete;
    ResourceManager_klasse& operator=(const ResourceManager_klasse&) = delete;

    static ResourceManager_klasse* Instance();
    static void SetInstance(ResourceManager_klasse* manager);

    // File name of the running program without folder and extension.
    String_class GetModuleName() const;
    unsigned short GetMajorVersion() const;
    unsigned short GetMinorVersion() const;
    unsigned short GetReleaseNumber() const;
    unsigned short GetBuildNumber() const;

    // "major.minor.release", with `withBuild` followed by ".build".
    String_class VersionsTextErmitteln(int withBuild) const;
    // The module's title, two blanks and VersionsTextErmitteln(withBuild).
    String_class ModulTitelErmitteln(int withBuild) const;
};
