/*
 * Builds the export one row at a time. Erstellen opens the output through Neu unless that has been
 * done, writes the line of KopfZeile and passes the region count found there to
 * UntersuchungsZeile, so that header and rows get the same number of region cells. A failed step
 * leaves through an early return before Abschliessen, the only place that completes the output;
 * Schliessen then discards what was written. The system error of a failed step is kept in
 * systemfehler_ until the next Neu.
 */
#include "database/TxtFile.h"

#include "core/System.h"
#include "core/Velmorin.h"
#include "core/Zeit.h"
#include "database/ProductDatabase.h"
#include "formats/ExamTextRows.h"
#include "formats/WriteSteps.h"
#include "ui/FileDialog.h"
#include "visualfield/Calculation.h"
#include "visualfield/RawExam.h"
#include "visualfield/RegionMap.h"

namespace {

constexpr int kTextSpeichernTitel = 61441;
// "CSV file", and the two file types of the save dialog.
constexpr int kTextCsvDatei = 61442;
constexpr int kTextCsvFilter = 61443;
constexpr int kTextTxtFilter = 61444;

String_class Sprachtext(int id)
{
    String_class text;
    text.LoadText(id);
    return text;
}

// One cell and its separator; a cell holding the separator or a quote is quoted.
String_class Zelle(String_class text)
{
    text = AlsEineZeile(text);
    // The test looks for the bare semicolon, not the whole of kTrenner, so a;b is quoted although
    // it has no blanks around the semicolon. A quote alone is enough too: 5" becomes "5""" before
    // the separator is added.
    if (text.find(';') != std::string::npos || text.find('"') != std::string::npos) {
        String_class gequotet = "\"";
        for (char c : text) {
            if (c == '"')
                gequotet += '"';
            gequotet += c;
        }
        text = gequotet + "\"";
    }
    return text + TXT_File_klasse::kTrenner;
}

// Cells joined by the separator, each followed by it: the given text when it holds the
// expected number of cells, else as many empty cells, so the later columns keep their place.
String_class Zellen(const String_class& text, int anzahl)
{
    // With anzahl 3, "1 ; 2 ; 3" gets a closing separator, counts three and is returned. "1 ; 2"
    // counts two and is replaced by three empty cells; its values are dropped, since it is not
    // known which column is missing. An empty text counts zero and ends the same way.
    String_class zellen = text;
    const String_class trenner = TXT_File_klasse::kTrenner;
    if (!zellen.empty() && zellen.size() >= trenner.size() &&
        zellen.compare(zellen.size() - trenner.size(), trenner.size(), trenner) != 0)
        zellen += trenner;
    int gezaehlt = 0;
    for (std::size_t p = zellen.find(trenner); p != std::string::npos; p = zellen.find(trenner, p + 1))
        ++gezaehlt;
    if (gezaehlt == anzahl)
        return zellen;
    zellen.clear();
    for (int i = 0; i < anzahl; ++i)
        zellen += trenner;
    return zellen;
}

}  // namespace

TXT_File_klasse::TXT_File_klasse()
{
    FehlerAnzeigen() = 0;
}

TXT_File_klasse::~TXT_File_klasse() = default;

int TXT_File_klasse::Schliessen()
{
    // Closing comes before discarding because Windows does not normally delete a file that is
    // still open. The result is that of closing alone.
    const int ergebnis = File_klasse::Schliessen();
    ausgabe_.Verwerfen();
    return ergebnis;
}

int TXT_File_klasse::Neu()
{
    // Cleared first, so that an error of an earlier export is not reported for this one.
    systemfehler_ = 0;
    const int ergebnis = ausgabe_.Beginnen(*this, "a+t");
    if (ergebnis != 0)
        systemfehler_ = ausgabe_.Fehler();
    return ergebnis;
}

int TXT_File_klasse::ZeileSchreiben(const String_class& zeile)
{
    const int ergebnis = ZeileAnhaengen(zeile.c_str());
    if (ergebnis != 0)
        systemfehler_ = Fehler().Systemfehler;
    return ergebnis;
}

String_class TXT_File_klasse::FreierName(const String_class& datenbankPfad)
{
    for (int n = 0; n < kMaxNamen; ++n) {
        // The number is padded to two digits: 7 gives "_07.csv". The name is only tested, nothing
        // is created under it.
        String_class nummer(n);
        File_klasse kandidat;
        kandidat.NameSetzen(datenbankPfad + "_" + nummer.PadLeft('0', 2) + ".csv");
        if (!kandidat.Existiert())
            return kandidat.DateiName();
    }
    return String_class();
}

