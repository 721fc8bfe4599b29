// One import pass of 31 received exams into an open database of 60,000 exams (6,000 patients
// with 10 exams each, generated before the runs), with the duplicate check of "No double exams"
// and the monthly backup, as the program's idle tick runs it. The pass must stay far inside the
// tick's 3000 ms.
//
// Run a Release build: bench_import [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/ScriptHandler.h"
#include "bench/BenchExams.h"
#include "bench/BenchMain.h"
#include "core/Options.h"
#include "core/System.h"
#include "database/ProductDatabase.h"
#include "formats/PhfFile.h"
#include "formats/PhfRecord.h"
#include "ui/DialogScript.h"
#include "ui/ToolkitServices.h"
#include "visualfield/RawExam.h"
#include "visualfield/RawExamFile.h"

namespace {

constexpr int kPatienten = 6000;
constexpr int kProPatient = 10;
constexpr int kProDurchgang = 31;

std::string gOrdner;

// Exam k of patient p.
void ExamFuellen(GFRohdaten_klasse& exam, int p, int k)
{
    benchrahmen::ExamFuellen(exam, "Patient " + std::to_string(p) + ", Anna", p, k);
}

// The exam file written in one go, its directory built in patient order.
bool DatenbankErzeugen(const std::string& phf)
{
    std::string bytes;
    PhfRecord_klasse record;
    *record.Codepage() = 850;
    uint8_t satz[phf::kSatzGroesse];
    GFRohdaten_klasse exam;
    for (int p = 0; p < kPatienten; ++p) {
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
    phd.NameSetzen(phf.substr(0, phf.size() - 4) + ".phd");
    return datei.Oeffnen(phf) == 0 && phd.DirectorySortieren(0, 0) == 0 &&
           phd.EintragAnzahl() == kPatienten * kProPatient;
}

void ImportDurchgang(benchmark::State& state)
{
    const std::string austausch = System_klasse::ExchangeVerzeichnis();
    VelmorinDatenbank_klasse db;
    if (db.Oeffnen(gOrdner + "/bench.phf") != 1) {
        state.SkipWithError("open failed");
        return;
    }
    SkriptHandler_klasse skripte;
    skripte.Timer()->Stop(SkriptHandler_klasse::kTimerName);
    int neu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kProDurchgang; ++i, ++neu) {
            GFRohdaten_klasse exam;
            ExamFuellen(exam, kPatienten + neu, 0);
            GfRohdatFile_klasse datei;
            datei.Schreiben(exam, austausch + "neu" + std::to_string(neu) + ".gftemp");
        }
        state.ResumeTiming();
        skripte.ImportRoutine();
        if (skripte.LetzteImportAnzahl != kProDurchgang)
            state.SkipWithError("not every exam imported");
    }
    db.Schliessen();
}
BENCHMARK(ImportDurchgang)->Unit(benchmark::kMillisecond)->Iterations(10);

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
    std::filesystem::create_directories(gOrdner + "/backup");
    Optionen_klasse optionen;
    optionen.Einlesen();
    optionen.Daten.SetBoundDevice(5, 2);
    optionen.Daten.SetBackupFolder(gOrdner + "/backup");
    optionen.Setzen();

    const auto start = std::chrono::steady_clock::now();
    const bool erzeugt = DatenbankErzeugen(gOrdner + "/bench.phf");
    std::fprintf(stderr, "generated %d exams in %lld ms\n", kPatienten * kProPatient,
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - start)
                                            .count()));
    return lauf.Abschliessen(erzeugt);
}
