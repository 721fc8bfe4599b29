// Journals that a program did not write under the claim it took over, standing beside a database
// that holds filed exams: put back by a backup after the writer closed, of the first layout, of
// 80 MB of zeros, of an account that may only read the database, with the token of the claim held
// now copied from its group-readable file. None is played back: each is set aside and told, every
// exam reported filed is listed once, and every entry's record is its own patient's.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "formats/PairJournal.h"
#include "platform/ShareClaim.h"
#include "tests/database/DatabaseFixture.h"
#include "tests/formats/JournalBytes.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/TestEnv.h"
#include "visualfield/RawBlock.h"

namespace fs = std::filesystem;
using namespace dbtest;

namespace gepflanzt {

using journalbytes::I32;
using journalbytes::Text;

// What a planted journal is made of: the claim it names (version 2) or the process and computer
// (version 1), the old lengths it announces and one region of old bytes.
struct Plan {
    int version = 2;
    std::string anspruch;
    long prozess = 1;
    std::string rechner = "RECEPTION";
    int64_t alt[2] = {0, 0};
    int datei = 1;
    std::string bytes;
};

// A journal of the layout the program writes (formats/PairJournal.cpp): "VJRN", the version, ...,
// an FNV-1a checksum of all bytes before, "VJND".
std::string Journal(const Plan& p)
{
    std::string bytes = "VJRN";
    I32(bytes, p.version);
    if (p.version == 2) {
        Text(bytes, "RECEPTION\t4711\t1\t00000000000000000000000000000042");
        Text(bytes, p.anspruch);
        Text(bytes, "clinic.phf");
        Text(bytes, "clinic.phd");
        for (const int64_t l : {p.alt[0], p.alt[1], int64_t{-1}, int64_t{-1}})
            I32(bytes, l);
    } else {
        I32(bytes, p.prozess);
        Text(bytes, p.rechner);
        I32(bytes, p.alt[0]);
        I32(bytes, p.alt[1]);
    }
    I32(bytes, 1);
    I32(bytes, p.datei);
    I32(bytes, 0);
    Text(bytes, p.bytes);
    return journalbytes::Abgeschlossen(bytes);
}

// The token of the claim at `pfad` (its fourth line).
std::string Token(const std::string& pfad)
{
    std::ifstream datei(pfad);
    std::string zeile;
    for (int i = 0; i < 4; ++i)
        std::getline(datei, zeile);
    return zeile;
}

void Einfuegen(VelmorinDatenbank_klasse& db, const std::vector<std::pair<std::string, int>>& exams)
{
    ExamTabelle tabelle;
    for (const auto& [name, k] : exams)
        tabelle.Dazu(Exam(name, k));
    EXPECT_EQ(db.RohdatenEinfuegen(&tabelle.tabelle, 0, 0, 1), static_cast<int>(exams.size()));
}

// What a planted journal would do if it were played back: the directory as it stands with one
// entry's patient renamed to another's, so that the one's exam stands under the other's entry.
std::string Vertauscht(const std::string& basis)
{
    std::string phd = DateiInhalt(basis + ".phd");
    const std::size_t bei = phd.find("Cohn, Carl");
    EXPECT_NE(bei, std::string::npos);
    if (bei != std::string::npos)
        phd.replace(bei, 10, "Dorn, Dora");
    return phd;
}

struct Lage {
    std::string basis;
    std::string verlassen;  // the token of the claim the filing program held and gave back
    std::string tot;        // the token of a dead program's claim standing beside the database
    long totProzess = 0;
    std::string journal;  // where the journal was planted: the name of the claim it names
};

// A claim beside the database of a program that was killed holding it: the next open takes it
// over.
void ToterAnspruch(Lage& l)
{
    testenv::ForkedChild kind([&](const testenv::ForkedChild::Lines& lines) {
        platform::ShareClaim claim("RECEPTION");
        if (claim.Take(l.basis + ".phd.writer", "Torvale") != platform::ShareClaim::Result::Taken)
            return 2;
        const std::string token = claim.Token();
        lines.Report(token.data(), token.size());
        testenv::ForkedChild::Lines::WaitToBeKilled();
        return 3;
    });
    std::string token(32, '\0');
    ASSERT_TRUE(kind.Read(token.data(), token.size()));
    l.tot = token;
    l.totProzess = kind.Pid();
}

struct Zeile {
    const char* name;
    bool waehrend;                      // planted while the program holds the database
    std::function<void(Lage&)> vorher;  // what else stands before the journal is planted
    std::function<std::string(const Lage&)> journal;
    std::function<void(const Lage&)> nachPflanzen;  // what is done to the planted file
};

}  // namespace gepflanzt

using namespace gepflanzt;

