// Raw exam files ("gftemp"): the input, cut or padded with zeros to one raw exam block, is read
// as a file, checked, named, converted to an exam database record and taken through every
// point fill and the calculation chain the displays run.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "formats/PhfRecord.h"
#include "tests/fuzz/FuzzEnv.h"
#include "visualfield/Calculation.h"
#include "visualfield/CalculationFill.h"
#include "visualfield/ExamData.h"
#include "visualfield/GlobalIndices.h"
#include "visualfield/Instrument.h"
#include "visualfield/ProbabilityMap.h"
#include "visualfield/Ranks.h"
#include "visualfield/RawExam.h"
#include "visualfield/RawExamFile.h"
#include "visualfield/RegionMap.h"

namespace {

// Each call starts from a fresh calculation record, so results of one fill never reach the next;
// only daten is shared between the chains.
void Chain(GFDaten_klasse& daten, void (*fill)(GFDaten_klasse&, GFBerechnung_klasse&))
{
    GFBerechnung_klasse rec;
    fill_calculation_header(daten, rec);
    fill(daten, rec);
    remove_excluded_points(rec);
    calculate_short_term_fluctuation(daten, rec);
    calculate_rank_of_points(rec);
    calculate_individual_sensitivity(0.85f, rec);
    calculate_global_indices(rec, StrategieArt(daten.ParameterTeil()->strategy.strategyVariant) == 2);
    // The probability map is formed only while the error code is still 0; region means and
    // mirroring run either way.
    if (*rec.Fehlercode() == 0)
        calculate_probability_map(rec);
    calculate_region_means(rec, 0);
    // Mirroring comes last, so the region means above are formed from the unmirrored coordinates.
    mirror_x_coordinates(rec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzenv::Next();
    std::vector<uint8_t> block(rohblock::kGroesse, 0);
    // Ten input bytes fill bytes 0 to 9 and leave the rest zero; input longer than the block loses
    // its tail.
    std::copy_n(data, std::min(size, block.size()), block.begin());
    const String_class path = fuzzenv::WorkFolder() + "exam.gftemp";
    fuzzenv::WriteFile(path, block.data(), block.size());

    GFRohdaten_klasse roh;
    GfRohdatFile_klasse file;
    if (file.Lesen(roh, path) != 0)
        return 0;
    roh.Pruefen(2);
    roh.Report_Name();
    roh.ReportZeile();

    PhfRecord_klasse record;
    *record.Codepage() = 850;
    // A result of 0 means the conversion succeeded; only then is the record written out, with the
    // buffer's length passed along.
    if (record.UmwandlungVonGfRohdaten(roh) == 0) {
        std::vector<uint8_t> bytes(1280);
        record.PufferErstellen(bytes.data(), static_cast<int>(bytes.size()));
    }

    GFDaten_klasse daten(roh);
    daten.NormwerteBerechnen(roh);
    Chain(daten, fill_points_kind1);
    // The lambda fixes the third argument, 0 here and 1 below; having no captures, it converts to
    // the plain function pointer Chain takes.
    Chain(daten, [](GFDaten_klasse& d, GFBerechnung_klasse& r) { fill_points_kind2(d, r, 0); });
    Chain(daten, [](GFDaten_klasse& d, GFBerechnung_klasse& r) { fill_points_kind2(d, r, 1); });
    Chain(daten, fill_points_kind2_plain);
    Chain(daten, fill_points_kind5);
    // This fill takes only the record, so the exam data reaches it just through the header step.
    Chain(daten, [](GFDaten_klasse&, GFBerechnung_klasse& r) { fill_points_kind6(r); });
    return 0;
}
