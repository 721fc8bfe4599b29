// Fuzz target of the HFA transmission decoder: any bytes as the text of a received ".hfa" file,
// through decoding, compaction, header and the conversion into a raw exam. The input fills the
// 6000-character buffer as the receiver's poll fills it (the rest "0" characters); inputs
// longer than the buffer are also passed whole, to the bound of the decoder.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "formats/HfaRecord.h"
#include "ui/DialogScript.h"
#include "visualfield/RawExam.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DialogScript dialoge;
    DialogScript::Install(&dialoge);

    std::vector<char> puffer(HfaRohdaten_klasse::kTextGroesse, '0');
    std::memcpy(puffer.data(), data, size < puffer.size() ? size : puffer.size());
    HfaRohdaten_klasse hfa(size % 2 ? 1033 : 1031);
    {
        GFRohdaten_klasse roh;
        hfa.NachGfRohdaten(HfaRohdaten_klasse::kTextGroesse, puffer.data(), roh);
    }
    if (size > puffer.size()) {
        GFRohdaten_klasse roh;
        hfa.NachGfRohdaten(static_cast<int>(size), reinterpret_cast<const char*>(data), roh);
    }
    dialoge.ClearShown();
    return 0;
}
