#pragma once
// The resource manager of a module: it loads the language bundle of the user's language and
// puts it in use, and it tells the running module's name, version numbers, version texts and
// title.
//
// The two language bundles, "V_GERMAN.rcc" and "V_ENGLIS.rcc", lie in the program folder. A
// bundle is a Qt binary resource file holding the texts by id ("texts.txt", see
// ui/LanguageTexts.h), the bundle's version record ("version.txt") and the other files the
// dialogs take from it. Loading one registers it with Qt under a resource root of its own and
// makes it the bundle in use of this module (LanguageText, BundleResourcePath); a plug-in has
// its own manager, root and texts, so it never switches its host's language.
//
// There is one manager per module. The start-up code creates a ResourceManager_klasse,
// registers it with SetInstance and loads the bundle; the shutdown code calls
// FreeLanguageLibrary(1), unregisters the manager and deletes it. Everything runs on the GUI
// thread.
#include <cstdint>
#include <optional>
#include <string>

#include "core/StringClass.h"

// The version record of one module.
struct ModulInfo_klasse {
    String_class Firma;           // company name, as stored
    String_class DateiVersion;    // file version, blanks removed and ',' made '.'
    String_class ProduktVersion;  // product version, the same way
    unsigned short Major = 0;
    unsigned short Minor = 0;
    unsigned short Release = 0;
    unsigned short Build = 0;
};

class ResourceManager_class {
public:
    // No bundle loaded, all texts empty.
    ResourceManager_class();
    // Destroys the texts only; a loaded bundle stays registered.
    virtual ~ResourceManager_class();
    ResourceManager_class(const ResourceManager_class&) = delete;
    ResourceManager_class& operator=(const ResourceManager_class&) = delete;

    // Loads the bundle of the language from `folder` (the program folder when empty) and puts
    // it in use: "V_GERMAN.rcc" when the low byte of the Windows language id is 7 (German),
    // "V_ENGLIS.rcc" for every other; id 0 stands for the system's language. A bundle this
    // manager held is released first. 1 on success; 0 when the bundle is missing or damaged,
    // after the message box "Library '<path>' not found !" (in German, French or Italian for
    // those languages) when `showError` is set. The program goes on either way.
    int LoadLanguageLibrary(uint16_t languageId, const String_class& folder, int showError);
    // Takes the bundle out of use (the module's own resources, which hold no texts) and clears
    // the library path; with `release` set it also unregisters this manager's bundle. Returns 1,
    // or with a bundle and `release` set, 1 when Qt released it and 0 when not.
    int FreeLanguageLibrary(int release);

    // Reads the version record of the module (0: the module whose code runs, the program or
    // the plug-in; non-zero: the bundle in use, or the running module without one) into the
    // fields. 1 when the record held the product version, company and file version; 0 when one
    // is missing (the numbers are then 0 and the missing texts empty).
    int ReadVersionInfo(int module) const;
    // Each reads the record afresh (ReadVersionInfo) and returns one field.
    unsigned short GetMajorVersion(int module = 0) const;
    unsigned short GetMinorVersion(int module = 0) const;
    unsigned short GetReleaseNumber(int module = 0) const;
    unsigned short GetBuildNumber(int module = 0) const;
    // File name of the module without folder and extension, in the file system's letter case.
    String_class GetModuleName(int module = 0) const;
    String_class GetProductVersion(int module = 0) const;
    String_class GetFileVersion(int module = 0) const;
    String_class GetCompanyName(int module = 0) const;

    // Full path of the bundle last loaded or tried; empty after FreeLanguageLibrary.
    const String_class& LibraryPath() const { return libraryPath_; }
    // True while this manager holds a loaded bundle.
    bool HoldsLibrary() const { return library_ != 0; }

    // What a module's version record holds: the module file and the three values, each
    // missing (nullopt) or as stored. The running module's record is compiled in from the
    // project version.
    struct ModuleRecord {
        std::string path;
        std::optional<std::string> productVersion;
        std::optional<std::string> companyName;
        std::optional<std::string> fileVersion;
    };
    // Puts another record in place of the running module's own (tests); nullopt restores it.
    static void SetOwnModuleRecord(std::optional<ModuleRecord> record);

private:
    int library_ = 0;  // handle of the registered bundle, 0 for none
    String_class libraryPath_;
    // The last query's record.
    mutable unsigned short major_ = 0;
    mutable unsigned short minor_ = 0;
    mutable unsigned short release_ = 0;
    mutable unsigned short build_ = 0;
    mutable String_class moduleName_;
    mutable String_class productVersion_;
    mutable String_class fileVersion_;
    mutable String_class companyName_;
};

class ResourceManager_klasse : public ResourceManager_class {
public:
    ResourceManager_klasse() = default;
    ~ResourceManager_klasse() override;

    // The module's manager, or null; code that only wants the title or version does without
    // when it is null.
    static ResourceManager_klasse* Instance();
    static void SetInstance(ResourceManager_klasse* manager);

    // Fills `info` from the running module's version record.
    void VersionsDatenErmitteln(ModulInfo_klasse& info) const;
    // "major.minor.release", with `withBuild` followed by ".build"; the running module's.
    String_class VersionsTextErmitteln(int withBuild) const;
    // The module's title, two blanks and VersionsTextErmitteln(withBuild): "Lumdrake",
    // "HFA Receiver Module" (Brisault), "Octopus Receiver Module" (Kalvenor), "PDIF / DICOM
    // Receiver Module" (Semtiva), "Velmorin" for the main program and any other; a plug-in
    // with the German bundle in use says "Empfangsmodul" ("HFA Empfangsmodul").
    String_class ModulTitelErmitteln(int withBuild) const;
};
