// The steps of one output-object type of a one-exam picture (single display, and the one-eye
// pictures of the right/left display): which calculations run on the calculation record and
// which drawing kind, kind of values and settings the surface gets.
#include "displays/base/PictureSteps.h"

#include <cstring>

#include "core/File.h"
#include "core/Options.h"
#include "core/OptionsRecord.h"
#include "core/System.h"
#include "database/RunModes.h"
#include "displays/base/DisplayWindow.h"
#include "drawing/Surface.h"
#include "visualfield/Calculation.h"
#include "visualfield/CalculationFill.h"
#include "visualfield/ExamData.h"
#include "visualfield/GlobalIndices.h"
#include "visualfield/PictureFill.h"
#include "visualfield/ProbabilityMap.h"
#include "visualfield/Ranks.h"
#include "visualfield/RegionMap.h"
#include "visualfield/TextOutput.h"

// Takes `typ` as BildSchritte left it, so a grey scale that was switched to 15 is handled as 15
// here. The copy has to come before the deviation steps and the captions, because both work on the
// picture data and not on the record.
void BildDatenUebernehmen(VirtuelleFlaeche_klasse& f, GFDaten_klasse& exam, GFBerechnung_klasse& rec, int typ,
                          const BildSchrittArt& variante)
{
    BildDaten& bild = f.Bild();
    BildDatenKopfFuellen(rec, bild);
    BildDatenAusBerechnungKopieren(rec, bild);
    bild.AbweichungsStufenSetzen();
    if (typ == 15) {
        // Replaces the drawing kind 2 set by the steps; the kind of values stays as it was, 1 if
        // the request was type 13 and 2 if it was 14 or 15.
        f.ZeichenArt = 3;
        if (!variante.serie)
            bild.AbweichungsStufenSetzen();
    }
    // The caption's value marks the caption as a notice.
    constexpr float kHinweisWert = -99.0f;
    constexpr int kTextBemerkung = 33014;
    constexpr int kTextVielePunkte = 48;
    constexpr int kVielePunkte = 208;
    // A remark on the exam: the remark flag of the test parameters.
    if (EinerVon(typ, {2, 3, 4, 7, 14, 15, 20, 24, 25, 27, 28, 31})) {
        // Only the text depends on the flag. The notice value is written for every type in the
        // list, with or without a remark.
        if (exam.ParameterTeil()->parameterShort1 != 0)
            bild.Beschriftung.LoadText(kTextBemerkung);
        bild.Beschriftungswert = kHinweisWert;
    }
    // The list differs from the one above by type 5, and by type 6 in the right/left variant. This
    // check runs second, so an exam with a remark and many points loads the point text last.
    if (!variante.serie && (EinerVon(typ, {2, 3, 4, 5, 7, 14, 15, 20, 24, 25, 27, 28, 31}) ||
                            (variante.rechtsLinks && typ == 6))) {
        // The limit itself counts: 207 points load no text, 208 do.
        if (*bild.Punktanzahl() >= kVielePunkte)
            bild.Beschriftung.LoadText(kTextVielePunkte);
        bild.Beschriftungswert = kHinweisWert;
    }
}

// The result points into the program's live options object, so the caller doesn't own it and must
// test it for null before reading a setting.
const OptionsRecord* Programmoptionen()
{
    Optionen_klasse* optionen = Laufmodi::Programm().Optionen;
    return optionen ? &optionen->Daten : nullptr;
}

namespace {

// A type the display does not compute: reported by the display's own name, nothing drawn.
void Unbekannt(VirtuelleFlaeche_klasse& f, const BildSchrittArt& variante)
{
    // The series flag is tested first and decides the report if both flags are set. Kind 0
    // afterwards makes sure that no earlier drawing kind stays on the surface.
    if (variante.serie)
        Velmorin_klasse::FehlerMelden(-7, "VirtuelleFlaecheBerechnen", "SerFen", 1218);
    else if (variante.rechtsLinks)
        Velmorin_klasse::FehlerMelden(-3, "VirtuelleFlaecheBerechnen", "RLFen", 1777);
    else
        Velmorin_klasse::FehlerMelden(-7, "BildObjektBerechnen", "EinFen", 1180);
    f.ZeichenArt = 0;
    f.ZeichenUnterArt = 0;
}

}  // namespace

