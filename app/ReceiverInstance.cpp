/*
 * Loading runs in a fixed order: the device type picks a library name, the file is checked and
 * opened, the plug-in creates an instance for the port, and Reset opens it. Loading counts as
 * successful only when both plug-in calls return nonzero; otherwise the steps already done are
 * undone in reverse and a notice is queued. The open library in modul_ doubles as the loaded flag
 * that every export call tests, so it must outlive the last call into it.
 */
#include "app/ReceiverInstance.h"

#include <algorithm>
#include <cctype>

#include "app/HeldNotices.h"
#include "app/InstallationCheck.h"
#include "core/System.h"
#include "platform/FileVersion.h"
#include "ui/MessageDialog.h"
#include "visualfield/Instrument.h"

namespace {
constexpr int kPortFehlerText = 32;
constexpr int kVerbindungsFehlerText = 32851;
constexpr int kSchnittstelleText = 61525;     // "%1 interface", %1 the port's name
constexpr int kVerbindungsTitelText = 61526;  // the heading of a module that did not load
constexpr int kModulNameText = 61527;         // the word before the module's file name
constexpr int kUnbekannterTypText = 61528;    // a device type no module serves
// Highest port number Laden accepts.
constexpr int kDateiSchnittstellen = 6;

using Export1 = int32_t (*)(int32_t);
using Export2 = int32_t (*)(int32_t, int32_t);

String_class Sprachtext(int id)
{
    String_class text;
    text.LoadText(id);
    return text;
}
}  // namespace

ReceiverInstanz_klasse::ReceiverInstanz_klasse(int16_t port, int deviceType)
    : Geraetetyp(deviceType), Port(port)
{
}

ReceiverInstanz_klasse::~ReceiverInstanz_klasse() = default;

// One folder for the whole process, returned by reference so that callers can set it; a change
// affects only later loads.
std::string& ReceiverInstanz_klasse::Pluginordner()
{
    static std::string folder;
    return folder;
}

std::string ReceiverInstanz_klasse::BibliothekName(int deviceType)
{
    switch (GeraetetypGruppe(deviceType)) {
        case 0:
            return "Brisault.so";
        case 2:
        case 17:
        case 42:
            return "Kalvenor.so";
        case 14:
        case 34:
            return "Semtiva.so";
        default:
            return std::string();
    }
}

// modul_ takes the library only after it has opened, so a failed attempt leaves it null, which is
// how Laden learns the result.
bool ReceiverInstanz_klasse::Bibliothek(const std::string& name)
{
    const std::string folder =
        Pluginordner().empty() ? std::string(System_klasse::ApplikationVerzeichnis()) : Pluginordner();
    const std::string path = folder + name;
    // Only a library of this program's version; its file is read, not run, to tell.
    if (!PluginVersionPasst(path))
        return false;
    auto library = std::make_unique<platform::PluginLibrary>();
    if (!library->Open(path))
        return false;
    modul_ = std::move(library);
    return true;
}

int ReceiverInstanz_klasse::Laden(int showReport)
{
    // A second call on a loaded object does not reach Reset again, so its showReport has no
    // effect. An unloaded port 7 gives 0 without a notice.
    if (modul_ || Port > kDateiSchnittstellen)
        return modul_ ? 1 : 0;
    const std::string name = BibliothekName(Geraetetyp);
    if (!name.empty())
        Bibliothek(name);
    else
        GehalteneMeldungen::Melden(
            [] { MessageDialog_class::Warning(0, Sprachtext(kUnbekannterTypText), 0, "", 0, 0); });

    if (modul_) {
        // COM3 passes 3, while ports 5 and 6 both pass 0.
        const int16_t number = Port <= 4 ? Port : 0;
        Instanz = InitSpecialInstanceAufrufen(number);
        // Handle 0 means no instance, so Reset is skipped and the load fails. A missing export
        // gives the same 0.
        const int32_t ok = Instanz != 0 ? ResetAufrufen(Instanz, showReport) : 0;
        if (ok != 0)
            return 1;
        // The instance must be given back while the library's code is still mapped, hence before
        // modul_ is reset.
        if (Instanz != 0)
            ExitSpecialInstanceAufrufen(Instanz);
        Instanz = 0;
        modul_.reset();
        String_class name;
        name.InterfaceName(Port, 0);
        String_class port = Sprachtext(kSchnittstelleText);
        port.Replace("%1", name, 1, 1);
        const String_class text =
            port + ": " + String_class::DeviceDisplayName(Geraetetyp) + "\n\n" + Sprachtext(kPortFehlerText);
        // The text is captured by value because a held notice may be shown after this call has
        // returned.
        GehalteneMeldungen::Melden([text] { MessageDialog_class::Warning(0, text, 0, "", 0, 0); });
        return 0;
    }
    std::string upper = name;
    // The unsigned char parameter keeps toupper defined for bytes above 127.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    const String_class text =
        "***  " + Sprachtext(kVerbindungsTitelText) + "  " + String_class::DeviceDisplayName(Geraetetyp) +
        "  ***\n\n" + Sprachtext(kVerbindungsFehlerText) + "\n\n" + Sprachtext(kModulNameText) + "  " + upper;
    GehalteneMeldungen::Melden([text] { MessageDialog_class::Warning(0, text, 0, "", 0, 0); });
    return 0;
}

// Does nothing when unloaded, so callers may also use it after a failed Laden.
void ReceiverInstanz_klasse::Entladen()
{
    if (!modul_)
        return;
    ExitSpecialInstanceAufrufen(Instanz);
    modul_.reset();
}

int32_t ReceiverInstanz_klasse::InitSpecialInstanceAufrufen(int16_t number)
{
    // The cast is unchecked: Export1 and Export2 must match the plug-in's real signatures.
    auto call = modul_ ? reinterpret_cast<Export1>(modul_->Symbol("InitSpecialInstance")) : nullptr;
    return call ? call(number) : 0;
}

int32_t ReceiverInstanz_klasse::ExitSpecialInstanceAufrufen(int32_t handle)
{
    auto call = modul_ ? reinterpret_cast<Export1>(modul_->Symbol("ExitSpecialInstance")) : nullptr;
    return call ? call(handle) : 0;
}

int32_t ReceiverInstanz_klasse::ResetAufrufen(int32_t handle, int32_t showReport)
{
    auto call = modul_ ? reinterpret_cast<Export2>(modul_->Symbol("Reset")) : nullptr;
    return call ? call(handle, showReport) : 0;
}
