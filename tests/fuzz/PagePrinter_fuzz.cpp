// The page printer runs print scripts, files users edit: any bytes must place, size and feed
// what they can on pages kept within the page, without a crash, an endless loop or a page
// of absurd size. The trend display prints the input into a small PDF page.
#include <QCoreApplication>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/Options.h"
#include "displays/trend/TrendWindow.h"
#include "drawing/print/PrinterObject.h"
#include "platform/QtPath.h"
#include "tests/displays/ExamFixture.h"
#include "tests/fuzz/FuzzEnv.h"

namespace {

struct Umgebung {
    Umgebung()
    {
        drucker = std::make_unique<Printer_klasse>();
        AktuellerDrucker = drucker.get();
        DruckerEinstellungen_klasse& e = drucker->DruckDialog().Einstellungen();
        e.druckerName.clear();
        e.pdfVerzeichnis = platform::QtPath(fuzzenv::WorkFolder());
        e.aufloesungX = e.aufloesungY = 20;
        drucker->DruckDialog().DCNeuErzeugen(&e);
        drucker->EinstellungenUebernehmen(true);
        drucker->ThreadStarten();
        for (int i = 0; i < 3; ++i)
            bloecke.push_back(anzeigetest::Exam({.jahr = 2018 + i}));
        std::vector<const GFRohBlock*> records;
        for (auto& b : bloecke)
            records.push_back(b.get());
        fenster = std::make_unique<TrendFenster_klasse>();
        fenster->resize(330, 238);
        fenster->ErstesUpdate();
        fenster->SetData(records);
        fenster->AktualisierenFlag = 1;
        fenster->AusgabeObjekteListeAktualisieren(-1);
    }
    std::unique_ptr<Printer_klasse> drucker;
    std::vector<std::unique_ptr<GFRohBlock>> bloecke;
    std::unique_ptr<TrendFenster_klasse> fenster;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzenv::Next();
    static Umgebung* umgebung = new Umgebung;  // lives as long as the process
    const std::string pfad = fuzzenv::WorkFolder() + "SKRIPT.PPR";
    fuzzenv::WriteFile(pfad, data, size);
    Printer_klasse& drucker = *umgebung->drucker;
    if (!drucker.DokumentBeginnen("fuzz"))
        return 0;
    umgebung->fenster->PrintEineSeite(pfad.c_str());
    drucker.DokumentAbschliessen();
    while (drucker.Beschaeftigt() || drucker.WartendeSeiten() > 0) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}
