// Writes the demo database: a product database pair "<name>.phf" / "<name>.phd" of invented
// patients, made through the program's own database writers. Run at build time:
//
//     MakeDemoDatabase <folder>/<name>.phf
//
// The work runs in a private temporary root; nothing of the user's is read or written.
#include <QApplication>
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
#include "visualfield/RawExam.h"

namespace fs = std::filesystem;

namespace {
struct Patient {
    const char* name;
    const char* id;
    int day, month, year;
    int defect;  // 0 none, 1 upper arcuate loss, 2 general depression
};

struct Visit {
    int patient;
    int instrument;  // 0 HFA, 1 Octopus, 15 Oculus
    int programCode;
    const char* program;
    int eye;  // 1 left, 2 right
    int day, month, year;
    int hour, minute;
    int progress;  // decibels lost since the first visit
};

const Patient kPatients[] = {
    {"Andersen, Maja", "DEMO-001", 14, 3, 1956, 1},
    {"Berglund, Tomas", "DEMO-002", 2, 11, 1948, 2},
    {"Castell, Ines", "DEMO-003", 27, 6, 1971, 0},
};

const Visit kVisits[] = {
    {0, 0, 5, "24-2", 1, 12, 1, 2021, 9, 10, 0},
    {0, 0, 5, "24-2", 2, 12, 1, 2021, 9, 25, 0},
    {0, 0, 5, "24-2", 1, 20, 7, 2022, 10, 5, 2},
    {0, 0, 5, "24-2", 2, 20, 7, 2022, 10, 20, 1},
    {0, 1, 1, "G1", 1, 3, 5, 2024, 14, 0, 4},
    {1, 1, 1, "G1", 1, 8, 9, 2020, 8, 40, 0},
    {1, 1, 1, "G1", 2, 8, 9, 2020, 8, 55, 0},
    {1, 0, 5, "24-2", 2, 15, 2, 2023, 11, 30, 3},
    {1, 15, 1, "Screening", 1, 6, 6, 2024, 15, 15, 2},
    {2, 15, 1, "Screening", 1, 30, 10, 2023, 13, 0, 0},
    {2, 15, 1, "Screening", 2, 30, 10, 2023, 13, 12, 0},
    {2, 0, 5, "24-2", 2, 4, 4, 2025, 16, 45, 0},
};

void DateSet(Datum_klasse& date, int day, int month, int year)
{
    date.Jahr(year);
    date.Monat(month);
    date.Tag(day);
}

// A visit as a raw exam: points of the 6-degree grid within 27 degrees, the normal hill of
// vision less the patient's defect.
std::unique_ptr<GFRohdaten_klasse> Exam(const Visit& visit)
{
    const Patient& patient = kPatients[visit.patient];
    auto exam = std::make_unique<GFRohdaten_klasse>();
    exam->FormatSetzen(0);
    exam->FormatSetzen(2);
    GFPatientTeil_klasse& p = *exam->PatientDaten();
    p.patientName = patient.name;
    p.patientId = patient.id;
    DateSet(p.birthDate, patient.day, patient.month, patient.year);
    GFUntersuchungsTeil_klasse& u = *exam->UntersuchungDaten();
    u.eye = visit.eye;
    u.instrumentType = visit.instrument;
    u.program.Code = visit.programCode;
    u.program.Text = visit.program;
    DateSet(u.examDate, visit.day, visit.month, visit.year);
    u.examTime.Stunde(visit.hour);
    u.examTime.Minute(visit.minute);
    int16_t n = 0;
    for (int y = -21; y <= 21; y += 6) {
        for (int x = -27; x <= 27; x += 6) {
            if (x * x + y * y > 27 * 27)
                continue;
            const int eccentricity = static_cast<int>(std::sqrt(double(x * x + y * y)));
            int value = 32 - eccentricity / 4;
            if (patient.defect == 1 && y > 0 && x * (visit.eye == 1 ? 1 : -1) > -10)
                value -= 8 + visit.progress * 2;
            if (patient.defect == 2)
                value -= 4 + visit.progress;
            if (value < 0)
                value = 0;
            *exam->PunktLage(n) = {static_cast<int16_t>(x * 256), static_cast<int16_t>(y * 256)};
            *exam->PunktErgebnis(n) = {static_cast<int16_t>(value), 105, 105, 30.0f};
            ++n;
        }
    }
    *exam->PunktAnzahl() = n;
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
        for (const Visit& visit : kVisits) {
            exams.push_back(Exam(visit));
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
