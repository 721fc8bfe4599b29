#pragma once
// What the tests of the practice-software exchange files share: an exam to report, the options
// record the exchange files read, and file helpers.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/OptionsRecord.h"
#include "formats/ExchangeOptions.h"
#include "formats/PatientRequest.h"
#include "tests/support/TestEnv.h"
#include "tests/visualfield/RawExamFixture.h"
#include "visualfield/RawExam.h"

namespace austauschtest {

using rohtest::DatumSetzen;
using rohtest::ZeitSetzen;

// A right-eye HFA exam "30-2" of 17.05.2024 at 14:32:10 with a size-V stimulus, nine points;
// flat, as the databases hand exams over.
inline void Untersuchung(GFRohdaten_klasse& exam)
{
    exam.FormatSetzen(0);
    exam.FormatSetzen(2);
    GFPatientTeil_klasse& p = *exam.PatientDaten();
    p.patientName = "Anders, Eva";
    DatumSetzen(p.birthDate, 15, 3, 1945);
    GFUntersuchungsTeil_klasse& u = *exam.UntersuchungDaten();
    u.eye = 2;
    u.instrumentType = 0;
    u.program.Code = 5;
    u.program.Text = "30-2";
    DatumSetzen(u.examDate, 17, 5, 2024);
    ZeitSetzen(u.examTime, 14, 32, 10);
    exam.Parameter()->stimulusSize = 5;
    exam.Parameter()->stimulusColour = 15;
    *exam.PunktAnzahl() = 9;
    for (int16_t i = 0; i < 9; ++i) {
        *exam.PunktLage(i) = {static_cast<int16_t>((i % 3 - 1) * 6 * 256),
                              static_cast<int16_t>((i / 3 - 1) * 6 * 256)};
        *exam.PunktErgebnis(i) = {static_cast<int16_t>(24 + i % 4), 105, 105, 30.0f};
    }
    exam.FormatSetzen(1);
}

// The request of patient 123, Müller, Jo, born 15.03.1945, from the client "medisoft".
inline PatientenAnfrage Anfrage()
{
    PatientenAnfrage a;
    a.Klient = "medisoft";
    a.PatientenNummer = "123";
    a.Name = "M\xFCller";
    a.Vorname = "Jo";
    DatumSetzen(a.Geburtsdatum, 15, 3, 1945);
    return a;
}

// An options record registered for the exchange files while the object lives.
struct Optionen {
    Optionen() { AustauschOptionenSetzen(&record); }
    ~Optionen() { AustauschOptionenSetzen(nullptr); }
    OptionsRecord record;
};

// One GDT line as a practice program writes it: length, field id, content, CR LF.
inline std::string GdtZeile(const std::string& feld, const std::string& inhalt)
{
    std::string laenge = std::to_string(inhalt.size() + 9);
    if (laenge.size() < 3)
        laenge.insert(0, 3 - laenge.size(), '0');
    return laenge + feld + inhalt + "\r\n";
}

// The warnings shown since the dialogs were last cleared.
inline std::vector<std::string> Warnungen()
{
    std::vector<std::string> texte;
    for (const DialogRequest& r : testenv::Dialogs().Shown())
        if (r.kind == DialogRequest::Kind::Warning)
            texte.push_back(r.text);
    return texte;
}

inline std::string Inhalt(const std::string& pfad)
{
    std::ifstream in(pfad, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void Schreiben(const std::string& pfad, const std::string& bytes)
{
    std::ofstream(pfad, std::ios::binary) << bytes;
}

}  // namespace austauschtest
