// The series display window driven the way its control drives it: a series handed over, shown
// and updated; every display type in both scroll directions, the scale rule, the display-type
// rules of screening exams and of forced updates, the events of clicks in the list (with the
// cells' indices, never addresses) and the beep of an empty selection.
//
// The grabs (pinned sizes, Liberation Sans without antialiasing, the English bundle) were
// checked by eye when they were made:
//   - the tool bar on top with the pictures of the bundle's strip 227 at 16 x 15, in the order
//     of the commands (common data, the two number types, absolute grey, grey scale, deviation
//     classes, probabilities, cumulative curve, indices; quality, the two switches; the three
//     magnifiers; printer, start-choice flag; help and context help), the three buttons that
//     open other displays hidden, the current type pressed;
//   - series-vertical (240 x 476, mode 2): tool bar on top, narrower than the bar: the bar
//     whole from its first button, a scroll bar under it for the rest; below two columns of square
//     cells, left eye on the left and right eye on the right, two rows for the two days; each
//     cell shows the grey scale of its exam with the arcuate defect (upper nasal) dark, the
//     dates as row captions, the first cell framed in red, the scroll bar on the right; "LE"
//     and "RE" whole inside their cells, no heading under the dates;
//   - series-horizontal (660 x 240, mode 1): the same four pictures running left to right, the
//     right eye on the upper line, the left eye on the lower one, the scroll bar at the bottom.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTest>
#include <algorithm>
#include <memory>
#include <vector>

#include "core/Options.h"
#include "core/OptionsRecord.h"
#include "displays/base/PictureListBox.h"
#include "displays/hosting/ApplicationEvents.h"
#include "displays/series/SeriesList.h"
#include "displays/series/SeriesWindow.h"
#include "drawing/Surface.h"
#include "platform/Beep.h"
#include "platform/ByteOrder.h"
#include "platform/LocalMessages.h"
#include "tests/displays/DisplayHost.h"
#include "tests/displays/ExamFixture.h"
#include "tests/support/TestEnv.h"
#include "ui/Bars.h"
#include "ui/Controls.h"
#include "ui/ResourceManager.h"
#include "ui/WindowSupport.h"

namespace {

using anzeigetest::ExamArt;

void StandardSetzen(int anzeigeTyp)
{
    Optionen_klasse optionen;
    optionen.Einlesen();
    optionen.Daten.SetInt32At(OptionsRecord::Offset::FavouriteSeries, anzeigeTyp);
    optionen.Setzen();
}

struct Beeps {
    Beeps()
    {
        alt = platform::SetBeepHook([this](unsigned) { ++anzahl; });
    }
    ~Beeps() { platform::SetBeepHook(alt); }
    int anzahl = 0;
    platform::BeepHook alt;
};

struct Empfaenger : QObject {
    bool event(QEvent* e) override
    {
        if (auto* n = dynamic_cast<displays::EreignisNachricht*>(e)) {
            bloecke.push_back(n->Block());
            nachrichten.push_back(n->Message());
            return true;
        }
        return QObject::event(e);
    }
    std::vector<std::vector<intptr_t>> bloecke;
    std::vector<int> nachrichten;
};

int Nachricht(const char* name)
{
    return platform::RegisterMessageName(name);
}

struct SeriesWindowTest : anzeigetest::DisplayEnvironment {
    void SetUp() override
    {
        DisplayEnvironment::SetUp();
        StandardSetzen(50006);
        // The row captions' dates in the program's own format, whatever a test before set.
        altesDatumsformat = ProgrammDatumsformat;
        ProgrammDatumsformat = 9;
    }
    void TearDown() override
    {
        ProgrammDatumsformat = altesDatumsformat;
        DisplayEnvironment::TearDown();
    }
    int32_t altesDatumsformat = 9;

