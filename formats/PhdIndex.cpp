/*
 * Builds a look-up from a directory's raw bytes, extends it entry by entry, and answers which
 * entries may match given search fields. Building and inserting both go through Aufnehmen, which
 * files a record number either in the bucket of its eye and date text or in the list returned by
 * each look-up. Packed integer keys spare decoding a byte pattern that was met before. A repeated
 * record number or an unreadable file stamp empties the index, so a half-filled one gives no
 * answers.
 */
#include "formats/PhdIndex.h"

#include <sys/stat.h>

#include <algorithm>

#include "core/Options.h"
#include "formats/PhdFile.h"
#include "platform/ByteOrder.h"
#include "platform/WorkFolders.h"

namespace {

constexpr int kS = phd::kSatzGroesse;

// The entry of the stored bytes, decoded as the directory decodes it.
PhdRecord_klasse Entschluesselt(const uint8_t* satz, int codepage)
{
    PhdRecord_klasse eintrag;
    PHD_File_klasse::EintragDekodieren(satz, codepage, eintrag);
    return eintrag;
}

}  // namespace

bool PhdIndex_klasse::NameMitSteuerzeichen(const uint8_t* satz)
{
    // The scan covers the field to its end: a zero byte is passed over, so a control character
    // behind one still counts.
    for (int k = 1; k < phd::kNameBreite; ++k)
        if (satz[phd::kName + k] < 0x20 && satz[phd::kName + k] != 0)
            return true;
    return false;
}

void PhdIndex_klasse::Verwerfen()
{
    bereit_ = false;
    anzahl_ = 0;
    stelle_.clear();
    zeit_.clear();
    geburt_.clear();
    // eimerVon_ holds pointers into eimer_, so the two must be emptied together.
    eimer_.clear();
    immer_.clear();
    eimerVon_.clear();
    feldVon_.clear();
    feldTexte_.clear();
    std::fill(std::begin(stempel_), std::end(stempel_), 0);
}

// The code page and date format survive Verwerfen, hence the test of bereit_ as well.
bool PhdIndex_klasse::Passt(int codepage) const
{
    return bereit_ && codepage == codepage_ && ProgrammDatumsformat == datumsformat_;
}

bool PhdIndex_klasse::Aufbauen(const std::string& bytes, int codepage)
{
    // The code page must be set before the first entry is taken in, because the field texts are
    // decoded with it.
    Verwerfen();
    codepage_ = codepage;
    datumsformat_ = ProgrammDatumsformat;
    const auto* satz = reinterpret_cast<const uint8_t*>(bytes.data());
    // The header fills the first record's space: bytes for three records give two entries, and
    // entry 0 starts at kS. A trailing partial record is not counted, and empty input gives -1,
    // raised to 0 below.
    const int anzahl = static_cast<int>(bytes.size() / kS) - 1;
    for (int i = 0; i < anzahl; ++i) {
        if (!Aufnehmen(satz + static_cast<std::size_t>(i + 1) * kS, i)) {
            Verwerfen();
            return false;
        }
    }
    anzahl_ = std::max(anzahl, 0);
    bereit_ = true;
    return true;
}

bool PhdIndex_klasse::Einfuegen(int i, const uint8_t* satz)
{
    if (!bereit_ || i < 0 || i > anzahl_)
        return false;
    // Places move before the new entry is added, or it would be shifted too. Inserting at 1 turns
    // places 0, 1, 2 into 0, 2, 3; unused numbers stay at -1.
    for (int32_t& stelle : stelle_)
        if (stelle >= i)
            ++stelle;
    if (!Aufnehmen(satz, i)) {
        // The places are already shifted here, so the index cannot be kept.
        Verwerfen();
        return false;
    }
    ++anzahl_;
    return true;
}

bool PhdIndex_klasse::Aufnehmen(const uint8_t* satz, int i)
{
    const int nummer = platform::LiesU16(satz, phd::kNummer);
    // The three vectors grow together and share the record number as subscript; at 16 bits it also
    // fits the buckets' uint16_t.
    if (static_cast<std::size_t>(nummer) >= stelle_.size()) {
        stelle_.resize(static_cast<std::size_t>(nummer) + 1, -1);
        zeit_.resize(static_cast<std::size_t>(nummer) + 1, -1);
        geburt_.resize(static_cast<std::size_t>(nummer) + 1, -1);
    }
    if (stelle_[static_cast<std::size_t>(nummer)] >= 0)
        return false;
    stelle_[static_cast<std::size_t>(nummer)] = i;
    if (NameMitSteuerzeichen(satz)) {
        immer_.push_back(static_cast<uint16_t>(nummer));
    } else {
        Eimer(satz).push_back(static_cast<uint16_t>(nummer));
        zeit_[static_cast<std::size_t>(nummer)] = Feld(satz, 4);
        geburt_[static_cast<std::size_t>(nummer)] = Feld(satz, 1);
    }
    return true;
}

