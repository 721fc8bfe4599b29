// The trend objects: one calculation record per exam of the trend, every common test point and
// every global index regressed on the patient's age at the exam, the learning effect and the
// reliability of each exam, and the texts of the trend page's objects.
#include <cmath>
#include <memory>

#include "core/OptionsRecord.h"
#include "core/Velmorin.h"
#include "displays/base/PictureSteps.h"
#include "displays/base/PictureWindow.h"
#include "displays/trend/TrendLines.h"
#include "displays/trend/TrendWindow.h"
#include "drawing/Surface.h"
#include "visualfield/Calculation.h"
#include "visualfield/CalculationFill.h"
#include "visualfield/ExamData.h"
#include "visualfield/GlobalIndices.h"
#include "visualfield/Instrument.h"
#include "visualfield/PictureFill.h"
#include "visualfield/Ranks.h"
#include "visualfield/RawBlock.h"
#include "visualfield/TextOutput.h"

namespace {

constexpr int kTextTrend = 153;
constexpr int kTextZuWenige = 33017;
constexpr int kZuverlaessigkeit = 754;  // short in the raw block
constexpr float kFehlt = GFBerechnung_klasse::kNichtVerfuegbar;

// Index position k of the global-index record: 0..10 deciles, 11 N, 12 MD, 13 PSD, 14 LV,
// 15 CPSD, 16 CLV, 19 FD; 17 and 18 carry no index.
float IndexWert(const GFIndizes& ind, int k)
{
    if (k >= 0 && k <= 10)
        return ind.Dezile[static_cast<std::size_t>(k)];
    switch (k) {
        case 11:
            return ind.N;
        case 12:
            return ind.MD;
        case 13:
            return ind.PSD;
        case 14:
            return ind.LV;
        case 15:
            return ind.CPSD;
        case 16:
            return ind.CLV;
        case 19:
            return ind.FD;
        default:
            return kFehlt;
    }
}

// The age regressed on comes from the identity part of the exam, so a record must be filled from
// its exam data before this is read.
float Alter(GFBerechnung_klasse& rec)
{
    return rec.Untersuchung()->Kennung.age;
}

// These types need one regression line per test point. Type 27 is among them only for the counts
// of rising and falling points that its text reports.
bool Punktweise(int typ)
{
    return typ == 11 || typ == 12 || typ == 16 || typ == 17 || typ == 18 || typ == 19 || typ == 27;
}

void Status(BildDaten& bild, int status)
{
    *bild.Fehlercode() = status;
}

// The exams of the temporary list in ascending order of their keys (the order of the display
// block, the order of the exam dates): the first, second and last exam of the trend.
std::vector<std::pair<int32_t, GFBerechnung_klasse*>> Untersuchungen(Table_class& liste)
{
    std::vector<std::pair<int32_t, GFBerechnung_klasse*>> ergebnis;
    // The key is read from the table's CurrentKey after every step, so nothing else may walk this
    // table during the loop. The returned vector frees the later loops from that limit.
    for (void* wert = liste.GetFirst(); wert; wert = liste.GetNext())
        ergebnis.emplace_back(liste.CurrentKey, static_cast<GFBerechnung_klasse*>(wert));
    return ergebnis;
}

}  // namespace

// Rebuilds the list with one empty record per key of ids; the values stored in ids are not used.
// The records are filled later in VirtuelleFlaecheBerechnen and belong to the list until
// TemporaerDatenListeTerminieren deletes them.
void TrendFenster_klasse::TemporaerDatenListeInitialisieren(Table_class& ids)
{
    TemporaerDatenListeTerminieren();
    Table_class::Pos p = ids.GetStartPosition();
    while (p) {
        int32_t key = 0;
        void* wert = nullptr;
        ids.GetNextAssoc(p, key, wert);
        auto* rec = new (std::nothrow) GFBerechnung_klasse();
        // A failed allocation gives null here rather than an exception. GetNextAssoc has already
        // moved p on, so the loop can go on with the next exam and the trend is computed without
        // this one.
        if (!rec) {
            Velmorin_klasse::FehlerMelden(-1, "TemporaerDatenListeInitialisieren", kQuelle, 914);
            continue;
        }
        void* eintrag = rec;
        // Only a key that Add accepts keeps its record. A refused one is deleted at once, since no
        // list would own it.
        if (TemporaerDatenListe.Add(key, eintrag))
            TemporaerDatenListe.InsertOrdered(key, rec);
        else
            delete rec;
    }
}

