// The single-exam display window: its choices, layouts and the life of its output objects.
#include "displays/single/SingleWindow.h"

#include <QMenu>

#include "core/OptionsRecord.h"
#include "displays/base/PictureWindow.h"
#include "drawing/Surface.h"
#include "ui/Controls.h"
#include "visualfield/ExamData.h"

namespace {

// The type at position k belongs to the window kDreiFenster[k]; type 0 hides that window.
struct Zeile {
    int auswahl;
    int typen[3];  // windows 202, 201, 204
};
// Layout 4 rows; test type 2 shows 50001 with its own row.
constexpr Zeile kDreiBilder[] = {
    {50000, {1, 13, 26}},  {50001, {2, 14, 26}},  {50004, {8, 26, 0}},
    {50005, {14, 31, 28}}, {50007, {20, 13, 26}}, {50009, {27, 31, 14}},
    {50020, {15, 31, 28}}, {50030, {10, 26, 0}},  {50032, {9, 26, 0}},
};
// Kept apart from kDreiBilder, which already has a row for 50001; AusgabeObjekteZuordnen
// recognises this row by its address.
constexpr Zeile kTyp2Zeile = {50001, {5, 26, 0}};

// Each type belongs to the window at the same position of its own row. The window order differs
// between rows, so the two arrays must be changed together.
struct SechsBilder {
    int auswahl;
    int fenster[6];
    int typen[6];
};
constexpr SechsBilder kSechsBilder[] = {
    {50031, {203, 206, 207, 208, 201, 204}, {13, 28, 3, 24, 7, 25}},
    {50028, {203, 206, 201, 207, 208, 204}, {14, 31, 24, 2, 28, 26}},
};

// Output-object keys: layout 4 keys 0..2, layout 5 keys 11..16.
constexpr int kDreiFenster[] = {202, 201, 204};
// The position gives the key: 203 gets 11, 206 12, 208 13, 207 14, 201 15 and 204 16. This order
// is independent of the one in kSechsBilder, which finds its windows by id.
constexpr int kSechsFenster[] = {203, 206, 208, 207, 201, 204};

}  // namespace

EinzelFenster_klasse::EinzelFenster_klasse() : CommonFormView_class(), DisplayFenster_klasse(this)
{
    AktuellesAusgabeObjekt = StartWahlLesen(OptionsRecord::Offset::FavouriteSingle);
}

int EinzelFenster_klasse::AktuelleWahl()
{
    return AktuellesAusgabeObjekt;
}

int EinzelFenster_klasse::WahlPruefen(int id)
{
    // A choice needs an entry here as well as a picture row. 50009 has only the row, so it is
    // shown just when an update with -1 keeps it.
    static constexpr int kAngenommen[] = {50000, 50001, 50003, 50004, 50005, 50006, 50007, 50008, 50010,
                                          50011, 50018, 50019, 50020, 50028, 50030, 50031, 50032};
    if (std::find(std::begin(kAngenommen), std::end(kAngenommen), id) == std::end(kAngenommen))
        return 0;
    if (UntersuchungsTyp() == 2 && id != 50001 && id != 50008 && id != 50032 && id != 50030)
        return 0;
    return id;
}

int EinzelFenster_klasse::WahlUmsetzen(int id)
{
    // The order of these tests matters. With new data and no flag the choice first becomes 50000,
    // and the test for type 2 then still turns it into 50001, so 50030 is not kept in that case.
    if (Typ3FlagEiner() == 0 && AktualisierenFlag)
        id = 50000;
    // Forgets the previous exam's test type; BildObjektBerechnen sets the mark again if the new
    // exam is of type 2.
    if (AktualisierenFlag)
        Typ2Gezeigt = 0;
    if (UntersuchungsTyp() == 2 && id != 50032 && id != 50030)
        id = 50001;
    // Each target has a picture row of its own and is not mapped again. A new case must likewise
    // name an id that AusgabeObjekteListeAktualisieren knows.
    switch (id) {
        case 50006:
            return 50000;
        case 50008:
            return 50001;
        case 50010:
        case 50011:
            return 50005;
        case 50018:
        case 50019:
            return 50031;
        default:
            return id;
    }
}

int16_t EinzelFenster_klasse::GFDatenListeCheck()
{
    return GFDatenListeHoechstens(1, kQuelle);
}

int16_t EinzelFenster_klasse::AusgabeObjekteListeAktualisieren(int auswahl)
{
    // The id is compared as passed in, before mapping: choosing 50006 while 50000 is shown runs
    // the whole update again.
    if (!AktualisierenFlag && auswahl == AktuellesAusgabeObjekt)
        return 0;
    // -1 keeps the current choice as it stands, even one the check would refuse (the start
    // choice 50009 of the options).
    auswahl = ToolBarButtonUmsetzen(auswahl == -1 ? -1 : CheckToolBarButton(auswahl));
    AktuellesAusgabeObjekt = auswahl;
    int variante = 0;
    switch (auswahl) {
        case 50000:
        case 50001:
        case 50004:
        case 50005:
        case 50007:
        case 50009:
        case 50020:
        case 50030:
        case 50032:
            variante = 4;
            break;
        case 50028:
        case 50031:
            variante = 5;
            break;
        default:
            return static_cast<int16_t>(
                Velmorin_klasse::FehlerMelden(-1, "AusgabeObjekteListeAktualisieren", kQuelle, 557));
    }
    // The comparison needs the old layout, so it comes before the assignment. Going from 50005 to
    // 50031 changes 4 to 5 and gives true; going from 50000 to 50001 stays at 4 and gives false.
    const bool geaendert = variante != Darstellungsvariante;
    Darstellungsvariante = variante;
    AusgabeObjekteVorbereiten(geaendert);
    AusgabeObjekteZuordnen();
    return AktualisierungAbschliessen(false);
}

