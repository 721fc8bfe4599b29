// The exported functions of the HFA receiver plug-in Brisault.so.
//
// The host loads the library, calls InitSpecialInstance once per configured port and Reset on
// the handle it got, and ExitSpecialInstance before it unloads the library. Only these functions
// and the version query are visible outside the library; everything else, the shared core
// included, is the library's own copy, so its state never mixes with the host's.
#include <cstdint>
#include <exception>

#include "platform/FileVersion.h"
#include "receivers/hfa/HfaReceiverModule.h"

#define BRISAULT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// The application object and its start, made together on the first call of an export (the
// host's application exists by then) and ended when the library is unloaded. Whatever the start
// creates on its way is made after this object and therefore outlives its end.
struct Brisault {
    HfaReceiverModul_class modul;
    int bereit;
    Brisault() : bereit(modul.InitInstance()) {}
};

HfaReceiverModul_class* Modul()
{
    static Brisault brisault;
    return brisault.bereit ? &brisault.modul : nullptr;
}
}  // namespace

// 1 to 4: COM1 to COM4; 0: a file interface. The handle of the new receiver, 0 on failure.
BRISAULT_EXPORT int32_t InitSpecialInstance(int32_t port)
{
    try {
        HfaReceiverModul_class* modul = Modul();
        return modul ? modul->ControlAnlegen(port) : 0;
    } catch (...) {
        return 0;
    }
}

// Deletes the receiver (its worker has ended on return); 1 for a handle of this library, else 0.
BRISAULT_EXPORT int32_t ExitSpecialInstance(int32_t handle)
{
    try {
        HfaReceiverModul_class* modul = Modul();
        return modul ? modul->ControlLoeschen(handle) : 0;
    } catch (...) {
        return 0;
    }
}

// Opens the receiver's line; 1 ready, 0 for an unknown handle or a line that did not open.
BRISAULT_EXPORT int32_t Reset(int32_t handle, int32_t showReport)
{
    try {
        HfaReceiverModul_class* modul = Modul();
        return modul ? modul->ControlOeffnen(handle, showReport) : 0;
    } catch (...) {
        return 0;
    }
}

// The file version of the library ("3.7.0.1"), for the host's version check.
BRISAULT_EXPORT const char* VelmorinModuleVersion()
{
    return platform::OwnFileVersion();
}
