// The display control between a container and its display window: the exams handed over inside
// this process or as a host's handle array (mapped, given back on the next hand-over and at the
// end), the events of a host's hand-over posted as handle arrays, the series control's mouse
// wheel over its exam list box and elsewhere, keys and the scale commands.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <memory>
#include <vector>

#include "core/MemoryManager.h"
#include "core/Options.h"
#include "core/OptionsRecord.h"
#include "displays/base/PictureListBox.h"
#include "displays/hosting/ApplicationEvents.h"
#include "displays/manager/DisplayControl.h"
#include "displays/series/SeriesList.h"
#include "displays/series/SeriesWindow.h"
#include "platform/MemoryMapping.h"
#include "tests/displays/DisplayHost.h"
#include "tests/displays/ExamFixture.h"
#include "tests/support/TestEnv.h"
#include "ui/Bars.h"

namespace {

MemoryManager_klasse& Speicher()
{
    return GFRohdaten_klasse::SpeicherVerwalter();
}

const intptr_t* AlsFeld(int32_t handle)
{
    return reinterpret_cast<const intptr_t*>(static_cast<intptr_t>(handle));
}

struct DisplayControlTest : anzeigetest::DisplayEnvironment {
    void SetUp() override
    {
        DisplayEnvironment::SetUp();
        Optionen_klasse optionen;
        optionen.Einlesen();
        optionen.Daten.SetInt32At(OptionsRecord::Offset::FavouriteSeries, 50006);
        optionen.Setzen();
        // Four exams in shared blocks of the memory manager, as a host hands them over.
        for (int tag = 0; tag < 2; ++tag)
            for (int eye : {1, 2}) {
                anzeigetest::ExamArt art;
                art.eye = eye;
                art.tag = 10 + tag;
                auto* block = static_cast<GFRohBlock*>(Speicher().Alloc(rohblock::kGroesse, 1));
                ASSERT_NE(block, nullptr);
                *block = *anzeigetest::Exam(art);
                bloecke.push_back(block);
            }
        direkt = {4};
        for (GFRohBlock* b : bloecke)
            direkt.push_back(reinterpret_cast<intptr_t>(b));
    }
    void TearDown() override
    {
        steuerung.reset();
        for (GFRohBlock* b : bloecke)
            Speicher().Free(b);
        DisplayEnvironment::TearDown();
    }

    DisplayControl_klasse& Oeffnen()
    {
        steuerung = std::make_unique<DisplayControl_klasse>(151, nullptr);
        steuerung->Poster().Ziel = &senke;
        steuerung->resize(240, 476);
        return *steuerung;
    }

    SerieFenster_klasse* Fenster()
    {
        for (QWidget* w : steuerung->findChildren<QWidget*>())
            if (auto* f = dynamic_cast<SerieFenster_klasse*>(w))
                return f;
        return nullptr;
    }

