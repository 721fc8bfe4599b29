// The global indices of exams of every kind as the window, the printed page, the practice
// software's files and the value export write them: an index that was computed is a number, one
// that was not is "--" among labels and the missing mark -9999.0 among bare numbers, never 0.0.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/OptionsRecord.h"
#include "displays/base/PictureSteps.h"
#include "drawing/Surface.h"
#include "formats/ExamTextRows.h"
#include "formats/ExchangeOptions.h"
#include "tests/displays/ExamFixture.h"
#include "tests/support/TestEnv.h"
#include "ui/DrawingObjects.h"
#include "visualfield/Calculation.h"
#include "visualfield/CalculationFill.h"
#include "visualfield/ExamData.h"
#include "visualfield/Normals.h"

namespace {

// An exam of the fixture's grid as one kind of instrument delivers it.
struct Art {
    const char* name;
    int instrumentType;
    int stimulusColour;
    float dauer;
    float hintergrund;
    int strategyVariant;
    float geliefert;  // the normal value the instrument delivered with each point; 105 none
    bool berechnet;   // whether the exam has global indices
};

std::unique_ptr<GFRohBlock> ExamDerArt(const Art& art)
{
    auto block = anzeigetest::Exam({.instrumentType = art.instrumentType});
    GFRohdaten_klasse roh(*block);
    roh.FormatSetzen(2);
    GFParameterTeil_klasse& p = *roh.Parameter();
    p.stimulusColour = art.stimulusColour;
    p.stimulusDuration = art.dauer;
    p.backgroundLuminance = art.hintergrund;
    p.strategy.strategyVariant = art.strategyVariant;
    for (int16_t i = 0; i < *roh.PunktAnzahl(); ++i)
        roh.PunktErgebnis(i)->normalValue = art.geliefert;
    roh.FormatSetzen(1);
    return std::make_unique<GFRohBlock>(*roh.Kopf());
}

// The tabbed index panel of the single display and its printed page.
std::string Tafel(const GFRohBlock& block)
{
    GFRohdaten_klasse roh(block);
    roh.FormatSetzen(2);
    GFDaten_klasse daten(roh);
    daten.NormwerteBerechnen(roh);
    auto palette = std::make_unique<Palette_class>();
    VirtuelleFlaeche_klasse flaeche(nullptr, palette.get(), -1);
    GFBerechnung_klasse rec;
    rec.Initialisieren();
    fill_calculation_header(daten, rec);
    int typ = 28;
    BildSchritte(flaeche, daten, rec, typ, {});
    return rec.TextAusgabe()->Text;
}

// An options record the exchange texts read while the object lives.
struct Optionen {
    Optionen() { AustauschOptionenSetzen(&record); }
    ~Optionen() { AustauschOptionenSetzen(nullptr); }
    OptionsRecord record;
};

std::string Zeile(const GFRohBlock& block, const char* separator, int nurWerte)
{
    GFRohdaten_klasse roh(block);
    return ExportIndizesText(roh, separator, nurWerte, 0);
}

}  // namespace

TEST(IndexTexts, AnIndexNotComputedIsNeverWrittenAsANumberInAnyKindOfExam)
{
    // The missing grid file of the Octopus 1-2-3 is told (once per run).
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    GFNorm_klasse::FehlendeVergessen();
    const Art arten[] = {
        {"HFA, built-in normal values", 0, 15, 0.2f, 10.0f, 0, 105.0f, true},
        {"HFA3 of a DICOM file, normal values delivered", 33, 15, 0.2f, 10.0f, 6, 30.0f, true},
        {"HFA3 of a DICOM file, none delivered", 33, 15, 0.2f, 10.0f, 6, 105.0f, false},
        {"Octopus, grid file", 1, 15, 0.1f, 1.27f, 0, 105.0f, true},
        {"Octopus 1-2-3 without its grid file", 2, 15, 0.1f, 10.0f, 0, 105.0f, false},
        {"Twinfield of a PDIF file, normal values delivered", 15, 15, 0.2f, 10.0f, 0, 30.0f, true},
        {"Twinfield of a PDIF file, none delivered", 15, 15, 0.2f, 10.0f, 0, 105.0f, false},
        {"Frey of a DICOM file, none delivered", 43, 15, 0.2f, 10.0f, 0, 105.0f, false},
    };
    for (const int lv : {0, 1}) {
        Optionen optionen;
        optionen.record.SetOctopusStyleIndices(lv);
        const std::string zweites = lv ? "LV" : "PSD";
        for (const Art& art : arten) {
            SCOPED_TRACE(std::string(art.name) + (lv ? ", LV" : ""));
            const auto exam = ExamDerArt(art);
            const std::string beschriftet = Zeile(*exam, " / ", 0);
            const std::string werte = Zeile(*exam, " ; ", 1);
            if (art.berechnet) {
                EXPECT_EQ(beschriftet.find("--"), std::string::npos) << beschriftet;
                EXPECT_EQ(werte.find("9999"), std::string::npos) << werte;
                EXPECT_NE(beschriftet.find(zweites + ": "), std::string::npos) << beschriftet;
            } else {
                EXPECT_EQ(beschriftet, "N: 0 / MD: -- / " + zweites + ": --");
                EXPECT_EQ(werte, "0 ; -9999.0 ; -9999.0");
            }
        }
    }
    for (const Art& art : arten) {
        SCOPED_TRACE(art.name);
        const std::string tafel = Tafel(*ExamDerArt(art));
        if (art.berechnet) {
            EXPECT_EQ(tafel.find("MD\t:\t--"), std::string::npos) << tafel;
            EXPECT_EQ(tafel.find("\nPSD\t:\t--"), std::string::npos) << tafel;
        } else {
            // Measured once: no fluctuation, so no corrected index either.
            EXPECT_EQ(tafel, "MD\t:\t--\nPSD\t:\t--\nCPSD\t:\t--\nFD\t:\t--\nSF\t:\t--\nN\t:\t0");
        }
    }
}
