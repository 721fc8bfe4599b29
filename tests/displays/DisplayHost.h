#pragma once
// The display tests' host: a display window created, handed its exams and updated in the
// order a display control drives it, at a pinned size with Liberation Sans 8 pt drawn without
// antialiasing; the language bundle in use; grabs compared with frozen PNG files made by this
// code (VELMORIN_WRITE_GOLDEN=1 writes them anew).
//
// Every golden that shows a tool bar was made again when the pressed button of the current
// choice came to be drawn sunken with its picture in full colour instead of greyed: compared
// old against new, the pixels differ only in the tool-bar strips (the top 22 rows; in
// manager-top each window's strip), where the pressed buttons now show in colour.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFont>
#include <QImage>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/Options.h"
#include "displays/base/ModuleForm.h"
#include "displays/hosting/ApplicationEvents.h"
#include "tests/support/GoldenImage.h"
#include "ui/ResourceManager.h"
#include "visualfield/RawBlock.h"

namespace anzeigetest {

inline void CheckGolden(const std::string& name, const QImage& actual)
{
    goldenbild::Check(VELMORIN_DISPLAYS_GOLDEN, name, actual);
}

// The paint events the application delivers while nothing happens: the windows first get a
// moment to settle (their first paints, deferred layouts), then the paints of one second of an
// ordinary event loop are counted. A display at rest paints nothing.
inline int PaintsAtRest(int settleMs = 300, int countMs = 1000)
{
    struct Counter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    };
    const auto wait = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    wait(settleMs);
    Counter counter;
    qApp->installEventFilter(&counter);
    wait(countMs);
    qApp->removeEventFilter(&counter);
    return counter.paints;
}

// A display control for tests: keys go straight to the window, events to a poster whose
// capacity is the number of exams handed over.
class TestSteuerung : public AnzeigeSteuerung_class {
public:
    explicit TestSteuerung(CommonFormView_class* fenster) : fenster_(fenster) {}
    void PostApplicationEvent(const displays::ApplicationEvent& e) override { Ergebnis = Poster.Post(e); }
    void TasteGedrueckt(const TastenEreignis& t) override { fenster_->TasteGedrueckt(t); }
    displays::EreignisPoster_klasse Poster{"EinControl"};
    int Ergebnis = 1;

private:
    CommonFormView_class* fenster_;
};

// Language bundle, options file and a pinned font for the time of a test.
class DisplayEnvironment : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager_.LoadLanguageLibrary(0x409, "", 0);
        ProgrammSprache = 9;
        alteSchrift_ = QApplication::font();
        QFont schrift("Liberation Sans");
        schrift.setPixelSize(11);
        schrift.setStyleStrategy(QFont::NoAntialias);
        QApplication::setFont(schrift);
    }
    void TearDown() override
    {
        QApplication::setFont(alteSchrift_);
        manager_.FreeLanguageLibrary(1);
    }

    // Hands the exams over and updates, as the control does; the window shown at 660 x 476.
    template <class Fenster>
    void Anzeigen(Fenster& fenster, const std::vector<const GFRohBlock*>& exams)
    {
        fenster.resize(660, 476);
        fenster.ErstesUpdate();
        fenster.ToolBarErzeugen();
        fenster.SetData(exams);
        fenster.DatenGesetzt = 1;
        fenster.Show();
        fenster.AktualisierenFlag = 1;
        fenster.AusgabeObjekteListeAktualisieren(-1);
    }

    ResourceManager_klasse manager_;
    QFont alteSchrift_;
};

}  // namespace anzeigetest
