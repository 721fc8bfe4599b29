// Saving a database under a name where a database is already: the names written are the ones
// checked, a database another program holds open is never replaced, and a replacement stopped
// (kill -9) at any of its write steps leaves the old pair or the new pair whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/System.h"
#include "tests/database/DatabaseFixture.h"
#include "tests/database/KillAtStep.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;
using namespace dbtest;

namespace {

constexpr int kFrageErsetzen = 55117;
constexpr int kFremdOffen = 55118;

// The bytes of both files of the pair "<basis>.phf"/".phd".
struct Paar {
    std::string phf;
    std::string phd;
    bool operator==(const Paar& other) const { return phf == other.phf && phd == other.phd; }
};

Paar Lesen(const std::string& basis)
{
    return {DateiInhalt(basis + ".phf"), DateiInhalt(basis + ".phd")};
}

// The pair `a` is `b`, but for whole exam records after b's exam file: the reserve that an undone
// replacement announced (formats/PairJournal.h), which no entry numbers.
bool BisAufReserve(const Paar& a, const Paar& b)
{
    return a.phd == b.phd && a.phf.size() >= b.phf.size() && a.phf.compare(0, b.phf.size(), b.phf) == 0 &&
           (a.phf.size() - b.phf.size()) % 1280 == 0;
}

// The files in the folder; the writer claims that stand beside open databases (and the one a
// killed program left) are no files of a database.
std::vector<std::string> Dateien(const std::string& ordner)
{
    std::vector<std::string> namen;
    for (const auto& e : fs::directory_iterator(ordner))
        if (e.path().extension() != ".writer")
            namen.push_back(e.path().filename().string());
    std::sort(namen.begin(), namen.end());
    return namen;
}

}  // namespace

// A name without the exam file's extension, or with another one, gets ".phf" added; the
// directory's name stands for its pair. Where nothing stands under the name written, nothing
// is asked.
TEST(SaveOverExisting, ANameWithoutTheExamFilesExtensionGetsIt)
{
    const struct {
        const char* getippt;
        const char* geschrieben;
    } faelle[] = {
        {"Clinic", "Clinic"},     {"Clinic.v2", "Clinic.v2"}, {"Clinic.phf", "Clinic"},
        {"Clinic.PHF", "Clinic"}, {"Clinic.phd", "Clinic"},
    };
    int n = 0;
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.getippt);
        const std::string ordner = testenv::FreshDir("name" + std::to_string(++n));
        PaarMitExams(ordner + "/Demo", {{"Alt, Anna", 1}});
        VelmorinDatenbank_klasse db;
        ASSERT_EQ(db.Oeffnen(ordner + "/Demo.phf"), 1);
        testenv::Dialogs().ClearShown();
        String_class pfad = ordner + "/" + fall.getippt;
        ASSERT_EQ(db.Speichern(pfad, Document_class::kVorhandenFragen), 1);
        EXPECT_TRUE(testenv::Dialogs().Shown().empty());
        const std::string basis = std::string(fall.geschrieben);
        EXPECT_EQ(std::string(db.Datenbankpfad), ordner + "/" + basis + ".phf");
        std::vector<std::string> erwartet = {"Demo.phd", "Demo.phf", basis + ".phd", basis + ".phf"};
        std::sort(erwartet.begin(), erwartet.end());
        EXPECT_EQ(Dateien(ordner), erwartet);
        db.Schliessen();
    }
}

// Another program with the database open (here a child process of the test), and one that
// merely reads it: refused with a message naming it, asked nothing, both files unchanged,
// whether the user chose the name or the program replaces its own file.
TEST(SaveOverExisting, ADatabaseAnotherProgramHasOpenIsNeverReplaced)
{
    const struct {
        int vorhanden;
        bool nurLesen;
    } faelle[] = {
        {Document_class::kVorhandenFragen, false},
        {Document_class::kVorhandenFragen, true},
        {Document_class::kVorhandenErsetzen, false},
    };
    int n = 0;
    for (const auto& fall : faelle) {
        SCOPED_TRACE(std::to_string(fall.vorhanden) + (fall.nurLesen ? " read-only" : " writable"));
        const std::string ordner = testenv::FreshDir("gehalten" + std::to_string(++n));
        PaarMitExams(ordner + "/Demo", {{"Alt, Anna", 1}, {"Berg, Bert", 2}});
        PaarMitExams(ordner + "/Other", {{"Cohn, Carl", 3}});
        const Paar vorher = Lesen(ordner + "/Other");
        testenv::ForkedChild kind([&](const testenv::ForkedChild::Lines& lines) {
            Laufmodi::Programm().NurLesen = fall.nurLesen ? 1 : 0;
            VelmorinDatenbank_klasse anderes;
            const char offen = anderes.Oeffnen(ordner + "/Other.phf") == 1 ? 1 : 0;
            lines.Report(&offen, 1);
            testenv::ForkedChild::Lines::WaitToBeKilled();
            return 0;
        });
        char offen = 0;
        ASSERT_TRUE(kind.Read(&offen, 1));
        ASSERT_EQ(offen, 1);

        VelmorinDatenbank_klasse db;
        ASSERT_EQ(db.Oeffnen(ordner + "/Demo.phf"), 1);
        testenv::Dialogs().Allow(DialogRequest::Kind::Warning, kFremdOffen);
        testenv::Dialogs().ClearShown();
        String_class pfad = ordner + "/Other";
        EXPECT_EQ(db.Speichern(pfad, fall.vorhanden), 0);
        ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
        EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, kFremdOffen);
        EXPECT_NE(testenv::Dialogs().Shown()[0].text.find(ordner + "/Other.phf"), std::string::npos);
        EXPECT_TRUE(Lesen(ordner + "/Other") == vorher);
        EXPECT_EQ(std::string(db.Datenbankpfad), ordner + "/Demo.phf");
        EXPECT_EQ(db.Geoeffnet, 1);
        EXPECT_EQ(db.EintragAnzahl(), 2);
        db.Schliessen();
        kind.Kill();
        EXPECT_EQ(Dateien(ordner),
                  (std::vector<std::string>{"Demo.phd", "Demo.phf", "Other.phd", "Other.phf"}));
    }
}

