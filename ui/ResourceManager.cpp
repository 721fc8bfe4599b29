#include "ui/ResourceManager.h"

#include "platform/Root.h"
#include "ui/Version.h"

namespace {
ResourceManager_klasse* g_instance = nullptr;
}

ResourceManager_klasse::ResourceManager_klasse() = default;

ResourceManager_klasse::~ResourceManager_klasse()
{
    if (g_instance == this)
        g_instance = nullptr;
}

ResourceManager_klasse* ResourceManager_klasse::Instance()
{
    return g_instance;
}

void ResourceManager_klasse::SetInstance(ResourceManager_klasse* manager)
{
    g_instance = manager;
}

String_class ResourceManager_klasse::GetModuleName() const
{
    return String_class(platform::ProgramPath()).FileTitleOfPath();
}

unsigned short ResourceManager_klasse::GetMajorVersion() const
{
    return moduleversion::kMajor;
}
unsigned short ResourceManager_klasse::GetMinorVersion() const
{
    return moduleversion::kMinor;
}
unsigned short ResourceManager_klasse::GetReleaseNumber() const
{
    return moduleversion::kRelease;
}
unsigned short ResourceManager_klasse::GetBuildNumber() const
{
    return moduleversion::kBuild;
}

String_class ResourceManager_klasse::VersionsTextErmitteln(int withBuild) const
{
    String_class text = std::to_string(GetMajorVersion()) + "." + std::to_string(GetMinorVersion()) + "." +
                        std::to_string(GetReleaseNumber());
    if (withBuild)
        text += "." + std::to_string(GetBuildNumber());
    return text;
}

String_class ResourceManager_klasse::ModulTitelErmitteln(int withBuild) const
{
    String_class name = GetModuleName();
    name.ToUpper(0);
    const char* title = "Velmorin";
    if (name == "LUMDRAKE")
        title = "Lumdrake";
    else if (name == "BRISAULT")
        title = "HFA Receiver Modul";
    else if (name == "KALVENOR")
        title = "Octopus Receiver Modul";
    else if (name == "SEMTIVA")
        title = "PDIF / DICOM Receiver Modul";
    return String_class(title) + "  " + VersionsTextErmitteln(withBuild);
}