    // A series of two days, both eyes: cells 0 (left) and 1 (right) of the first day, 2 and 3 of
    // the second, from the given exam kind.
    void Serie(ExamArt art = {}, int tage = 2)
    {
        bloecke.clear();
        for (int tag = 0; tag < tage; ++tag)
            for (int eye : {1, 2}) {
                ExamArt a = art;
                a.eye = eye;
                a.tag = 10 + tag;
                bloecke.push_back(anzeigetest::Exam(a));
                // The manager writes the cell into the record number.
                platform::SchreibI32(bloecke.back()->data(), rohblock::kRecordNumber,
                                     static_cast<int32_t>(bloecke.size() - 1));
            }
    }

    SerieFenster_klasse& Oeffnen()
    {
        fenster = std::make_unique<SerieFenster_klasse>();
        steuerung = std::make_unique<anzeigetest::TestSteuerung>(fenster.get());
        steuerung->Poster.Ziel = &empfaenger;
        steuerung->Poster.Kapazitaet = static_cast<int>(bloecke.size());
        fenster->Control = steuerung.get();
        std::vector<const GFRohBlock*> records;
        for (auto& b : bloecke)
            records.push_back(b.get());
        Anzeigen(*fenster, records);
        return *fenster;
    }

    VirtuelleFlaeche_klasse* Flaeche(int32_t key)
    {
        AusgabeObjekt* objekt = fenster->AusgabeObjektHolen(key);
        return objekt ? objekt->flaeche : nullptr;
    }

    QWidget* Liste() { return serienliste::Fenster(fenster->ListBox()); }