bool OctopusFamilie(int code)
{
    // The codes are listed one by one because they form no range. A code not listed counts as
    // outside the family, which affects the grey scales and the axis setting of type 31.
    switch (code) {
        case 1:
        case 2:
        case 7:
        case 8:
        case 9:
        case 12:
        case 17:
        case 18:
        case 20:
        case 21:
            return true;
        default:
            return false;
    }
}

// Expects a surface fresh from FlaecheStartEinstellen: each case sets only what differs from those
// start values, so type 2, for example, relies on colour being on already. Within a case the
// points are filled first, then excluded points are removed, then results are calculated from what
// remains. `typ` is a reference because the Octopus rule may change it, and the caller has to pass
// the changed value on to BildDatenUebernehmen.
void BildSchritte(VirtuelleFlaeche_klasse& f, GFDaten_klasse& exam, GFBerechnung_klasse& rec, int& typ,
                  const BildSchrittArt& variante)
{
    auto art = [&f](int zeichenart, int werteart) {
        f.ZeichenArt = zeichenart;
        f.ZeichenUnterArt = werteart;
    };
    auto octopusRegel = [&] {
        // Numbers are suppressed only when the type is switched here. A type 15 requested directly
        // fails the second test and keeps its numbers. Example: type 13 with instrument code 7
        // fills kind-1 values, sets kinds 2 and 1, then becomes 15, and BildDatenUebernehmen
        // finally draws it as kind 3 with values of kind 1.
        if (OctopusFamilie(exam.UntersuchungsTeil()->instrumentType) && typ != 15) {
            f.ZahlenUnterdruecken = 1;
            typ = 15;
        }
    };
    // The series keeps the codes of the kind-2 points everywhere.
    const int codes = variante.serie ? 0 : 1;
    // These types have working cases below, so the series must be turned away before the switch;
    // otherwise they would be computed for it as well.
    if (variante.serie && (typ == 8 || typ == 9 || typ == 10 || typ == 20 || typ == 27)) {
        Unbekannt(f, variante);
        return;
    }
    switch (typ) {
        // Type 0 is a valid request for nothing: the surface keeps drawing kind 0 and no error is
        // reported.
        case 0:
            break;
        case 1:
            // The blind-spot points stay, whatever the window shows: a page printed while a
            // six-picture choice is on screen shows the values of the absolute-values screen.
            fill_points_kind1(exam, rec);
            art(1, 1);
            f.Farbig = 0;
            f.ZweiWerte = 1;
            break;
        case 2:
            fill_points_kind2(exam, rec, 0);
            text_point_counts(rec, 1, "");
            art(1, 2);
            break;
        case 3:
            fill_points_kind2(exam, rec, 0);
            // Must follow the fill, since it works on the points that the fill puts into the
            // record.
            remove_excluded_points(rec);
            art(1, 2);
            f.KleineAbweichungAlsZeichen = 0;
            f.Farbig = 0;
            break;
        case 4:
            fill_points_kind2(exam, rec, 0);
            text_point_counts(rec, 1, "");
            art(1, 2);
            f.KleineAbweichungAlsZeichen = 0;
            f.Farbig = variante.rechtsLinks ? 0 : 1;
            break;
        case 5:
        case 6:
            fill_points_kind2(exam, rec, 0);
            // Works on points already filled and comes before the count text, so the text is made
            // from the replaced values. The other variants keep the measured values for type 6.
            if (typ == 6 && variante.serie)
                replace_point_values_101(rec);
            text_point_counts(rec, 1, "");
            art(1, 2);
            f.Farbig = 0;
            break;
        case 7:
            fill_points_kind2(exam, rec, 0);
            remove_excluded_points(rec);
            calculate_individual_sensitivity(15.0f, rec);
            art(1, 3);
            f.KleineAbweichungAlsZeichen = 0;
            f.Farbig = 0;
            break;
        case 8:
            fill_points_kind2_plain(exam, rec);
            art(1, 4);
            f.EineDezimale = 1;
            f.Farbig = 0;
            break;
        case 9: {
            // Tested before any work, so the record keeps its points untouched and the map file
            // isn't read.
            if (variante.rechtsLinks) {
                Unbekannt(f, variante);
                break;
            }
            fill_points_kind2(exam, rec, 0);
            remove_excluded_points(rec);
            // The text file in the exchange folder holds only a path, on its first line; the
            // region map itself is read from that path. The map must be in the record before the
            // kind-6 fill, which receives nothing but the record.
            const String_class pfad = System_klasse::ErsteZeileLesen(System_klasse::ExchangeVerzeichnis() +
                                                                     String_class("SornRegionPath.txt"));
            read_region_map(rec, pfad, 0);
            fill_points_kind6(rec);
            art(1, 6);
            f.EineDezimale = 0;
            f.Farbig = 0;
            f.KleineAbweichungAlsZeichen = 0;
            break;
        }
        case 10:
            fill_points_kind5(exam, rec);
            art(1, 5);
            f.EineDezimale = 1;
            f.KleineAbweichungAlsZeichen = 0;
            f.ZweiWerte = 1;
            f.Farbig = 0;
            break;
        case 13:
            fill_points_kind1(exam, rec);
            art(2, 1);
            f.Farbig = 0;
            octopusRegel();
            break;
        case 14:
        case 15:
            fill_points_kind2(exam, rec, codes);
            art(2, 2);
            octopusRegel();
            break;
        case 20:
            // The fixed 1 equals `codes` here, because the series never gets this far with type
            // 20.
            fill_points_kind2(exam, rec, 1);
            art(5, 2);
            break;
        case 24:
            fill_points_kind2(exam, rec, 0);
            remove_excluded_points(rec);
            calculate_probability_map(rec);
            art(6, 2);
            break;
        case 25:
            fill_points_kind2(exam, rec, 0);
            remove_excluded_points(rec);
            // The one step that type 25 has beyond type 24. It must run before the probability
            // map, so that the map is built on the individual values; the kind of values is 3
            // accordingly.
            calculate_individual_sensitivity(15.0f, rec);
            calculate_probability_map(rec);
            art(6, 3);
            break;
        case 26:
            // On paper the right/left display prints its exams as the series does (in the
            // series' layouts, one row per exam): the short block, which names the eye.
            text_exam_header(rec, variante.serie || (variante.rechtsLinks && f.AusgabeMedium == 2) ? 1 : 0);
            art(7, 0);
            break;
        case 27:
            // Adds nothing to the record; the surface is only switched to the text drawing kind.
            art(7, 0);
            break;
        case 28: {
            fill_points_kind2(exam, rec, codes);
            remove_excluded_points(rec);
            // The order matters: fluctuation and ranks are put into the record first, the indices
            // are calculated next, and the text line is written from them last.
            calculate_short_term_fluctuation(exam, rec);
            if (variante.rechtsLinks)
                calculate_rank_of_points(rec);
            calculate_global_indices(rec, Untersuchungstyp(exam) == 2 ? 1 : 0);
            const OptionsRecord* optionen = Programmoptionen();
            // Without loaded program options both settings fall back to 0, and the line is still
            // written.
            const int octopusIndizes = optionen ? optionen->OctopusStyleIndices() : 0;
            const int vorzeichen = optionen ? optionen->ByteAt(OptionsRecord::Offset::DefectValueSign) : 0;
            text_indices_line(rec, octopusIndizes, vorzeichen, "", 0);
            art(7, 2);
            break;
        }
        case 31:
            fill_points_kind2(exam, rec, codes);
            remove_excluded_points(rec);
            if (OctopusFamilie(exam.UntersuchungsTeil()->instrumentType))
                f.ProzentAchse = 0;
            art(8, variante.rechtsLinks ? 0 : 2);
            break;
        case 35: {
            String_class untertitel;
            // The first match wins, so the right/left display uses its fixed text even if the eye
            // was asked for. The single display always reaches the last branch and names the eye.
            if (variante.rechtsLinks)
                untertitel.LoadText(152);
            else if (variante.serie && !variante.kopfMitAuge)
                untertitel.LoadText(150);
            else
                untertitel.SetEyeText(exam.UntersuchungsTeil()->eye, -1, 1, 0);
            text_page_header(rec, untertitel);
            art(7, 0);
            break;
        }
        case 36:
            text_footer_maker(rec);
            art(7, 0);
            break;
        case 37:
            // Without the window's options the address text isn't built, but the surface still
            // gets the text drawing kind.
            if (variante.optionen)
                AdressblockFuellen(rec, *variante.optionen);
            art(7, 0);
            break;
        case 38:
            text_probability_legend(rec);
            art(11, 0);
            break;
        case 39:
            art(13, 0);
            break;
        case 40:
            text_exam_header_table(rec);
            art(7, 0);
            break;
        case 41:
            text_patient_id(rec);
            art(7, 0);
            break;
        case 43:
            text_program_stimulus_strategy(rec);
            art(7, 0);
            break;
        case 44:
            text_horizontal_line(rec);
            art(7, 0);
            break;
        default:
            Unbekannt(f, variante);
            break;
    }
}

