/*
 * Computes the picture of a two-eye object from one even and one odd exam.
 * ZweiAugenObjektBerechnen rebuilds the temporary table, fills its two records, cuts them to their
 * common points and turns each pair of values into one picture point. The table holds plain
 * pointers to records it owns, so it has to be emptied through TemporaerDatenListeTerminieren
 * before it goes away. Which record belongs to which exam rests on the table's walk order.
 */
#include "displays/rightleft/RightLeftPair.h"

#include <algorithm>
#include <vector>

#include "core/Table.h"
#include "core/Velmorin.h"
#include "drawing/Surface.h"
#include "visualfield/Calculation.h"
#include "visualfield/CalculationFill.h"
#include "visualfield/ExamData.h"
#include "visualfield/PictureFill.h"

namespace displays {

namespace {

constexpr const char* kQuelle = "RLFen";
constexpr int16_t kZeileInitialisieren = 1212;
constexpr int16_t kZeileTerminieren = 1240;

// The records of the list in its walk order.
std::vector<GFBerechnung_klasse*> RecordsInWalkOrder(Table_class& liste)
{
    // Null values are left out, so the result can be shorter than the table; the caller tests its
    // size.
    std::vector<GFBerechnung_klasse*> records;
    Table_class::Pos pos = liste.GetStartPosition();
    while (pos) {
        int32_t key = 0;
        void* value = nullptr;
        liste.GetNextAssoc(pos, key, value);
        if (value)
            records.push_back(static_cast<GFBerechnung_klasse*>(value));
    }
    return records;
}

}  // namespace

bool IstZweiAugenObjekt(int typ)
{
    return typ == kKongruenz || typ == kKongruenzGespiegelt || typ == kBinokular;
}

GFDaten_klasse* ExamMitParitaet(Table_class& exams, int ungerade)
{
    // The entries are collected and sorted by key because the table's walk order is not the key
    // order. The parity comes from SatzNummer, not from the key: with numbers 5 and 4 under keys 0
    // and 1, ungerade 0 gives the exam of key 1.
    std::vector<std::pair<int32_t, GFDaten_klasse*>> liste;
    Table_class::Pos pos = exams.GetStartPosition();
    while (pos) {
        int32_t key = 0;
        void* value = nullptr;
        exams.GetNextAssoc(pos, key, value);
        if (value)
            liste.emplace_back(key, static_cast<GFDaten_klasse*>(value));
    }
    std::sort(liste.begin(), liste.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const int32_t rest = ungerade ? 1 : 0;
    for (const auto& [key, exam] : liste)
        if ((*exam->SatzNummer() & 1) == rest)
            return exam;
    return nullptr;
}

void TemporaerDatenListeTerminieren(Table_class& liste)
{
    while (!liste.IsEmpty()) {
        // Each round starts again from the beginning, so no position is used after a Remove has
        // changed the table.
        Table_class::Pos pos = liste.GetStartPosition();
        int32_t key = 0;
        void* value = nullptr;
        liste.GetNextAssoc(pos, key, value);
        // An entry without a record is reported and still removed, so the loop ends.
        if (!value)
            Velmorin_klasse::FehlerMelden(-1, "TemporaerDatenListeTerminieren", kQuelle, kZeileTerminieren);
        // Removed before the delete, so the table never holds a pointer to a deleted record.
        liste.Remove(key);
        delete static_cast<GFBerechnung_klasse*>(value);
    }
}

void TemporaerDatenListeInitialisieren(Table_class& liste)
{
    TemporaerDatenListeTerminieren(liste);
    for (int32_t key = 0; key < 2; ++key) {
        auto* record = new (std::nothrow) GFBerechnung_klasse;
        if (!record) {
            Velmorin_klasse::FehlerMelden(-1, "TemporaerDatenListeInitialisieren", kQuelle,
                                          kZeileInitialisieren);
            // A failed allocation does not stop the other key; the table then holds fewer than two
            // records, which ends in kStatusAugeFehlt.
            continue;
        }
        void* value = record;
        liste.Add(key, value);
    }
}

int32_t ZweiAugenObjektBerechnen(Table_class& exams, Table_class& temporaer, VirtuelleFlaeche_klasse& flaeche,
                                 int typ, int zweitesBild)
{
    BildDaten& bild = flaeche.Bild();
    TemporaerDatenListeInitialisieren(temporaer);
    const std::vector<GFBerechnung_klasse*> records = RecordsInWalkOrder(temporaer);

    // The even exam into the first record, the odd one into the second.
    for (std::size_t i = 0; i < records.size() && i < 2; ++i) {
        // The loop index doubles as the parity: 0 asks for the even exam, 1 for the odd one.
        GFDaten_klasse* exam = ExamMitParitaet(exams, static_cast<int>(i));
        if (!exam) {
            *bild.Fehlercode() = kStatusAugeFehlt;
            return kStatusAugeFehlt;
        }
        GFBerechnung_klasse& rec = *records[i];
        fill_calculation_header(*exam, rec);
        fill_points_kind2(*exam, rec, 0);
        // Has to run before the eye code is overwritten with 4 below, and before the reduction, so
        // that the common points are sought among mirrored positions.
        if (typ == kKongruenzGespiegelt && rec.Untersuchung()->Auge == 1)
            mirror_x_coordinates(rec);
        rec.Untersuchung()->Auge = 4;
    }
    // The loop above also passes with one record or none, so the count is settled here before
    // records[0] and records[1] are read.
    if (records.size() < 2) {
        *bild.Fehlercode() = kStatusAugeFehlt;
        return kStatusAugeFehlt;
    }

    const int16_t n = reduce_to_common_points(temporaer);
    if (n <= 0) {
        *bild.Fehlercode() = kStatusKeinGemeinsamerPunkt;
        return kStatusKeinGemeinsamerPunkt;
    }
    GFBerechnung_klasse& erster = *records[0];
    GFBerechnung_klasse& zweiter = *records[1];
    BildDatenAusBerechnungFuellen(&erster, bild);
    for (int16_t i = 0; i < n && i < BildDaten::kMaxPunkte; ++i) {
        // Values are paired by index, which relies on the reduction leaving the same point at the
        // same index in both records.
        const float a = erster.Punkt(i)->Wert;
        const float b = zweiter.Punkt(i)->Wert;
        BildPunkt& p = *bild.PlotEintrag(i);
        if (typ == kBinokular) {
            p.Werte[0] = b > a ? b : a;
            // Values -32 and -28 give -28 and no defect; -30 and -34 give -30, which is not above
            // the limit, so the defect is 1.
            p.Absolutdefekt = p.Werte[0] > kBinokularDefektgrenze ? 0 : 1;
        } else {
            p.Werte = {a, b, kKongruenzDritterWert};
        }
    }

    if (typ == kBinokular) {
        flaeche.ZeichenArt = zweitesBild == 1 ? 1 : 2;
        bild.AbweichungsStufenSetzen();
    } else {
        flaeche.ZeichenArt = 2;
        flaeche.DifferenzModus = 1;
        flaeche.KleineAbweichungAlsZeichen = 0;
        bild.AbweichungsStufenSetzen();
        if (zweitesBild == 1) {
            flaeche.ZeichenArt = 1;
            flaeche.PlusZeichen = 1;
            bild.DifferenzSymboleSetzen();
        }
    }
    flaeche.ZeichenUnterArt = 2;
    *bild.Geraetetyp() = 4;
    return *bild.Fehlercode();
}

}  // namespace displays
