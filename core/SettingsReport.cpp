// The settings report: "SettingsReport.txt" in the default exchange folder lists the machine,
// the program's start and every user-visible option of the current record, for the user to
// print or keep.
#include <vector>

#include "core/Datum.h"
#include "core/Options.h"
#include "core/System.h"
#include "platform/AtomicFile.h"
#include "platform/CommandLine.h"
#include "platform/OpenDocument.h"

namespace {
// The OEM code page of the system: the DOS code page the program converts its exchange files
// to (850).
constexpr int kOemCodepage = 850;

// Gives the yes/no text for a flag. Options stored in the negative are passed as `== 0` by the
// report, so that the answer fits the positive wording of the label.
String_class JaNein(int flag)
{
    String_class text;
    text.SetYesNo(flag);
    return text;
}
}  // namespace

// Collects the report as lines in memory and writes the file only at the end, so the order of the
// `zeile` calls is the order on disk. Gives 1 when the file was replaced, else 0.
int Optionen_klasse::EinstellungsberichtSchreiben()
{
    const OptionsRecord& d = Daten;
    std::vector<String_class> zeilen;
    // Captures the list by reference and adds one line without its line end, which the loop at the
    // end supplies.
    const auto zeile = [&zeilen](const String_class& text) { zeilen.push_back(text); };

    Datum_klasse heute;
    heute.Heute();
    String_class kommandozeile = platform::ProcessCommandLine();
    if (!kommandozeile.HasText())
        kommandozeile = "no information";

    zeile("VELMORIN -- SETTINGS REPORT");
    zeile("");
    zeile("Please store and/or print this report for your documentation !");
    zeile("");
    zeile("Date of report:\t\t" + heute.AlsText(255, 4, 0, 0, 1));
    zeile("");
    zeile("MACHINE");
    zeile("Computer Name:\t\t" + System_klasse::Computername());
    zeile("Current User:\t\t" + System_klasse::BenutzerName());
    zeile("App Path:\t\t\t" + System_klasse::ApplikationVerzeichnis());
    zeile("Commandline:\t\t" + kommandozeile);
    // Unlike the command line, an empty parameter leaves its whole line out, so the number of
    // lines varies.
    if (ProgrammParameter.HasText())
        zeile("Parameter:\t\t\t" + ProgrammParameter);
    // Prints the constant 850, not a code page asked of the running system.
    zeile("System code page:\t" + String_class(kOemCodepage));
    zeile("");
    zeile("GENERAL SETTINGS");
    zeile("Viewing Mode:\t\t" + JaNein(d.ViewingMode()));
    zeile("Load last file:\t\t" + JaNein(d.LoadLastFile()));
    zeile("Patient name check:\t" + JaNein(d.PatientNameCheck()));
    zeile("Name in Capitals:\t" + JaNein(d.NamesInCapitals()));
    zeile("No double exams:\t" + JaNein(d.NoDoubleExams()));
    zeile("Show L/R at start:\t" + JaNein(d.LeftRightAtStart()));
    zeile("Two normal colors:\t" + JaNein(d.TwoNormalColours()));
    // The record holds the opposite of the label: a stored 0 in ImportWithoutShowing is passed on
    // as 1.
    zeile("Import > Show App:\t" + JaNein(d.ImportWithoutShowing() == 0));
    zeile("Change 'Umlaut':\t" + JaNein(d.ChangeUmlauts()));
    zeile("Fields at start:\t" + JaNein(d.NoFieldsAtStart() == 0));
    zeile("Additional lines:\t" + JaNein(d.AdditionalLinesOn()));
    zeile("");
    zeile("PERIMETER SETTINGS");
    zeile("COM1:\t\t\t\t" + String_class::DeviceDisplayName(d.ConfiguredDevice(1)));
    zeile("COM2:\t\t\t\t" + String_class::DeviceDisplayName(d.ConfiguredDevice(2)));
    zeile("COM3:\t\t\t\t" + String_class::DeviceDisplayName(d.ConfiguredDevice(3)));
    zeile("COM4:\t\t\t\t" + String_class::DeviceDisplayName(d.ConfiguredDevice(4)));
    // Entries 5 and 6 carry the same label, so only their order tells them apart; entry 7 follows
    // below as the GDT export.
    zeile("FILE:\t\t\t\t" + String_class::DeviceDisplayName(d.ConfiguredDevice(5)));
    zeile("FILE:\t\t\t\t" + String_class::DeviceDisplayName(d.ConfiguredDevice(6)));
    zeile("use special folder:\t" + JaNein(d.UseSpecialFolder()));
    // The folder is shown only while the option is on; otherwise the line stays with an empty
    // value, even if the record still holds a folder.
    zeile("special folder:\t\t" + (d.UseSpecialFolder() ? String_class(d.SpecialFolder()) : String_class()));
    zeile("user-specific:\t\t" + JaNein(d.UserSpecific()));
    zeile("Lumdrake is used:\t\t" + JaNein(d.AgentUsed()));
    zeile("Lumdrake Autostart:\t\t" + JaNein(d.AgentAutostart()));
    zeile("GDT Export:\t\t\t" + String_class::DeviceDisplayName(d.ConfiguredDevice(7)));
    zeile("");
    zeile("DISPLAY SETTINGS");
    zeile("--Favourite Image--");
    zeile("Single Window:\t\t" + String_class::DisplayTypeName(d.FavouriteSingleDisplay()));
    zeile("Left-Right Window:\t" + String_class::DisplayTypeName(d.FavouriteLeftRightDisplay()));
    zeile("Series Window:\t\t" + String_class::DisplayTypeName(d.FavouriteSeriesDisplay()));
    zeile("Trend Window:\t\t" + String_class::DisplayTypeName(d.FavouriteTrendDisplay()));
    zeile("--Series Window--");
    // The label is the one the report has always carried for the series orientation.
    zeile(String_class("Single Window:\t\t") + (d.SeriesOrientation() == OptionsRecord::kVertical
                                                    ? "Vertical orientation"
                                                    : "Horizontal orientation"));
    zeile("--Trend--");
    zeile("Save exclusion pattern:\t\t" + JaNein(d.SaveExclusionPattern()));
    zeile("Confirm exclusion saving:\t" + JaNein(d.ConfirmExclusionSaving()));
    // Turned round like the import option: 0 in NoPerimeterGroupWarning means that the warning is
    // on.
    zeile("Warn diff.perimeter groups:\t" + JaNein(d.NoPerimeterGroupWarning() == 0));
    zeile("--Display Styles--");
    zeile("Defect value sign(+):\t\t" + JaNein(d.DefectValueSign()));
    zeile("Octopus style indices:\t\t" + JaNein(d.OctopusStyleIndices()));
    zeile("--Backup--");
    zeile("Backup Directory:\t" + d.BackupFolder());
    zeile("");
    zeile("----- END OF REPORT -----");

    // The report replaces an older one as a whole; it never grows by appending to it.
    std::string inhalt;
    // The last line gets its CR LF too, so the file ends with a line end.
    for (const String_class& text : zeilen)
        inhalt += text + "\r\n";
    // Folder and file name are joined without a separator in between, so one of them has to bring
    // it.
    const String_class pfad = System_klasse::ExchangeVerzeichnis() + kEinstellungsberichtDatei;
    return platform::ReplaceFileAtomically(pfad, inhalt) ? 1 : 0;
}

// Opens the report as it lies on disk without writing it first, so EinstellungsberichtSchreiben
// has to run before it for current values.
bool Optionen_klasse::EinstellungsberichtOeffnen()
{
    const String_class ordner = System_klasse::ExchangeVerzeichnis();
    return platform::OpenDocument(ordner + kEinstellungsberichtDatei, ordner);
}
