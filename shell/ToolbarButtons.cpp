// The main window's own tool-bar buttons: the perimeter buttons explain the configured device,
// open its help page and can put a sample exam of that device into the exchange folder, where
// the receiver plug-ins pick it up like a real device file.
#include "core/File.h"
#include "core/Options.h"
#include "core/System.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "platform/FileSystem.h"
#include "shell/ActiveWindow.h"
#include "shell/ProgramWindow.h"
#include "shell/ShellHooks.h"
#include "ui/Application.h"
#include "ui/Bars.h"
#include "ui/HelpSystem.h"
#include "ui/MessageDialog.h"

namespace {
constexpr int kHilfeUndBeispielText = 40101;
constexpr int kNurHilfeText = 40102;
constexpr int kNurNameText = 40103;
constexpr int kHilfeKnopfText = 512;
constexpr int kBeispielFehltText = 608;
constexpr int kLinkmodusText = 40121;
constexpr int kAnsichtsmodusText = 4242;
constexpr int kWartendeText = 40124;
constexpr int kWartendeAnsichtText = 4247;
constexpr int kGreyed = 16;

// One row ties a device type code to its help page number and to the file name of its sample exam.
// The name carries no folder; PerimeterKnopf adds that.
struct Geraet {
    int typ;
    int hilfe;
    const char* beispiel;
};
// Types may share a page or a sample: 39, 40 and 41 all lead to page 3039 and the same file. Each
// type stands here once, because the search stops at the first match.
constexpr Geraet kGeraete[] = {
    {0, 3000, "TestDataHfa2.hfa"},
    {1, 3009, "TestdataOcto500.oc5"},
    {2, 3002, "TestData123.oc1"},
    {9, 3009, "TestdataOcto500.oc5"},
    {11, 3011, "TestDataPeristat.pdi"},
    {12, 3012, ""},
    {13, 3013, "TestDataHfa2.hfa"},
    {15, 3015, "TestDataTwinfield.pdi"},
    {16, 3015, "TestDataCenterfield.pdi"},
    {17, 3017, "TestData301.oc1"},
    {18, 3017, "TestData301.oc1"},
    {19, 3019, "TestDataMedmont.pdi"},
    {20, 3021, "TestdataOcto600.oc1"},
    {21, 3020, "TestdataOcto600.oc1"},
    {25, 3042, "TestDataOculus3.dcm"},
    {30, 3030, "TestDataHEP.pdi"},
    {33, 3033, "TestDataHfa3.dcm"},
    {35, 3015, "TestDataCenterfield.pdi"},
    {36, 3015, "TestDataCenterfield.pdi"},
    {39, 3039, "TestDataOptopol.dcm"},
    {40, 3039, "TestDataOptopol.dcm"},
    {41, 3039, "TestDataOptopol.dcm"},
    {42, 3021, ""},
};

// Walks the table from the top and returns a pointer into it, so the result stays valid for the
// whole run. An unlisted type gives null, which both public lookups turn into a neutral value.
const Geraet* GeraetSuchen(int typ)
{
    for (const Geraet& g : kGeraete)
        if (g.typ == typ)
            return &g;
    return nullptr;
}

// Null while no application object exists, so callers test the result before showing a page.
HilfeSystem_klasse* Hilfe()
{
    Application_class* app = Application_class::Instance();
    return app ? app->HelpSystem() : nullptr;
}

String_class Text(int id)
{
    String_class text;
    text.LoadText(id);
    return text;
}

// Builds the message for one port, lets the user choose, then opens the help page or copies the
// sample. The port is the button's id less 40110, so 1 to 6.
void PerimeterKnopf(int port)
{
    const Optionen_klasse* optionen = Laufmodi::Programm().Optionen;
    const int typ = optionen ? optionen->Daten.ConfiguredDevice(port) : OptionsRecord::kNoDevice;
    const int seite = ProgrammFenster_klasse::GeraeteHilfeSeite(typ);
    String_class beispiel = ProgrammFenster_klasse::Beispieldatei(typ);
    // With the name cleared, mode 3 cannot arise, so no simulation is offered and nothing is
    // written to the exchange folder.
    if (Laufmodi::Programm().NurLesen)
        beispiel.clear();
    // Mode 1 only names the device, 2 adds help, 3 adds help and the sample. Type 2 has page 3002
    // and a sample, hence 3; an unlisted type has page 0, hence 1, whatever its sample.
    const int modus = seite == 0 ? 1 : (beispiel.IsBlank() ? 2 : 3);
    String_class text =
        Text(modus == 3 ? kHilfeUndBeispielText : (modus == 2 ? kNurHilfeText : kNurNameText));
    // The device name replaces %1 on a line of its own, indented by 19 spaces.
    text.Replace("%1",
                 "\n\n" + String_class(std::string(19, ' ')) + String_class::DeviceDisplayName(typ) + "\n", 1,
                 1);
    String_class schnittstelle;
    schnittstelle.InterfaceName(static_cast<int16_t>(port), 0);
    text = schnittstelle + " " + text;
    int wahl = 0;
    if (modus == 1) {
        MessageDialog_class::Information(0, text, 0, "", 0, 0);
    } else if (modus == 2) {
        // Help is the second button here and answers 12, but the third in mode 3, where it answers
        // 13. Mapping 12 to 13 lets both modes share the help branch below.
        wahl = MessageDialog_class::Choice(2, 0, text, "OK", Text(kHilfeKnopfText), "", 0, 0, 12);
        if (wahl == 12)
            wahl = 13;
    } else {
        wahl = MessageDialog_class::Choice(3, 0, text, "OK", "SIMULATION", Text(kHilfeKnopfText), 0, 0, 13);
    }
    if (wahl == 13) {
        // The mode 1 message leaves wahl at 0, so page 0 is never requested.
        if (HilfeSystem_klasse* hilfe = Hilfe())
            hilfe->HilfeAnzeigen("IDR_", seite, 1);
    } else if (wahl == 12 && modus == 3) {
        // Folder and name are joined without a separator, so the folder strings must already end
        // in one.
        const String_class quelle = System_klasse::ApplikationVerzeichnis() + beispiel;
        // The copy gets a leading underscore, for example _TestData301.oc1. Without options the
        // system's exchange folder is used.
        const String_class ziel =
            (optionen ? optionen->AustauschVerzeichnis() : System_klasse::ExchangeVerzeichnis()) + "_" +
            beispiel;
        File_klasse datei;
        datei.NameSetzen(quelle);
        if (platform::Exists(quelle)) {
            datei.Kopieren(ziel, 0);
            datei.Schliessen();
        } else {
            MessageDialog_class::Warning(kBeispielFehltText, "\n\n" + quelle, 0, "", 0, 0);
        }
    }
}
}  // namespace

