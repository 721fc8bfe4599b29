#pragma once
// Made-up exam pairs for the right/left display tests: exam data objects built from points in
// degrees with their measured values and normal values (tests/visualfield/CalculationFixture.h),
// given an eye, a sequence number (the cell of the series raster: even left column, odd right
// column) and an exam day.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Table.h"
#include "tests/visualfield/CalculationFixture.h"
#include "visualfield/ExamData.h"

namespace paartest {

using rechentest::TestPunkt;

struct Auge {
    int eye = 1;  // 1 left, 2 right
    int32_t satzNummer = 0;
    int tag = 17;  // day of May 2024
    std::vector<TestPunkt> punkte;
    int instrumentType = 0;
};

inline std::unique_ptr<GFDaten_klasse> Exam(const Auge& a)
{
    auto daten = rechentest::Exam(a.punkte, {.auge = a.eye, .instrumentType = a.instrumentType});
    *daten->SatzNummer() = a.satzNummer;
    Datum_klasse& datum = daten->UntersuchungsTeil()->examDate;
    datum.Tag(a.tag);
    datum.Monat(5);
    datum.Jahr(2024);
    return daten;
}

// Up to four points of a 30-degree field away from both blind spots (more go 6 degrees further
// up), with x negated when `spiegeln` is set, as a left eye's field mirrors a right eye's.
inline std::vector<TestPunkt> Feld(bool spiegeln, std::vector<int16_t> gemessen, std::vector<float> normwerte)
{
    const double xs[] = {9.0, -9.0, 3.0, 21.0};
    const double ys[] = {9.0, 9.0, -9.0, 15.0};
    std::vector<TestPunkt> punkte;
    for (std::size_t i = 0; i < gemessen.size(); ++i) {
        const double x = spiegeln ? -xs[i % 4] : xs[i % 4];
        punkte.push_back({x, ys[i % 4] + 6.0 * double(i / 4), gemessen[i], 105, normwerte[i]});
    }
    return punkte;
}

// An exam list as the window holds it: position key -> exam data object (not owned).
struct ExamListe {
    std::vector<std::unique_ptr<GFDaten_klasse>> exams;
    Table_class tabelle;

    void Hinzufuegen(int32_t key, const Auge& a)
    {
        exams.push_back(Exam(a));
        void* value = exams.back().get();
        tabelle.Add(key, value);
    }
};

}  // namespace paartest
