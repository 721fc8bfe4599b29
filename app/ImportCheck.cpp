/*
 * Tests a raw block from the outside in, first its size, then the head words, then single fields,
 * and the first failed test returns 0. The size test has to stay first, since the later reads use
 * fixed offsets without checking them against the size.
 */
#include "app/ImportCheck.h"

#include <cstring>

#include "platform/ByteOrder.h"
#include "visualfield/RawBlock.h"

namespace {
using namespace rohblock;

// The text has its terminating zero inside the field.
bool Beendet(const uint8_t* data, int offset, int width)
{
    // The search stops at the field's width, so a text that fills its field without a zero fails,
    // while an empty one passes.
    return std::memchr(data + offset, 0, static_cast<std::size_t>(width)) != nullptr;
}

bool ImBereich(int32_t wert, int32_t von, int32_t bis)
{
    return wert >= von && wert <= bis;
}
}  // namespace

int ImportBlockPruefen(const uint8_t* data, std::size_t size)
{
    if (!data || size != static_cast<std::size_t>(kGroesse))
        return 0;
    if (platform::LiesI32(data, kBlockSize) != kGroesse || platform::LiesI32(data, kHeadValue) != kKopfWert)
        return 0;
    if (!Beendet(data, kPatientName, kPatientNameWidth) || !Beendet(data, kPatientId, kPatientIdWidth) ||
        !Beendet(data, kDiagnosis, kDiagnosisWidth))
        return 0;
    const int16_t auge = platform::LiesI16(data, kEye);
    if (auge != kEyeRight && auge != kEyeLeft && auge != kEyeBoth && auge != kEyeNone)
        return 0;
    // The count is read as signed, so -1 fails at the lower bound.
    if (!ImBereich(platform::LiesI16(data, kPointCount), 0, kMaxPunkte))
        return 0;
    // Day and month may be 0 and are tested separately: day 31 with month 2 passes.
    if (!ImBereich(platform::LiesI32(data, kExamDate + kDateDay), 0, 31) ||
        !ImBereich(platform::LiesI32(data, kExamDate + kDateMonth), 0, 12))
        return 0;
    return 1;
}
