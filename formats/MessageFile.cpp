/*
 * Turns one exam and its patient into key/value lines and appends them to a file. Neu begins a
 * temporary output, Erstellen gathers the values and sends each line through ZeileSchreiben, and
 * Schliessen finishes the output under its final name. Erstellen also works without Neu; it then
 * opens the named file itself for appending.
 */
#include "formats/MessageFile.h"

#include "core/Zeit.h"
#include "formats/ExamTextRows.h"
#include "formats/ExchangeOptions.h"
#include "visualfield/RawExam.h"

MSG_File_klasse::MSG_File_klasse() = default;

MSG_File_klasse::~MSG_File_klasse() = default;

int MSG_File_klasse::Schliessen()
{
    // A file begun with Neu is put under its name only now, whole.
    if (ausgabe_.Offen())
        return ausgabe_.Abschliessen(*this);
    return File_klasse::Schliessen();
}

int MSG_File_klasse::Neu()
{
    return ausgabe_.Beginnen(*this, "a+t");
}

int MSG_File_klasse::ZeileSchreiben(const String_class& schluessel, const String_class& wert)
{
    String_class zeile = schluessel + AlsEineZeile(wert);
    // Upper case covers the whole line, key included: "/Indices: " becomes "/INDICES: ". It comes
    // before the conversion, while the text is still in code page 1252.
    if (AustauschOptionen().NamesInCapitals())
        zeile.ToUpper(0);
    zeile.ConvertCodePage(1252, Codepage);
    return ZeileAnhaengen(zeile.c_str());
}

int MSG_File_klasse::Erstellen(GFRohdaten_klasse exam, const PatientenAnfrage* anfrage,
                               String_class datenbank)
{
    // Without a request the patient fields are empty, but their keys are still written.
    const PatientenAnfrage leer;
    const PatientenAnfrage& patient = anfrage ? *anfrage : leer;
    exam.FormatSetzen(2);
    // A failed open does not end the method: its code stays in `ergebnis` as the first failure,
    // and the lines are still tried.
    int ergebnis = ausgabe_.Offen() ? 0 : Oeffnen("a+t");
    const GFUntersuchungsTeil_klasse& kennung = *exam.UntersuchungDaten();
    const GFParameterTeil_klasse& parameter = *exam.Parameter();

    Datum_klasse geboren = patient.Geburtsdatum;
    Datum_klasse untersucht = kennung.examDate;
    String_class auge, augeKurz, geraet;
    auge.SetEyeText(kennung.eye, 0, 1, 0);
    augeKurz.SetEyeText(kennung.eye, -1, 0, 0);
    geraet.SetDeviceKey(kennung.instrumentType);
    const String_class untersuchung =
        augeKurz + ": " + geraet + " " +
        ExportStimulusNotiz(kennung.instrumentType, parameter.stimulusSize, parameter.stimulusColour) +
        kennung.program.Text;

    // The array order is the order of the lines in the file. Only the exam date passes through
    // NurZiffern, so the birth date keeps its separators.
    const std::pair<const char*, String_class> zeilen[] = {
        {"/PROGRAM:", "VELMORIN"},
        {"/NAME:", patient.Name},
        {"/FIRSTNAME:", patient.Vorname},
        {"/BORN:", geboren.AlsText(255, 4, 0, 0, 1)},
        {"/FILE:", datenbank.FileNameOfPath()},
        {"/DATE:", NurZiffern(untersucht.AlsText(255, 4, 0, 0, 1))},
        {"/TIME:", ZeitHHMM(kennung.examTime)},
        {"/EYE:", auge},
        {"/EXAM:", untersuchung},
    };
    auto schreiben = [&](const String_class& schluessel, const String_class& wert) {
        const int r = ZeileSchreiben(schluessel, wert);
        if (ergebnis == 0)
            ergebnis = r;
    };
    for (const auto& [schluessel, wert] : zeilen)
        schreiben(schluessel, wert);
    // A text without content gives no line, so neither key is written without a value.
    if (AustauschOptionen().AdditionalLinesOn()) {
        const String_class indizes = ExportIndizesText(exam, " / ", 0, 1);
        if (indizes.HasText())
            schreiben(ExportProgrammArt(exam) == 2 ? "/Defects: " : "/Indices: ", indizes);
        const String_class zuverlaessigkeit = ExportZuverlaessigkeitText(exam, " / ", 0, 1);
        if (zuverlaessigkeit.HasText())
            schreiben("/Reliability: ", zuverlaessigkeit);
    }
    return ergebnis;
}