int TXT_File_klasse::CsvDateiAuswaehlen(String_class& pfad)
{
    if (System_klasse::DebugModus())
        pfad = "D:\\temp\\test.csv";
    // The filters and options are static settings of the dialog class, so they are set before the
    // dialog is created.
    FileDialog_class::AddFilter("*.csv", Sprachtext(kTextCsvFilter));
    FileDialog_class::AddFilter("*.txt", Sprachtext(kTextTxtFilter));
    FileDialog_class::SetHideReadOnly(1);
    FileDialog_class::SetOverwritePrompt(1);
    dialog_ = new FileDialog_class(0, "", pfad);
    dialog_->Title = Sprachtext(kTextCsvDatei) + ": " + Sprachtext(kTextSpeichernTitel);
    const int ok = dialog_->DoModal() == FileDialog_class::kOk;
    if (ok)
        pfad = dialog_->GetPathName();
    delete dialog_;
    dialog_ = nullptr;
    return ok ? 1 : 0;
}

String_class TXT_File_klasse::KopfZeile(int& regionen)
{
    String_class kopf;
    for (const char* name : {"NAME", "BORN(ISO)", "DATE(ISO)", "TIME(HH:MM)", "EYE", "EXAM", "N", "MD", "PSD",
                             "MALFIX", "FPOS", "FNEG"})
        kopf += Zelle(name);
    // Set before the early return, so a caller without a region map gets 0 and its rows leave out
    // the region cells.
    regionen = 0;
    const String_class karte = RegionKartenDatei();
    if (karte.IsBlank())
        return kopf;
    // Serves only to read the map: its region count and name are used, no exam is calculated. A
    // map of 3 regions gives 12 + 3 + 1 = 16 header cells.
    GFBerechnung_klasse rec;
    read_region_map(rec, karte, 1);
    regionen = *rec.RegionAnzahl();
    for (int r = 1; r <= regionen; ++r)
        kopf += Zelle("RM" + String_class(r));
    kopf += Zelle(*rec.RegionKarteName());
    return kopf;
}

String_class TXT_File_klasse::UntersuchungsZeile(GFRohdaten_klasse& exam, int regionen)
{
    // This acts on the caller's exam, not on a copy, and comes before any of its data is read.
    exam.FormatSetzen(2);
    const GFPatientTeil_klasse& patient = *exam.PatientDaten();
    const GFUntersuchungsTeil_klasse& kennung = *exam.UntersuchungDaten();
    const GFParameterTeil_klasse& parameter = *exam.Parameter();
    Datum_klasse geboren = patient.birthDate;
    Datum_klasse untersucht = kennung.examDate;
    Zeit_klasse zeit = kennung.examTime;
    String_class auge, geraet;
    auge.SetEyeText(kennung.eye, 0, 1, 0);
    geraet.SetDeviceKey(kennung.instrumentType);
    String_class untersuchung =
        geraet + " " +
        ExportStimulusNotiz(kennung.instrumentType, parameter.stimulusSize, parameter.stimulusColour) +
        kennung.program.Text;
    untersuchung.Trim();

    String_class zeile = Zelle(patient.patientName) + Zelle(geboren.AlsText(255, 4, 0, 0, 1)) +
                         Zelle(untersucht.AlsText(255, 4, 0, 1, 1)) + Zelle(zeit.AlsText(0, ":")) +
                         Zelle(auge) + Zelle(untersuchung);
    // Cells 7 to 9, then 10 to 12. Each group is forced to three cells on its own, so missing
    // indices do not shift the reliability values or empty them.
    zeile += Zellen(ExportIndizesText(exam, kTrenner, 1, 0), 3);
    zeile += Zellen(ExportZuverlaessigkeitText(exam, kTrenner, 1, 0), 3);
    // The region values, then the empty cell under the map's name.
    if (regionen > 0)
        zeile += Zellen(ExportRegionText(exam, kTrenner, 1, 0), regionen) + kTrenner;
    return zeile;
}

int TXT_File_klasse::Erstellen()
{
    if (!ausgabe_.Offen() && Neu() != 0)
        return -1;
    int regionen = 0;
    int ergebnis = ZeileSchreiben(KopfZeile(regionen));
    if (ergebnis != 0)
        return ergebnis;
    // Without a source database the export still completes, as a file with the header only.
    if (!quelle_)
        return Abschliessen();
    // Every entry of the list is a line: one that cannot be read ends the export unfinished, never
    // as if the list ended there.
    const int eintraege = quelle_->EintragAnzahl();
    // A negative count means the list could not be read; 0 is a valid empty list and gives a file
    // with the header only.
    if (eintraege < 0)
        return kNichtGelesen;
    GFRohdaten_klasse exam;
    for (int i = 0; ergebnis == 0 && i < eintraege; ++i) {
        if (!quelle_->RohdatenNachIndexLesen(i, exam))
            return kNichtGelesen;
        ergebnis = ZeileSchreiben(UntersuchungsZeile(exam, regionen));
        formats::SchreibSchritt("export-zeile");
    }
    if (ergebnis != 0)
        return ergebnis;
    return Abschliessen();
}

int TXT_File_klasse::Abschliessen()
{
    // The error is taken from ausgabe_, whereas ZeileSchreiben takes it from the file itself.
    const int ergebnis = ausgabe_.Abschliessen(*this);
    if (ergebnis != 0)
        systemfehler_ = ausgabe_.Fehler();
    return ergebnis;
}
