// Timings of an exam database of 60,000 exams (6,000 patients with 10 exams each), generated in
// a temporary folder before the runs: opening it with the first page of the test list (against
// reading the directory file once), a sorted insert of one exam (as the importer stores it, with
// the duplicate check, and without), one pass of the importer (31 exams in one call, with the
// duplicate check) beside the same pass into SQLite, the duplicate check of one exam in
// databases of 1,000, 10,000 and 60,000 exams, a name search (binary as a first search in
// patient order, linear over every entry as a search for the next match), and a whole sort.
//
// Run a Release build: bench_database [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchClaim.h"
#include "bench/BenchExams.h"
#include "bench/BenchMain.h"
#include "core/Options.h"
#include "core/Table.h"
#include "formats/PhdFile.h"
#include "formats/PhdList.h"
#include "formats/PhfFile.h"
#include "formats/PhfRecord.h"
#include "tests/support/ListPage.h"
#include "ui/DialogScript.h"
#include "ui/ToolkitServices.h"
#include "visualfield/RawExam.h"

namespace {

constexpr int kPatienten = 6000;
constexpr int kProPatient = 10;
constexpr int kZeilenProSeite = 54;  // a 1080-pixel screen of 20-pixel rows

std::string gOrdner;

std::string PhfPfad(const std::string& titel = "bench")
{
    return gOrdner + "/" + titel + ".phf";
}
std::string PhdPfad(const std::string& titel = "bench")
{
    return gOrdner + "/" + titel + ".phd";
}

// Surnames from two syllables, spread over the patients so that patient order is not name order.
String_class Name(int patient)
{
    static const char* const kSilben[] = {"Ber", "Mei", "M\xFCl", "Sch", "Hof", "Kra", "Lin", "Wag",
                                          "Zim", "Fis", "Bau",    "Ric", "Wol", "Neu", "Kel", "Har"};
    static const char* const kVornamen[] = {"Anna", "Bernd", "Clara", "Dieter",
                                            "Eva",  "Frank", "Gerda", "Hans"};
    const uint32_t h = static_cast<uint32_t>(patient) * 2654435761u;
    std::string zweite = kSilben[(h >> 20) % 16];
    for (char& c : zweite)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return String_class(std::string(kSilben[(h >> 16) % 16]) + zweite + "er " + std::to_string(patient % 97) +
                        ", " + kVornamen[(h >> 24) % 8]);
}

// Exam k of a patient: a 24-2 field of 54 points on an HFA or an Octopus.
void ExamFuellen(GFRohdaten_klasse& exam, int patient, int k)
{
    benchrahmen::ExamFuellen(exam, Name(patient), patient, k);
    GFUntersuchungsTeil_klasse& u = *exam.UntersuchungDaten();
    u.instrumentType = patient % 3 == 0 ? 1 : 0;
    u.program.Text = patient % 3 == 0 ? "G1" : "24-2";
}

// The database pair as the database document holds it, written only under its writer claim,
// taken and registered for the pair as the document takes it when it opens the pair.
struct Datenbank {
    explicit Datenbank(const std::string& name = "bench")
        : titel(name), anspruch(PhfPfad(name), PhdPfad(name))
    {
        phd.Codepage() = 850;
        phf.Codepage() = 850;
        phd.DatenbankSetzen(&phf);
        phf.DatenbankSetzen(&phd);
    }
    // Opens as the database document does: exam file, directory, count check.
    int Oeffnen()
    {
        if (!anspruch.Gehalten())
            return -11;
        if (phf.Oeffnen(PhfPfad(titel)) != 0)
            return -10;
        const int geoeffnet = phd.Oeffnen(PhdPfad(titel));
        return geoeffnet != 0 ? geoeffnet : phd.AnzahlPruefen();
    }
    // Opens it for a benchmark; false, the benchmark skipped with an error, when that fails.
    bool FuerMessungOeffnen(benchmark::State& state)
    {
        if (Oeffnen() == 0)
            return true;
        state.SkipWithError("open failed");
        return false;
    }

    const std::string titel;
    benchrahmen::Schreibanspruch anspruch;
    PHD_File_klasse phd{nullptr};
    PHF_File_klasse phf{nullptr};
};

// Writes the exam file in one go and builds its directory in patient order.
bool DatenbankErzeugen(const std::string& titel = "bench", int patienten = kPatienten)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(patienten) * kProPatient * phf::kSatzGroesse);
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
    std::ofstream(PhfPfad(titel), std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

    Datenbank db(titel);
    db.phd.NameSetzen(PhdPfad(titel));
    if (!db.anspruch.Gehalten() || db.phf.Oeffnen(PhfPfad(titel)) != 0 ||
        db.phd.DirectorySortieren(0, 0) != 0)
        return false;
    return db.phd.EintragAnzahl() == patienten * kProPatient;
}