    std::vector<std::unique_ptr<GFRohBlock>> bloecke;
    std::unique_ptr<SerieFenster_klasse> fenster;
    std::unique_ptr<anzeigetest::TestSteuerung> steuerung;
    Empfaenger empfaenger;
};

TEST_F(SeriesWindowTest, EveryDisplayTypeInBothDirections)
{
    Serie();
    SerieFenster_klasse& w = Oeffnen();
    ASSERT_NE(w.ListBox(), nullptr);
    EXPECT_EQ(w.ListenArt, 1);
    EXPECT_EQ(w.AusgabeObjekteListe.GetCount(), 4);
    struct Fall {
        int anzeige, objekt, zeichenart;
    };
    const std::vector<Fall> faelle = {{50000, 1, 1},  {50001, 2, 1},  {50003, 6, 1},  {50005, 14, 2},
                                      {50006, 13, 2}, {50008, 26, 7}, {50010, 28, 7}, {50011, 31, 8},
                                      {50018, 24, 6}, {50020, 15, 3}};
    for (int modus : {1, 2}) {
        w.ListenModusSetzen(modus);
        for (const Fall& f : faelle) {
            w.AusgabeObjekteListeAktualisieren(f.anzeige);
            EXPECT_EQ(w.AnzeigeTyp, f.anzeige);
            for (int32_t k = 0; k < 4; ++k) {
                VirtuelleFlaeche_klasse* s = Flaeche(k);
                ASSERT_NE(s, nullptr);
                EXPECT_EQ(s->ObjektTyp, f.objekt) << f.anzeige << " cell " << k;
                EXPECT_EQ(s->ZeichenArt, f.zeichenart) << f.anzeige << " cell " << k;
                EXPECT_EQ(s->ObjektNummer, k);
            }
            w.grab();
        }
        EXPECT_EQ(serienliste::Modus(w.ListBox()), modus);
    }
    // The pattern only: every measured value 101.
    w.AusgabeObjekteListeAktualisieren(50003);
    BildDaten& bild = Flaeche(0)->Bild();
    ASSERT_GT(*bild.Punktanzahl(), 0);
    for (int16_t i = 0; i < *bild.Punktanzahl(); ++i)
        EXPECT_EQ(bild.PlotEintrag(i)->Werte[0], 101.0f) << i;
}

// The picture list once drawn asks for no further paint, in either direction (it used to ask
// for one at the end of each paint and so kept a core busy while nothing happened).
TEST_F(SeriesWindowTest, AtRestNothingIsPainted)
{
    Serie({}, 4);
    SerieFenster_klasse& w = Oeffnen();
    for (int modus : {1, 2}) {
        w.ListenModusSetzen(modus);
        EXPECT_EQ(anzeigetest::PaintsAtRest(), 0) << modus;
    }
}

TEST_F(SeriesWindowTest, ObjectTypesOnScreenAndOnPaper)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    ExamArt screening;
    screening.testType = 2;
    Serie(screening, 1);
    SerieFenster_klasse& w = Oeffnen();
    VirtuelleFlaeche_klasse seite(nullptr, 8);
    // Screening exams: object type asked for -> type computed, screen and printer page.
    struct Fall {
        int typ, bildschirm, papier;
    };
    for (const Fall& f :
         {Fall{1, 5, 5}, Fall{2, 5, 5}, Fall{7, 7, 0}, Fall{13, 5, 0}, Fall{14, 5, 0}, Fall{15, 5, 0},
          Fall{24, 5, 0}, Fall{25, 25, 0}, Fall{28, 5, 0}, Fall{31, 5, 0}, Fall{26, 26, 26}}) {
        for (int medium : {1, 2}) {
            seite.AusgabeMedium = medium;
            EXPECT_EQ(w.VirtuelleFlaecheBerechnen(0, &seite, f.typ), 0);
            EXPECT_EQ(seite.ObjektTyp, medium == 1 ? f.bildschirm : f.papier)
                << f.typ << " medium " << medium;
        }
    }
    // Type 0 draws nothing; a type the series does not compute neither.
    seite.AusgabeMedium = 2;
    w.VirtuelleFlaecheBerechnen(0, &seite, 13);
    EXPECT_EQ(seite.ZeichenArt, 0);
    seite.AusgabeMedium = 1;
    for (int typ : {9, 20, 42}) {
        w.VirtuelleFlaecheBerechnen(0, &seite, typ);
        EXPECT_EQ(seite.ZeichenArt, 0) << typ;
    }
    // A key without exam data keeps the picture and applies only the final switches.
    w.VirtuelleFlaecheBerechnen(0, &seite, 26);
    EXPECT_EQ(seite.ZeichenArt, 7);
    w.Schalter50188 = 0;
    w.Schalter50189 = 0;
    EXPECT_EQ(w.VirtuelleFlaecheBerechnen(17, &seite, 2), 0);
    EXPECT_EQ(seite.ZeichenArt, 7);
    EXPECT_EQ(seite.ObjektTyp, 26);
    EXPECT_EQ(seite.KleineAbweichungAlsZeichen, 0);
    EXPECT_EQ(seite.GruenStufenGetrennt, 0);
    // Monochrome printing.
    seite.AusgabeMedium = 2;
    w.DruckMonochrom = 1;
    w.VirtuelleFlaecheBerechnen(0, &seite, 26);
    EXPECT_EQ(seite.Farbig, 0);
    EXPECT_EQ(seite.DruckVariante, 1);
}

TEST_F(SeriesWindowTest, LayoutOfBothModes)
{
    Serie();
    SerieFenster_klasse& w = Oeffnen();
    w.resize(300, 400);
    // Narrower than its tool bar: the bar's strip carries a scroll bar below the bar.
    const int hT = w.ToolBarStreifen()->height();
    ASSERT_GT(hT, w.ToolBar()->height());
    const QSize b1 = w.ScrollLeiste1->size();
    const QSize b2 = w.ScrollLeiste2->size();

    serienliste::ModusSetzen(w.ListBox(), 1);
    w.LayoutBerechnen();
    EXPECT_EQ(w.ScrollLeiste1->geometry(), QRect(0, 400 - b1.height(), 300, b1.height()));
    EXPECT_EQ(Liste()->geometry(), QRect(0, hT, 302, 400 - hT - b1.height() + 2));

    serienliste::ModusSetzen(w.ListBox(), 2);
    w.LayoutBerechnen();
    const int breite = 300 - b2.width() + 6;
    const int hoehe = 400 - b1.height() + 6;
    EXPECT_EQ(w.ScrollLeiste2->geometry(), QRect(breite - b2.width(), hT, b2.width(), hoehe - hT));
    EXPECT_EQ(Liste()->geometry(), QRect(0, hT, breite - b2.width() + 2, hoehe - hT + 2));
}