// Save As over an existing closed database, answered yes, and the program replacing its own
// file of that name, stopped at each write step in turn: the next open finds the old pair or
// the new pair, each whole, never one file of each, and no working file of the replacement is
// left beside it. The database saved stays as it was.
TEST(SaveOverExisting, AReplacementStoppedAtAnyStepLeavesOneWholePair)
{
    const std::vector<std::string> alt = {"Cohn, Carl"};
    const std::vector<std::string> neu = {"Alt, Anna", "Berg, Bert"};
    for (const int vorhanden : {Document_class::kVorhandenFragen, Document_class::kVorhandenErsetzen}) {
        bool zuEnde = false;
        for (int schritt = 1; schritt < 40 && !zuEnde; ++schritt) {
            SCOPED_TRACE("mode " + std::to_string(vorhanden) + ", stopped at write step " +
                         std::to_string(schritt));
            const std::string ordner =
                testenv::FreshDir("ersetzen" + std::to_string(vorhanden) + "-" + std::to_string(schritt));
            PaarMitExams(ordner + "/Clinic", {{"Alt, Anna", 1}, {"Berg, Bert", 2}});
            PaarMitExams(ordner + "/Other", {{"Cohn, Carl", 3}});
            const Paar quelle = Lesen(ordner + "/Clinic");
            const Paar vorher = Lesen(ordner + "/Other");
            ASSERT_FALSE(quelle == vorher);

            const bool getoetet = BeiSchrittGetoetet(schritt, [&] {
                if (vorhanden == Document_class::kVorhandenFragen)
                    testenv::Dialogs().Answer(6);
                VelmorinDatenbank_klasse db;
                if (db.Oeffnen(ordner + "/Clinic.phf") != 1)
                    return 2;
                String_class pfad = ordner + "/Other.phf";
                return db.Speichern(pfad, vorhanden) == 1 ? 0 : 1;
            });
            zuEnde = !getoetet;

            EXPECT_TRUE(Lesen(ordner + "/Clinic") == quelle);
            VelmorinDatenbank_klasse db;
            ASSERT_EQ(db.Oeffnen(ordner + "/Other.phf"), 1);
            std::vector<std::string> namen = Namen(db);
            std::sort(namen.begin(), namen.end());
            db.PhdDatei.Schliessen();
            db.PhfDatei.Schliessen();
            const Paar danach = Lesen(ordner + "/Other");
            EXPECT_TRUE(BisAufReserve(danach, vorher) || danach == quelle) << ::testing::PrintToString(namen);
            EXPECT_TRUE(namen == alt || namen == neu) << ::testing::PrintToString(namen);
            if (zuEnde) {
                EXPECT_TRUE(danach == quelle);
            }
            for (const std::string& datei : Dateien(ordner)) {
                EXPECT_EQ(datei.find(".new"), std::string::npos) << datei;
                EXPECT_EQ(datei.find(".commit"), std::string::npos) << datei;
                EXPECT_EQ(datei.find("-journal"), std::string::npos) << datei;
            }
        }
        EXPECT_TRUE(zuEnde) << "the save did not end within the steps tried";
    }
}

// File New passes over a generated name whose directory file is left alone in the folder.
TEST(SaveOverExisting, FileNewPassesOverAGeneratedNameWhoseDirectoryIsThere)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    const std::string dokumente = System_klasse::DokumenteVerzeichnis();
    for (const auto& e : fs::directory_iterator(dokumente))
        fs::remove_all(e.path());
    std::ofstream(dokumente + "NONAME1.phd", std::ios::binary) << "a directory left alone";
    VelmorinDatenbank_klasse db;
    ASSERT_EQ(db.Neu(), 1);
    EXPECT_EQ(std::string(db.Datenbankpfad), dokumente + "NONAME2.phf");
    EXPECT_EQ(DateiInhalt(dokumente + "NONAME1.phd"), "a directory left alone");
    db.Schliessen();
}

