#include "ui/ResourceManager.h"

#include <QByteArray>
#include <QFile>
#include <QResource>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "core/System.h"
#include "platform/FileSystem.h"
#include "platform/SystemLanguage.h"
#include "ui/BundleFile.h"
#include "ui/LanguageTexts.h"
#include "ui/SystemModalBox.h"
#include "ui/Version.h"

namespace {
ResourceManager_klasse* g_instance = nullptr;

constexpr std::size_t kLargestBundle = 256u << 20;

// The bundles registered by this module's managers, by handle. A bundle stays registered until
// a manager releases it, as a loaded library stays loaded. Qt reads a registered bundle from our
// copy of its bytes (a copy in memory: a mapped file would be cut under Qt's feet when someone
// copies a new bundle over it). The copy is freed when Qt lets go of it; a bundle that Qt takes
// out of its list while a reader still holds it keeps its bytes until the end of the module.
// At the end of the module (the program's exit, a plug-in's unload) every bundle left is taken
// back from Qt and its bytes are freed: nothing reads a bundle of a module that has ended.
struct Bundle {
    const std::string* bytes;
    QString root;
    std::string path;
    ResourceManager_class::ModuleRecord record;  // its "version.txt", read once at registration
};

struct Registry {
    Registry()
    {
        // Qt's resource list is made before this object, so that it still exists when this
        // object goes.
        QResource(QStringLiteral(":/")).isValid();
    }
    ~Registry()
    {
        for (auto& [handle, bundle] : bundles)
            Free(bundle.bytes, bundle.root);
        for (auto& [bytes, root] : retired)
            Free(bytes, root);
    }
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    static void Free(const std::string* bytes, const QString& root)
    {
        QResource::unregisterResource(reinterpret_cast<const uchar*>(bytes->data()), root);
        delete bytes;
    }