// Tiled one above the other (a wide, low window, 1440 x 280): the columns of the vertical mode
// hold whole pictures, as high as the list and no higher.
TEST_F(SeriesWindowTest, AWideLowWindowShowsWholePictures)
{
    Serie();
    SerieFenster_klasse& w = Oeffnen();
    serienliste::ModusSetzen(w.ListBox(), 2);
    w.resize(1440, 280);
    w.LayoutBerechnen();
    QCoreApplication::processEvents();
    const QRect liste = Liste()->rect();
    const QRect bild = w.ListBox()->BildRechteck(QPoint(0, 0));
    EXPECT_GT(bild.height(), 0);
    EXPECT_LE(bild.bottom(), liste.bottom());
    EXPECT_LE(w.ListBox()->ZellenRechteck(QPoint(1, 0)).right(), liste.right());
}

TEST_F(SeriesWindowTest, ScaleRule)
{
    struct Fall {
        int radius1, radius0, massstab;
    };
    for (const Fall& f : {Fall{8, 25, 25}, Fall{40, 25, 40}, Fall{8, 45, 45}, Fall{12, 25, 25},
                          Fall{12, 45, 30}, Fall{0, 0, 0}})
        EXPECT_EQ(SerienMassstab(f.radius1, f.radius0), f.massstab) << f.radius1 << "/" << f.radius0;

    // The fixture's 30-degree fields give 30 after an update.
    Serie();
    SerieFenster_klasse& w = Oeffnen();
    EXPECT_EQ(w.MassStab, SerienMassstab(w.RadiusMaxInAllenFlaechen(1), w.RadiusMaxInAllenFlaechen(0)));
    EXPECT_GE(w.MassStab, 27);
    // Only the overview keeps recomputing the scale.
    EXPECT_EQ(w.Modus, 0);
}

TEST_F(SeriesWindowTest, ClicksPostTheirEventsWithCellIndices)
{
    Serie();
    SerieFenster_klasse& w = Oeffnen();
    w.resize(240, 476);
    w.show();
    serienliste::ModusSetzen(w.ListBox(), 2);
    w.LayoutBerechnen();
    w.grab();
    // The new list posts the second-window event once, with the first cell.
    ASSERT_EQ(empfaenger.bloecke.size(), 0u);
    QCoreApplication::sendPostedEvents(&empfaenger);
    empfaenger.bloecke.clear();
    empfaenger.nachrichten.clear();

    const int zelle = Liste()->width() / 2;
    const QPoint rechts(zelle + zelle / 2, zelle / 2);
    const QPoint links(zelle / 2, zelle + zelle / 2);
    auto senden = [this](QEvent::Type art, QPoint p, Qt::KeyboardModifiers tasten) {
        QMouseEvent e(art, p, Liste()->mapToGlobal(p), Qt::LeftButton,
                      art == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, tasten);
        QApplication::sendEvent(Liste(), &e);
    };
    auto klick = [&](QPoint p, Qt::KeyboardModifiers tasten) {
        senden(QEvent::MouseButtonPress, p, tasten);
        senden(QEvent::MouseButtonRelease, p, tasten);
    };
    klick(rechts, Qt::NoModifier);
    klick(links, Qt::NoModifier);
    senden(QEvent::MouseButtonDblClick, links, Qt::NoModifier);
    klick(rechts, Qt::ShiftModifier);
    klick(links, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents(&empfaenger);

    std::vector<int> ids;
    for (std::size_t i = 0; i < empfaenger.nachrichten.size(); ++i) {
        // Every entry is a cell index of the series, never an address.
        for (std::size_t j = 1; j < empfaenger.bloecke[i].size(); ++j) {
            EXPECT_GE(empfaenger.bloecke[i][j], 0);
            EXPECT_LT(empfaenger.bloecke[i][j], 4);
        }
        ids.push_back(empfaenger.nachrichten[i]);
    }
    const int waehlen = Nachricht("Velmorin event: Select series");
    const int einzel = Nachricht("Velmorin event: Display single");
    const int paar = Nachricht("Velmorin event: Display OD/OS");
    const int trend = Nachricht("Velmorin event: Display Trend");
    EXPECT_NE(std::find(ids.begin(), ids.end(), waehlen), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), einzel), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), paar), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), trend), ids.end());
    // The plain click names the right eye of the first day, cell 1.
    ASSERT_FALSE(empfaenger.bloecke.empty());
    EXPECT_EQ(empfaenger.bloecke[0], (std::vector<intptr_t>{1, 1}));

    // The tool bar's commands post the same events with the current selection.
    empfaenger.bloecke.clear();
    empfaenger.nachrichten.clear();
    w.ListenTabelle.RemoveAll();
    void* wert = Flaeche(3);
    w.ListenTabelle.Add(3, wert);
    w.ToolBarBefehl(32836);
    QCoreApplication::sendPostedEvents(&empfaenger);
    ASSERT_EQ(empfaenger.bloecke.size(), 1u);
    EXPECT_EQ(empfaenger.bloecke[0], (std::vector<intptr_t>{1, 3}));
    EXPECT_EQ(empfaenger.nachrichten[0], paar);

    // A right click in the list opens the pop-up menu and posts nothing.
    for (QEvent::Type art : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(art, links, Liste()->mapToGlobal(links), Qt::RightButton,
                      art == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Liste(), &e);
    }
    EXPECT_TRUE(w.PopupMenu()->isVisible());
    w.PopupMenu()->hide();
    QCoreApplication::sendPostedEvents(&empfaenger);
    EXPECT_EQ(empfaenger.bloecke.size(), 1u);
}

