#pragma once
// Printing displays into PDF files on an A4 sheet (no margins) at a chosen resolution, headless:
// the program's printer with its thread, the dialog answered from the test, the written file
// taken out of the print folder, and the poppler tools that read it back.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/Options.h"
#include "core/Registry.h"
#include "drawing/print/PrinterObject.h"
#include "platform/QtPath.h"
#include "tests/displays/DisplayHost.h"
#include "tests/support/TestEnv.h"
#include "visualfield/RawBlock.h"

namespace anzeigetest {

inline QString Programm(const QString& programm, const QStringList& argumente)
{
    QProcess prozess;
    prozess.start(programm, argumente);
    if (!prozess.waitForFinished(60000))
        return {};
    return QString::fromUtf8(prozess.readAllStandardOutput());
}

// Waits until the program's printer has written every page it was given (false after `grenzeMs`).
inline bool DruckerFertig(int grenzeMs)
{
    QElapsedTimer uhr;
    uhr.start();
    Printer_klasse& d = *AktuellerDrucker;
    while (d.Beschaeftigt() || d.AuftragOffen() || d.WartendeSeiten() > 0) {
        if (uhr.elapsed() > grenzeMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    QCoreApplication::processEvents();
    return true;
}

class PdfDruck : public DisplayEnvironment {
protected:
    // The printer at `dpi` writing into a fresh folder.
    void Einrichten(int dpi)
    {
        testenv::Dialogs().ClearShown();
        ordner = testenv::FreshDir("pdf");
        AktuellerDrucker = new Printer_klasse();
        AktuellerDrucker->ThreadStarten();
        DruckerEinstellungen_klasse& e = AktuellerDrucker->DruckDialog().Einstellungen();
        e.druckerName.clear();
        e.pdfVerzeichnis = platform::QtPath(ordner);
        e.aufloesungX = e.aufloesungY = dpi;
        e.layout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
        AktuellerDrucker->DruckDialog().DCNeuErzeugen(&e);
        AktuellerDrucker->EinstellungenUebernehmen(true);
    }
    void TearDown() override
    {
        if (AktuellerDrucker) {
            Warten();
            AktuellerDrucker->ThreadStoppen(true);
            delete AktuellerDrucker;
            AktuellerDrucker = nullptr;
        }
        testenv::Dialogs().ClearShown();
        ProgrammSprache = 9;
        DisplayEnvironment::TearDown();
    }

    static bool Warten() { return DruckerFertig(120000); }

    // The one PDF file the print folder holds now, moved out of it (the folder is empty after).
    std::string Dokument()
    {
        EXPECT_TRUE(Warten());
        QDir d(platform::QtPath(ordner));
        const QStringList namen = d.entryList({"*.pdf"}, QDir::Files);
        EXPECT_EQ(namen.size(), 1) << namen.join(", ").toStdString();
        if (namen.size() != 1)
            return {};
        const std::string ziel = testenv::FreshDir("gedruckt") + "/" + namen[0].toStdString();
        QFile::rename(d.filePath(namen[0]), platform::QtPath(ziel));
        return ziel;
    }

    // The display's first report, the dialog answered OK.
    template <class F>
    std::string ErsterBericht(F&& drucken, const char* schluessel)
    {
        uint8_t bytes[4] = {1, 0, 0, 0};
        RegistryValueWrite(HKEY_CURRENT_USER, schluessel, "Print options", "", bytes, 4);
        testenv::Dialogs().Answer(1);
        drucken();
        return Dokument();
    }

    void Sprache(const char* sprache)
    {
        const bool deutsch = std::string(sprache) == "de";
        ASSERT_EQ(manager_.LoadLanguageLibrary(deutsch ? 0x407 : 0x409, "", 0), 1);
        ProgrammSprache = deutsch ? 1031 : 9;
    }

    std::vector<const GFRohBlock*> Bloecke() const
    {
        std::vector<const GFRohBlock*> b;
        for (const auto& x : bloecke)
            b.push_back(x.get());
        return b;
    }

    static int Seiten(const std::string& pdf) { return SeitenZahl(pdf); }

public:
    // The pages of a PDF document (-1 when it cannot be read).
    static int SeitenZahl(const std::string& pdf)
    {
        const QString info = Programm("pdfinfo", {platform::QtPath(pdf)});
        const auto m = QRegularExpression("Pages:\\s*(\\d+)").match(info);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }

protected:
    std::string ordner;
    std::vector<std::unique_ptr<GFRohBlock>> bloecke;
};

}  // namespace anzeigetest
