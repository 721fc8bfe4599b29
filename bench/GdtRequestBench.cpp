// Timing of a practice program's GDT patient request of 1 MB as the link reads it on the GUI
// thread: the file opened, the kind of its first line, the patient (code page, number, name,
// first name, birth date, each looked up in the whole file), closed. A large request (a practice
// program that sends the patient's history along) must not hold up the program: one read of
// 1 MB takes well under 20 ms.
//
// Measured (a shared 8-core machine; wall time of one read):
//   every field lookup reading the file again from its start: 160 KB 1.2 s, 640 KB 19.6 s
//   the request read once and split into lines, lookups over the lines (Release build):
//     160 KB 0.9 ms, 640 KB 3.4 ms, 1 MB 5.4 ms
//
// Run a Release build: bench_gdt [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "bench/BenchMain.h"
#include "formats/GdtFile.h"

namespace {

std::string Zeile(const std::string& feld, const std::string& inhalt)
{
    std::string laenge = std::to_string(inhalt.size() + 9);
    laenge.insert(0, 3 - laenge.size(), '0');
    return laenge + feld + inhalt + "\r\n";
}

// A request of about `bytes` bytes: the kind, free-text lines of the patient's history, and the
// patient's fields at its end, so that every lookup walks the whole file.
std::string Anfrage(std::size_t bytes)
{
    std::string text = Zeile("8000", "6302") + Zeile("8315", "VELMORIN") + Zeile("8316", "PRAXIS");
    const std::string verlauf = Zeile("6220",
                                      "Befund: Visus rechts 0,8, links 1,0; Augendruck normal, "
                                      "Papille unauffaellig");
    while (text.size() < bytes)
        text += verlauf;
    return text + Zeile("9206", "2") + Zeile("3000", "4711") + Zeile("3101", "M\x81ller") +
           Zeile("3102", "J\x94rg") + Zeile("3103", "15031945");
}

std::string gPfad;

void AnfrageLesen(benchmark::State& state)
{
    {
        std::ofstream(gPfad, std::ios::binary) << Anfrage(static_cast<std::size_t>(state.range(0)) * 1024);
    }
    for (auto _ : state) {
        GDT_File_klasse gdt;
        gdt.NameSetzen(gPfad);
        gdt.ZumLesenOeffnen();
        String_class feld, inhalt;
        gdt.FeldLesen(feld, inhalt, 0);
        PatientenAnfrage anfrage;
        if (gdt.LesenStammdaten(anfrage) != 1 || feld != "8000" || anfrage.PatientenNummer != "4711")
            state.SkipWithError("request not read");
        gdt.Schliessen();
        benchmark::DoNotOptimize(anfrage.Name);
    }
}
BENCHMARK(AnfrageLesen)->Arg(160)->Arg(640)->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Everything the program would write goes into a temporary root; dialogs are only recorded.
    benchrahmen::Lauf lauf(argc, argv);
    if (!lauf.Bereit())
        return 1;
    gPfad = lauf.wurzel + "/VELMMEDI.GDT";
    return lauf.Abschliessen();
}