// Page 0 means the type is not in the table.
int ProgrammFenster_klasse::GeraeteHilfeSeite(int deviceType)
{
    const Geraet* g = GeraetSuchen(deviceType);
    return g ? g->hilfe : 0;
}

// Returns an empty string instead of null for an unlisted type, so the caller can build a
// String_class from it directly.
const char* ProgrammFenster_klasse::Beispieldatei(int deviceType)
{
    const Geraet* g = GeraetSuchen(deviceType);
    return g ? g->beispiel : "";
}

// Handles a click on one of the window's own buttons. The pointer is cast unchecked, so it must
// really be a ToolBar_class; the result is 0 on every path.
int ProgrammFenster_klasse::ToolbarKlick(void* toolbar)
{
    auto* leiste = static_cast<ToolBar_class*>(toolbar);
    if (!leiste)
        return 0;
    const int id = leiste->GetItemID(leiste->PressedIndex);
    // A click counts only if the button has an id, is not greyed and is enabled; both state bits
    // are tested.
    if (id == 0 || (leiste->GetButtonState(id) & kGreyed) ||
        !(leiste->GetButtonState(id) & ToolBar_class::kEnabled))
        return 0;
    switch (id) {
        case 40111:
        case 40112:
        case 40113:
        case 40114:
        case 40115:
        case 40116:
            PerimeterKnopf(id - 40110);
            break;
        case 40117:
            if (HilfeSystem_klasse* hilfe = Hilfe())
                hilfe->HilfeAnzeigen("ID_", 40117, 1);
            break;
        case 40120:
            MessageKleinerDialog_class::Information(kLinkmodusText, "", 0, "", 0, 0);
            break;
        case 4241:
            MessageKleinerDialog_class::Information(kAnsichtsmodusText, "", 4241, "ID_", 0, 0);
            break;
        case 40122:
            // With a link name set, only the event is sent, and without an application object
            // nothing happens. Otherwise the active window's product database is activated, if
            // there is one.
            if (!Laufmodi::Programm().LinkName.empty()) {
                // The link's own start belongs to the practice-software link.
                if (Application_class* app = Application_class::Instance())
                    app->InternesEreignisSenden(-1021, 0);
            } else if (VelmorinDatenbank_klasse* datenbank = AktivesFenster::Ermitteln().produkt) {
                datenbank->PerimeterAktivieren();
            }
            break;
        case 40123:
            MessageKleinerDialog_class::Information(kWartendeText, "", 40123, "ID_", 0, 0);
            if (Laufmodi::Programm().NurLesen)
                MessageKleinerDialog_class::Information(kWartendeAnsichtText, "", 0, "", 0, 0);
            break;
        default:
            break;
    }
    return 0;
}
