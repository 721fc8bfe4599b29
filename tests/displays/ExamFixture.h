#pragma once
// Made-up exams for the display tests, written through the structured raw exam and flattened
// into the 15328-byte block a display is handed: a 30-2-like grid (76 points within 30 degrees
// at 3 + 6k degrees), thresholds falling with eccentricity and an arcuate defect above the
// horizontal meridian on the nasal side, on an HFA or an Octopus 101.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "visualfield/RawExam.h"

namespace anzeigetest {

struct ExamArt {
    int instrumentType = 0;  // 0 HFA, 12 Octopus 101
    int eye = 2;             // 1 left, 2 right
    int programCode = 5;
    std::string program = "30-2";
    int testType = 0;  // 2 screening, 3 with its own flag
    int typ3Flag = 0;
    int punkte = 76;        // 0..400; beyond 76 the grid goes on further out
    bool jenseits = false;  // the last point at 95 degrees, beyond the field
    int tag = 17;
    int monat = 5;
    int jahr = 2024;
    std::string name = "Testfall, Anna";
};

// A named unusual exam a display must show without crashing.
struct SchwierigerFall {
    const char* name;
    ExamArt art;
};
// The point counts every display is tried with: none, one, and the two large grids.
inline std::vector<SchwierigerFall> PunktzahlFaelle()
{
    return {
        {"no points", {.punkte = 0}},
        {"one point", {.punkte = 1}},
        {"208 points", {.punkte = 208}},
        {"400 points", {.punkte = 400}},
    };
}

// The grid points in degrees: rings of 3 + 6k degrees, nearest first.
inline std::vector<std::pair<int, int>> Raster(int anzahl)
{
    std::vector<std::pair<int, int>> punkte;
    for (int r = 0; r < 40 && static_cast<int>(punkte.size()) < anzahl; ++r)
        for (int y = 27 + 6 * r; y >= -27 - 6 * r; y -= 6)
            for (int x = -27 - 6 * r; x <= 27 + 6 * r; x += 6) {
                const double e = std::hypot(x, y);
                const double innen = r == 0 ? -1.0 : 30.0 + 6.0 * (r - 1);
                if (e <= 30.0 + 6.0 * r && e > innen && static_cast<int>(punkte.size()) < anzahl)
                    punkte.emplace_back(x, y);
            }
    return punkte;
}

inline std::unique_ptr<GFRohBlock> Exam(const ExamArt& art = {})
{
    GFRohdaten_klasse roh;
    roh.FormatSetzen(0);
    roh.FormatSetzen(2);
    GFPatientTeil_klasse& patient = *roh.PatientDaten();
    patient.patientName = art.name.c_str();
    patient.patientId = "4711";
    patient.birthDate.Tag(7);
    patient.birthDate.Monat(3);
    patient.birthDate.Jahr(1950);
    GFUntersuchungsTeil_klasse& kennung = *roh.UntersuchungDaten();
    kennung.eye = art.eye;
    kennung.instrumentType = art.instrumentType;
    kennung.program.Code = static_cast<int16_t>(art.programCode);
    kennung.program.Text = art.program.c_str();
    kennung.examDate.Tag(art.tag);
    kennung.examDate.Monat(art.monat);
    kennung.examDate.Jahr(art.jahr);
    kennung.examTime.Stunde(14);
    kennung.examTime.Minute(32);
    GFParameterTeil_klasse& parameter = *roh.Parameter();
    parameter.stimulusSize = 3;  // Goldmann III white, 200 ms, 10 cd/m2
    parameter.stimulusColour = 15;
    parameter.stimulusDuration = art.instrumentType == 12 ? 0.1f : 0.2f;
    parameter.backgroundLuminance = 10.0f;
    roh.Parameter()->strategy.strategyKind = art.testType;
    roh.Parameter()->strategy.strategyShort = static_cast<int16_t>(art.typ3Flag);
    auto raster = Raster(art.punkte);
    if (art.jenseits && !raster.empty())
        raster.back() = {95, 0};
    *roh.PunktAnzahl() = static_cast<int16_t>(raster.size());
    for (std::size_t i = 0; i < raster.size(); ++i) {
        const auto [x, y] = raster[i];
        const auto n = static_cast<int16_t>(i);
        *roh.PunktLage(n) = {static_cast<int16_t>(x * 256), static_cast<int16_t>(y * 256)};
        const double e = std::hypot(x, y);
        int16_t wert = static_cast<int16_t>(std::lround(33.0 - e / 4.0));
        if (y > 0 && y < 16 && x * (art.eye == 1 ? -1 : 1) > 8)
            wert = static_cast<int16_t>(wert - 14);  // the arcuate defect
        if (wert < 0)
            wert = 0;
        *roh.PunktErgebnis(n) = {wert, 105, 105, 105.0f};
    }
    roh.FormatSetzen(1);
    return std::make_unique<GFRohBlock>(*roh.Kopf());
}

}  // namespace anzeigetest
