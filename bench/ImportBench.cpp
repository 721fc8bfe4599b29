// One import pass of 31 received exams into an open database of 1,000 and of 60,000 exams (10
// exams for each patient, generated before the runs): new exams of patients spread over the
// patient order, with the duplicate check of "No double exams" (the program's options are the
// run's) and the monthly backup, as the program's idle tick runs it. The pass must stay far inside
// the tick's 3000 ms; at 60,000 exams it takes at most 30 ms and no more than twice the pass at
// 1,000 exams.
//
// Measured (RelWithDebInfo, a shared 8-core machine, four runs of 10 passes; wall time / CPU
// time of one pass):
//   duplicate check reading every entry, each insert moving the later entries of the directory:
//     1,000 exams 59-77 ms / 56-74 ms, 60,000 exams 148-178 ms / 135-168 ms
//   duplicate check through the index, the later entries moved once a pass:
//     1,000 exams 16-17 ms / 13-14 ms, 60,000 exams 28-30 ms / 19 ms
// What still grows with the database is the working copy of the directory that each pass writes
// and makes durable before it replaces the directory (about 3.4 MB at 60,000 exams).
//
// Run a Release build: bench_import [--benchmark_filter=...] [--benchmark_repetitions=N]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>

#include "app/ScriptHandler.h"
#include "bench/BenchClaim.h"
#include "bench/BenchExams.h"
#include "bench/BenchMain.h"
#include "core/Options.h"
#include "core/System.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "formats/PhfFile.h"
#include "formats/PhfRecord.h"
#include "tests/support/ShortFolder.h"
#include "ui/DialogScript.h"
#include "ui/ToolkitServices.h"
#include "visualfield/RawExam.h"
#include "visualfield/RawExamFile.h"

namespace {

constexpr int kProPatient = 10;
// The database sizes; the larger one smaller in a smoke run, which measures nothing.
const int kGroessen[] = {1000, benchrahmen::Probelauf() ? 6000 : 60000};
constexpr int kProDurchgang = 31;

std::string gOrdner;

// Exam k of patient p.
void ExamFuellen(GFRohdaten_klasse& exam, int p, int k)
{
    benchrahmen::ExamFuellen(exam, "Patient " + std::to_string(p) + ", Anna", p, k);
}

std::string DatenbankPfad(int exams)
{
    return gOrdner + "/bench" + std::to_string(exams) + ".phf";
}

// The exam file of that many exams written in one go, its directory built in patient order,
// under the pair's writer claim (given up again before the runs open the database).
bool DatenbankErzeugen(const std::string& phf, int exams)
{
    const std::string phdPfad = phf.substr(0, phf.size() - 4) + ".phd";
    const benchrahmen::Schreibanspruch anspruch(phf, phdPfad);
    if (!anspruch.Gehalten())
        return false;
    const int patienten = exams / kProPatient;
    std::string bytes;
    PhfRecord_klasse record;
    *record.Codepage() = 850;
    uint8_t satz[phf::kSatzGroesse];
    GFRohdaten_klasse exam;
    for (int p = 0; p < patienten; ++p) {
        for (int k = 0; k < kProPatient; ++k) {
            ExamFuellen(exam, p, k);
            if (record.UmwandlungVonGfRohdaten(exam) != 0)
                return false;
            record.FormatSetzen(1);
            record.PufferErstellen(satz, phf::kSatzGroesse);
            bytes.append(reinterpret_cast<const char*>(satz), sizeof satz);
        }
    }
    std::ofstream(phf, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    PHD_File_klasse phd(nullptr);
    PHF_File_klasse datei(nullptr);
    phd.Codepage() = 850;
    datei.Codepage() = 850;
    phd.DatenbankSetzen(&datei);
    datei.DatenbankSetzen(&phd);
    phd.NameSetzen(phdPfad);
    return datei.Oeffnen(phf) == 0 && phd.DirectorySortieren(0, 0) == 0 && phd.EintragAnzahl() == exams;
}

void ImportDurchgang(benchmark::State& state)
{
    const std::string austausch = System_klasse::ExchangeVerzeichnis();
    const int exams = static_cast<int>(state.range(0));
    VelmorinDatenbank_klasse db;
    if (db.Oeffnen(DatenbankPfad(exams)) != 1) {
        state.SkipWithError("open failed");
        return;
    }
    SkriptHandler_klasse skripte;
    skripte.Timer()->Stop(SkriptHandler_klasse::kTimerName);
    // The exams of a repetition are new to the database too: the count goes on from the last
    // repetition's (the duplicate check refuses an exam imported before).
    static std::map<int, int> naechstes;
    int& neu = naechstes[exams];
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kProDurchgang; ++i, ++neu) {
            GFRohdaten_klasse exam;
            // A new exam of a patient, the patients spread over the patient order (each patient
            // in turn, and then again with the exam after his last).
            const int patienten = exams / kProPatient;
            ExamFuellen(exam, neu * 193 % patienten, kProPatient + neu / patienten);
            GfRohdatFile_klasse datei;
            datei.Schreiben(exam, austausch + "neu" + std::to_string(neu) + ".gftemp");
        }
        state.ResumeTiming();
        skripte.ImportRoutine();
        if (skripte.LetzteImportAnzahl != kProDurchgang) {
            state.SkipWithError("not every exam imported");
            break;
        }
    }
    db.Schliessen();
}
BENCHMARK(ImportDurchgang)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchrahmen::Durchlaeufe(10))
    ->Arg(kGroessen[0])
    ->Arg(kGroessen[1]);

}  // namespace

int main(int argc, char** argv)
{
    benchrahmen::Lauf lauf(argc, argv);
    if (!lauf.Bereit())
        return 1;
    gOrdner = lauf.wurzel;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication anwendung(argc, argv);
    InstallToolkitServices();
    ProgrammDatumsformat = 1031;

    std::filesystem::create_directories(System_klasse::ExchangeVerzeichnis());
    // The backup folder fits the options' field whatever the temporary folder's name.
    const std::string backup = testenv::MakeShortFolder(gOrdner, "backup", 0);
    if (backup.empty()) {
        std::fprintf(stderr, "no backup folder could be made\n");
        return 1;
    }
    Optionen_klasse optionen;
    optionen.Einlesen();
    optionen.Daten.SetBoundDevice(5, 2);
    optionen.Daten.SetBackupFolder(backup);
    optionen.Setzen();
    Laufmodi::Programm().Optionen = &optionen;

    bool erzeugt = true;
    for (const int exams : kGroessen) {
        const auto start = std::chrono::steady_clock::now();
        erzeugt = erzeugt && DatenbankErzeugen(DatenbankPfad(exams), exams);
        std::fprintf(stderr, "generated %d exams in %lld ms\n", exams,
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::steady_clock::now() - start)
                                                .count()));
    }
    const int ergebnis = lauf.Abschliessen(erzeugt);
    std::error_code fehler;
    std::filesystem::remove_all(backup, fehler);
    return ergebnis;
}