// The directory file read once, whole: the floor of opening a database.
void VerzeichnisLesen(benchmark::State& state)
{
    for (auto _ : state) {
        std::ifstream in(PhdPfad(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(VerzeichnisLesen)->Unit(benchmark::kMillisecond);

void OeffnenUndErsteSeite(benchmark::State& state)
{
    for (auto _ : state) {
        Datenbank db;
        if (!db.FuerMessungOeffnen(state))
            break;
        testenv::Seite liste(kZeilenProSeite);
        benchmark::DoNotOptimize(db.phd.ZeilenPufferLaden(liste));
    }
}
BENCHMARK(OeffnenUndErsteSeite)->Unit(benchmark::kMillisecond);

void NamenssucheBinaer(benchmark::State& state)
{
    Datenbank db;
    if (!db.FuerMessungOeffnen(state))
        return;
    const String_class name = Name(4321);
    for (auto _ : state) {
        if (db.phd.ZeileSuchenBinaer(name) < 0)
            state.SkipWithError("not found");
    }
}
BENCHMARK(NamenssucheBinaer)->Unit(benchmark::kMicrosecond);

void NamenssucheLinear(benchmark::State& state)
{
    Datenbank db;
    if (!db.FuerMessungOeffnen(state))
        return;
    // A name no entry has: the search reads every entry once.
    for (auto _ : state)
        benchmark::DoNotOptimize(db.phd.ZeileSuchenLinear("Nobody, Nemo", 0));
}
BENCHMARK(NamenssucheLinear)->Unit(benchmark::kMillisecond)->Iterations(benchrahmen::Durchlaeufe(5));

// One new exam of a patient in the middle of the patient order per iteration; range(0) is the
// duplicate check of the importer (1 on, 0 off).
void SortiertEinfuegen(benchmark::State& state)
{
    Datenbank db;
    if (!db.FuerMessungOeffnen(state))
        return;
    static int neu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        GFRohdaten_klasse exam;
        ExamFuellen(exam, 3000, 100 + neu++);
        exam.UntersuchungDaten()->examDate.Jahr(2025);
        exam.FormatSetzen(1);
        Table_class bloecke;
        void* block = exam.Kopf();
        bloecke.Add(0, block);
        state.ResumeTiming();
        if (db.phf.RohdatenEinfuegen(bloecke, 1, static_cast<int>(state.range(0)), 0) < 0)
            state.SkipWithError("insert failed");
    }
}
BENCHMARK(SortiertEinfuegen)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchrahmen::Durchlaeufe(20));

// One pass of the importer: 31 new exams of patients spread over the patient order, handed over
// in one table with the duplicate check, placed at their sorted positions.
void ImportDurchgang(benchmark::State& state)
{
    Datenbank db;
    if (!db.FuerMessungOeffnen(state))
        return;
    static int durchgang = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<GFRohdaten_klasse>> exams;
        Table_class bloecke;
        for (int k = 0; k < 31; ++k) {
            auto exam = std::make_unique<GFRohdaten_klasse>();
            ExamFuellen(*exam, (k * 193 + durchgang) % kPatienten, 200 + durchgang);
            exam->UntersuchungDaten()->examDate.Jahr(2026);
            exam->FormatSetzen(1);
            void* block = exam->Kopf();
            bloecke.Add(k, block);
            exams.push_back(std::move(exam));
        }
        ++durchgang;
        state.ResumeTiming();
        if (db.phf.RohdatenEinfuegen(bloecke, 1, 1, 0) < 0)
            state.SkipWithError("insert failed");
    }
}
BENCHMARK(ImportDurchgang)->Unit(benchmark::kMillisecond)->Iterations(benchrahmen::Durchlaeufe(5));

// The duplicate check of one exam no entry shows, in databases of range(0) exams.
void DuplikatPruefung(benchmark::State& state)
{
    const int exams = static_cast<int>(state.range(0));
    const std::string titel = exams == kPatienten * kProPatient ? "bench" : "dup" + std::to_string(exams);
    Datenbank db(titel);
    if (!db.FuerMessungOeffnen(state))
        return;
    GFRohdaten_klasse exam;
    ExamFuellen(exam, 17, 300);
    exam.FormatSetzen(1);
    GFRohdaten_klasse roh(*exam.Kopf());
    roh.FormatSetzen(2);
    if (db.phf.Record().UmwandlungVonGfRohdaten(roh) != 0) {
        state.SkipWithError("conversion failed");
        return;
    }
    DuplikatSchluessel schluessel;
    db.phf.DuplikatSchluesselFuellen(schluessel);
    for (auto _ : state) {
        if (db.phd.EintragSuchen(schluessel) >= 0)
            state.SkipWithError("found");
    }
}
BENCHMARK(DuplikatPruefung)->Arg(1000)->Arg(10000)->Arg(60000)->Unit(benchmark::kMicrosecond);

// The same pass in SQLite: 1280-byte rows, an index on name, birth date and exam date and time,
// synchronous FULL, a look-up for the duplicate and one transaction per exam; range(0) 1 is the
// write-ahead log, 0 the rollback journal.
void SqliteImportDurchgang(benchmark::State& state)
{
    const std::string pfad = gOrdner + (state.range(0) ? "/wal.sqlite" : "/journal.sqlite");
    sqlite3* db = nullptr;
    if (sqlite3_open(pfad.c_str(), &db) != SQLITE_OK) {
        state.SkipWithError("sqlite open failed");
        return;
    }
    auto ausfuehren = [&](const char* sql) {
        return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    ausfuehren(state.range(0) ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=DELETE");
    ausfuehren("PRAGMA synchronous=FULL");
    ausfuehren(
        "CREATE TABLE IF NOT EXISTS exam(name TEXT, birth INTEGER, examdate INTEGER, examtime INTEGER, "
        "data BLOB)");
    ausfuehren("CREATE INDEX IF NOT EXISTS exam_key ON exam(name, birth, examdate, examtime)");
    sqlite3_stmt* anzahl = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM exam", -1, &anzahl, nullptr);
    sqlite3_step(anzahl);
    const int vorhanden = sqlite3_column_int(anzahl, 0);
    sqlite3_finalize(anzahl);
    const std::string daten(1280, 'x');
    sqlite3_stmt* einfuegen = nullptr;
    sqlite3_stmt* suchen = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO exam VALUES(?, ?, ?, ?, ?)", -1, &einfuegen, nullptr);
    sqlite3_prepare_v2(db,
                       "SELECT 1 FROM exam WHERE name = ? AND birth = ? AND examdate = ? AND examtime = ?",
                       -1, &suchen, nullptr);
    auto zeile = [&](int p, int k) {
        const std::string name = Name(p);
        sqlite3_bind_text(suchen, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(suchen, 2, 19300101 + p % 60 * 10000);
        sqlite3_bind_int(suchen, 3, 20000101 + k);
        sqlite3_bind_int(suchen, 4, 800 + k % 60);
        const bool doppelt = sqlite3_step(suchen) == SQLITE_ROW;
        sqlite3_reset(suchen);
        if (doppelt)
            return;
        ausfuehren("BEGIN");
        sqlite3_bind_text(einfuegen, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(einfuegen, 2, 19300101 + p % 60 * 10000);
        sqlite3_bind_int(einfuegen, 3, 20000101 + k);
        sqlite3_bind_int(einfuegen, 4, 800 + k % 60);
        sqlite3_bind_blob(einfuegen, 5, daten.data(), static_cast<int>(daten.size()), SQLITE_STATIC);
        sqlite3_step(einfuegen);
        sqlite3_reset(einfuegen);
        ausfuehren("COMMIT");
    };
    if (vorhanden == 0) {
        ausfuehren("PRAGMA synchronous=OFF");
        ausfuehren("BEGIN");
        for (int p = 0; p < kPatienten; ++p)
            for (int k = 0; k < kProPatient; ++k) {
                const std::string name = Name(p);
                sqlite3_bind_text(einfuegen, 1, name.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int(einfuegen, 2, 19300101 + p % 60 * 10000);
                sqlite3_bind_int(einfuegen, 3, 20000101 + k);
                sqlite3_bind_int(einfuegen, 4, 800 + k % 60);
                sqlite3_bind_blob(einfuegen, 5, daten.data(), static_cast<int>(daten.size()), SQLITE_STATIC);
                sqlite3_step(einfuegen);
                sqlite3_reset(einfuegen);
            }
        ausfuehren("COMMIT");
        ausfuehren("PRAGMA synchronous=FULL");
    }
    static int durchgang = 0;
    for (auto _ : state) {
        for (int k = 0; k < 31; ++k)
            zeile((k * 193 + durchgang) % kPatienten, 1000 + durchgang);
        ++durchgang;
    }
    sqlite3_finalize(einfuegen);
    sqlite3_finalize(suchen);
    sqlite3_close(db);
}
BENCHMARK(SqliteImportDurchgang)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchrahmen::Durchlaeufe(5));

// Sorts newest first and back to patient order in turn.
void Sortieren(benchmark::State& state)
{
    Datenbank db;
    if (!db.FuerMessungOeffnen(state))
        return;
    int k = 0;
    for (auto _ : state) {
        if (db.phd.DirectorySortieren(k++ % 2 == 0 ? 2 : 0, 0) != 0)
            state.SkipWithError("sort failed");
    }
}
BENCHMARK(Sortieren)->Unit(benchmark::kMillisecond)->Iterations(benchrahmen::Durchlaeufe(4));

}  // namespace

int main(int argc, char** argv)
{
    // Everything the program would write goes into a temporary root; dialogs are only recorded.
    benchrahmen::Lauf lauf(argc, argv);
    if (!lauf.Bereit())
        return 1;
    gOrdner = lauf.wurzel;
    InstallToolkitServices();
    ProgrammDatumsformat = 1031;

    const auto start = std::chrono::steady_clock::now();
    const bool erzeugt =
        DatenbankErzeugen() && DatenbankErzeugen("dup1000", 100) && DatenbankErzeugen("dup10000", 1000);
    const auto dauer =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::fprintf(stderr, "generated %d exams in %lld ms\n", kPatienten * kProPatient,
                 static_cast<long long>(dauer.count()));
    return lauf.Abschliessen(erzeugt);
}
