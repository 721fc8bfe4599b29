// The import's check of a received raw exam block: any bytes of any length are refused or
// taken without a read outside them; a block it takes is read as an exam file afterwards.
#include <cstdint>
#include <vector>

#include "app/ImportCheck.h"
#include "tests/fuzz/FuzzEnv.h"
#include "visualfield/RawExam.h"
#include "visualfield/RawExamFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzenv::Next();
    const std::vector<uint8_t> bytes(data, data + size);  // exactly the input, nothing beyond
    if (!ImportBlockPruefen(bytes.data(), bytes.size()))
        return 0;
    const String_class path = fuzzenv::WorkFolder() + "exam.gftemp";
    fuzzenv::WriteFile(path, bytes.data(), bytes.size());
    GFRohdaten_klasse exam;
    GfRohdatFile_klasse file;
    if (file.Lesen(exam, path) == 0)
        exam.FormatSetzen(1);
    return 0;
}