int16_t EinzelFenster_klasse::AusgabeObjekteListeInitialisieren()
{
    // The old entries go first and every picture window is hidden; the plan below shows only its
    // own. After a change from six pictures to three, 203, 206, 207 and 208 therefore stay hidden.
    AusgabeObjekteListeTerminieren();
    PaletteEinrichten();
    for (BildFenster_klasse* bild : BildFensterListe())
        bild->hide();
    GFDaten_klasse* exam = ErsteUntersuchung();
    int16_t ergebnis = 0;
    // Without an exam the windows are still set up, only without a record number, and the error is
    // returned at the end.
    if (!exam)
        ergebnis = static_cast<int16_t>(
            Velmorin_klasse::FehlerMelden(-1, "AusgabeObjekteListeInitialisieren", kQuelle, 215));
    std::vector<std::pair<int, int>> plan;
    if (Darstellungsvariante == 4)
        for (int k = 0; k < 3; ++k)
            plan.emplace_back(k, kDreiFenster[k]);
    else if (Darstellungsvariante == 5)
        for (int k = 0; k < 6; ++k)
            plan.emplace_back(11 + k, kSechsFenster[k]);
    for (const auto& [schluessel, id] : plan) {
        BildFenster_klasse* bild = BildFensterMitId(id);
        // A window that does not exist is skipped and its key gets no entry, so code that looks up
        // a key must expect null.
        if (!bild)
            continue;
        AusgabeObjektEintragen(schluessel, bild);
        bild->Initialisieren(this, *EinzelModulForm_class::BildRechteck());
        *bild->PopupMenuId() = kPopupMenuId;
        // ToolBarBefehl later takes this number from the first surface when it sends the exam to
        // another display.
        if (exam && bild->Flaeche())
            bild->Flaeche()->ObjektNummer = *exam->SatzNummer();
        bild->show();
    }
    return ergebnis;
}

void EinzelFenster_klasse::AusgabeObjekteZuordnen()
{
    const bool typ2 = UntersuchungsTyp() == 2;
    // Holds the limits of test type 2 here as well, since this method is public and can run
    // without WahlUmsetzen before it.
    if (typ2) {
        Darstellungsvariante = 4;
        if (AktuellesAusgabeObjekt != 50004 && AktuellesAusgabeObjekt != 50032 &&
            AktuellesAusgabeObjekt != 50030)
            AktuellesAusgabeObjekt = 50001;
    }
    if (Darstellungsvariante == 4) {
        BildFenster_klasse* b204 = BildFensterMitId(204);
        if (b204)
            b204->show();
        const Zeile* zeile = nullptr;
        // A type 2 exam must not search the table for 50001, or it would get the row with types 2,
        // 14 and 26.
        if (typ2 && AktuellesAusgabeObjekt == 50001)
            zeile = &kTyp2Zeile;
        else
            for (const Zeile& z : kDreiBilder)
                if (z.auswahl == AktuellesAusgabeObjekt)
                    zeile = &z;
        if (!zeile)
            return;
        // For 50007 this puts type 20 into window 202, 13 into 201 and 26 into 204.
        for (int k = 0; k < 3; ++k)
            AusgabeObjektBerechnen(BildFensterMitId(kDreiFenster[k]), zeile->typen[k]);
        if (zeile == &kTyp2Zeile && b204)
            b204->hide();
    } else if (Darstellungsvariante == 5) {
        for (const SechsBilder& s : kSechsBilder)
            if (s.auswahl == AktuellesAusgabeObjekt)
                for (int k = 0; k < 6; ++k)
                    AusgabeObjektBerechnen(BildFensterMitId(s.fenster[k]), s.typen[k]);
    }
}

void EinzelFenster_klasse::Show()
{
    // With no new data the choice equals the current one and the call returns at once, so showing
    // the window again computes nothing. Otherwise the pictures are ready before the base shows
    // the window.
    AusgabeObjekteListeAktualisieren(AktuellesAusgabeObjekt);
    DisplayFenster_klasse::Show();
}

void EinzelFenster_klasse::LayoutBerechnen()
{
    DisplayFenster_klasse::LayoutBerechnen();
    // The pictures must have their final geometry before the buttons are placed, because
    // DreiDKnoepfePlatzieren reads it.
    BildFensterEinpassen();
    DreiDKnoepfePlatzieren();
}
