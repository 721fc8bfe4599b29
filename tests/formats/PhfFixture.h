#pragma once
// Helpers of the exam record tests: the records of fixtures/exams.phf (written by
// fixtures/make_phf.py) and the read and write sequences of the exam file.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "formats/PhfRecord.h"

namespace phftest {

using Satz = std::array<uint8_t, phf::kSatzGroesse>;

inline Satz FixtureSatz(int nummer)
{
    const auto pfad = std::filesystem::path(__FILE__).parent_path() / "fixtures" / "exams.phf";
    std::ifstream in(pfad, std::ios::binary);
    const std::vector<uint8_t> datei{std::istreambuf_iterator<char>(in), {}};
    Satz satz{};
    const size_t anfang = static_cast<size_t>(nummer) * phf::kSatzGroesse;
    if (datei.size() >= anfang + phf::kSatzGroesse)
        std::memcpy(satz.data(), datei.data() + anfang, phf::kSatzGroesse);
    else
        ADD_FAILURE() << "fixture record " << nummer << " missing";
    return satz;
}

// Decodes stored bytes and expands them, as the exam file reads a record.
inline void Lesen(PhfRecord_klasse& record, const Satz& satz, int codepage)
{
    *record.Codepage() = codepage;
    record.PufferUebernehmen(satz.data());
    record.FormatSetzen(2);
}

// Packs and encodes the members, as the exam file writes a record.
inline Satz Schreiben(PhfRecord_klasse& record, int codepage)
{
    Satz satz{};
    *record.Codepage() = codepage;
    record.FormatSetzen(1);
    record.PufferErstellen(satz.data(), phf::kSatzGroesse);
    return satz;
}

inline void DatumSetzen(Datum_klasse& datum, int tag, int monat, int jahr)
{
    datum.Tag(tag);
    datum.Monat(monat);
    datum.Jahr(jahr);
}

}  // namespace phftest
