// Writes the demo database: a product database pair "<name>.phf" / "<name>.phd" of invented
// patients, made through the program's own database writers: Humphrey 24-2 and 30-2 and
// Octopus G1 and 32 exams with their stimulus, background and strategy, series of visits over
// the years with healthy, glaucomatous and cataract fields. The measured values start from the
// program's own normal values (the grid files beside this program). Run at build time:
//
//     MakeDemoDatabase <folder>/<name>.phf
//
// The work runs in a private temporary root; nothing of the user's is read or written.
#include <QApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/Table.h"
#include "database/ProductDatabase.h"
#include "platform/Locale.h"
#include "ui/DialogScript.h"
#include "ui/ToolkitServices.h"
#include "visualfield/ExamData.h"
#include "visualfield/Instrument.h"
#include "visualfield/OctopusPrograms.h"
#include "visualfield/RawExam.h"

namespace fs = std::filesystem;

namespace {

// The perimeters and programs of the demo.
enum class Programm { Hfa24_2, Hfa30_2, OctopusG1, Octopus32 };

struct Patient {
    const char* name;
    const char* id;
    int day, month, year;
    const char* diagnosis;
};

// How a patient's eyes lose sensitivity: decibels at the first visit and per year after it.
struct Defekt {
    float allgemein = 0, allgemeinJahr = 0;        // the whole field (media, cataract)
    float bogenOben = 0, bogenObenJahr = 0;        // upper arcuate loss with a nasal step
    float schrittUnten = 0, schrittUntenJahr = 0;  // lower nasal step
    float zentralOben = 0, zentralObenJahr = 0;    // upper paracentral loss
};

struct Serie {
    int patient;
    Programm programm;
    int eye;  // 1 left, 2 right
    Defekt defekt;
    int visits[6][3];  // day, month, year; as many as the series has, the rest 0
    int hour, minute;
};

const Patient kPatients[] = {
    {"Andersen, Maja", "DEMO-001", 14, 3, 1956, "POAG OD > OS"},
    {"Berglund, Tomas", "DEMO-002", 2, 11, 1948, "Cataract, glaucoma suspect"},
    {"Castell, Ines", "DEMO-003", 27, 6, 1971, "Ocular hypertension"},
    {"Dufresne, Paul", "DEMO-004", 9, 9, 1962, "Normal tension glaucoma OS"},
};

// Four patients, each eye a series of 4 to 5 exams over the years.
const Serie kSerien[] = {
    {0,
     Programm::Hfa24_2,
     2,
     {.bogenOben = 6, .bogenObenJahr = 2.2f},
     {{12, 1, 2019}, {20, 7, 2020}, {3, 8, 2021}, {15, 9, 2022}, {24, 10, 2024}},
     9,
     10},
    {0,
     Programm::Hfa24_2,
     1,
     {.schrittUnten = 3, .schrittUntenJahr = 0.6f},
     {{12, 1, 2019}, {20, 7, 2020}, {3, 8, 2021}, {15, 9, 2022}, {24, 10, 2024}},
     9,
     25},
    {1,
     Programm::OctopusG1,
     2,
     {.allgemein = 1, .allgemeinJahr = 0.8f},
     {{8, 9, 2018}, {11, 10, 2019}, {2, 2, 2021}, {19, 4, 2023}},
     8,
     40},
    {1,
     Programm::OctopusG1,
     1,
     {.allgemein = 1.5f, .allgemeinJahr = 0.9f, .zentralOben = 4, .zentralObenJahr = 1.2f},
     {{8, 9, 2018}, {11, 10, 2019}, {2, 2, 2021}, {19, 4, 2023}},
     8,
     58},
    {2, Programm::Hfa30_2, 2, {}, {{30, 10, 2020}, {5, 11, 2021}, {14, 11, 2022}, {4, 4, 2025}}, 13, 0},
    {2, Programm::Hfa30_2, 1, {}, {{30, 10, 2020}, {5, 11, 2021}, {14, 11, 2022}, {4, 4, 2025}}, 13, 20},
    {3,
     Programm::Octopus32,
     2,
     {.schrittUnten = 1},
     {{6, 5, 2019}, {27, 5, 2020}, {17, 6, 2022}, {1, 7, 2024}},
     15,
     15},
    {3,
     Programm::Octopus32,
     1,
     {.bogenOben = 2, .bogenObenJahr = 0.8f, .zentralOben = 5, .zentralObenJahr = 2.0f},
     {{6, 5, 2019}, {27, 5, 2020}, {17, 6, 2022}, {1, 7, 2024}},
     15,
     32},
};

void DateSet(Datum_klasse& date, int day, int month, int year)
{
    date.Jahr(year);
    date.Monat(month);
    date.Tag(day);
}

// The test points of a program for one eye, whole degrees, x to the right as the patient sees
// (the blind spot of the right eye at +15).
std::vector<std::pair<int, int>> Punkte(Programm programm, int eye)
{
    std::vector<std::pair<int, int>> punkte;
    const int nasal = eye == 2 ? -1 : 1;  // the nasal side's sign of x
    switch (programm) {
        case Programm::Hfa24_2:
            // The 6-degree grid 3 degrees off the meridians within 24 degrees, and the two nasal
            // points at 27 degrees: 54 points.
            for (int y = 21; y >= -21; y -= 6)
                for (int x = -27; x <= 27; x += 6) {
                    const int ay = std::abs(y), ax = std::abs(x);
                    const int breite = ay == 21 ? 9 : ay == 15 ? 15 : 21;
                    if (ax <= breite || (ay == 3 && x == 27 * nasal))
                        punkte.emplace_back(x, y);
                }
            break;
        case Programm::Hfa30_2:
        case Programm::Octopus32:
            // The same grid within 30 degrees: 76 points.
            for (int y = 27; y >= -27; y -= 6)
                for (int x = -27; x <= 27; x += 6) {
                    const int ay = std::abs(y), ax = std::abs(x);
                    const int breite = ay == 27 ? 9 : ay == 21 ? 15 : ay == 15 ? 21 : 27;
                    if (ax <= breite)
                        punkte.emplace_back(x, y);
                }
            break;
        case Programm::OctopusG1: {
            // Lines at 2, 8, 14, 20 and 26 degrees on each side within 26 degrees, denser at the
            // centre; the point on the blind spot is left out: 59 points.
            static constexpr int kLinien[] = {-26, -20, -14, -8, -2, 2, 8, 14, 20, 26};
            for (int y : {26, 20, 14, 8, 2, -2, -8, -14, -20, -26})
                for (int x : kLinien)
                    if (x * x + y * y <= 26 * 26 && !(x == -14 * nasal && y == -2))
                        punkte.emplace_back(x, y);
            break;
        }
    }
    return punkte;
}

// A small deterministic noise, -1..1, the same on every build.
float Rauschen(uint32_t& zustand)
{
    zustand = zustand * 1664525u + 1013904223u;
    return static_cast<float>((zustand >> 8) & 0xFFFF) / 32767.5f - 1.0f;
}

// The loss of a point by the patient's defects `jahre` years after the first visit, dB.
float Verlust(const Defekt& d, int x, int y, int eye, float jahre)
{
    const float nasalX = static_cast<float>(eye == 2 ? -x : x);  // > 0 on the nasal side
    const float e = std::sqrt(float(x * x + y * y));
    float verlust = d.allgemein + d.allgemeinJahr * jahre;
    // Upper arcuate: from the blind spot around fixation to the nasal horizontal meridian,
    // deepest at the nasal step.
    if (y > 0 && e >= 7 && e <= 27 && (nasalX > -10 || y >= 9)) {
        const float tiefe = d.bogenOben + d.bogenObenJahr * jahre;
        verlust += tiefe * (nasalX > 12 ? 1.3f : nasalX > 0 ? 1.0f : 0.6f);
    }
    if (y < 0 && nasalX >= 14)
        verlust += d.schrittUnten + d.schrittUntenJahr * jahre;
    if (y > 0 && e <= 12 && nasalX > -4)
        verlust += d.zentralOben + d.zentralObenJahr * jahre;
    return verlust;
}

// One visit of a series as a raw exam: the program's points on the eye's normal values less
// the patient's losses and a little noise, with the perimeter's stimulus, background, strategy
// and the reliability of the visit.
std::unique_ptr<GFRohdaten_klasse> Exam(const Serie& serie, int visit, uint32_t& zufall)
{
    const Patient& patient = kPatients[serie.patient];
    const bool hfa = serie.programm == Programm::Hfa24_2 || serie.programm == Programm::Hfa30_2;
    auto exam = std::make_unique<GFRohdaten_klasse>();
    exam->FormatSetzen(0);
    exam->FormatSetzen(2);
    GFPatientTeil_klasse& p = *exam->PatientDaten();
    p.patientName = patient.name;
    p.patientId = patient.id;
    p.diagnosis = patient.diagnosis;
    DateSet(p.birthDate, patient.day, patient.month, patient.year);
    GFTextTeil_klasse& t = *exam->TextDaten();
    t.visualAcuity = serie.patient == 1 ? (visit < 2 ? "0.8" : "0.6") : "1.0";
    t.sphere = serie.eye == 2 ? "+1.25" : "+1.00";
    t.cylinder = "-0.50";
    t.axis = serie.eye == 2 ? "85" : "95";
    t.pupil = serie.patient == 1 ? "2.5" : "3.5";

    GFUntersuchungsTeil_klasse& u = *exam->UntersuchungDaten();
    u.eye = serie.eye;
    const int* datum = serie.visits[visit];
    DateSet(u.examDate, datum[0], datum[1], datum[2]);
    u.examTime.Stunde(serie.hour);
    u.examTime.Minute(serie.minute);
    GFParameterTeil_klasse& par = *exam->Parameter();
    GFErgebnisTeil_klasse& erg = *exam->Ergebnisse();
    par.stimulusSize = 3;     // Goldmann III
    par.stimulusColour = 15;  // white
    par.backgroundColour = 15;
    par.fixationTarget = 1;
    par.strategyMode = 1;
    if (hfa) {
        // Humphrey: 31.5 asb (10 cd/m²) background, 200 ms.
        u.instrumentType = 13;
        const bool vierundzwanzig = serie.programm == Programm::Hfa24_2;
        u.program.Code = vierundzwanzig ? 25 : 24;  // 26, 28 and 29 are the 500 ms programs
        u.program.Text = vierundzwanzig ? "24-2" : "30-2";
        par.backgroundLuminance = 10.0f;
        par.stimulusDuration = 0.2f;
        par.decibelShift = 25;
        // SITA Standard for the 24-2, the full threshold strategy for the 30-2.
        par.strategy.strategyVariant = vierundzwanzig ? 17 : 0;
        par.strategy.strategyCode = par.strategy.strategyVariant;
        par.strategy.strategyName = vierundzwanzig ? "SITA Standard" : "Full Threshold";
        erg.blindSpotX = static_cast<int16_t>(serie.eye == 2 ? 15 : -15);
        erg.blindSpotY = -2;
        erg.duration.Minute(vierundzwanzig ? 6 : 14);
        erg.duration.Sekunde(vierundzwanzig ? 12 + 7 * visit : 31 + 3 * visit);
        erg.stimulusCount = static_cast<int16_t>(vierundzwanzig ? 268 + 9 * visit : 512 + 11 * visit);
    } else {
        // Octopus: 4 asb (1.27 cd/m²) background, 100 ms.
        u.instrumentType = 1;
        const bool g1 = serie.programm == Programm::OctopusG1;
        u.program.Code = static_cast<int16_t>(g1 ? 161 : 32);
        u.program.Text = OctoProgrammName(u.instrumentType, u.program.Code);
        par.backgroundLuminance = 1.27f;
        par.stimulusDuration = 0.1f;
        par.decibelShift = 24;
        // The normal strategy for the G1, the dynamic one for the 32.
        const int strategie = g1 ? 1 : 10;
        par.strategyMode = OctoStrategieModus(strategie);
        par.strategy.strategyCode = strategie;
        par.strategy.strategyVariant = OctoStrategieUmsetzen(strategie);
        par.strategy.strategyName = g1 ? "Normal" : "Dynamic";
        erg.duration.Minute(g1 ? 11 : 8);
        erg.duration.Sekunde(g1 ? 40 + 2 * visit : 5 + 4 * visit);
        erg.stimulusCount = static_cast<int16_t>(g1 ? 402 + 6 * visit : 311 + 5 * visit);
    }
    par.strategy.strategyKind = StrategieArt(par.strategy.strategyVariant);
    DateSet(par.strategy.strategyDate, datum[0], datum[1], datum[2]);

    // Reliability: good, except the third visit of the patient with a cataract, whose fixation
    // wandered.
    const bool unruhig = serie.patient == 1 && visit == 2;
    erg.fixationLosses.Anzahl = static_cast<int16_t>(unruhig ? 5 : visit % 2);
    erg.fixationLosses.Gesamt = static_cast<int16_t>(hfa ? 14 + visit : 16);
    erg.falsePositives.Anzahl = static_cast<int16_t>(unruhig ? 3 : (visit + serie.eye) % 3 == 0 ? 1 : 0);
    erg.falsePositives.Gesamt = static_cast<int16_t>(hfa ? 24 : 12);
    erg.falseNegatives.Anzahl = static_cast<int16_t>(visit == 3 ? 1 : 0);
    erg.falseNegatives.Gesamt = static_cast<int16_t>(hfa ? 11 : 12);

    // The points, first without values, to take the program's own normal values of the exam.
    const auto punkte = Punkte(serie.programm, serie.eye);
    int16_t n = 0;
    for (const auto& [x, y] : punkte) {
        *exam->PunktLage(n) = {static_cast<int16_t>(x * 256), static_cast<int16_t>(y * 256)};
        *exam->PunktErgebnis(n) = {0, 105, 105, 105.0f};
        ++n;
    }
    *exam->PunktAnzahl() = n;
    std::vector<float> normal(punkte.size(), 105.0f);
    {
        GFDaten_klasse daten(*exam);
        if (daten.NormwerteBerechnen(*exam) == 0)
            for (int16_t i = 0; i < n; ++i)
                normal[i] = daten.PunktNormwert(i)->Normwert;
    }
    const float jahre = static_cast<float>(datum[2] - serie.visits[0][2]) +
                        static_cast<float>(datum[1] - serie.visits[0][1]) / 12.0f;
    for (int16_t i = 0; i < n; ++i) {
        const auto [x, y] = punkte[i];
        const float e = std::sqrt(float(x * x + y * y));
        // Where no normal value exists, the hill of vision of the perimeter.
        float wert = normal[i] < 100.0f ? normal[i] : (hfa ? 31.0f : 27.0f) - e / 5.0f;
        const bool blindfleck = std::abs(x - (serie.eye == 2 ? 15 : -15)) <= 2 && std::abs(y + 2) <= 3;
        if (blindfleck && hfa)
            wert = 0.0f;
        wert -= Verlust(serie.defekt, x, y, serie.eye, jahre);
        wert += Rauschen(zufall) * (1.0f + e / 15.0f);
        exam->PunktErgebnis(i)->value1 = static_cast<int16_t>(std::lround(std::clamp(wert, 0.0f, 40.0f)));
    }
    exam->FormatSetzen(1);
    return exam;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakeDemoDatabase <folder>/<name>.phf\n");
        return 2;
    }
    const fs::path target = fs::absolute(argv[1]);
    std::string root = (fs::temp_directory_path() / "velmorin-demo-XXXXXX").string();
    if (!mkdtemp(root.data()))
        return 1;
    for (const char* sub : {"root", "home", "config"})
        fs::create_directories(fs::path(root) / sub);
    setenv("VELMORIN_ROOT", (fs::path(root) / "root").c_str(), 1);
    setenv("HOME", (fs::path(root) / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (fs::path(root) / "config").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);

    int result = 1;
    {
        QApplication qt(argc, argv);
        platform::UseCNumericLocale();
        InstallToolkitServices();
        // The notices of a new database need nobody's answer here.
        DialogScript dialogs;
        DialogScript::Install(&dialogs);

        std::vector<std::unique_ptr<GFRohdaten_klasse>> exams;
        Table_class table;
        uint32_t zufall = 20240614u;
        for (const Serie& serie : kSerien)
            for (int visit = 0; visit < 6 && serie.visits[visit][2] != 0; ++visit) {
                exams.push_back(Exam(serie, visit, zufall));
                void* block = exams.back()->Kopf();
                table.Add(static_cast<int32_t>(exams.size() - 1), block);
            }
        fs::create_directories(target.parent_path());
        fs::path directory = target;
        directory.replace_extension(".phd");
        fs::remove(target);
        fs::remove(directory);

        VelmorinDatenbank_klasse database;
        String_class path(target.string());
        if (database.Neu()) {
            database.RohdatenEinfuegen(&table, 0, 0, 1);
            database.Speichern(path, 0);
            database.Sortieren(0);
            result = database.EintragAnzahl() == static_cast<int>(exams.size()) ? 0 : 1;
        }
        database.Schliessen();
        DialogScript::Install(nullptr);
        if (result != 0 || !fs::exists(target) || !fs::exists(directory)) {
            std::fprintf(stderr, "MakeDemoDatabase: %s not written\n", target.c_str());
            result = 1;
        }
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return result;
}
