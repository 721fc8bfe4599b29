// The clipboard object: exams copied from one database and pasted into another through the
// private format, and what a paste makes of short, empty or foreign clipboard contents.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "core/Options.h"
#include "database/Clipboard.h"
#include "tests/database/DatabaseFixture.h"
#include "tests/support/PairSetUp.h"
#include "tests/support/TestEnv.h"

using namespace dbtest;

namespace {

// An open, empty product database <folder>/db.
struct Database {
    explicit Database(const std::string& name)
    {
        const std::string basis = testenv::FreshDir(name) + "/db";
        {
            // The inner scope ends this object and both file objects before the database opens the
            // same pair of files below.
            const testenv::PaarAnlegen anlegen(basis);
            PHF_File_klasse phf(nullptr);
            phf.Neu(basis + ".phf", 0);
            phf.Schliessen();
            PHD_File_klasse phd(nullptr);
            phd.Neu(basis + ".phd", 0, 0, 0);
            phd.Schliessen();
        }
        db.TestlisteSetzen(&host);
        // EXPECT rather than ASSERT, because a fatal assertion returns from its function and
        // GoogleTest does not allow that in a constructor.
        EXPECT_EQ(db.Oeffnen(basis + ".phf"), 1);
        db.Initialisieren();
    }
    ~Database() { db.Schliessen(); }
    int Entries() { return db.PhdDatei.EintragAnzahl(); }

    // Declared before db, so it is destroyed after it: db holds a pointer to this host from
    // TestlisteSetzen.
    Host host;
    VelmorinDatenbank_klasse db;
};

struct Clipboard : ::testing::Test {
    void SetUp() override
    {
        Laufmodi::Programm().NurLesen = 0;
        // The second paste of the same exams, which must add no entries, runs under this setting.
        options.Daten.SetNoDoubleExams(1);
        Laufmodi::Programm().Optionen = &options;
        testenv::Dialogs().ClearShown();
    }
    void TearDown() override
    {
        // The run modes outlive the fixture, so their pointer is taken back before options is
        // destroyed.
        Laufmodi::Programm().Optionen = nullptr;
        QGuiApplication::clipboard()->clear();
    }

    // Returns a copy of the bytes under the private format, or an empty array if the clipboard
    // lacks it.
    static QByteArray Data()
    {
        return QGuiApplication::clipboard()->mimeData()->data(ZwischenAblage_klasse::kMimeTyp);
    }
    static void Put(const QByteArray& bytes)
    {
        auto* data = new QMimeData;
        data->setData(ZwischenAblage_klasse::kMimeTyp, bytes);
        // The clipboard takes ownership of the object, so it must not be deleted here.
        QGuiApplication::clipboard()->setMimeData(data);
    }

    Optionen_klasse options;
    ZwischenAblage_klasse clipboard;
};

TEST_F(Clipboard, TheFormatListHoldsThePrivateFormatAndTheBitmapOnce)
{
    EXPECT_EQ(clipboard.Formatliste.GetCount(), 2);
    const int id = ZwischenAblage_klasse::FormatRegistrieren(ZwischenAblage_klasse::kFormatName);
    // Windows numbers registered formats from 0xC000 up, so the id cannot collide with the
    // predefined bitmap format 8.
    EXPECT_GE(id, 0xC000);
    EXPECT_EQ(ZwischenAblage_klasse::FormatRegistrieren(ZwischenAblage_klasse::kFormatName), id);
    EXPECT_EQ(*static_cast<String_class*>(clipboard.Formatliste.GetAt(id)), "VELMORIN: VISUALFIELD 2.0");
    EXPECT_EQ(*static_cast<String_class*>(clipboard.Formatliste.GetAt(8)),
              "WINDOWS: DEVICE INDEPENDENT BITMAP");
}

TEST_F(Clipboard, ThreeCopiedExamsArePastedIntoAnotherDatabaseOnce)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    Database from("clip-from");
    ExamTabelle exams;
    // k varies the name, date, time and eye: exam 0 is dated 1 January 2020 at 08:00, exam 3 4
    // April at 11:03. No two of the four are alike.
    for (int k = 0; k < 4; ++k)
        exams.Dazu(Exam("Patient " + std::to_string(k), k));
    ASSERT_GT(from.db.RohdatenEinfuegen(&exams.tabelle, 0, 0, 1), 0);
    ASSERT_EQ(from.Entries(), 4);

