// The demo database as a new user sees it: the whole main window at 1440 x 900, offscreen, in the
// dialog face of the platform's face table at 11 pixels without antialiasing, in both languages
// (the language and date format of the options record). The test list's title, which names the
// temporary folder, is pinned to "Demo.phf". What was checked by eye when the pictures were made:
//   - testlist: the test list of the four patients, its headings and buttons in the language,
//     no "?" or replacement character in a name or heading, the dates in the language's format;
//   - series: the series at the left with its tool bar strip (the bar whole, scrolled by the bar
//     under it) and its "LE"/"RE" (German "LA"/"RA") captions and dates whole, its first row in
//     view whole and the current exam's red frame in view, the single display of the first exam
//     beside it, every picture drawn with data;
//   - single-<choice>: absolute values (50000), relative values with the overview (50001), the
//     3-D view with its turning buttons (50007) and the overview with cumulative curve and
//     indices (50020): no "Data not calculated", no caption over another, the data block in the
//     same face after the 3-D view;
//   - rightleft: both eyes side by side beside the series, each with its captions;
//   - tile: the test list, the series and the single display one above the other; the series
//     with the row it began with when taller (dated 14-11-22) whole, its date centred between
//     its two pictures; the single display's form scrolled to its end by the bar at its right,
//     its data text as large as in a window of its legible height;
//   - cascade: the three windows at least half the client area, title bars one below the other,
//     the single display in front.
// Made again when the data block's lines stopped running past its right edge (nothing else
// changed): in cascade the narrower block's text is drawn smaller until every line fits (German
// one pixel smaller, English three, where its tab stops leave the longer labels' values
// further right), "0% (0/402)" and "Cataract, glaucoma suspect" whole inside the
// block, still bold; in tile the text keeps its legible size and the values too long for the
// block end in an ellipsis at its edge. Made again when the data block's colons and values
// stood in columns whatever a label's length ("Fixation target", "Fixation losses",
// "Hintergrund", "Fixationsverluste" had pushed theirs right): in every picture with the block
// (series, single-50000, -50001, -50007, tile, cascade) and the index block of single-50020
// ("CPSD") each row's colon starts at one x and each value at another; in the series and single
// pictures the block is drawn about a quarter smaller so that the widened columns fit, every
// line whole; in cascade the English block keeps its size, the German one is drawn smaller and
// bold; in tile the block keeps its legible size, the English "Fixation monitor 1" now whole,
// the strategy and diagnosis values ending in an ellipsis at the block's edge.
// All these goldens made again when a display's pressed tool-bar button came to be drawn sunken
// in full colour instead of greyed (old against new: only the display tool-bar strips differ);
// the single-50020 pair also shows "[dB]" clear of the curve's "0" and the indices panel
// captioned "Indices" / "Indizes" where it read the curve's name.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/Events.h"
#include "core/Options.h"
#include "database/ProductDatabase.h"
#include "database/TestListBox.h"
#include "database/TestListWindow.h"
#include "displays/base/PictureListBox.h"
#include "displays/base/PictureWindow.h"
#include "displays/manager/DisplayContainer.h"
#include "displays/manager/DisplayControl.h"
#include "displays/manager/DisplayManager.h"
#include "displays/series/SeriesList.h"
#include "displays/series/SeriesWindow.h"
#include "displays/single/SingleWindow.h"
#include "drawing/Surface.h"
#include "shell/CommandIds.h"
#include "shell/MainFrame.h"
#include "tests/app/AppFixture.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/TestEnv.h"
#include "ui/Bars.h"

namespace {

struct DemoScreens : WithDatabases, ::testing::WithParamInterface<const char*> {
    void SetUp() override
    {
        WithDatabases::SetUp();
        alteSchrift = QApplication::font();
        QApplication::setFont(goldenbild::DialogFont());
    }
    void TearDown() override
    {
        WithDatabases::TearDown();
        QApplication::setFont(alteSchrift);
    }
    static void Abarbeiten()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    void Bild(const std::string& name)
    {
        Abarbeiten();
        goldenbild::Check(VELMORIN_APP_GOLDEN, "demo-" + std::string(GetParam()) + "-" + name,
                          app->Hauptfenster()->grab().toImage());
    }
    void Senden(const char* name, int zelle)
    {
        DisplayEreignis(*app, name, zelle);
        Abarbeiten();
    }

