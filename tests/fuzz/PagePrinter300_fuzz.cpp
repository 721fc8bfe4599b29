// The page printer at a real printer's resolution (an A4 page at 300 dpi): any print script
// places, sizes and shifts what it can on pages kept within the page, with no overflow between
// thousandths of the page and device pixels, no crash and no endless loop. The input runs
// through the trend display (one pass) and the right/left display (a field per exam, shifted).
#include <QCoreApplication>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/Options.h"
#include "displays/rightleft/RightLeftWindow.h"
#include "displays/trend/TrendWindow.h"
#include "drawing/print/PrinterObject.h"
#include "platform/QtPath.h"
#include "tests/displays/ExamFixture.h"
#include "tests/fuzz/FuzzEnv.h"

namespace {

template <class F>
std::unique_ptr<F> Fenster(const std::vector<const GFRohBlock*>& records)
{
    auto fenster = std::make_unique<F>();
    fenster->resize(330, 238);
    fenster->ErstesUpdate();
    fenster->SetData(records);
    fenster->AktualisierenFlag = 1;
    fenster->AusgabeObjekteListeAktualisieren(-1);
    return fenster;
}

struct Umgebung {
    Umgebung()
    {
        drucker = std::make_unique<Printer_klasse>();
        AktuellerDrucker = drucker.get();
        DruckerEinstellungen_klasse& e = drucker->DruckDialog().Einstellungen();
        e.druckerName.clear();
        e.pdfVerzeichnis = platform::QtPath(fuzzenv::WorkFolder());
        e.aufloesungX = e.aufloesungY = 300;
        e.layout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
        drucker->DruckDialog().DCNeuErzeugen(&e);
        drucker->EinstellungenUebernehmen(true);
        drucker->ThreadStarten();
        for (int i = 0; i < 3; ++i)
            bloecke.push_back(anzeigetest::Exam({.jahr = 2018 + i}));
        paar.push_back(anzeigetest::Exam({.eye = 1}));
        paar.push_back(anzeigetest::Exam({.eye = 2}));
        std::vector<const GFRohBlock*> records, paarRecords;
        for (auto& b : bloecke)
            records.push_back(b.get());
        for (auto& b : paar)
            paarRecords.push_back(b.get());
        trend = Fenster<TrendFenster_klasse>(records);
        rechtsLinks = Fenster<RechtsLinksFenster_klasse>(paarRecords);
    }
    std::unique_ptr<Printer_klasse> drucker;
    std::vector<std::unique_ptr<GFRohBlock>> bloecke, paar;
    std::unique_ptr<TrendFenster_klasse> trend;
    std::unique_ptr<RechtsLinksFenster_klasse> rechtsLinks;
};

template <class F>
void Drucken(Printer_klasse& drucker, F&& seite)
{
    if (!drucker.DokumentBeginnen("fuzz300"))
        return;
    seite();
    drucker.DokumentAbschliessen();
    while (drucker.Beschaeftigt() || drucker.WartendeSeiten() > 0) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzenv::Next();
    static Umgebung* umgebung = new Umgebung;  // lives as long as the process
    const std::string pfad = fuzzenv::WorkFolder() + "SKRIPT.PPR";
    fuzzenv::WriteFile(pfad, data, size);
    Printer_klasse& drucker = *umgebung->drucker;
    Drucken(drucker, [&] { umgebung->trend->PrintEineSeite(pfad.c_str()); });
    Drucken(drucker, [&] { umgebung->rechtsLinks->PrintEineSeite(pfad.c_str()); });
    return 0;
}
