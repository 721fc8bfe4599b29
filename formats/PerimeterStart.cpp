/*
 * Passes a patient to the workstation's perimeter software in two separate steps: one writes the
 * master data as a GDT file, the other starts the script that belongs to the configured device
 * type. Neither step calls the other, so a caller that wants the software to find the current
 * patient writes the file first and starts only after a result of 1. The start turns the device
 * type into a script, a program word and a display type, then checks that the script exists and is
 * trusted before it shows a notice and launches it. The folder override is the only state kept
 * between calls.
 */
#include "formats/PerimeterStart.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QStringList>
#include <filesystem>
#include <memory>

#include "core/File.h"
#include "core/MessageService.h"
#include "core/NoticeName.h"
#include "core/NoticeService.h"
#include "core/NoticeText.h"
#include "core/System.h"
#include "formats/ExchangeOptions.h"
#include "formats/GdtFile.h"
#include "platform/FileSystem.h"
#include "platform/Root.h"
#include "platform/StartProgram.h"
#include "platform/TrustedProgram.h"

namespace {

constexpr const char* kStammdatenDatei = "SORNSORN.GDT";
constexpr int kTextHinweis = 40130;
constexpr int kTextSkriptFehlt = 55007;
constexpr int kSkriptNichtGestartetText = 55476;  // the start script is not trusted, and why

// 1 when the script may be run: a regular file of the user or root that nobody else may write.
bool SkriptVertrauenswuerdig(const std::string& pfad, std::string& grund)
{
    platform::TrustRefusal warum = platform::TrustRefusal::None;
    const bool vertraut = platform::ProgramTrusted(pfad, grund, warum);
    // Replaces whatever the check put into `grund` with the notice text for the refusal; the
    // caller reads it only when the result is false.
    grund = NichtVertrauenswuerdigText(warum);
    return vertraut;
}

}  // namespace

std::string& PerimeterSkriptOrdner()
{
    // Created at the first call and returned by reference, so an assignment through it holds for
    // every later start.
    static std::string ordner;
    return ordner;
}

// Several types can share one starter: 20, 21 and 42 all give the Eyesuite script without a word
// and are shown as 42.
PerimeterStarter PerimeterStarterZuTyp(int instrumentType)
{
    const char* oculus = "StartPerimeter_Oculus.sh";
    const char* eyesuite = "StartPerimeter_Eyesuite.sh";
    switch (instrumentType) {
        case 15:
            return {oculus, "TWIN", 15};
        case 16:
            return {oculus, "CENTER", 16};
        case 20:
        case 21:
        case 42:
            return {eyesuite, "", 42};
        case 26:
            return {oculus, "SERIE_3", 26};
        case 35:
            return {oculus, "EASY", 35};
        case 36:
            return {oculus, "SMARTFIELD", 36};
        case 39:
            return {"StartPerimeter_Optopol.sh", "", 39};
        default:
            return {};
    }
}

int GdtStammdatenSchreiben(String_class name, String_class vorname, String_class patientenId,
                           Datum_klasse geburtsdatum)
{
    // Trimmed before the test, so a name of blanks counts as no patient.
    name.Trim();
    if (name.empty()) {
        MessageService_class::ShowWarning(MessageService_class::Build::Normal, 0, "No patient selected");
        return 0;
    }
    const String_class ordner = System_klasse::Gdt2PerimeterVerzeichnis();
    platform::CreateFolders(std::string(ordner));
    GDT_File_klasse gdt;
    gdt.NameSetzen(ordner + kStammdatenDatei);
    // The file takes its name only whole; one that cannot be written leaves no earlier patient
    // under the name for the perimeter software to start with.
    bool geschrieben = gdt.ZumSchreibenOeffnen(1252) == 0;
    if (geschrieben)
        gdt.SchreibenStammdaten(name, vorname, patientenId, geburtsdatum);
    // Schliessen stands left of the && so that it also runs after a failed open.
    geschrieben = gdt.Schliessen() == 0 && geschrieben;
    if (!geschrieben)
        gdt.Loeschen(1);
    return geschrieben ? 1 : 0;
}

int PerimeterSoftwareStarten()
{
    const int typ = PerimeterSoftwareGeraet();
    if (typ == 4)
        return 0;
    const PerimeterStarter starter = PerimeterStarterZuTyp(typ);
    if (starter.skript.empty())
        return 0;
    std::string ordner =
        PerimeterSkriptOrdner().empty() ? platform::ProgramFolder() : PerimeterSkriptOrdner();
    // An empty folder gets no slash, which would turn the path into one at the file system root.
    if (!ordner.empty() && ordner.back() != '/')
        ordner += '/';
    const std::string pfad = ordner + starter.skript;
    File_klasse skript;
    skript.NameSetzen(pfad);
    if (!skript.Existiert()) {
        MessageService_class::ShowWarning(MessageService_class::Build::Normal, kTextSkriptFehlt,
                                          "\n\n" + pfad);
        return 0;
    }
    std::string grund;
    if (!SkriptVertrauenswuerdig(pfad, grund)) {
        MessageService_class::ShowWarning(
            MessageService_class::Build::Normal, 0,
            Hinweistext(kSkriptNichtGestartetText, {grund, NameImHinweis(pfad)}));
        return 0;
    }

    String_class hinweis;
    hinweis.LoadText(kTextHinweis);
    hinweis.Replace("%1", String_class::DeviceDisplayName(starter.anzeige), 1, 1);
    const String_class titel = "Velmorin";
    const std::unique_ptr<NoticeService_class::Box> box = NoticeService_class::OpenBox();
    box->PositionOverMainWindow();
    box->Show(titel, hinweis);
    box->Hide(1);
    box->Show(titel, hinweis);
    std::vector<std::string> argumente;
    // Without a word the list stays empty, so the script gets no argument rather than an empty
    // one.
    if (!starter.wort.empty())
        argumente.push_back(starter.wort);
    const bool gestartet = platform::StartProgram(pfad, argumente);
    box->Hide(2);
    return gestartet ? 1 : 0;
}