void TrendFenster_klasse::TemporaerDatenListeTerminieren()
{
    while (!TemporaerDatenListe.IsEmpty()) {
        auto* rec = static_cast<GFBerechnung_klasse*>(TemporaerDatenListe.GetAnyEntry());
        // The key has to be saved before Remove, because CurrentKey belongs to the table and tells
        // which entry GetAnyEntry has just returned.
        const int32_t key = TemporaerDatenListe.CurrentKey;
        if (!rec)
            Velmorin_klasse::FehlerMelden(-1, "TemporaerDatenListeTerminieren", kQuelle, 954);
        // An empty entry is reported and still taken out, so the loop ends.
        TemporaerDatenListe.Remove(key);
        delete rec;
    }
}

// Returns 0 in every case. Type 0, a missing window or a window without a surface leaves the
// result at -1, which is reported but not handed to the caller.
int16_t TrendFenster_klasse::AusgabeObjektBerechnen(BildFenster_klasse* bild, int typ)
{
    int16_t ergebnis = -1;
    if (typ != 0 && bild && bild->Flaeche())
        ergebnis = VirtuelleFlaecheBerechnen(bild->Flaeche(), typ);
    if (ergebnis != 0)
        Velmorin_klasse::FehlerMelden(ergebnis, "AusgabeObjektBerechnen", kQuelle, 1112);
    return 0;
}