std::vector<uint16_t>& PhdIndex_klasse::Eimer(const uint8_t* satz)
{
    const uint32_t roh = static_cast<uint32_t>(satz[phd::kAuge]) |
                         static_cast<uint32_t>(satz[phd::kUntersuchungTag]) << 8 |
                         static_cast<uint32_t>(satz[phd::kUntersuchungMonat]) << 16 |
                         static_cast<uint32_t>(satz[phd::kUntersuchungJahr]) << 24;
    auto [stelle, neu] = eimerVon_.try_emplace(roh, nullptr);
    if (neu) {
        const PhdRecord_klasse eintrag = Entschluesselt(satz, codepage_);
        const std::string schluessel =
            PHD_File_klasse::SuchFeld(eintrag, 2) + "\t" + PHD_File_klasse::SuchFeld(eintrag, 3);
        // An unordered_map keeps its elements in place when it rehashes, so this pointer holds
        // until eimer_ is cleared. Different bytes with equal texts share one bucket.
        stelle->second = &eimer_[schluessel];
    }
    return *stelle->second;
}

int PhdIndex_klasse::Feld(const uint8_t* satz, int spalte)
{
    // Bit 24 keeps both kinds of key apart in one map: hour 10, minute 5 gives 1290, while day 10,
    // month 5, year 0 gives 16778506.
    const uint32_t roh = spalte == 4 ? static_cast<uint32_t>(satz[phd::kStunde]) |
                                           static_cast<uint32_t>(satz[phd::kMinute]) << 8
                                     : static_cast<uint32_t>(satz[phd::kGeburtTag]) |
                                           static_cast<uint32_t>(satz[phd::kGeburtMonat]) << 8 |
                                           static_cast<uint32_t>(satz[phd::kGeburtJahr]) << 16 | 1u << 24;
    auto [stelle, neu] = feldVon_.try_emplace(roh, 0);
    if (neu) {
        // The number is the text's subscript, so it is taken before the text is appended.
        stelle->second = static_cast<int>(feldTexte_.size());
        feldTexte_.push_back(PHD_File_klasse::SuchFeld(Entschluesselt(satz, codepage_), spalte));
    }
    return stelle->second;
}

std::vector<std::pair<int, int>> PhdIndex_klasse::Kandidaten(const std::string& augeDatum,
                                                             const std::string& zeit,
                                                             const std::string* geburt) const
{
    std::vector<std::pair<int, int>> kandidaten;
    if (!bereit_)
        return kandidaten;
    if (const auto eimer = eimer_.find(augeDatum); eimer != eimer_.end()) {
        for (const uint16_t nummer : eimer->second) {
            // The birth dates are equal, and one time field is the start of the other.
            if (geburt && feldTexte_[static_cast<std::size_t>(geburt_[nummer])] != *geburt)
                continue;
            const std::string& andere = feldTexte_[static_cast<std::size_t>(zeit_[nummer])];
            // Only the shorter length is compared: "10" agrees with "1030", and an empty time
            // agrees with every entry of the bucket.
            const std::size_t kuerzer = std::min(andere.size(), zeit.size());
            if (andere.compare(0, kuerzer, zeit, 0, kuerzer) == 0)
                kandidaten.emplace_back(nummer, stelle_[nummer]);
        }
    }
    // These entries are in no bucket, so none is named twice. The result is not sorted by place.
    for (const uint16_t nummer : immer_)
        kandidaten.emplace_back(nummer, stelle_[nummer]);
    return kandidaten;
}

namespace {

bool StempelLesen(const std::string& pfad, uint64_t (&stempel)[PhdIndex_klasse::kStempel])
{
    struct stat info {};
    if (!platform::BelowWorkFolder(pfad).Stat(info, true))
        return false;
    const auto ns = [](const timespec& t) {
        return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
    };
    stempel[0] = static_cast<uint64_t>(info.st_dev);
    stempel[1] = static_cast<uint64_t>(info.st_ino);
    stempel[2] = static_cast<uint64_t>(info.st_size);
    // Nanoseconds can tell apart two writes of equal length within one second.
    stempel[3] = ns(info.st_mtim);
    stempel[4] = ns(info.st_ctim);
    return true;
}

}  // namespace

void PhdIndex_klasse::StempelSetzen(const std::string& pfad)
{
    // Without a readable stamp, later changes to the file could not be noticed, so the index is
    // given up.
    if (bereit_ && !StempelLesen(pfad, stempel_))
        Verwerfen();
}

bool PhdIndex_klasse::StempelGleich(const std::string& pfad) const
{
    uint64_t jetzt[kStempel] = {};
    return StempelLesen(pfad, jetzt) && std::equal(std::begin(jetzt), std::end(jetzt), std::begin(stempel_));
}
