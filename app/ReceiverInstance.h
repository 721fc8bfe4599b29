#pragma once
// One port of the perimeter settings bound to the receiver plug-in that serves its device type.
//
// The device type's group chooses the library: Brisault.so (HFA), Kalvenor.so (Octopus) or
// Semtiva.so (PDIF and DICOM files). The library is loaded by its absolute path from the program
// folder and only when its file version carries the program's first three numbers; a library
// elsewhere or of another version is never loaded. Loaded, the library creates its receiver for
// the port (InitSpecialInstance with the COM number 1-4, or 0 for a file interface) and opens it
// (Reset). The exports take and return 32-bit integers; a handle is an index into the library's
// own table. Every failure is a warning of the program's message dialog and leaves the object
// unloaded. The owner (the receiver module manager, or the agent program) deletes the object
// right after Entladen. GUI thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "core/StringClass.h"
#include "platform/PluginLibrary.h"

class ReceiverInstanz_klasse {
public:
    ReceiverInstanz_klasse(int16_t port, int deviceType);
    ~ReceiverInstanz_klasse();
    ReceiverInstanz_klasse(const ReceiverInstanz_klasse&) = delete;
    ReceiverInstanz_klasse& operator=(const ReceiverInstanz_klasse&) = delete;

    // 1 when the library is loaded afterwards (at once, without a message, when it was already).
    int Laden(int showReport);
    // When loaded: ExitSpecialInstance of the handle, then the library is freed. The fields keep
    // their values.
    void Entladen();
    // The exports, looked up by name at every call; 0 without a call when nothing is loaded or
    // the export is missing.
    int32_t InitSpecialInstanceAufrufen(int16_t number);
    int32_t ExitSpecialInstanceAufrufen(int32_t handle);
    int32_t ResetAufrufen(int32_t handle, int32_t showReport);

    // The library file of a device type ("" when no library serves it).
    static std::string BibliothekName(int deviceType);
    // Where the libraries are looked for: the program folder unless a folder (with a trailing
    // '/') is set here.
    static std::string& Pluginordner();

    int32_t Geraetetyp = 4;
    int16_t Port = 0;
    int32_t Instanz = 0;
    bool Geladen() const { return modul_ != nullptr; }
    // The library's path while loaded.
    std::string Modulpfad() const { return modul_ ? modul_->Path() : std::string(); }

private:
    bool Bibliothek(const std::string& name);

    std::unique_ptr<platform::PluginLibrary> modul_;
};