void AdressblockFuellen(GFBerechnung_klasse& rec, Optionen_klasse& optionen)
{
    TextAusgabe_klasse& ausgabe = *rec.TextAusgabe();
    ausgabe.Schrifthoehe = 25.0f;
    ausgabe.Text = "";
    // The options are read again on each call, so the lines reflect what is stored now and not
    // what the window loaded earlier.
    optionen.Einlesen();
    // The first line is taken even if empty, while empty later lines are skipped. Lines "A", "",
    // "B", "" give "A\nB"; lines "", "A", "", "" give "\nA", with a leading break.
    String_class text = optionen.Zusatzzeile1();
    for (const String_class& zeile :
         {optionen.Zusatzzeile2(), optionen.Zusatzzeile3(), optionen.Zusatzzeile4()})
        if (zeile.HasText())
            text = text + String_class("\n") + zeile;
    // The file is only a fallback for four empty lines; the two sources are never mixed. If it is
    // missing or can't be opened, the address text stays empty.
    if (!text.HasText()) {
        File_klasse datei;
        datei.NameSetzen(System_klasse::ApplikationVerzeichnis() + String_class("YOURNAME.DAT"));
        if (datei.Existiert() && datei.Oeffnen("rt") == 0) {
            for (int zeile = 0; zeile < 5; ++zeile) {
                // A line is cut at 99 characters.
                char puffer[100];
                // Clearing the buffer in each pass makes a line that can't be read come out as
                // empty, so a file with fewer than five lines simply adds fewer.
                std::memset(puffer, 0, sizeof(puffer));
                datei.ZeileLesen(zeile, puffer, sizeof(puffer));
                // Guarantees a terminated string even if the read filled the whole buffer.
                puffer[99] = 0;
                if (puffer[0])
                    text = text + String_class(puffer) + String_class("\n");
            }
            datei.Schliessen();
        }
    }
    ausgabe.Text = text;
}

// Resets the settings that the steps change, so a surface used for one type carries none of them
// into the next. `ObjektTyp` keeps the requested type: when the Octopus rule later turns 14 into
// 15, only the caller's `typ` changes. The options pointer is stored as it is, so the record must
// live as long as the surface may read it.
void FlaecheStartEinstellen(VirtuelleFlaeche_klasse& f, int typ, const OptionsRecord* optionen,
                            int anzeigeoption)
{
    f.ZeichenArt = 0;
    f.ZeichenUnterArt = 0;
    f.ObjektTyp = typ;
    f.Farbig = 1;
    f.DruckVariante = 0;
    f.KleineAbweichungAlsZeichen = 1;
    f.GruenStufenGetrennt = 1;
    f.DifferenzModus = 0;
    f.EineDezimale = 0;
    f.ZweiWerte = 0;
    f.SignifikanzLegende = 0;
    f.VorzeichenUmkehren = optionen && optionen->ByteAt(OptionsRecord::Offset::DefectValueSign) != 0 ? 1 : 0;
    f.ZahlenUnterdruecken = 0;
    f.Optionen = optionen;
    f.PlusZeichen = 0;
    f.TrendSymbol = 0;
    f.ZuverlaessigkeitZeigen = anzeigeoption;
}