TEST_F(SeriesWindowTest, AnEmptySelectionBeepsAndPostsNothing)
{
    Serie();
    SerieFenster_klasse& w = Oeffnen();
    QCoreApplication::sendPostedEvents(&empfaenger);
    empfaenger.bloecke.clear();
    w.ListenTabelle.RemoveAll();
    Beeps beeps;
    for (int id : {32835, 32836, 32837})
        w.ToolBarBefehl(id);
    EXPECT_EQ(beeps.anzahl, 3);
    // Command 0 (a greyed button) beeps too; Show without a rebuild beeps.
    w.ToolBarBefehl(0);
    EXPECT_EQ(beeps.anzahl, 4);
    // The first Show after the rebuild of the update posts nothing (nothing selected), the
    // next one beeps.
    w.Show();
    EXPECT_EQ(beeps.anzahl, 4);
    w.Show();
    EXPECT_EQ(beeps.anzahl, 5);
    QCoreApplication::sendPostedEvents(&empfaenger);
    EXPECT_TRUE(empfaenger.bloecke.empty());
}

TEST_F(SeriesWindowTest, DisplayTypeRules)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    // Screening exams: only the numbers and the overview; grey buttons indeterminate.
    ExamArt screening;
    screening.testType = 2;
    Serie(screening, 1);
    SerieFenster_klasse& w = Oeffnen();
    EXPECT_EQ(w.AnzeigeTyp, 50001);
    for (int verlangt : {50000, 50005, 50006, 50010, 50011, 50018, 50020})
        EXPECT_EQ(w.ToolBarButtonUmsetzen(w.CheckToolBarButton(verlangt)), 50001) << verlangt;
    EXPECT_EQ(w.ToolBarButtonUmsetzen(w.CheckToolBarButton(50008)), 50008);
    for (int knopf : {50000, 50006, 50005, 50020, 50018, 50011, 50010})
        EXPECT_EQ(w.ToolBar()->GetButtonState(knopf) & 16, 16) << knopf;
    w.PopupMenuAktualisieren(w.PopupMenu());
    for (QAction* a : w.PopupMenu()->actions())
        EXPECT_EQ(a->isEnabled(), a->data().toInt() == 50001 || a->data().toInt() == 50008)
            << a->data().toInt();
    // Screening pictures show the defect classes (type 5) on screen.
    EXPECT_EQ(Flaeche(0)->ObjektTyp, 5);

    // Without a type-3 flag an update forces the grey values and remembers it; data with the
    // flag bring the default back.
    StandardSetzen(50010);
    Serie();
    SerieFenster_klasse& v = Oeffnen();
    EXPECT_EQ(v.AnzeigeTyp, 50006);
    EXPECT_EQ(v.TypErzwungen, 1);
    ExamArt mitFlag;
    mitFlag.testType = 3;
    mitFlag.typ3Flag = 1;
    Serie(mitFlag);
    std::vector<const GFRohBlock*> records;
    for (auto& b : bloecke)
        records.push_back(b.get());
    v.SetData(records);
    v.AktualisierenFlag = 1;
    v.AusgabeObjekteListeAktualisieren(-1);
    EXPECT_EQ(v.AnzeigeTyp, 50010);
    EXPECT_EQ(v.TypErzwungen, 0);

    // A request for the current type without an update recomputes nothing.
    Flaeche(0)->ObjektTyp = 999;
    v.AusgabeObjekteListeAktualisieren(50010);
    EXPECT_EQ(Flaeche(0)->ObjektTyp, 999);
    // A type the series does not draw is refused and kept.
    EXPECT_EQ(v.AusgabeObjekteListeAktualisieren(50007), -1);
}

