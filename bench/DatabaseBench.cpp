// Timings of an exam database of 60,000 exams (6,000 patients with 10 exams each), generated in
// a temporary folder before the runs: opening it with the first page of the test list, a sorted
// insert of one exam (as the importer stores it, with the duplicate check, and without), a name
// search (binary as a first search in patient order, linear over every entry as a search for
// the next match), and a whole sort of the directory.
//
// Run a Release build: bench_database [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/Options.h"
#include "core/Table.h"
#include "formats/PhdFile.h"
#include "formats/PhdList.h"
#include "formats/PhfFile.h"
#include "formats/PhfRecord.h"
#include "ui/DialogScript.h"
#include "ui/ToolkitServices.h"
#include "visualfield/RawExam.h"

namespace {

constexpr int kPatienten = 6000;
constexpr int kProPatient = 10;
constexpr int kZeilenProSeite = 54;  // a 1080-pixel screen of 20-pixel rows

std::string gOrdner;

std::string PhfPfad()
{
    return gOrdner + "/bench.phf";
}
std::string PhdPfad()
{
    return gOrdner + "/bench.phd";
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

void DatumSetzen(Datum_klasse& datum, int tag, int monat, int jahr)
{
    datum.Jahr(jahr);
    datum.Monat(monat);
    datum.Tag(tag);
}

// Exam k of a patient: a 24-2 field of 54 points on an HFA or an Octopus.
void ExamFuellen(GFRohdaten_klasse& exam, int patient, int k)
{
    exam.FormatSetzen(0);
    exam.FormatSetzen(2);
    GFPatientTeil_klasse& p = *exam.PatientDaten();
    p.patientName = Name(patient);
    p.patientId = String_class(patient);
    DatumSetzen(p.birthDate, 1 + patient % 28, 1 + patient % 12, 1930 + patient % 60);
    GFUntersuchungsTeil_klasse& u = *exam.UntersuchungDaten();
    u.eye = 1 + k % 2;
    u.instrumentType = patient % 3 == 0 ? 1 : 0;
    u.program.Code = 5;
    u.program.Text = patient % 3 == 0 ? "G1" : "24-2";
    DatumSetzen(u.examDate, 1 + (patient + k) % 28, 1 + k % 12, 2000 + (patient + k) % 24);
    u.examTime.Stunde(8 + k % 10);
    u.examTime.Minute((patient * 7 + k) % 60);
    *exam.PunktAnzahl() = 54;
    for (int16_t i = 0; i < 54; ++i) {
        *exam.PunktLage(i) = {static_cast<int16_t>((i % 9 - 4) * 6 * 256 + 768),
                              static_cast<int16_t>((i / 9 - 3) * 6 * 256 + 768)};
        *exam.PunktErgebnis(i) = {static_cast<int16_t>(20 + i % 12), 105, 105, 30.0f};
    }
}

// The database pair as the database document holds it.
struct Datenbank {
    Datenbank()
    {
        phd.Codepage() = 850;
        phf.Codepage() = 850;
        phd.DatenbankSetzen(&phf);
        phf.DatenbankSetzen(&phd);
    }
    // Opens as the database document does: exam file, directory, count check.
    int Oeffnen()
    {
        if (phf.Oeffnen(PhfPfad()) != 0)
            return -10;
        const int geoeffnet = phd.Oeffnen(PhdPfad());
        return geoeffnet != 0 ? geoeffnet : phd.AnzahlPruefen();
    }

    PHD_File_klasse phd{nullptr};
    PHF_File_klasse phf{nullptr};
};

class Liste : public TestlisteListbox_klasse {
public:
    Liste() { info.ZeilenProSeite = kZeilenProSeite; }
    ~Liste() override
    {
        while (void* wert = puffer.GetAnyEntry()) {
            puffer.Remove(puffer.CurrentKey);
            delete static_cast<String_class*>(wert);
        }
    }
    Table_class& ZeilenPuffer() override { return puffer; }
    ::ZeilenInfo& ZeilenInfo() override { return info; }
    int& PufferSeite() override { return seite; }
    Table_class& Auswahl() override { return auswahl; }
    String_class AktuellerEintrag(int& zeile) override
    {
        zeile = -1;
        return String_class();
    }
    int Selektieren(int, int, int) override { return 0; }

    Table_class puffer;
    ::ZeilenInfo info;
    int seite = 0;
    Table_class auswahl;
};

// Writes the exam file in one go and builds its directory in patient order.
bool DatenbankErzeugen()
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(kPatienten) * kProPatient * phf::kSatzGroesse);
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
    std::ofstream(PhfPfad(), std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

    Datenbank db;
    db.phd.NameSetzen(PhdPfad());
    if (db.phf.Oeffnen(PhfPfad()) != 0 || db.phd.DirectorySortieren(0, 0) != 0)
        return false;
    return db.phd.EintragAnzahl() == kPatienten * kProPatient;
}

void OeffnenUndErsteSeite(benchmark::State& state)
{
    for (auto _ : state) {
        Datenbank db;
        if (db.Oeffnen() != 0) {
            state.SkipWithError("open failed");
            break;
        }
        Liste liste;
        benchmark::DoNotOptimize(db.phd.ZeilenPufferLaden(liste));
    }
}
BENCHMARK(OeffnenUndErsteSeite)->Unit(benchmark::kMillisecond);

void NamenssucheBinaer(benchmark::State& state)
{
    Datenbank db;
    if (db.Oeffnen() != 0) {
        state.SkipWithError("open failed");
        return;
    }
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
    if (db.Oeffnen() != 0) {
        state.SkipWithError("open failed");
        return;
    }
    // A name no entry has: the search reads every entry once.
    for (auto _ : state)
        benchmark::DoNotOptimize(db.phd.ZeileSuchenLinear("Nobody, Nemo", 0));
}
BENCHMARK(NamenssucheLinear)->Unit(benchmark::kMillisecond)->Iterations(5);

// One new exam of a patient in the middle of the patient order per iteration; range(0) is the
// duplicate check of the importer (1 on, 0 off).
void SortiertEinfuegen(benchmark::State& state)
{
    Datenbank db;
    if (db.Oeffnen() != 0) {
        state.SkipWithError("open failed");
        return;
    }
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
BENCHMARK(SortiertEinfuegen)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(20);

// Sorts newest first and back to patient order in turn.
void Sortieren(benchmark::State& state)
{
    Datenbank db;
    if (db.Oeffnen() != 0) {
        state.SkipWithError("open failed");
        return;
    }
    int k = 0;
    for (auto _ : state) {
        if (db.phd.DirectorySortieren(k++ % 2 == 0 ? 2 : 0, 0) != 0)
            state.SkipWithError("sort failed");
    }
}
BENCHMARK(Sortieren)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    // Everything the program would write goes into a temporary root; dialogs are only recorded.
    char vorlage[] = "/tmp/velmorin-bench-XXXXXX";
    if (!mkdtemp(vorlage))
        return 1;
    gOrdner = vorlage;
    setenv("VELMORIN_ROOT", vorlage, 1);
    setenv("HOME", vorlage, 1);
    setenv("XDG_CONFIG_HOME", vorlage, 1);
    DialogScript dialoge;
    InstallToolkitServices();
    DialogScript::Install(&dialoge);
    ProgrammDatumsformat = 1031;

    const auto start = std::chrono::steady_clock::now();
    const bool erzeugt = DatenbankErzeugen();
    const auto dauer =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::fprintf(stderr, "generated %d exams in %lld ms\n", kPatienten * kProPatient,
                 static_cast<long long>(dauer.count()));
    int ergebnis = erzeugt ? 0 : 1;
    if (erzeugt)
        benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    for (const DialogRequest& r : dialoge.Shown()) {
        std::fprintf(stderr, "dialog: %s %s %s %s\n", r.text.c_str(), r.file.c_str(), r.message.c_str(),
                     r.code.c_str());
        ergebnis = 1;
    }
    DialogScript::Install(nullptr);
    std::error_code fehler;
    std::filesystem::remove_all(gOrdner, fehler);
    return ergebnis;
}
