// The single display's picture computation: one drawing surface of one output-object type from
// the window's exam, for the screen or a printed page.
#include <cstring>

#include "core/File.h"
#include "core/Options.h"
#include "core/System.h"
#include "database/RunModes.h"
#include "displays/base/PictureWindow.h"
#include "displays/single/SingleWindow.h"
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

namespace {

constexpr const char* kQuelle = EinzelFenster_klasse::kQuelle;

// Instrument codes of the Octopus family.
bool OctopusFamilie(int code)
{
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

bool EinerVon(int typ, std::initializer_list<int> liste)
{
    return std::find(liste.begin(), liste.end(), typ) != liste.end();
}

const OptionsRecord* Programmoptionen()
{
    Optionen_klasse* optionen = Laufmodi::Programm().Optionen;
    return optionen ? &optionen->Daten : nullptr;
}

}  // namespace

int16_t EinzelFenster_klasse::AusgabeObjektBerechnen(BildFenster_klasse* bild, int typ)
{
    if (bild) {
        if (typ == 0)
            bild->hide();
        else
            bild->show();
    }
    int16_t ergebnis = -1;
    if (bild && bild->Flaeche())
        ergebnis = BildObjektBerechnen(bild->Flaeche(), typ);
    if (ergebnis != 0)
        Velmorin_klasse::FehlerMelden(ergebnis, "AusgabeObjektBerechnen", kQuelle, 769);
    return 0;
}

int16_t EinzelFenster_klasse::BildObjektBerechnen(VirtuelleFlaeche_klasse* flaeche, int typ)
{
    if (!flaeche)
        return -1;
    VirtuelleFlaeche_klasse& f = *flaeche;
    BildDaten& bild = f.Bild();
    GFDaten_klasse* exam = ErsteUntersuchung();
    if (!exam)
        Velmorin_klasse::FehlerMelden(-6, "BildObjektBerechnen", kQuelle, 811);
    if (exam) {
        if (Untersuchungstyp(*exam) == 2) {
            Typ2Gezeigt = 1;
            if (typ == 1 || typ == 2)
                typ = 5;
            else if (!EinerVon(typ, {5, 6, 9, 10, 26, 35, 36, 37, 39, 40, 41, 42, 43, 44}))
                typ = 0;
        }
        bild.Zuruecksetzen();
        const OptionsRecord* optionen = Programmoptionen();
        f.ZeichenArt = 0;
        f.ZeichenUnterArt = 0;
        f.EineDezimale = 0;
        f.DifferenzModus = 0;
        f.ZweiWerte = 0;
        f.SignifikanzLegende = 0;
        f.ZahlenUnterdruecken = 0;
        f.PlusZeichen = 0;
        f.TrendSymbol = 0;
        f.Farbig = 1;
        f.DruckVariante = 0;
        f.KleineAbweichungAlsZeichen = 1;
        f.GruenStufenGetrennt = 1;
        f.ZuverlaessigkeitZeigen = Anzeigeoption;
        f.VorzeichenUmkehren = optionen ? (optionen->ByteAt(OptionsRecord::Offset::DefectValueSign) != 0) : 0;
        f.ObjektTyp = typ;
        f.Optionen = optionen;

        GFBerechnung_klasse rec;
        rec.Initialisieren();
        fill_calculation_header(*exam, rec);
        TypSchritte(f, *exam, rec, typ);
        BildDatenKopfFuellen(rec, bild);
        BildDatenAusBerechnungKopieren(rec, bild);
        bild.AbweichungsStufenSetzen();
        if (typ == 15) {
            f.ZeichenArt = 3;
            bild.AbweichungsStufenSetzen();
        }
        if (EinerVon(typ, {2, 3, 4, 7, 14, 15, 20, 24, 25, 27, 28, 31})) {
            String_class text;
            text.LoadText(33014);
            if (exam->ParameterTeil()->parameterShort1 != 0)
                bild.Beschriftung = text;
            bild.Beschriftungswert = -99.0f;
        }
        if (EinerVon(typ, {2, 3, 4, 5, 7, 14, 15, 20, 24, 25, 27, 28, 31})) {
            String_class text;
            text.LoadText(48);
            if (*bild.Punktanzahl() >= 208)
                bild.Beschriftung = text;
            bild.Beschriftungswert = -99.0f;
        }
    }
    if (f.AusgabeMedium == 2 && DruckMonochrom) {
        f.Farbig = 0;
        f.DruckVariante = 1;
    }
    if (!Schalter50188)
        f.KleineAbweichungAlsZeichen = 0;
    if (!Schalter50189)
        f.GruenStufenGetrennt = 0;
    return 0;
}

void EinzelFenster_klasse::TypSchritte(VirtuelleFlaeche_klasse& f, GFDaten_klasse& exam,
                                       GFBerechnung_klasse& rec, int& typ)
{
    auto art = [&f](int zeichenart, int werteart) {
        f.ZeichenArt = zeichenart;
        f.ZeichenUnterArt = werteart;
    };
    auto octopusRegel = [&] {
        if (OctopusFamilie(exam.UntersuchungsTeil()->instrumentType) && typ != 15) {
            f.ZahlenUnterdruecken = 1;
            typ = 15;
        }
    };
    switch (typ) {
        case 0:
            break;
        case 1:
            fill_points_kind1(exam, rec);
            if (Darstellungsvariante == 5)
                remove_excluded_points(rec);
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
            f.Farbig = 1;
            break;
        case 5:
        case 6:
            fill_points_kind2(exam, rec, 0);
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
            fill_points_kind2(exam, rec, 0);
            remove_excluded_points(rec);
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
            fill_points_kind2(exam, rec, 1);
            art(2, 2);
            octopusRegel();
            break;
        case 20:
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
            calculate_individual_sensitivity(15.0f, rec);
            calculate_probability_map(rec);
            art(6, 3);
            break;
        case 26:
            text_exam_header(rec, 0);
            art(7, 0);
            break;
        case 27:
            art(7, 0);
            break;
        case 28: {
            fill_points_kind2(exam, rec, 1);
            remove_excluded_points(rec);
            calculate_short_term_fluctuation(exam, rec);
            calculate_global_indices(rec, Untersuchungstyp(exam) == 2 ? 1 : 0);
            const OptionsRecord* optionen = Programmoptionen();
            const int octopusIndizes = optionen ? optionen->OctopusStyleIndices() : 0;
            const int vorzeichen = optionen ? optionen->ByteAt(OptionsRecord::Offset::DefectValueSign) : 0;
            text_indices_line(rec, octopusIndizes, vorzeichen, "", 0);
            art(7, 2);
            break;
        }
        case 31:
            fill_points_kind2(exam, rec, 1);
            remove_excluded_points(rec);
            if (OctopusFamilie(exam.UntersuchungsTeil()->instrumentType))
                f.ProzentAchse = 0;
            art(8, 2);
            break;
        case 35: {
            String_class auge;
            auge.SetEyeText(exam.UntersuchungsTeil()->eye, -1, 1, 0);
            text_page_header(rec, auge);
            art(7, 0);
            break;
        }
        case 36:
            text_footer_maker(rec);
            art(7, 0);
            break;
        case 37:
            Adressblock(rec);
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
            Velmorin_klasse::FehlerMelden(-7, "BildObjektBerechnen", kQuelle, 1180);
            art(0, 0);
            break;
    }
}

void EinzelFenster_klasse::Adressblock(GFBerechnung_klasse& rec)
{
    TextAusgabe_klasse& ausgabe = *rec.TextAusgabe();
    ausgabe.Schrifthoehe = 25.0f;
    ausgabe.Text = "";
    Optionen.Einlesen();
    String_class text = Optionen.Zusatzzeile1();
    for (const String_class& zeile :
         {Optionen.Zusatzzeile2(), Optionen.Zusatzzeile3(), Optionen.Zusatzzeile4()})
        if (zeile.HasText())
            text = text + String_class("\n") + zeile;
    if (!text.HasText()) {
        File_klasse datei;
        datei.NameSetzen(System_klasse::ApplikationVerzeichnis() + String_class("YOURNAME.DAT"));
        if (datei.Existiert() && datei.Oeffnen("rt") == 0) {
            for (int zeile = 0; zeile < 5; ++zeile) {
                // A line is cut at 99 characters.
                char puffer[100];
                std::memset(puffer, 0, sizeof(puffer));
                datei.ZeileLesen(zeile, puffer, sizeof(puffer));
                puffer[99] = 0;
                if (puffer[0])
                    text = text + String_class(puffer) + String_class("\n");
            }
            datei.Schliessen();
        }
    }
    ausgabe.Text = text;
}