TEST_F(SeriesWindowTest, KeysByLanguage)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 63300);
    Serie();
    SerieFenster_klasse& w = Oeffnen();
    auto taste = [&w](int k, int ctrl = 0) {
        TastenEreignis t;
        t.key = static_cast<uint8_t>(k);
        t.ctrl = ctrl;
        w.TasteGedrueckt(t);
        return w.AnzeigeTyp;
    };
    EXPECT_EQ(taste('R'), 50000);
    EXPECT_EQ(taste('C'), 50005);
    EXPECT_EQ(taste('W'), 50005);  // English: W does nothing
    EXPECT_EQ(taste('P'), 50018);
    EXPECT_EQ(taste('B'), 50011);
    EXPECT_EQ(taste('A'), 50008);
    EXPECT_EQ(taste(0x6B), 50020);
    EXPECT_EQ(taste(0x7B), 50020);  // F12 without Ctrl does nothing
    ProgrammSprache = 1031;
    EXPECT_EQ(taste('D'), 50001);
    EXPECT_EQ(taste('C'), 50001);  // German: C does nothing
    EXPECT_EQ(taste('W'), 50018);
    EXPECT_EQ(taste('K'), 50011);
    ProgrammSprache = 9;
    EXPECT_EQ(taste(0x7B, 1), 50003);
    EXPECT_EQ(Flaeche(0)->ObjektTyp, 6);
}

// H (the single display's 3-D picture) is no display type here and must not reach the update.
TEST_F(SeriesWindowTest, TheRelief3DKeyIsNotTheSeries)
{
    Serie();
    SerieFenster_klasse& w = Oeffnen();
    TastenEreignis t;
    t.key = 'H';
    w.TasteGedrueckt(t);
    EXPECT_EQ(w.AnzeigeTyp, 50006);
}

// The strip holds one picture for each button (a strip out of step with the commands would put
// wrong pictures on the buttons), and every button shows its picture.
TEST_F(SeriesWindowTest, TheToolBarShowsTheBundlePictures)
{
    const std::vector<int>& befehle = ToolBarBefehle(227);
    EXPECT_EQ(
        BundleToolBarPictures(227).size(),
        static_cast<std::size_t>(std::count_if(befehle.begin(), befehle.end(), [](int id) { return id; })));
    Serie();
    SerieFenster_klasse& w = Oeffnen();
    for (QAction* a : w.ToolBar()->actions())
        EXPECT_EQ(a->icon().isNull(), a->isSeparator()) << a->data().toInt();
}

