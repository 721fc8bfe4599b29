#include "formats/ExamTextRows.h"

#include <memory>

#include "core/Datum.h"
#include "core/Zeit.h"
#include "formats/ExchangeOptions.h"
#include "visualfield/Calculation.h"
#include "visualfield/CalculationFill.h"
#include "visualfield/ExamData.h"
#include "visualfield/GlobalIndices.h"
#include "visualfield/Instrument.h"
#include "visualfield/RawExam.h"
#include "visualfield/RegionMap.h"
#include "visualfield/TextLines.h"
#include "visualfield/TextOutput.h"

namespace {

// The exam data object and the calculation record of one result text.
struct Rechnung {
    explicit Rechnung(GFRohdaten_klasse& roh)
    {
        roh.FormatSetzen(2);
        rec.Initialisieren();
        daten = std::make_unique<GFDaten_klasse>(roh);
        daten->NormwerteBerechnen(roh);
        fill_calculation_header(*daten, rec);
    }
    int Art() const { return daten->ParameterTeil()->strategy.strategyKind; }
    String_class Text() { return rec.TextAusgabe()->Text; }

    GFBerechnung_klasse rec;
    std::unique_ptr<GFDaten_klasse> daten;
};

}  // namespace

int ExportProgrammArt(GFRohdaten_klasse& exam)
{
    exam.FormatSetzen(2);
    return exam.Parameter()->strategy.strategyKind;
}

String_class ExportIndizesText(GFRohdaten_klasse& exam, const String_class& separator, int nurWerte,
                               int defektZeile)
{
    Rechnung r(exam);
    fill_points_kind2(*r.daten, r.rec, 1);
    if (r.Art() == 2 && defektZeile) {
        // The defects summary counts the points' codes and the measured points; it needs no
        // normal values. Where the deviations could not be filled for every point (a program
        // without normal values, an age without them), the points' own values are counted.
        if (*r.rec.Fehlercode() != 0)
            fill_points_kind1(*r.daten, r.rec);
        text_point_counts(r.rec, 0, separator);
        return r.Text();
    }
    remove_excluded_points(r.rec);
    calculate_global_indices(r.rec, r.Art() == 2 ? 1 : 0);
    const OptionsRecord& o = AustauschOptionen();
    text_indices_line(r.rec, o.OctopusStyleIndices() ? 1 : 0, o.DefectValueSign() ? 1 : 0, separator,
                      nurWerte);
    return r.Text();
}

String_class ExportRegionText(GFRohdaten_klasse& exam, const String_class& separator, int, int defektZeile)
{
    Rechnung r(exam);
    if (r.Art() == 2 && defektZeile)
        return String_class();
    fill_points_kind2(*r.daten, r.rec, 0);
    remove_excluded_points(r.rec);
    const String_class karte = RegionKartenDatei();
    if (karte.IsBlank())
        return String_class();
    read_region_map(r.rec, karte, 0);
    // An exam of program kind 2 has no region means: its regions stay empty (-9999.0).
    calculate_region_means(r.rec, r.Art() == 2 ? 1 : 0);
    text_region_values(r.rec, AustauschOptionen().DefectValueSign() ? 1 : 0, separator);
    return r.Text();
}

String_class ExportZuverlaessigkeitText(GFRohdaten_klasse& exam, const String_class& separator, int nurWerte,
                                        int)
{
    Rechnung r(exam);
    // Percentages only ("MALFIX 25% / FPOS 0% / FNEG 7%"), or the bare percent numbers.
    return text_reliability(r.rec, 0, separator, nurWerte, 1);
}

String_class ExportStimulusNotiz(int instrumentType, int stimulusSize, int stimulusKind)
{
    String_class notiz;
    if (stimulusSize != 0 && stimulusSize != StandardStimulusGroesse(instrumentType))
        notiz = String_class(stimulusSize);
    if (stimulusKind != StandardStimulusFarbe(instrumentType)) {
        String_class art;
        if (stimulusKind == 7)
            art = "FDF";
        else
            art.SetStimulusTypeText(stimulusKind);
        notiz += art;
    }
    if (notiz.HasText())
        notiz = "<" + notiz + "> ";
    return notiz;
}

String_class AlsEineZeile(String_class text)
{
    for (char& c : text)
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    return text;
}

String_class NurZiffern(const String_class& text)
{
    String_class ziffern;
    for (char c : text)
        if (c >= '0' && c <= '9')
            ziffern += c;
    return ziffern;
}

String_class DatumTTMMJJJJ(Datum_klasse datum)
{
    return NurZiffern(datum.AlsText(1031, 4, 0, 0, 1));
}

String_class ZeitHHMM(const Zeit_klasse& zeit)
{
    return NurZiffern(zeit.AlsTextKurz(1031));
}