    std::map<int, Bundle> bundles;
    // Bundles Qt took out of its list while a reader still held them.
    std::vector<std::pair<const std::string*, QString>> retired;
    int next = 1;
    int inUse = 0;  // handle of the bundle in use, 0 for the module's own resources
    std::optional<ResourceManager_class::ModuleRecord> ownRecord;  // set by tests
};

Registry& Bundles()
{
    static Registry registry;
    return registry;
}

// Full path of the module (program or plug-in) this code is linked into.
std::string OwnModulePath()
{
    return platform::ModulePathOf(&g_instance);
}

// The Qt resource root of a bundle: the module's name and the address of the bundle's bytes,
// so that neither two modules nor two loads meet (not even those of a plug-in loaded again
// after it left a bundle behind: those bytes stay where they are).
QString RootFor(const void* bytes)
{
    QString tag = QString::fromStdString(String_class(OwnModulePath()).FileTitleOfPath());
    for (QChar& c : tag)
        if (!c.isLetterOrNumber() && c != u'_')
            c = u'_';
    if (tag.isEmpty())
        tag = QStringLiteral("module");
    return QStringLiteral("/%1/lang%2").arg(tag).arg(reinterpret_cast<quintptr>(bytes), 0, 16);
}

QByteArray ReadResource(const std::string& path)
{
    if (path.empty())
        return {};
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void PutOwnResourcesInUse()
{
    Bundles().inUse = 0;
    SetBundleInUse(std::string(), {});
}

void PutInUse(int handle)
{
    const Bundle& bundle = Bundles().bundles.at(handle);
    Bundles().inUse = handle;
    const std::string root = bundle.root.toStdString();
    const QByteArray texts = ReadResource(":" + root + "/texts.txt");
    SetBundleInUse(root, ParseLanguageTexts(texts.toStdString()));
}

// The version record of a bundle, its "version.txt" (lines "name<TAB>value").
ResourceManager_class::ModuleRecord BundleRecord(const QString& root, const std::string& path)
{
    ResourceManager_class::ModuleRecord record;
    record.path = path;
    const QByteArray content = ReadResource(":" + root.toStdString() + "/version.txt");
    for (const QByteArray& line : content.split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        if (tab < 0)
            continue;
        const QByteArray name = line.left(tab);
        const std::string value = line.mid(tab + 1).trimmed().toStdString();
        if (name == "ProductVersion")
            record.productVersion = value;
        else if (name == "CompanyName")
            record.companyName = value;
        else if (name == "FileVersion")
            record.fileVersion = value;
    }
    return record;
}

// The version record of the module: the running module's own, or that of the bundle in use.
ResourceManager_class::ModuleRecord RecordOf(int module)
{
    const Registry& registry = Bundles();
    if (module != 0 && registry.inUse != 0)
        return registry.bundles.at(registry.inUse).record;
    if (registry.ownRecord)
        return *registry.ownRecord;
    return {OwnModulePath(), moduleversion::kProductVersion, moduleversion::kCompanyName,
            moduleversion::kFileVersion};
}

// Reads the bundle file, checks it whole and registers it; its handle, or 0.
int Register(const std::string& path)
{
    auto bytes = std::make_unique<std::string>();
    if (!ReadWholeFile(path, kLargestBundle, *bytes) ||
        !IsWholeResourceFile(reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size()))
        return 0;
    Registry& registry = Bundles();
    const int handle = registry.next++;
    const QString root = RootFor(bytes.get());
    if (!QResource::registerResource(reinterpret_cast<const uchar*>(bytes->data()), root))
        return 0;
    registry.bundles.emplace(handle, Bundle{bytes.release(), root, path, BundleRecord(root, path)});
    return handle;
}

bool Unregister(int handle)
{
    Registry& registry = Bundles();
    const auto it = registry.bundles.find(handle);
    if (it == registry.bundles.end())
        return false;
    if (registry.inUse == handle)
        PutOwnResourcesInUse();
    const Bundle& bundle = it->second;
    const bool released =
        QResource::unregisterResource(reinterpret_cast<const uchar*>(bundle.bytes->data()), bundle.root);
    if (released)
        delete bundle.bytes;
    else
        registry.retired.emplace_back(bundle.bytes, bundle.root);
    registry.bundles.erase(it);
    return released;
}

String_class MissingBundleText(int primaryLanguage, const String_class& path)
{
    switch (primaryLanguage) {
        case 7:
            return "Bibliothek '" + path + "' nicht gefunden !";
        case 12:
            return "Biblioteque '" + path + "' ne pas trouver !";
        case 16:
            return "Biblioteca '" + path + "' non locato !";
        default:
            return "Library '" + path + "' not found !";
    }
}

// An unsigned decimal number after leading blanks; 0 where none stands.
unsigned short Number(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    std::uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<std::uint64_t>(value * 10 + static_cast<unsigned>(text[i] - '0'), 0xFFFFFFFFu);
    return static_cast<unsigned short>(value);
}

String_class DotVersion(String_class version)
{
    version.RemoveChar(' ', -1);
    return version.ReplaceChar(',', '.');
}
}  // namespace

// --- ResourceManager_class ---------------------------------------------------------------------

ResourceManager_class::ResourceManager_class() = default;

ResourceManager_class::~ResourceManager_class() = default;

int ResourceManager_class::LoadLanguageLibrary(uint16_t languageId, const String_class& folder, int showError)
{
    if (library_ != 0) {
        PutOwnResourcesInUse();
        Unregister(library_);
        library_ = 0;
    }
    String_class path = folder;
    if (path.empty())
        path = System_klasse::ApplikationVerzeichnis();
    else
        path.Trim().AddBackslash();
    if (languageId == 0)
        languageId = static_cast<uint16_t>(platform::SystemLanguageId());
    const int primaryLanguage = languageId & 0xFF;
    path += primaryLanguage == 7 ? "V_GERMAN.rcc" : "V_ENGLIS.rcc";
    libraryPath_ = path;

    library_ = Register(libraryPath_);
    if (library_ != 0) {
        PutInUse(library_);
        return 1;
    }
    if (showError)
        ShowSystemModalBox("Velmorin", MissingBundleText(primaryLanguage, libraryPath_));
    return 0;
}

int ResourceManager_class::FreeLanguageLibrary(int release)
{
    libraryPath_.clear();
    PutOwnResourcesInUse();
    if (library_ == 0 || !release)
        return 1;
    const bool released = Unregister(library_);
    library_ = 0;
    return released ? 1 : 0;
}

int ResourceManager_class::ReadVersionInfo(int module) const
{
    int result = 1;
    major_ = minor_ = release_ = build_ = 0;
    productVersion_.clear();
    fileVersion_.clear();
    companyName_.clear();

    const ModuleRecord record = RecordOf(module);
    if (record.path.empty())
        return result;
    moduleName_ = String_class(record.path).FileTitleOfPath();

    if (record.productVersion) {
        productVersion_ = *record.productVersion;
        // major, minor and release each stand before a ',', the build after the last.
        std::string rest = *record.productVersion;
        for (unsigned short* number : {&major_, &minor_, &release_}) {
            const auto comma = rest.find(',');
            if (comma == std::string::npos)
                continue;
            *number = Number(rest.substr(0, comma));
            rest.erase(0, comma + 1);
        }
        build_ = Number(rest);
    } else {
        result = 0;
    }
    if (record.companyName)
        companyName_ = *record.companyName;
    else
        result = 0;
    if (record.fileVersion)
        fileVersion_ = *record.fileVersion;
    else
        result = 0;
    return result;
}

unsigned short ResourceManager_class::GetMajorVersion(int module) const
{
    ReadVersionInfo(module);
    return major_;
}

unsigned short ResourceManager_class::GetMinorVersion(int module) const
{
    ReadVersionInfo(module);
    return minor_;
}

unsigned short ResourceManager_class::GetReleaseNumber(int module) const
{
    ReadVersionInfo(module);
    return release_;
}

unsigned short ResourceManager_class::GetBuildNumber(int module) const
{
    ReadVersionInfo(module);
    return build_;
}

String_class ResourceManager_class::GetModuleName(int module) const
{
    ReadVersionInfo(module);
    return moduleName_;
}

String_class ResourceManager_class::GetProductVersion(int module) const
{
    ReadVersionInfo(module);
    return productVersion_;
}

String_class ResourceManager_class::GetFileVersion(int module) const
{
    ReadVersionInfo(module);
    return fileVersion_;
}

String_class ResourceManager_class::GetCompanyName(int module) const
{
    ReadVersionInfo(module);
    return companyName_;
}

void ResourceManager_class::SetOwnModuleRecord(std::optional<ModuleRecord> record)
{
    Bundles().ownRecord = std::move(record);
}

// --- ResourceManager_klasse --------------------------------------------------------------------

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

void ResourceManager_klasse::VersionsDatenErmitteln(ModulInfo_klasse& info) const
{
    info.Firma = GetCompanyName(0);
    info.DateiVersion = DotVersion(GetFileVersion(0));
    info.ProduktVersion = DotVersion(GetProductVersion(0));
    info.Major = GetMajorVersion(0);
    info.Minor = GetMinorVersion(0);
    info.Release = GetReleaseNumber(0);
    info.Build = GetBuildNumber(0);
}

String_class ResourceManager_klasse::VersionsTextErmitteln(int withBuild) const
{
    String_class text = std::to_string(GetMajorVersion(0)) + "." + std::to_string(GetMinorVersion(0)) + "." +
                        std::to_string(GetReleaseNumber(0));
    if (withBuild)
        text += "." + std::to_string(GetBuildNumber(0));
    return text;
}

String_class ResourceManager_klasse::ModulTitelErmitteln(int withBuild) const
{
    String_class name = GetModuleName(0);
    name.ToUpper(0);
    // A plug-in's title in the language of its bundle: German with the German one, else English.
    String_class bundle = LibraryPath().FileNameOfPath();
    bundle.ToUpper(0);
    const String_class modul =
        HoldsLibrary() && bundle == "V_GERMAN.RCC" ? " Empfangsmodul" : " Receiver Module";
    String_class title = "Velmorin";
    if (name == "LUMDRAKE")
        title = "Lumdrake";
    else if (name == "BRISAULT")
        title = "HFA" + modul;
    else if (name == "KALVENOR")
        title = "Octopus" + modul;
    else if (name == "SEMTIVA")
        title = "PDIF / DICOM" + modul;
    return title + "  " + VersionsTextErmitteln(withBuild);
}
