// Fuzz target of the PDIF record: any bytes as a ".pdi" file, decoded and converted into a raw
// exam. Messages go to the dialog script of the fuzz environment, so nothing waits for a user.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/PdifRecord.h"
#include "tests/fuzz/FuzzEnv.h"
#include "visualfield/RawExam.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzenv::Next();

    const std::vector<uint8_t> datei(data, data + size);
    PdifRohdaten_klasse pdif;
    pdif.SatzUebernehmen(datei.data(), static_cast<int64_t>(datei.size()));
    GFRohdaten_klasse roh;
    pdif.UmwandlungNachGfRohdaten(roh, "fuzz.pdi");
    pdif.PatientenName();
    pdif.AugeText();
    return 0;
}