TEST(PlantedJournal, NoJournalButTheTakenOverClaimsIsPlayedBackAndEveryExamStaysUnderItsPatient)
{
    const testenv::EnglishTexts texte;
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    const auto gross = [](const std::string& b) { return static_cast<int64_t>(fs::file_size(b)); };
    const std::vector<Zeile> zeilen{
        {"put back by a backup after its writer closed", false, nullptr,
         [&](const Lage& l) {
             Plan p;
             p.anspruch = l.verlassen;
             p.alt[0] = gross(l.basis + ".phf");
             p.alt[1] = gross(l.basis + ".phd");
             p.bytes = Vertauscht(l.basis);
             return Journal(p);
         },
         nullptr},
        {"of the first layout", false, nullptr,
         [&](const Lage& l) {
             Plan p;
             p.version = 1;
             p.alt[0] = gross(l.basis + ".phf");
             p.alt[1] = gross(l.basis + ".phd");
             p.bytes = Vertauscht(l.basis);
             return Journal(p);
         },
         nullptr},
        {"of 80 MB of zeros, naming the dead holder's process", false, ToterAnspruch,
         [&](const Lage& l) {
             Plan p;
             p.version = 1;
             p.prozess = l.totProzess;
             p.alt[0] = 65536 * 1280;
             p.alt[1] = gross(l.basis + ".phd");
             p.datei = 0;
             p.bytes.assign(65536 * 1280, '\0');
             return Journal(p);
         },
         nullptr},
        {"of the dead holder's claim, by a member who may only read the database", false, ToterAnspruch,
         [&](const Lage& l) {
             Plan p;
             p.anspruch = l.tot;
             p.alt[0] = gross(l.basis + ".phf");
             p.alt[1] = gross(l.basis + ".phd");
             p.bytes = Vertauscht(l.basis);
             return Journal(p);
         },
         [](const Lage& l) {
             for (const char* datei : {".phf", ".phd"})
                 ASSERT_EQ(::chmod((l.basis + datei).c_str(), 0640), 0);
             ASSERT_EQ(::chown(l.journal.c_str(), 4242, 4242), 0) << "needs root";
         }},
        {"with the token of the claim held now, while the program writes", true, nullptr,
         [&](const Lage& l) {
             Plan p;
             p.anspruch = Token(l.basis + ".phd.writer");
             p.alt[0] = gross(l.basis + ".phf");
             p.alt[1] = gross(l.basis + ".phd");
             p.bytes = Vertauscht(l.basis);
             return Journal(p);
         },
         nullptr},
    };
    int nummer = 0;
    for (const Zeile& z : zeilen) {
        SCOPED_TRACE(z.name);
        Lage l;
        l.basis = testenv::FreshDir("gepflanzt-" + std::to_string(++nummer)) + "/clinic";
        PaarMitExams(l.basis, {{"Alt, Anna", 1}, {"Berg, Bert", 2}});
        const paarjournal::Paar paar{l.basis + ".phf", l.basis + ".phd"};
        std::string journal;
        const auto pflanzen = [&] {
            const std::string bytes = z.journal(l);
            journal = l.journal = paarjournal::Name(paar, journalbytes::AnspruchIn(bytes));
            std::ofstream(journal, std::ios::binary | std::ios::trunc) << bytes;
            if (z.nachPflanzen)
                z.nachPflanzen(l);
        };
        int64_t phfVorher = 0;
        testenv::Dialogs().ClearShown();
        {
            VelmorinDatenbank_klasse db;
            ASSERT_EQ(db.Oeffnen(l.basis + ".phf"), 1);
            l.verlassen = Token(l.basis + ".phd.writer");
            Einfuegen(db, {{"Cohn, Carl", 3}, {"Dorn, Dora", 4}});
            if (z.waehrend) {
                pflanzen();
                Einfuegen(db, {{"Ernst, Emil", 5}});
            }
            db.Schliessen();
        }
        if (!z.waehrend) {
            if (z.vorher)
                z.vorher(l);
            if (::testing::Test::HasFatalFailure())
                return;
            pflanzen();
            phfVorher = gross(l.basis + ".phf");
            VelmorinDatenbank_klasse db;
            ASSERT_EQ(db.Oeffnen(l.basis + ".phf"), 1);
            EXPECT_EQ(db.IstSchreibgeschuetzt(), 0);
            EXPECT_EQ(gross(l.basis + ".phf"), phfVorher) << "the exam file grown by the journal";
            Einfuegen(db, {{"Ernst, Emil", 5}});
            db.Schliessen();
        }
        // Set aside, kept and told; never played back.
        EXPECT_FALSE(fs::exists(journal));
        const std::string beiseite = paarjournal::BeiseiteGelegt(paar);
        EXPECT_TRUE(fs::exists(beiseite)) << beiseite;
        bool gezeigt = false;
        for (const DialogRequest& d : testenv::Dialogs().Shown())
            gezeigt = gezeigt || (!beiseite.empty() && d.text.find(beiseite) != std::string::npos);
        EXPECT_TRUE(gezeigt) << "the journal set aside was not told";

        // Every exam reported filed listed once, each entry's record its own patient's.
        VelmorinDatenbank_klasse db;
        ASSERT_EQ(db.Oeffnen(l.basis + ".phf"), 1);
        std::vector<std::string> namen = Namen(db);
        std::sort(namen.begin(), namen.end());
        EXPECT_EQ(namen, (std::vector<std::string>{"Alt, Anna", "Berg, Bert", "Cohn, Carl", "Dorn, Dora",
                                                   "Ernst, Emil"}));
        const int anzahl = db.PhdDatei.EintragAnzahl();
        for (int i = 0; i < anzahl; ++i) {
            ASSERT_EQ(db.PhdDatei.EintragLesen(i), 0);
            const std::string eintrag = db.PhdDatei.Eintrag().Name;
            Table_class auswahl;
            void* markiert = reinterpret_cast<void*>(-1);
            auswahl.Add(i, markiert);
            Table_class bloecke;
            ASSERT_EQ(db.PhfDatei.RohdatenLesen(auswahl, &bloecke, nullptr), 0) << eintrag;
            void* block = nullptr;
            int32_t schluessel = 0;
            Table_class::Pos pos = bloecke.GetStartPosition();
            ASSERT_TRUE(pos);
            bloecke.GetNextAssoc(pos, schluessel, block);
            EXPECT_EQ(std::string(rohblock::LiesText(static_cast<const uint8_t*>(block),
                                                     rohblock::kPatientName, rohblock::kPatientNameWidth)),
                      eintrag);
            GFRohdaten_klasse::SpeicherVerwalter().Free(block);
        }
        db.Schliessen();
    }
}
