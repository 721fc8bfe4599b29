#pragma once
// Made-up exams for the calculation tests: points given in degrees with their two phase values
// and normal values, on a right eye of an HFA unless a test says otherwise.
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "tests/support/TestEnv.h"
#include "visualfield/Calculation.h"
#include "visualfield/ExamData.h"
#include "visualfield/RawExam.h"

namespace rechentest {

struct TestPunkt {
    double x;  // degrees
    double y;
    int16_t v1;
    int16_t v2;
    float normwert;
};

struct ExamArt {
    int auge = 2;
    int instrumentType = 0;
    int programCode = 5;
    int strategyVariant = 0;
    int normwerteVorhanden = 1;
    int normwerteBerechenbar = 1;
};

inline int16_t Fest(double grad)
{
    return static_cast<int16_t>(std::lround(grad * 256.0));
}

// The exam data object of the given points.
inline std::unique_ptr<GFDaten_klasse> Exam(const std::vector<TestPunkt>& punkte, const ExamArt& art = {})
{
    GFRohdaten_klasse roh;
    roh.FormatSetzen(0);
    roh.FormatSetzen(2);
    roh.UntersuchungDaten()->eye = art.auge;
    roh.UntersuchungDaten()->instrumentType = art.instrumentType;
    roh.UntersuchungDaten()->program.Code = static_cast<int16_t>(art.programCode);
    roh.Parameter()->strategy.strategyVariant = art.strategyVariant;
    *roh.PunktAnzahl() = static_cast<int16_t>(punkte.size());
    for (std::size_t i = 0; i < punkte.size(); ++i) {
        const auto n = static_cast<int16_t>(i);
        *roh.PunktLage(n) = {Fest(punkte[i].x), Fest(punkte[i].y)};
        *roh.PunktErgebnis(n) = {punkte[i].v1, punkte[i].v2, 105, 105.0f};
    }
    auto daten = std::make_unique<GFDaten_klasse>(roh);
    for (std::size_t i = 0; i < punkte.size(); ++i)
        daten->PunktNormwert(static_cast<int16_t>(i))->Normwert = punkte[i].normwert;
    daten->ParameterTeil()->NormwerteVorhanden = art.normwerteVorhanden;
    daten->ParameterTeil()->NormwerteBerechenbar = art.normwerteBerechenbar;
    return daten;
}

// Warnings shown since the test started.
inline int Warnungen()
{
    int n = 0;
    for (const DialogRequest& r : testenv::Dialogs().Shown())
        if (r.kind == DialogRequest::Kind::Warning)
            ++n;
    return n;
}

// Serious-error reports shown since the test started.
inline int Fehlerberichte()
{
    int n = 0;
    for (const DialogRequest& r : testenv::Dialogs().Shown())
        if (r.kind == DialogRequest::Kind::SeriousError)
            ++n;
    return n;
}

}  // namespace rechentest
