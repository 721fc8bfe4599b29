// Timing of the HFA receiver's conversion of one transmission as its poll runs it: a 6000-character
// buffer holding the hexadecimal text of a 76-point exam (a comment, line breaks every 64 digits,
// the rest of the buffer "0" characters) is decoded, its point area compacted, its header taken
// over into a PHF record and the record converted into a raw exam. The decoding alone is timed
// beside it.
//
// Run a Release build: bench_hfa [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchMain.h"
#include "formats/HfaRecord.h"
#include "ui/DialogScript.h"
#include "visualfield/RawExam.h"

namespace {

// The transmission buffer: a right-eye exam of 76 points in two sections.
std::vector<char> Uebertragung()
{
    std::vector<uint8_t> r(220, 0);
    std::memcpy(&r[8], "07-03-52", 8);
    std::memcpy(&r[17], "17-05-24", 8);
    r[27] = 9;
    r[36] = 240;
    std::memcpy(&r[46], "MUSTERMANN ANNA", 15);
    std::memcpy(&r[70], "4711", 4);
    std::memcpy(&r[82], "Central 30-2", 12);
    r[136] = 3;
    r[144] = 2;
    r[148] = 1;
    r[172] = 1;
    r[183] = 1;
    for (int i = 0; i < 76; ++i) {
        if (i == 38)
            r.push_back(0x9C);
        const int x = (i % 10) * 6 - 27, y = (i / 10) * 6 - 21;
        const uint8_t slot[6] = {static_cast<uint8_t>(x),
                                 static_cast<uint8_t>(y),
                                 static_cast<uint8_t>(0x80 | (20 + i % 12)),
                                 63,
                                 0,
                                 0};
        r.insert(r.end(), slot, slot + 6);
    }
    r.push_back(0x9C);

    std::string text = "<HFA exam>\r\n";
    char pair[3];
    for (std::size_t i = 0; i < r.size(); ++i) {
        std::snprintf(pair, sizeof pair, "%02X", r[i]);
        text += pair;
        if (i % 32 == 31)
            text += "\r\n";
    }
    std::vector<char> puffer(HfaRohdaten_klasse::kTextGroesse, '0');
    std::memcpy(puffer.data(), text.data(), text.size());
    return puffer;
}

void Umwandeln(benchmark::State& state)
{
    const std::vector<char> puffer = Uebertragung();
    HfaRohdaten_klasse hfa;
    for (auto _ : state) {
        GFRohdaten_klasse roh;
        const int ergebnis = hfa.NachGfRohdaten(HfaRohdaten_klasse::kTextGroesse, puffer.data(), roh);
        if (ergebnis != 0 || *roh.PunktAnzahl() != 76)
            state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(roh.Block());
    }
}
BENCHMARK(Umwandeln)->Unit(benchmark::kMicrosecond);

void Dekodieren(benchmark::State& state)
{
    const std::vector<char> puffer = Uebertragung();
    std::array<uint8_t, HfaRohdaten_klasse::kRecordGroesse> record{};
    for (auto _ : state) {
        int laenge = HfaRohdaten_klasse::kTextGroesse;
        int anzahl = 0;
        HfaRohdaten_klasse::HexTextDekodieren(puffer.data(), laenge, record.data(), anzahl);
        benchmark::DoNotOptimize(record.data());
    }
}
BENCHMARK(Dekodieren)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    // Everything the program would write goes into a temporary root; dialogs are only recorded.
    benchrahmen::Lauf lauf(argc, argv);
    if (!lauf.Bereit())
        return 1;
    return lauf.Abschliessen();
}
