#pragma once
// The generated exams the database and import benchmarks file: exam k of patient p, a 24-2 field
// of 54 points whose dates, times and eye follow from p and k.
#include "visualfield/RawExam.h"

namespace benchrahmen {

inline void DatumSetzen(Datum_klasse& datum, int tag, int monat, int jahr)
{
    datum.Jahr(jahr);
    datum.Monat(monat);
    datum.Tag(tag);
}

inline void ExamFuellen(GFRohdaten_klasse& exam, const String_class& name, int p, int k)
{
    exam.FormatSetzen(0);
    exam.FormatSetzen(2);
    GFPatientTeil_klasse& patient = *exam.PatientDaten();
    patient.patientName = name;
    patient.patientId = String_class(p);
    DatumSetzen(patient.birthDate, 1 + p % 28, 1 + p % 12, 1930 + p % 60);
    GFUntersuchungsTeil_klasse& u = *exam.UntersuchungDaten();
    u.eye = 1 + k % 2;
    u.program.Code = 5;
    u.program.Text = "24-2";
    DatumSetzen(u.examDate, 1 + (p + k) % 28, 1 + k % 12, 2000 + (p + k) % 24);
    u.examTime.Stunde(8 + k % 10);
    u.examTime.Minute((p * 7 + k) % 60);
    *exam.PunktAnzahl() = 54;
    for (int16_t i = 0; i < 54; ++i) {
        *exam.PunktLage(i) = {static_cast<int16_t>((i % 9 - 4) * 6 * 256 + 768),
                              static_cast<int16_t>((i / 9 - 3) * 6 * 256 + 768)};
        *exam.PunktErgebnis(i) = {static_cast<int16_t>(20 + i % 12), 105, 105, 30.0f};
    }
}

}  // namespace benchrahmen
