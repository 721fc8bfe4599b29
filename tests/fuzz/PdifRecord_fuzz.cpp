// Fuzz target of the PDIF record: any bytes as a ".pdi" file, decoded and converted into a raw
// exam. Messages go to a dialog script, so nothing waits for a user.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/PdifRecord.h"
#include "ui/DialogScript.h"
#include "visualfield/RawExam.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DialogScript* script = [] {
        auto* s = new DialogScript;
        s->onUnanswered = [](const DialogRequest&) {};
        DialogScript::Install(s);
        return s;
    }();
    script->ClearShown();

    const std::vector<uint8_t> datei(data, data + size);
    PdifRohdaten_klasse pdif;
    pdif.SatzUebernehmen(datei.data(), static_cast<int64_t>(datei.size()));
    GFRohdaten_klasse roh;
    pdif.UmwandlungNachGfRohdaten(roh, "fuzz.pdi");
    pdif.PatientenName();
    pdif.AugeText();
    return 0;
}
