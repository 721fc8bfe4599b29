// Fuzz target of the DICOM-OPV reader: any bytes as a ".dcm" file, walked and converted into a
// raw exam. Messages go to the dialog script of the fuzz environment, so nothing waits for a user.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/DicomReader.h"
#include "tests/fuzz/FuzzEnv.h"
#include "visualfield/RawExam.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzenv::Next();

    // The reader gets exactly the file's bytes, as the pick-up's buffer holds them.
    const std::vector<uint8_t> datei(data, data + size);
    DicomRohdaten_klasse leser;
    leser.DateiLaenge() = static_cast<int64_t>(datei.size());
    if (leser.DateiLesen(datei.data()) != 0)
        return 0;
    GFRohdaten_klasse roh;
    leser.UmwandlungNachGfRohdaten(roh, "fuzz.dcm");

    // The head and point readers also on files whose head check fails.
    leser.Zuruecksetzen();
    GFRohdaten_klasse weiter;
    weiter.FormatSetzen(2);
    leser.KopfElementeLesen(weiter);
    leser.Zuruecksetzen();
    leser.TestpunkteLesen(weiter);
    return 0;
}