// Save As knows a file by what it is, not by how its name is spelt: the open database reached
// through another spelling is itself and nothing is written; a different file whose name differs
// only in letter case is another database and is replaced only on the user's yes; a folder at
// the name is refused and told, leaving nothing behind.
TEST(SaveOverExisting, SaveAsKnowsTheTargetByIdentityNotBySpelling)
{
    enum Erwartet { kNichtsGeschrieben, kErsetztNachFrage, kNeuGeschrieben, kOrdnerAbgelehnt, kDemoBleibt };
    const struct {
        const char* name;
        Erwartet erwartet;
    } faelle[] = {
        {"sub/./Demo.phf", kNichtsGeschrieben},  // the open database through "./"
        {"link/Demo.phf", kNichtsGeschrieben},   // the open database through a linked folder
        {"sub/DEMO.phf", kErsetztNachFrage},     // another file beside it, in another letter case
        {"Sub/Demo.phf", kNeuGeschrieben},       // a folder of another letter case
        {"sub/Folder", kOrdnerAbgelehnt},        // "Folder.phf" is a folder
        {"sub/Demo.phf.", kDemoBleibt},          // a trailing dot
        {"sub/Demo.phf ", kDemoBleibt},          // a trailing space
    };
    int n = 0;
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        const std::string wurzel = testenv::FreshDir("identitaet" + std::to_string(++n));
        const std::string ordner = wurzel + "/sub";
        fs::create_directories(ordner);
        fs::create_directories(wurzel + "/Sub");
        fs::create_directory_symlink(ordner, wurzel + "/link");
        // Made apart and copied in under their exact names: the pair beside differs in case only.
        const std::string anders = wurzel + "/anders";
        fs::create_directories(anders);
        PaarMitExams(anders + "/X", {{"Berg, Bert", 2}, {"Cohn, Carl", 3}});
        PaarMitExams(ordner + "/Demo", {{"Alt, Anna", 1}});
        fs::copy_file(anders + "/X.phf", ordner + "/DEMO.phf");
        fs::copy_file(anders + "/X.phd", ordner + "/DEMO.phd");
        fs::create_directories(ordner + "/Folder.phf");

        VelmorinDatenbank_klasse db;
        ASSERT_EQ(db.Oeffnen(ordner + "/Demo.phf"), 1);
        const Paar demo = Lesen(ordner + "/Demo");
        const std::vector<std::string> vorher = Dateien(ordner);
        testenv::Dialogs().ClearShown();
        testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 0);
        if (fall.erwartet == kErsetztNachFrage)
            testenv::Dialogs().Answer(6);
        String_class pfad = wurzel + "/" + fall.name;
        const int ergebnis = db.Speichern(pfad, Document_class::kVorhandenFragen);
        testenv::Dialogs().ClearAnswers();
        int gefragt = 0;
        int gewarnt = 0;
        for (const DialogRequest& d : testenv::Dialogs().Shown()) {
            gefragt += d.textId == kFrageErsetzen;
            gewarnt += d.kind == DialogRequest::Kind::Warning;
        }
        EXPECT_EQ(Lesen(ordner + "/Demo"), demo) << "the open database was written";
        switch (fall.erwartet) {
            case kNichtsGeschrieben:
                EXPECT_EQ(ergebnis, 1);
                EXPECT_EQ(gefragt, 0);
                EXPECT_EQ(Dateien(ordner), vorher);
                break;
            case kErsetztNachFrage:
                EXPECT_EQ(ergebnis, 1);
                EXPECT_EQ(gefragt, 1) << "replaced without asking";
                EXPECT_EQ(Lesen(ordner + "/DEMO"), demo) << "DEMO was not replaced";
                EXPECT_EQ(Dateien(ordner), vorher);
                break;
            case kNeuGeschrieben:
                EXPECT_EQ(ergebnis, 1);
                EXPECT_EQ(gefragt, 0);
                EXPECT_EQ(Lesen(wurzel + "/Sub/Demo"), demo);
                break;
            case kOrdnerAbgelehnt:
                EXPECT_EQ(ergebnis, 0) << "a folder at the name reported success";
                EXPECT_EQ(gefragt, 0);
                EXPECT_EQ(gewarnt, 1) << "refused without a word";
                EXPECT_EQ(Dateien(ordner), vorher) << "leftovers beside the folder";
                EXPECT_TRUE(fs::is_directory(ordner + "/Folder.phf"));
                EXPECT_EQ(std::string(db.Datenbankpfad), ordner + "/Demo.phf");
                EXPECT_TRUE(db.Geoeffnet);
                break;
            case kDemoBleibt:
                EXPECT_EQ(gefragt, 0);
                break;
        }
        db.Schliessen();
    }
}