// The first buttons of the series show other pictures than the single display's buttons of the
// same commands, and say so: their labels and tips are the series' own.
TEST_F(SeriesWindowTest, TheFirstButtonsNameWhatTheSeriesShows)
{
    ResourceManager_klasse resources;
    ASSERT_EQ(resources.LoadLanguageLibrary(9, "", 0), 1);
    Serie();
    SerieFenster_klasse& w = Oeffnen();
    const struct {
        int befehl;
        const char* label;
        const char* tipp;
    } knoepfe[] = {{50008, "Data", "Exam data"},
                   {50001, "Rel", "Deviations (numbers)"},
                   {50000, "Abs", "Absolute values (numbers)"},
                   {50006, "Abs+", "Grey scale of the absolute values"},
                   {50005, "Grey", "Grey scale of the deviations"},
                   {50020, "Grey+", "Grey scale with deviation classes"}};
    ToolBar_class* bar = w.ToolBar();
    for (const auto& k : knoepfe) {
        const QAction* action = bar->actions().at(bar->CommandToIndex(k.befehl));
        EXPECT_EQ(action->text().toStdString(), k.label) << k.befehl;
        EXPECT_EQ(bar->ToolTipText(k.befehl), k.tipp) << k.befehl;
    }
    resources.FreeLanguageLibrary(1);
}

TEST_F(SeriesWindowTest, TheDefaultIsStoredOnlyOnYes)
{
    Serie();
    SerieFenster_klasse& w = Oeffnen();
    w.AusgabeObjekteListeAktualisieren(50018);
    testenv::Dialogs().Answer(7);
    w.ToolBarBefehl(4410);
    Optionen_klasse nein;
    nein.Einlesen();
    EXPECT_EQ(nein.Daten.Int32At(OptionsRecord::Offset::FavouriteSeries), 50006);
    testenv::Dialogs().Answer(6);
    w.ToolBarBefehl(4410);
    Optionen_klasse ja;
    ja.Einlesen();
    EXPECT_EQ(ja.Daten.Int32At(OptionsRecord::Offset::FavouriteSeries), 50018);
}

TEST_F(SeriesWindowTest, BadSeriesShowWithoutCrashing)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    // A left-out cell (null), an Octopus exam shown as grey values, a single exam.
    Serie();
    ExamArt octopus;
    octopus.instrumentType = 12;
    octopus.eye = 2;
    bloecke[1] = anzeigetest::Exam(octopus);
    fenster = std::make_unique<SerieFenster_klasse>();
    Anzeigen(*fenster, {bloecke[0].get(), bloecke[1].get(), nullptr, bloecke[3].get()});
    EXPECT_EQ(fenster->AusgabeObjekteListe.GetCount(), 3);
    EXPECT_EQ(Flaeche(1)->ObjektTyp, 13);
    EXPECT_EQ(Flaeche(1)->ZeichenArt, 3);
    EXPECT_EQ(Flaeche(1)->ZahlenUnterdruecken, 1);
    EXPECT_EQ(Flaeche(0)->ZeichenArt, 2);
    fenster->grab();
    fenster = std::make_unique<SerieFenster_klasse>();
    Anzeigen(*fenster, {});
    EXPECT_EQ(fenster->AusgabeObjekteListe.GetCount(), 0);
    fenster->grab();
}

TEST_F(SeriesWindowTest, GrabsOfBothDirections)
{
    Serie();
    SerieFenster_klasse& w = Oeffnen();
    struct Fall {
        int modus;
        QSize groesse;
        const char* golden;
    };
    for (const Fall& f :
         {Fall{2, QSize(240, 476), "series-vertical"}, Fall{1, QSize(660, 240), "series-horizontal"}}) {
        w.resize(f.groesse);
        serienliste::ModusSetzen(w.ListBox(), f.modus);
        w.LayoutBerechnen();
        w.AusgabeObjekteListeAktualisieren(50005);
        w.AusgabeObjekteListeAktualisieren(50006);
        anzeigetest::CheckGolden(f.golden, w.grab().toImage());
    }
}

}  // namespace