    // Starts the program on a copy of the demo, the main window at the size, in the language of
    // the test; `frame` and `displays` are set.
    void DemoOeffnen(int breite, int hoehe)
    {
        Optionen_klasse optionen;
        optionen.Einlesen();
        optionen.Daten.SetViewingMode(0);
        optionen.Daten.SetSeriesOrientation(2);
        const uint16_t sprache = GetParam() == std::string("de") ? 1031 : 9;
        optionen.Daten.SetLanguageCode(sprache);
        optionen.Daten.SetDateFormatCode(sprache);
        optionen.Setzen();
        ASSERT_TRUE(Start(DemoCopy(testenv::FreshDir("demo-screens"), "Demo")));
        app->Hauptfenster()->showNormal();
        app->Hauptfenster()->resize(breite, hoehe);
        auto frames = Frames();
        ASSERT_EQ(frames.size(), 1u);
        frame = frames[0];
        displays = dynamic_cast<DisplayManager_klasse*>(frame->Datenbank()->DisplayManager());
        ASSERT_NE(displays, nullptr);
        testenv::Dialogs().ClearShown();
    }
    void AlleWaehlen()
    {
        frame->Testliste()->Liste()->AlleSelektieren();
        frame->Testliste()->Liste()->AuswahlAktualisieren();
        Abarbeiten();
    }

    // The exam-data block of the single display (the picture whose text has the labelled rows):
    // no text reaches its last pixel column, where a line running past the block would be cut.
    static void DatenblockImBlock(EinzelFenster_klasse* einzel)
    {
        int bloecke = 0;
        for (BildFenster_klasse* bild : einzel->findChildren<BildFenster_klasse*>()) {
            VirtuelleFlaeche_klasse* f = bild->Flaeche();
            if (!f || f->ZeichenArt != 7 ||
                std::string(f->Bild().TextAusgabe()->Text).find("\t:\t") == std::string::npos)
                continue;
            ++bloecke;
            const QImage& b = f->SectionImage();
            ASSERT_GT(b.width(), 100);
            int tinte = 0;
            for (int y = 0; y < b.height(); ++y)
                if ((b.pixel(b.width() - 1, y) | 0xFF000000u) == qRgb(0, 0, 0))
                    ++tinte;
            EXPECT_EQ(tinte, 0) << b.width() << " x " << b.height();
        }
        EXPECT_EQ(bloecke, 1);
    }

