#pragma once
// Helpers of the exam database tests: the files of fixtures/make_phd.py, a database of one
// exam file and its directory opened the way the database document opens it, and the checks
// that a database is consistent.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/PairJournal.h"
#include "formats/PhdFile.h"
#include "formats/PhfFile.h"
#include "tests/support/TestEnv.h"

namespace phdtest {

inline std::string FixturePfad(const std::string& name)
{
    return (std::filesystem::path(__FILE__).parent_path() / "fixtures" / name).string();
}

inline std::vector<uint8_t> DateiLesen(const std::string& pfad)
{
    std::ifstream in(pfad, std::ios::binary);
    return std::vector<uint8_t>{std::istreambuf_iterator<char>(in), {}};
}

inline void DateiSchreiben(const std::string& pfad, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(pfad, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The 57 bytes of entry i (record i + 1) of a directory file's bytes.
inline std::vector<uint8_t> EintragBytes(const std::vector<uint8_t>& datei, int i)
{
    const auto anfang = static_cast<std::size_t>(i + 1) * phd::kSatzGroesse;
    if (datei.size() < anfang + phd::kSatzGroesse)
        return {};
    return std::vector<uint8_t>(datei.begin() + static_cast<std::ptrdiff_t>(anfang),
                                datei.begin() + static_cast<std::ptrdiff_t>(anfang + phd::kSatzGroesse));
}

// The claim the tests' databases are written under (the product database registers its own).
inline constexpr const char* kAnspruch = "0123456789abcdef0123456789abcdef";

// An exam database in a folder of its own: "<folder>/db.phf" and "<folder>/db.phd", linked and
// set to code page 850 as the product database sets them, and written under a writer claim that
// always confirms (kAnspruch), taken over from the writer before.
struct Datenbank {
    explicit Datenbank(const std::string& ordner) : phfPfad(ordner + "/db.phf"), phdPfad(ordner + "/db.phd")
    {
        // Registered anew, as after a take-over of the claim the tests' earlier writers held (one
        // token for all: a writer stopped in a child process leaves its journal to this one).
        paarjournal::SchreiberSetzen({phfPfad, phdPfad}, {});
        paarjournal::SchreiberSetzen({phfPfad, phdPfad}, {kAnspruch, [] { return true; }, kAnspruch, {}, 0});
        phf.DatenbankSetzen(&phd);
        phd.DatenbankSetzen(&phf);
        phf.Codepage() = 850;
        phd.Codepage() = 850;
        phf.NameSetzen(phfPfad);
        phd.NameSetzen(phdPfad);
    }

    // Copies fixture files in: the exam file, and the directory when one is named.
    void Kopieren(const std::string& phfFixture, const std::string& phdFixture = "")
    {
        std::filesystem::copy_file(FixturePfad(phfFixture), phfPfad,
                                   std::filesystem::copy_options::overwrite_existing);
        if (!phdFixture.empty())
            std::filesystem::copy_file(FixturePfad(phdFixture), phdPfad,
                                       std::filesystem::copy_options::overwrite_existing);
    }

    // Opens as the database document does: the exam file, then the directory; a missing or
    // damaged directory, or one with more entries than exam records, is deleted and rebuilt.
    // Returns the result of the directory's open, or of the rebuild when there was one.
    int Oeffnen(int sortModus = 0)
    {
        phf.Oeffnen(phfPfad);
        const int geoeffnet = phd.Oeffnen(String_class());
        bool neu = geoeffnet == phd::kOeffnenFehlt || geoeffnet == phd::kOeffnenBeschaedigt;
        if (geoeffnet == 0) {
            const int pruefung = phd.AnzahlPruefen();
            neu = pruefung == -1 || pruefung == -2;
        }
        if (!neu)
            return geoeffnet;
        phd.Loeschen(0);
        return phd.DirectorySortieren(sortModus, 0);
    }

    // The exam record numbers of the entries, in directory order.
    std::vector<int> Nummern()
    {
        std::vector<int> nummern;
        for (int i = 0; i < phd.EintragAnzahl(); ++i)
            nummern.push_back(phd.NummerLesen(i));
        return nummern;
    }

    std::string phfPfad;
    std::string phdPfad;
    PHF_File_klasse phf{nullptr};
    PHD_File_klasse phd{nullptr};
};

// Every entry numbers an exam record of its own that the exam file holds, and shows that
// record's patient and exam. Adds a test failure otherwise and returns false.
inline bool Konsistent(Datenbank& db)
{
    const int records = db.phf.RecordAnzahl();
    const int eintraege = db.phd.EintragAnzahl();
    std::vector<bool> gesehen(static_cast<std::size_t>(std::max(records, 0)), false);
    bool gut = true;
    for (int i = 0; i < eintraege; ++i) {
        EXPECT_EQ(db.phd.EintragLesen(i), 0) << "entry " << i;
        const PhdRecord_klasse e = db.phd.Eintrag();
        if (e.Nummer < 0 || e.Nummer >= records || gesehen[static_cast<std::size_t>(e.Nummer)]) {
            ADD_FAILURE() << "entry " << i << " numbers record " << e.Nummer << " of " << records;
            gut = false;
            continue;
        }
        gesehen[static_cast<std::size_t>(e.Nummer)] = true;
        EXPECT_EQ(db.phf.RecordDirektLesen(e.Nummer), 0);
        PhfRecord_klasse& r = db.phf.Record();
        String_class name(r.Name);
        name.Trim();
        Datum_klasse geburt(r.Geburtsdatum);
        if (e.Name != name.substr(0, 23) || e.Geburtsdatum.Gepackt != geburt.Gepackt ||
            e.Untersuchungsdatum.Gepackt != r.Untersuchungsdatum.Gepackt) {
            ADD_FAILURE() << "entry " << i << " shows " << e.Name << " for record " << e.Nummer << " of "
                          << name;
            gut = false;
        }
    }
    return gut;
}

}  // namespace phdtest