    Table_class selection;
    // The keys are list rows; row 1 stays out, so that the paste can be told from a copy of the
    // whole database.
    Auswaehlen(selection, {0, 2, 3});
    EXPECT_EQ(clipboard.FormatVorhanden(), 0);
    ASSERT_EQ(clipboard.Kopieren(&selection, &from.db), 1);
    EXPECT_EQ(clipboard.FormatVorhanden(), 1);
    // One block of 15328 bytes per selected exam with nothing around them, 45984 bytes in all.
    EXPECT_EQ(Data().size(), 3 * 15328);

    Database to("clip-to");
    EXPECT_EQ(clipboard.Einfuegen(&to.db), 3);
    EXPECT_EQ(to.Entries(), 3);
    std::vector<std::string> expected = Namen(from.db);
    // Drops the unselected row 1; the other three must arrive in the same order.
    expected.erase(expected.begin() + 1);
    EXPECT_EQ(Namen(to.db), expected);

    // The same exams again are duplicates: nothing more is stored.
    testenv::Dialogs().ClearShown();
    clipboard.Einfuegen(&to.db);
    EXPECT_EQ(to.Entries(), 3);

    // Emptying takes the private format away; an empty selection copies nothing.
    EXPECT_EQ(clipboard.Leeren(), 1);
    EXPECT_EQ(clipboard.FormatVorhanden(), 0);
    Table_class none;
    EXPECT_EQ(clipboard.Kopieren(&none, &from.db), 0);
}

TEST_F(Clipboard, ShortEmptyAndMissingContentsPasteWhatTheyHold)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::InformationTimed);
    Database from("clip-src");
    ExamTabelle exams;
    exams.Dazu(Exam("Only, One", 1));
    ASSERT_GT(from.db.RohdatenEinfuegen(&exams.tabelle, 0, 0, 1), 0);
    Table_class selection;
    Auswaehlen(selection, {0});
    ASSERT_EQ(clipboard.Kopieren(&selection, &from.db), 1);
    // Kept as a copy, since each case below replaces the clipboard contents.
    const QByteArray one = Data();

    // The result is what the paste returns, entries what the directory then holds. Two zero blocks
    // have a valid length yet store nothing; 15327 bytes are one short of a block.
    const struct {
        const char* what;
        QByteArray bytes;
        int result;
        int entries;
    } cases[] = {
        // 20000 bytes: one exam, the remaining 4672 bytes ignored.
        {"one exam and a rest", one + QByteArray(20000 - 15328, '\x55'), 1, 1},
        {"zero blocks only", QByteArray(2 * 15328, '\0'), 0, 0},
        {"less than one block", one.left(15327), 0, 0},
    };
    for (const auto& c : cases) {
        // The offset of c in the array numbers the folder, so c must stay a reference. A new
        // database per case keeps earlier pastes out of the count.
        Database to(std::string("clip-case-") + std::to_string(&c - cases));
        Put(c.bytes);
        EXPECT_EQ(clipboard.Einfuegen(&to.db), c.result) << c.what;
        EXPECT_EQ(to.Entries(), c.entries) << c.what;
    }

    // No private format on the clipboard: the notice and -1.
    QGuiApplication::clipboard()->setText("text only");
    Database to("clip-none");
    // Cleared after the database has opened, so that the one dialog counted below comes from the
    // paste.
    testenv::Dialogs().ClearShown();
    // Differs from the 0 above, where the format is present but yields no exam.
    EXPECT_EQ(clipboard.Einfuegen(&to.db), -1);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].text, "No Clipboard handle found");
    EXPECT_EQ(to.Entries(), 0);
}

}  // namespace
