// Reading a DICOM-OPV file of 76 test points: our reader with the whole conversion into a raw
// exam, and, in the same run, DCMTK parsing the same bytes into its data set (when DCMTK's
// development files were found at configure time).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "formats/DicomReader.h"
#include "visualfield/RawExam.h"

#ifdef VELMORIN_BENCH_DCMTK
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcistrmb.h>
#endif

namespace {
const std::vector<uint8_t>& Datei()
{
    static const std::vector<uint8_t> bytes = [] {
        const auto pfad =
            std::filesystem::path(VELMORIN_SOURCE_DIR) / "tests/formats/fixtures/dicom/opv_76.dcm";
        std::ifstream in(pfad, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

void BM_OwnReaderAndConversion(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = Datei();
    DicomRohdaten_klasse leser;  // one reader serves a batch, as in the pick-up
    for (auto _ : state) {
        GFRohdaten_klasse roh;
        leser.DateiLaenge() = static_cast<int64_t>(bytes.size());
        leser.DateiLesen(bytes.data());
        const int ergebnis = leser.UmwandlungNachGfRohdaten(roh, "opv_76.dcm");
        if (ergebnis != 0 || *roh.PunktAnzahl() != 77) {
            state.SkipWithError("conversion failed");
            break;
        }
        benchmark::DoNotOptimize(roh.Block());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_OwnReaderAndConversion);

#ifdef VELMORIN_BENCH_DCMTK
void BM_DcmtkParse(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = Datei();
    for (auto _ : state) {
        DcmInputBufferStream stream;
        stream.setBuffer(bytes.data(), static_cast<offile_off_t>(bytes.size()));
        stream.setEos();
        DcmFileFormat datei;
        datei.transferInit();
        const OFCondition ergebnis = datei.read(stream);
        datei.transferEnd();
        if (ergebnis.bad()) {
            state.SkipWithError("DCMTK could not parse the file");
            break;
        }
        benchmark::DoNotOptimize(datei.getDataset());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_DcmtkParse);
#endif
}  // namespace

BENCHMARK_MAIN();