    QFont alteSchrift;
    DatenbankRahmen_klasse* frame = nullptr;
    DisplayManager_klasse* displays = nullptr;
};

TEST_P(DemoScreens, TheDemoInTheMainWindow)
{
    ASSERT_NO_FATAL_FAILURE(DemoOeffnen(1440, 900));
    // The test list's title names the database's temporary folder: pinned for the pictures.
    frame->setWindowTitle("Demo.phf");
    Bild("testlist");

    AlleWaehlen();
    Senden("Velmorin event: Display single", 0);
    ASSERT_TRUE(displays->EinzelContainer()->isVisible());
    Bild("series");

    // The choices as the display's own tool bar makes them.
    EinzelFenster_klasse* einzel = nullptr;
    for (QWidget* w : displays->EinzelContainer()->findChildren<QWidget*>())
        if (!einzel)
            einzel = dynamic_cast<EinzelFenster_klasse*>(w);
    ASSERT_NE(einzel, nullptr);
    for (int wahl : {50000, 50001, 50007, 50020}) {
        einzel->SetToolBarButton(wahl);
        ASSERT_EQ(*einzel->AktuellesAusgabeObjektZeiger(), wahl);
        Bild("single-" + std::to_string(wahl));
    }
    einzel->SetToolBarButton(50005);

    Senden("Velmorin event: Display OD/OS", 0);
    ASSERT_TRUE(displays->RechtsLinksContainer()->isVisible());
    Bild("rightleft");

    Senden("Velmorin event: Display single", 0);
    app->Hauptfenster()->Befehl(cmd::kWindowTileHorizontal);
    Abarbeiten();
    // The tiled series, a wide low list scrolled down the rows while it was taller: the first
    // row in view shows its pictures whole, and each row's date sits over its own pictures.
    {
        SerieFenster_klasse* serie = nullptr;
        for (QWidget* w : displays->SerieContainer()->findChildren<QWidget*>())
            if (!serie)
                serie = dynamic_cast<SerieFenster_klasse*>(w);
        ASSERT_NE(serie, nullptr);
        AusgabeListbox_klasse* liste = serie->ListBox();
        ASSERT_NE(liste, nullptr);
        ASSERT_EQ(*liste->Modus(), 2);
        ASSERT_GT(liste->Zellengroesse(), 0);
        ASSERT_FALSE(liste->SichtbareFlaechen().empty());
        int ersteZeile = liste->Zeilen();
        for (VirtuelleFlaeche_klasse* f : liste->SichtbareFlaechen())
            ersteZeile = std::min(ersteZeile, f->Schluessel[1]);
        for (VirtuelleFlaeche_klasse* f : liste->SichtbareFlaechen()) {
            const QRect bild =
                liste->BildRechteck(liste->ZelleZuGitter(QPoint(f->Schluessel[0], f->Schluessel[1])));
            if (f->Schluessel[1] == ersteZeile) {
                EXPECT_TRUE(liste->rect().contains(bild)) << "row " << ersteZeile;
            }
            const QRect zeile =
                liste->ZellenRechteck(QPoint(0, f->Schluessel[1]))
                    .united(liste->ZellenRechteck(QPoint(liste->Spalten() - 1, f->Schluessel[1])));
            const QRect datum = liste->BeschriftungsRechteck(*f);
            EXPECT_TRUE(zeile.contains(datum)) << "row " << f->Schluessel[1];
            EXPECT_NEAR(datum.center().x(), zeile.center().x(), 1);
        }
    }
    // A third of the client area is too low for the single exam's data text: its form keeps its
    // legible height and scrolls; scrolled to the end, its lowest line is in view.
    auto* steuerung = dynamic_cast<DisplayControl_klasse*>(displays->EinzelContainer()->widget());
    ASSERT_NE(steuerung, nullptr);
    ASSERT_LT(steuerung->height(), DisplayControl_klasse::kLesbareHoehe);
    QWidget* form = einzel;
    EXPECT_GE(form->height(), DisplayControl_klasse::kLesbareHoehe);
    QScrollBar* balken = steuerung->Rollbalken();
    ASSERT_NE(balken, nullptr);
    balken->setValue(balken->maximum());
    EXPECT_EQ(form->geometry().bottom(), steuerung->rect().bottom());
    EXPECT_LE(form->geometry().right(), balken->geometry().left());
    Bild("tile");
    EXPECT_NO_FATAL_FAILURE(DatenblockImBlock(einzel)) << "tile";
    app->Hauptfenster()->Befehl(cmd::kWindowCascade);
    Bild("cascade");
    // The narrower cascaded window: the longest values (the fixation losses in German, the
    // diagnosis) end inside the data block, none cut by its right edge.
    EXPECT_NO_FATAL_FAILURE(DatenblockImBlock(einzel)) << "cascade";
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
    frame->close();
}

// The series in a 900 x 700 main window is a fifth of its width, narrower than its tool bar: the
// bar stays whole in a strip that scrolls sideways, every button on it (none folded away behind
// an extension arrow), the pictures below the strip. Checked by eye in series-narrow: the strip
// with its scroll bar over the two columns of pictures, "LE"/"RE" ("LA"/"RA") and the dates
// whole; the title cut with an ellipsis by the container's width.
TEST_P(DemoScreens, TheNarrowSeriesKeepsItsToolBarWhole)
{
    ASSERT_NO_FATAL_FAILURE(DemoOeffnen(900, 700));
    AlleWaehlen();
    DisplayContainer_klasse* serie = displays->SerieContainer();
    ASSERT_TRUE(serie->isVisible());
    SerieFenster_klasse* fenster = nullptr;
    for (QWidget* w : serie->findChildren<QWidget*>())
        if (!fenster)
            fenster = dynamic_cast<SerieFenster_klasse*>(w);
    ASSERT_NE(fenster, nullptr);
    ToolBar_class* bar = fenster->ToolBar();
    QScrollArea* streifen = fenster->ToolBarStreifen();
    ASSERT_LT(fenster->width(), bar->sizeHint().width());
    EXPECT_EQ(streifen->geometry(), QRect(0, 0, fenster->width(), streifen->height()));
    EXPECT_TRUE(streifen->horizontalScrollBar()->isVisible());
    int knoepfe = 0;
    for (QAction* a : bar->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        QWidget* knopf = bar->widgetForAction(a);
        ASSERT_NE(knopf, nullptr);
        EXPECT_TRUE(knopf->isVisible()) << bar->GetItemID(static_cast<int>(bar->actions().indexOf(a)));
        EXPECT_TRUE(bar->rect().contains(knopf->geometry()));
        ++knoepfe;
    }
    EXPECT_GE(knoepfe, 10);
    QWidget* liste = serienliste::Fenster(fenster->ListBox());
    ASSERT_NE(liste, nullptr);
    EXPECT_EQ(liste->y(), streifen->geometry().bottom() + 1);
    // The last button comes into view when the strip is scrolled to its end.
    streifen->horizontalScrollBar()->setValue(streifen->horizontalScrollBar()->maximum());
    Abarbeiten();
    QWidget* letzter = bar->widgetForAction(bar->actions().back());
    EXPECT_LE(letzter->mapTo(streifen, QPoint(letzter->width(), 0)).x(), streifen->viewport()->width());
    streifen->horizontalScrollBar()->setValue(0);
    Abarbeiten();
    goldenbild::Check(VELMORIN_APP_GOLDEN, "demo-" + std::string(GetParam()) + "-series-narrow",
                      serie->grab().toImage());
    frame->close();
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, DemoScreens, ::testing::Values("en", "de"));

}  // namespace
