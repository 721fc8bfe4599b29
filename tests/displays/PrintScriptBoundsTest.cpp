// Print scripts are files users edit: positions, sizes and shifts at the ends of the int range
// place what they can, at a coarse (20 dpi) and a real printer's resolution (300 dpi), with no
// overflow on the way from thousandths of the page to device pixels (the sanitizer build checks
// the arithmetic) and the page document still written.
#include <gtest/gtest.h>

#include <fstream>

#include "displays/rightleft/RightLeftWindow.h"
#include "displays/trend/TrendWindow.h"
#include "tests/displays/ExamFixture.h"
#include "tests/displays/PdfPrinting.h"
#include "tests/support/TestEnv.h"

namespace {

struct PrintScriptBounds : anzeigetest::PdfDruck, ::testing::WithParamInterface<int> {
    void SetUp() override
    {
        PdfDruck::SetUp();
        Einrichten(GetParam());
    }

    // Runs `skript` through the window into one document; the pages it has.
    template <class Fenster>
    int Drucken(Fenster& fenster, const char* skript)
    {
        const std::string pfad = ordner + "/../skript.PPR";
        std::ofstream(pfad, std::ios::binary) << skript;
        EXPECT_TRUE(AktuellerDrucker->DokumentBeginnen("bounds"));
        fenster.PrintEineSeite(pfad.c_str());
        AktuellerDrucker->DokumentAbschliessen();
        const std::string pdf = Dokument();
        return pdf.empty() ? -1 : Seiten(pdf);
    }
};

TEST_P(PrintScriptBounds, ValuesAtTheEndsOfTheIntRangeStayOnTheirPage)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 33151);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 33151);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    for (int jahr : {2018, 2020})
        bloecke.push_back(anzeigetest::Exam({.jahr = jahr}));
    TrendFenster_klasse trend;
    Anzeigen(trend, Bloecke());
    const char* const faelle[] = {
        "BMP:/DX:99999999/PROP:1\n",          // height = width / ratio beyond the int range
        "BMP:/DY:9999999/PROP:9999999\n",     // width = height * ratio
        "BMP:/DX:2147483647/PROP:1\n",        //
        "BMP:/X:-2147483648/DX:9/ALIGN:2\n",  // x - width
        "BMP:/X:-2147483648/Y:-2147483648/DX:9/DY:9/ALIGN:0\n",
        "BMP:/Y:-2147483648/DX:9/DY:9/ALIGN:3\n",
        "BMP:/X:-2147483648/Y:-2147483648/DX:9/DY:9/ALIGN:4\n",
        "BMP:BOXPLOT/X:2147483647/Y:2147483647/DX:2147483647/DY:2147483647/ALIGN:4\n",
        "TXT:a/X:-2147483648/Y:-2147483648\n",  // the page's picture copy
        "TXT:a/X:2147483647/Y:2147483647\n",
    };
    for (const char* skript : faelle) {
        SCOPED_TRACE(skript);
        testenv::Dialogs().ClearShown();
        EXPECT_EQ(Drucken(trend, skript), 1);
    }
    testenv::Dialogs().ClearShown();

    // The field shift of a right/left page: a field's place is the shift times its number.
    bloecke.clear();
    bloecke.push_back(anzeigetest::Exam({.eye = 1}));
    bloecke.push_back(anzeigetest::Exam({.eye = 2}));
    RechtsLinksFenster_klasse paar;
    Anzeigen(paar, Bloecke());
    for (const char* skript : {"FIELDSPERPAGE:3\nSHIFTX:2147483647\nBMP:/X:500/DX:9/DY:9\n",
                               "FIELDSPERPAGE:2147483647\nSHIFTY:-2147483648\nBMP:/Y:-500/DX:9/DY:9\n"}) {
        SCOPED_TRACE(skript);
        EXPECT_EQ(Drucken(paar, skript), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Dpi, PrintScriptBounds, ::testing::Values(20, 300),
                         [](const auto& info) { return std::to_string(info.param) + "dpi"; });

}  // namespace