// Computes one object of the trend page into the surface's picture data. The steps build on each
// other: fill the exam records, cut them to common points, fit the point lines, compute the
// indices, fit the index lines, then write the texts of the type. The result is 0 on every path; a
// type that cannot be shown is marked by the picture's error code and a cleared valid flag.
int16_t TrendFenster_klasse::VirtuelleFlaecheBerechnen(VirtuelleFlaeche_klasse* flaeche, int typ)
{
    Optionen.Einlesen();
    TemporaerDatenListeInitialisieren(TrendRecordIds);
    if (!flaeche) {
        Velmorin_klasse::FehlerMelden(-6, "VirtuelleFlaecheBerechnen", kQuelle, 1187);
        return 0;
    }
    VirtuelleFlaeche_klasse& s = *flaeche;
    BildDaten& bild = s.Bild();
    bild.Zuruecksetzen();
    bild.PlotListeInitialisieren(TrendRecordIds);
    const OptionsRecord& optionen = Optionen.Daten;
    const int verlustVarianz = optionen.Int32At(OptionsRecord::Offset::OctopusStyleIndices);
    const int vorzeichen = static_cast<int8_t>(optionen.ByteAt(OptionsRecord::Offset::DefectValueSign));

    // Every drawing setting gets a starting value, so a surface that showed another type before
    // keeps nothing of it. The branches below then change only what their type needs.
    s.ZeichenArt = 0;
    s.ZeichenUnterArt = 0;
    s.DruckVariante = 0;
    s.KleineAbweichungAlsZeichen = 0;
    s.DifferenzModus = 0;
    s.EineDezimale = 0;
    s.ZweiWerte = 0;
    s.SignifikanzLegende = 0;
    s.ZahlenUnterdruecken = 0;
    s.PlusZeichen = 0;
    s.TrendSymbol = 0;
    s.Farbig = 1;
    s.GruenStufenGetrennt = Schalter50189;
    s.ZuverlaessigkeitZeigen = Anzeigeoption;
    s.VorzeichenUmkehren = vorzeichen;
    s.ObjektTyp = typ;
    s.Optionen = &Optionen.Daten;

    // Every exit after this point goes through here. It runs last because the branches set Farbig
    // to 1, which a monochrome print has to override.
    auto schluss = [&]() {
        if (s.AusgabeMedium == 2 && DruckMonochrom) {
            s.Farbig = 0;
            s.DruckVariante = 1;
        }
        return int16_t(0);
    };

    // The count object needs no exam data and so ends before the check for two exams. With 8 exams
    // in all, 2 excluded and 1 doubtful the text is "6 / 8 (? 1)".
    if (typ == 30) {
        String_class text =
            String_class(AnzahlGesamt - AnzahlAusgeschlossen) + " / " + String_class(AnzahlGesamt);
        if (AnzahlFraglich > 0)
            text += " (? " + String_class(AnzahlFraglich) + ")";
        BildTextAusgabe& t = *bild.TextAusgabe();
        // This branch returns before the instrument check further down, so it shows PerimeterMix
        // as it was left earlier.
        if (PerimeterMix) {
            t.Text = text + "\n ! Perimeter-MIX ! #RED#";
            t.Schrifthoehe = 45.0f;
        } else {
            t.Text = text;
            t.Schrifthoehe = AnzahlGesamt < 100 ? 70.0f : 55.0f;
        }
        s.ZeichenArt = 7;
        t.Reserveflag = 1;
        *bild.BerechnetFlag() = 1;
        *bild.GueltigFlag() = 1;
        Status(bild, 0);
        return schluss();
    }

    const auto exams = Untersuchungen(TemporaerDatenListe);
    const int n = static_cast<int>(exams.size());
    // The code below takes the first, second and last exam without further checks, so two exams
    // are the least it can work with. Fewer give error code 6 and an invalid picture.
    if (n < 2) {
        *bild.BerechnetFlag() = 1;
        *bild.GueltigFlag() = 0;
        Status(bild, 6);
        return schluss();
    }

    for (const auto& [key, rec] : exams) {
        auto* daten = static_cast<GFDaten_klasse*>(GFDatenListe.GetAt(key));
        // An exam without loaded data is reported and its record marked as not calculated; the
        // other exams are still filled.
        if (!daten) {
            *rec->BerechnetFlag() = 0;
            Velmorin_klasse::FehlerMelden(-4, "VirtuelleFlaecheBerechnen", kQuelle, 1289);
            continue;
        }
        fill_calculation_header(*daten, *rec);
        fill_points_kind2(*daten, *rec, 0);
    }
    // Has to wait until all records are filled. The point loop below reads the same index i in
    // every exam and relies on it meaning the same test position.
    const int punkte = reduce_to_common_points(TemporaerDatenListe);

    GFBerechnung_klasse& erste = *exams.front().second;
    GFBerechnung_klasse& zweite = *exams[1].second;
    GFBerechnung_klasse& letzte = *exams.back().second;
    const int familie = GeraeteFamilie(erste.Untersuchung()->Kennung.instrumentType);
    // Each exam is compared with the first by instrument family, not by exact type. The flag is
    // only raised here and not lowered, so it outlasts this call.
    for (const auto& e : exams)
        if (GeraeteFamilie(e.second->Untersuchung()->Kennung.instrumentType) != familie)
            PerimeterMix = 1;

    // The picture starts as a copy of the last exam's data. This must come before the point loop,
    // which writes the trend values over the plot entries.
    BildDatenAusBerechnungFuellen(&letzte, bild);
    const double alterErstes = Alter(erste);
    const double alterLetztes = Alter(letzte);

    int bewertet = 0, steigend = 0, fallend = 0;
    if (Punktweise(typ)) {
        bool ohneStreuung = false;
        std::vector<float> alter, werte;
        for (const auto& e : exams)
            alter.push_back(Alter(*e.second));
        for (int i = 0; i < punkte; ++i) {
            werte.clear();
            for (const auto& e : exams)
                werte.push_back(e.second->Punkt(static_cast<int16_t>(i))->Wert);
            const TrendLinie l = PunktTrend(alter, werte, typ);
            ohneStreuung = ohneStreuung || l.ohneStreuung;
            // Start and end are stored before the check for a line, so a point that could not be
            // fitted carries the default 105 in both, the mark for no line.
            BildPunkt& p = *bild.PlotEintrag(static_cast<int16_t>(i));
            p.Werte[0] = static_cast<float>(l.start);
            p.Werte[1] = static_cast<float>(l.ende);
            if (!l.linie)
                continue;
            p.Wahrscheinlichkeit = l.punktSignifikanz;
            if (typ == 16 || typ == 17 || typ == 18 || typ == 19)
                p.Werte[2] = l.marke;
            // A point with a line counts as assessed; the sign of its significance gives the
            // direction. A value of 93 adds to the rising points, -91 to the falling ones, and 85
            // to neither.
            ++bewertet;
            if (p.Wahrscheinlichkeit >= 90.0f)
                ++steigend;
            if (p.Wahrscheinlichkeit <= -90.0f)
                ++fallend;
        }
        // The symbols depend on the probabilities, so they are set only after the loop has written
        // them for all points.
        if (typ == 11 || typ == 12)
            bild.WahrscheinlichkeitsSymboleSetzen();
        // The parameter werte hides the vector of the same name; here it is the number for
        // ZeichenUnterArt.
        auto setzen = [&](int art, int werte, int s3, int zwei, int s5, int s7, int s8) {
            s.ZeichenArt = art;
            s.ZeichenUnterArt = werte;
            s.Farbig = 1;
            s.DifferenzModus = s3;
            s.ZweiWerte = zwei;
            s.SignifikanzLegende = s5;
            s.PlusZeichen = s7;
            s.TrendSymbol = s8;
        };
        switch (typ) {
            case 11:
                setzen(1, 2, 1, 1, 1, 0, 0);
                break;
            case 12:
                setzen(1, 2, 1, 1, 1, 1, 1);
                break;
            case 16:
            case 19:
                setzen(2, 2, 1, 0, 0, 0, 0);
                break;
            case 17:
                setzen(3, 2, 1, 0, 0, 1, 0);
                bild.AbweichungsStufenSetzen();
                break;
            case 18:
                setzen(4, 2, 1, 1, 0, 1, 1);
                bild.AbweichungsStufenSetzen();
                break;
            default:
                break;
        }
        // The later check wins: if all exams share one age, no point gets a line and code 7 is set
        // first, but code 8 replaces it and names the actual cause.
        if (bewertet == 0)
            Status(bild, 7);
        if (ohneStreuung)
            Status(bild, 8);
        if (*bild.Fehlercode() != 0)
            *bild.GueltigFlag() = 0;
    }

    int rangAnzahl = 0;
    for (const auto& [key, rec] : exams) {
        // Excluded points are taken out only now, after the point lines, so those lines still
        // cover them while ranks, fluctuation and global indices do not.
        remove_excluded_points(*rec);
        if (calculate_rank_of_points(*rec) > 0)
            ++rangAnzahl;
        auto* daten = static_cast<GFDaten_klasse*>(GFDatenListe.GetAt(key));
        if (daten)
            calculate_short_term_fluctuation(*daten, *rec);
        calculate_global_indices(*rec, 0);
        if (auto* roh = static_cast<GFRohBlock*>(Selektion.GetAt(key))) {
            const GFErgebnisTeil_klasse& e = rec->Untersuchung()->Ergebnis;
            // Each rate is divided by its limit, 20, 40 or 33 percent, and reaching one limit is
            // enough. False negatives of 40 percent give 40 / 40 = 1.0, so the exam is marked 1
            // even if the other two rates are 0.
            const bool unzuverlaessig = e.falsePositives.Prozent / 20.0 >= 1.0 ||
                                        e.falseNegatives.Prozent / 40.0 >= 1.0 ||
                                        e.fixationLosses.Prozent / 33.0 >= 1.0;
            rohblock::SchreibI16(roh->data(), kZuverlaessigkeit, unzuverlaessig ? 1 : 0);
        }
    }

    // Every row starts without a line, so nothing unwritten is ever read.
    IndexTrends trends;
    for (IndexTrendEintrag& e : trends)
        e = {kFehlt, kFehlt, 0.0f, 0.0f, 0.0f};
    int indexZeilen = 0;
    for (int k = 0; k < 20; ++k) {
        // Position 11 holds a value but gets no trend line; 17 and 18 have no value to fit. Their
        // rows keep the starting entries.
        if (k == 11 || k == 17 || k == 18)
            continue;
        // One exam without the index drops the whole line. IndexTrend fits every value it is
        // given, so a kFehlt among them would be taken for a measurement.
        bool fehlt = false;
        for (const auto& e : exams)
            if (!GFBerechnung_klasse::Verfuegbar(IndexWert(*e.second->Indizes(), k)))
                fehlt = true;
        if (fehlt)
            continue;
        std::vector<float> alter, werte;
        for (const auto& e : exams) {
            alter.push_back(Alter(*e.second));
            werte.push_back(IndexWert(*e.second->Indizes(), k));
        }
        const TrendLinie l = IndexTrend(alter, werte);
        if (!l.linie)
            continue;
        IndexTrendEintrag& zeile = trends[static_cast<std::size_t>(k)];
        zeile.Start = static_cast<float>(l.start);
        zeile.Ende = static_cast<float>(l.ende);
        zeile.Regression1 = static_cast<float>(l.r);
        zeile.Regression2 = static_cast<float>(l.r2);
        zeile.Signifikanz = l.signifikanz;
        ++indexZeilen;
        // Position 12 is the MD, whose line is the yardstick for the learning effect. The rule is
        // applied only from six exams on, so that the first two do not dominate the line they are
        // measured against.
        if (k == 12 && n >= 6 && AktualisierenFlag && !NurEingeschlossene) {
            const float md1 = erste.Indizes()->MD, md2 = zweite.Indizes()->MD;
            const auto [l1, l2] = LernEffekt(md1, md2, l.a + l.b * Alter(erste), l.a + l.b * Alter(zweite));
            const std::pair<int32_t, int> flags[2] = {{exams[0].first, l1}, {exams[1].first, l2}};
            // Both copies of the status are written, in the loaded exam data and in the temporary
            // record. A flag of 0 is written too and so clears an earlier 1. The keys come from
            // the temporary list, so its lookup finds a record.
            for (const auto& [key, flag] : flags) {
                if (auto* daten = static_cast<GFDaten_klasse*>(GFDatenListe.GetAt(key)))
                    *daten->Status() = flag;
                *static_cast<GFBerechnung_klasse*>(TemporaerDatenListe.GetAt(key))->Untersuchungsstatus() =
                    flag;
            }
        }
    }

    // Two exams still give a line, but no significance summary is made from it; a fixed text and
    // value take its place.
    if (n < 3) {
        bild.Beschriftung.LoadText(kTextZuWenige);
        bild.Beschriftungswert = -95.0f;
    } else {
        String_class zusammenfassung;
        text_indices_significance(erste, trends, verlustVarianz, vorzeichen, zusammenfassung,
                                  alterLetztes - alterErstes, s.AusgabeMedium == 2 ? 1 : 0);
        bild.Beschriftung = zusammenfassung;
        const IndexTrendEintrag& md = trends[12];
        const IndexTrendEintrag& fd = trends[19];
        const bool mdLinie = md.Start != kFehlt, fdLinie = fd.Start != kFehlt;
        // The sign of the MD significance decides the direction and the stronger value in that
        // direction is taken: MD 92 with FD 97 gives 97, MD -80 with FD -96 gives -96. With only
        // one of the two lines its own value counts, with none 0.
        float gesamt = 0.0f;
        if (mdLinie && fdLinie)
            gesamt = md.Signifikanz > 0 ? std::max(md.Signifikanz, fd.Signifikanz)
                                        : std::min(md.Signifikanz, fd.Signifikanz);
        else if (mdLinie || fdLinie)
            gesamt = mdLinie ? md.Signifikanz : fd.Signifikanz;
        bild.Beschriftungswert = gesamt;
    }

    // Shared by types 27 and 29. Code 6 is set after 7 and replaces it when both apply. The head
    // of the first exam's record is taken over only when no error stands, including one from the
    // point lines.
    auto indexTrend = [&]() {
        s.ZeichenArt = 7;
        s.ZeichenUnterArt = 2;
        s.DifferenzModus = 1;
        s.Farbig = 1;
        if (punkte < 1)
            Status(bild, 7);
        if (n < 3 || indexZeilen < 1)
            Status(bild, 6);
        if (*bild.Fehlercode() != 0)
            *bild.GueltigFlag() = 0;
        else
            BildDatenKopfFuellen(erste, bild);
    };
    // Types 11, 12, 16, 17 and 18 are complete by now and fall to the default branch.
    switch (typ) {
        case 19:
            if (n < 3)
                Status(bild, 6);
            if (*bild.Fehlercode() != 0)
                *bild.GueltigFlag() = 0;
            break;
        case 27:
            if (n <= 2) {
                Status(bild, 6);
                *bild.GueltigFlag() = 0;
                break;
            }
            *erste.AnzeigeFlag() = PerimeterMix;
            // The texts are written into the first exam's record, and indexTrend then brings its
            // head into the picture. Calling it earlier would leave them out. The text types
            // further down follow the same order.
            text_intellitext(erste, trends, verlustVarianz, vorzeichen, alterLetztes - alterErstes,
                             static_cast<int16_t>(AnzahlGesamt), static_cast<int16_t>(AnzahlAusgeschlossen),
                             static_cast<int16_t>(AnzahlFraglich), static_cast<int16_t>(AnzahlGut));
            text_trend_point_summary(erste, static_cast<int16_t>(steigend), static_cast<int16_t>(fallend),
                                     static_cast<int16_t>(bewertet), 0);
            indexTrend();
            break;
        case 29:
            indexTrend();
            break;
        case 32:
        case 33:
        case 34: {
            // The reference value of each index is the significance of its trend line; an index
            // without a line gives 0.
            IndexBezugstabelle bezug{};
            for (std::size_t k = 0; k < bezug.size(); ++k)
                bezug[k].Bezugswert = trends[k].Signifikanz;
            BildDatenListeFuellen(TemporaerDatenListe, bezug, bild);
            s.ZeichenArt = typ == 32 ? 9 : (typ == 33 ? 10 : 12);
            s.Farbig = 1;
            // A rank picture needs at least two exams for which ranks could be calculated.
            if (rangAnzahl < 2)
                Status(bild, 6);
            if (*bild.Fehlercode() != 0)
                *bild.GueltigFlag() = 0;
            break;
        }
        case 35: {
            String_class titel;
            titel.LoadText(kTextTrend);
            String_class auge;
            auge.SetEyeText(erste.Untersuchung()->Auge, -1, 1, 0);
            text_page_header(erste, titel + " - " + auge);
            BildDatenKopfFuellen(erste, bild);
            s.ZeichenArt = 7;
            break;
        }
        case 36:
            text_footer_maker(erste);
            BildDatenKopfFuellen(erste, bild);
            s.ZeichenArt = 7;
            break;
        case 37:
            AdressblockFuellen(erste, Optionen);
            BildDatenKopfFuellen(erste, bild);
            s.ZeichenArt = 7;
            break;
        case 39:
            s.ZeichenArt = 13;
            break;
        case 41:
            text_patient_id(erste);
            BildDatenKopfFuellen(erste, bild);
            s.ZeichenArt = 7;
            break;
        case 42:
            text_trend_exam_list(TemporaerDatenListe, erste);
            BildDatenKopfFuellen(erste, bild);
            s.ZeichenArt = 7;
            break;
        case 44:
            text_horizontal_line(erste);
            BildDatenKopfFuellen(erste, bild);
            s.ZeichenArt = 7;
            break;
        default:
            break;
    }
    return schluss();
}
