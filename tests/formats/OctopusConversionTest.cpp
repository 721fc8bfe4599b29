#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/Octopus101.h"
#include "formats/Octopus123.h"
#include "formats/Octopus301.h"
#include "formats/OctopusConversion.h"
#include "tests/formats/OctopusFixture.h"
#include "tests/support/TestEnv.h"
#include "visualfield/RawBlock.h"
#include "visualfield/RawExam.h"

namespace {

using octofixture::Datei;

enum class Art { O123, O301, PER };

// Converts a device file of the kind as the pick-up hands it over.
int16_t Umwandeln(Art art, const std::vector<uint8_t>& datei, GFRohdaten_klasse& exam)
{
    const auto laenge = static_cast<int32_t>(datei.size());
    switch (art) {
        case Art::O123: {
            Octo123Record_klasse record;
            record.PufferUebernehmen(datei.data(), std::min(laenge, Octo123Record_klasse::kDateiLeseLaenge));
            return record.UmwandlungNachGfRohdaten(exam);
        }
        case Art::O301: {
            Octo301Record_klasse record;
            record.PufferUebernehmen(datei.data(), std::min(laenge, Octo301Record_klasse::kDateiLeseLaenge));
            return record.UmwandlungNachGfRohdaten(exam);
        }
        case Art::PER: {
            Octo101Record_klasse record;
            const int32_t kopf = Octo101Record_klasse::kDateiKopfLaenge;
            record.PufferUebernehmen(datei.data() + kopf,
                                     std::clamp(laenge - kopf, 0, Octo101Record_klasse::kRecordLaenge));
            return record.UmwandlungNachGfRohdaten(exam);
        }
    }
    return -99;
}

// FNV-1a over the exam part of the flat block (exam kind to the end): what is filed.
uint64_t Pruefsumme(GFRohdaten_klasse& exam)
{
    exam.FormatSetzen(1);
    const uint8_t* block = exam.Kopf()->data();
    uint64_t summe = 14695981039346656037ull;
    for (int i = rohblock::kExamPartStart; i < rohblock::kGroesse; ++i)
        summe = (summe ^ block[i]) * 1099511628211ull;
    return summe;
}

TEST(OctopusConversionTest, FiledBlocksStayAsTheyWere)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    // The blocks every kind of record converts into, recorded from the conversions; the tests of
    // each kind say what their fields hold. A changed sum is a change of what the clinic files.
    struct Fall {
        Art art;
        const char* datei;
        int16_t ergebnis;
        uint64_t summe;
    };
    const Fall faelle[] = {
        {Art::O123, "o123_left_g1.OC1", 0, 0x1ca54628502f7074ull},
        {Art::O123, "o123_right_ct_screening.OC1", 0, 0xa3461ec7084f0c57ull},
        {Art::O123, "o123_count102.OC1", 0, 0xe691e2d30c928b8dull},
        {Art::O123, "o123_short.OC1", -1, 0x98cefaf26a274b41ull},
        {Art::O301, "o301_311_both.OC1", 0, 0x2419f2ae1da2f07aull},
        {Art::O301, "o301_other_g1.OC1", 0, 0xf5b438d7b511aac1ull},
        {Art::O301, "o301_count102.OC1", 0, 0x6adeb27434d54285ull},
        {Art::O301, "o301_short.OC1", -1, 0x98cefaf26a274b41ull},
        {Art::PER, "per_octo101_g2.OC1", 0, 0x06faaa40b64efd63ull},
        {Art::PER, "per_hfa_eyesuite.OC1", 0, 0x5e4850003ddd1e0bull},
        {Art::PER, "per_count151.OC1", 0, 0x5653dc4aa4facc6cull},
        {Art::PER, "per_short.OC1", -1, 0x98cefaf26a274b41ull},
    };
    for (const Fall& fall : faelle) {
        GFRohdaten_klasse exam;
        EXPECT_EQ(Umwandeln(fall.art, Datei(fall.datei), exam), fall.ergebnis) << fall.datei;
        const uint64_t summe = Pruefsumme(exam);
        EXPECT_EQ(summe, fall.summe) << fall.datei << " 0x" << std::hex << summe;
    }
    octofixture::Kuerzungen();
}

}  // namespace
