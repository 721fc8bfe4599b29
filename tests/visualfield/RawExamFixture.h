#pragma once
// A made-up exam for the raw exam tests: patient "Testfall, Anna", born 1950-03-07, id 4711,
// right eye, examined 2024-05-17 at 14:32:10 on an HFA with the program "30-2".
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/TestEnv.h"
#include "visualfield/RawExam.h"

namespace rohtest {

inline void DatumSetzen(Datum_klasse& datum, int tag, int monat, int jahr)
{
    datum.Tag(tag);
    datum.Monat(monat);
    datum.Jahr(jahr);
}

inline void ZeitSetzen(Zeit_klasse& zeit, int stunde, int minute, int sekunde)
{
    zeit.Stunde(stunde);
    zeit.Minute(minute);
    zeit.Sekunde(sekunde);
}

// Makes `exam` a new structured exam holding the example.
inline void MusterFuellen(GFRohdaten_klasse& exam)
{
    exam.FormatSetzen(0);
    exam.FormatSetzen(2);
    GFPatientTeil_klasse& patient = *exam.PatientDaten();
    patient.patientName = "Testfall, Anna";
    patient.patientId = "4711";
    DatumSetzen(patient.birthDate, 7, 3, 1950);
    GFUntersuchungsTeil_klasse& kennung = *exam.UntersuchungDaten();
    kennung.eye = 2;
    kennung.instrumentType = 0;
    kennung.program.Code = 5;
    kennung.program.Text = "30-2";
    DatumSetzen(kennung.examDate, 17, 5, 2024);
    ZeitSetzen(kennung.examTime, 14, 32, 10);
    *exam.PunktAnzahl() = 2;
    *exam.PunktLage(0) = {768, -768};
    *exam.PunktLage(1) = {-768, 768};
    *exam.PunktErgebnis(0) = {28, 105, 105, 30.5f};
    *exam.PunktErgebnis(1) = {31, 105, 105, 29.25f};
}

// Serious-error reports shown since the test started, as "file line function code" without
// the line.
inline std::vector<std::string> Fehlerberichte()
{
    std::vector<std::string> berichte;
    for (const DialogRequest& r : testenv::Dialogs().Shown())
        if (r.kind == DialogRequest::Kind::SeriousError)
            berichte.push_back(r.file + " " + r.message + " " + r.code);
    return berichte;
}

}  // namespace rohtest