    std::vector<GFRohBlock*> bloecke;
    std::vector<intptr_t> direkt;
    QObject senke;  // takes the events nobody looks at
    std::unique_ptr<DisplayControl_klasse> steuerung;
};

// Null changes nothing; a host's handle array is mapped into an array of the same blocks and
// given back on the next hand-over (host or not) and when the control ends.
TEST_F(DisplayControlTest, ExamsFromTheProcessAndFromAHost)
{
    DisplayControl_klasse& c = Oeffnen();
    SerieFenster_klasse* f = Fenster();
    ASSERT_NE(f, nullptr);
    const std::vector<intptr_t> zwei = {2, direkt[1], direkt[2]};
    EXPECT_EQ(c.SetData(0, zwei.data()), 1);
    EXPECT_EQ(c.Kapazitaet(), 2);
    EXPECT_EQ(f->Selektion.GetCount(), 2);
    EXPECT_EQ(c.SetData(0, nullptr), 0);
    EXPECT_EQ(c.Kapazitaet(), 2);
    EXPECT_EQ(f->Selektion.GetCount(), 2);

    const int32_t handle = Speicher().AllocHandleArray(direkt.data());
    ASSERT_NE(handle, 0);
    const int32_t vorher = Speicher().BlockAnzahl();
    for (int mal = 0; mal < 2; ++mal) {  // the second hand-over gives the first mapping back
        EXPECT_EQ(c.SetData(platform::kCurrentProcess, AlsFeld(handle)), 1);
        EXPECT_EQ(Speicher().BlockAnzahl(), vorher + 1);
    }
    EXPECT_EQ(c.Host(), platform::kCurrentProcess);
    EXPECT_EQ(c.Kapazitaet(), 4);
    ASSERT_NE(c.GemapptesFeld(), nullptr);
    EXPECT_EQ(std::vector<intptr_t>(c.GemapptesFeld(), c.GemapptesFeld() + 5), direkt);
    EXPECT_EQ(f->Selektion.GetCount(), 4);

    EXPECT_EQ(c.SetData(0, nullptr), 0);  // keeps the mapped array
    EXPECT_NE(c.GemapptesFeld(), nullptr);
    EXPECT_EQ(c.SetData(0, zwei.data()), 1);
    EXPECT_EQ(c.GemapptesFeld(), nullptr);
    EXPECT_EQ(Speicher().BlockAnzahl(), vorher);
    EXPECT_EQ(c.Kapazitaet(), 2);
    EXPECT_EQ(f->Selektion.GetCount(), 2);

    // A handle that names nothing maps nothing and leaves the window as it was.
    EXPECT_EQ(c.SetData(platform::kCurrentProcess, AlsFeld(handle + 1000)), 0);
    EXPECT_EQ(f->Selektion.GetCount(), 2);

    EXPECT_EQ(c.SetData(platform::kCurrentProcess, AlsFeld(handle)), 1);
    EXPECT_EQ(Speicher().BlockAnzahl(), vorher + 1);
    steuerung.reset();
    EXPECT_EQ(Speicher().BlockAnzahl(), vorher);
    Speicher().FreeHandleArray(handle);
}

// After a host's hand-over the events carry the current process and a handle array of the
// entries' blocks, which the message holds until it is gone.
TEST_F(DisplayControlTest, EventsOfAHostTravelAsHandleArrays)
{
    struct Empfaenger : QObject {
        bool event(QEvent* e) override
        {
            auto* n = dynamic_cast<displays::EreignisNachricht*>(e);
            if (!n)
                return QObject::event(e);
            wParam = n->wParam;
            void* ansicht = nullptr;
            if (intptr_t* feld = Speicher().AllocPointerArray(static_cast<int32_t>(n->wParam),
                                                              static_cast<int32_t>(n->lParam), ansicht)) {
                bloecke.assign(feld, feld + feld[0] + 1);
                Speicher().FreePointerArray(ansicht, feld);
            }
            return true;
        }
        intptr_t wParam = 0;
        std::vector<intptr_t> bloecke;
    } empfaenger;

    DisplayControl_klasse& c = Oeffnen();
    c.Poster().Ziel = &empfaenger;
    const int32_t handle = Speicher().AllocHandleArray(direkt.data());
    ASSERT_EQ(c.SetData(platform::kCurrentProcess, AlsFeld(handle)), 1);
    const int32_t vorher = Speicher().BlockAnzahl();

    displays::ApplicationEvent e;
    e.Ereignisid = displays::kDisplaySingle;
    void* wert = bloecke[2];
    e.Eintraege.Add(2, wert);
    c.PostApplicationEvent(e);
    EXPECT_EQ(Speicher().BlockAnzahl(), vorher + 1);  // the posted handle array
    QCoreApplication::sendPostedEvents(&empfaenger);
    EXPECT_EQ(empfaenger.wParam, platform::kCurrentProcess);
    EXPECT_EQ(empfaenger.bloecke, (std::vector<intptr_t>{1, direkt[3]}));
    EXPECT_EQ(Speicher().BlockAnzahl(), vorher);

    steuerung.reset();
    Speicher().FreeHandleArray(handle);
}

// A wheel turn over the exam list box scrolls it as the box's own wheel event; over any other
// part of the series window it does nothing and is left to the parent.
TEST_F(DisplayControlTest, TheSeriesWheelTakesOnlyTurnsOverTheList)
{
    DisplayControl_klasse& c = Oeffnen();
    c.show();
    ASSERT_EQ(c.SetData(0, direkt.data()), 1);
    c.Show();
    c.Update();
    SerieFenster_klasse* f = Fenster();
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->ListBox(), nullptr);
    QWidget* liste = serienliste::Fenster(f->ListBox());
    ASSERT_GT(liste->height(), 20);
    const ListenMausEreignis& maus = f->ListBox()->MausRecord();

    const QPoint leiste = f->ToolBar()->mapToGlobal(QPoint(2, 2));
    EXPECT_EQ(c.MausradVerarbeiten(0, 120, leiste), 0);
    EXPECT_EQ(maus.Rad, 0);
    QWheelEvent daneben(c.mapFromGlobal(leiste), leiste, {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
    QApplication::sendEvent(&c, &daneben);
    EXPECT_FALSE(daneben.isAccepted());
    EXPECT_EQ(maus.Rad, 0);

    const QPoint innen = liste->mapToGlobal(QPoint(10, 12));
    EXPECT_EQ(c.MausradVerarbeiten(0, -120, innen), 1);
    EXPECT_EQ(maus.Rad, -120 * 120);
    EXPECT_EQ(maus.Druck, QPoint(10, 12));
    QWheelEvent darauf(c.mapFromGlobal(innen), innen, {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
    QApplication::sendEvent(&c, &darauf);
    EXPECT_TRUE(darauf.isAccepted());
    EXPECT_EQ(maus.Rad, 120 * 120);
}

// Keys reach the window through the control (a press in the window's form view too); a scale
// command sets the scale without the zoom dialog.
TEST_F(DisplayControlTest, KeysAndTheScaleReachTheWindow)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 63300);
    DisplayControl_klasse& c = Oeffnen();
    ASSERT_EQ(c.SetData(0, direkt.data()), 1);
    c.Show();
    c.Update();
    SerieFenster_klasse* f = Fenster();
    ASSERT_NE(f, nullptr);

    QTest::keyClick(f, Qt::Key_R);
    EXPECT_EQ(f->AnzeigeTyp, 50000);
    TastenEreignis strg;
    strg.ctrl = 1;
    strg.key = 0x7B;
    c.TasteGedrueckt(strg);
    EXPECT_EQ(f->AnzeigeTyp, 50003);

    bool dialog = false;
    QTimer::singleShot(0, [&dialog] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            dialog = true;
            modal->close();
        }
    });
    c.Zoom(30);
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog);
    EXPECT_EQ(f->MassStab, 30);
}

}  // namespace
