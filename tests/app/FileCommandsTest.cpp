// The File menu's document commands in the running program: Save As for the database in front
// (a new database named, a copy of a writable one, the question before it replaces one, the
// refusals) and the recent databases (the
// File menu's list after a restart, the tool bar's button, an entry whose file is gone).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/DatabaseWindows.h"
#include "app/RecentFiles.h"
#include "core/System.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "platform/FileSystem.h"
#include "platform/QtPath.h"
#include "shell/CommandIds.h"
#include "shell/FileMenu.h"
#include "shell/Menu.h"
#include "shell/ProgramWindow.h"
#include "tests/app/AppFixture.h"
#include "tests/support/TestEnv.h"
#include "ui/Bars.h"
#include "ui/FileDialog.h"

namespace {

std::string Inhalt(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The recent files of the registry store as they were before the test, written back after it.
struct RecentKept {
    RecentKept() { saved.Laden(); }
    ~RecentKept() { saved.Speichern(); }
    RecentFiles_class saved;
};

struct FileCommands : WithDatabases {
    void TearDown() override
    {
        for (DatenbankRahmen_klasse* frame : app ? Frames() : std::vector<DatenbankRahmen_klasse*>())
            frame->close();
        ProgrammFenster_klasse::AnsichtsmodusSetzen(0);
        Zustand().Standarddatenbank = String_class();
        WithDatabases::TearDown();
    }
    // The File menu of the menu in use, brought up to date as when it opens.
    QMenu* DateiMenue()
    {
        Menu_class* menu = app->Hauptfenster()->AktuellesMenu();
        QMenu* datei = menu && menu->Handle() ? menu->Handle()->actions().value(0)->menu() : nullptr;
        if (datei)
            emit datei->aboutToShow();
        return datei;
    }
    // The recent entries of the File menu: (command, text, enabled), top down.
    struct Eintrag {
        int id;
        std::string text;
        bool an;
    };
    std::vector<Eintrag> ZuletztEintraege()
    {
        std::vector<Eintrag> eintraege;
        for (QAction* action : DateiMenue()->actions()) {
            const int id = Menu_class::ActionId(action);
            if (id >= cmd::kFileMru1 && id < cmd::kFileMru1 + 9)
                eintraege.push_back({id, action->text().toStdString(), action->isEnabled()});
        }
        return eintraege;
    }
    RecentKept recent;
};

}  // namespace

TEST(RecentFilePaths, AreShortenedAsTheMenuShowsThem)
{
    const struct {
        const char* pfad;
        const char* gezeigt;
    } faelle[] = {
        {"/data/Demo.phf", "/data/Demo.phf"},
        {"/home/clinic/Velmorin/data/Demo.phf", "/.../Velmorin/data/Demo.phf"},
        {"/home/clinic/Velmorin/databases/Demo.phf", "/.../databases/Demo.phf"},
        {"/home/clinic/Velmorin/databases/AVeryLongDatabaseName.phf", "/.../AVeryLongDatabaseName.phf"},
        {"/home/clinic/Velmorin/databases/TheClinicsLongDatabaseName.phf", "TheClinicsLongDatabaseName.phf"},
        {"C:\\Program Files\\Velmorin\\data\\Demo.phf", "C:\\...\\Velmorin\\data\\Demo.phf"},
    };
    for (const auto& fall : faelle)
        EXPECT_EQ(dateimenue::PfadKuerzen(fall.pfad, 30), String_class(fall.gezeigt)) << fall.pfad;
}

TEST_F(FileCommands, SaveAsGivesANewDatabaseTheChosenName)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    ASSERT_TRUE(Start(""));
    ProgrammFenster_klasse::AnsichtsmodusSetzen(0);
    ProgrammFenster_klasse* main = app->Hauptfenster();
    main->Befehl(cmd::kFileNew);
    auto frames = Frames();
    ASSERT_EQ(frames.size(), 1u);
    VelmorinDatenbank_klasse* db = frames[0]->Datenbank();
    const std::string noname = db->Datenbankpfad;
    ASSERT_NE(noname.find("NONAME"), std::string::npos);
    ASSERT_EQ(EinPunktExamEinfuegen(*db, "Doe, Jane", 1, {1950, 1, 2}, {2024, 3, 4}), 1);
    // Offered in the File menu and on the tool bar.
    ASSERT_TRUE(ActionOf(DateiMenue(), cmd::kFileSaveAs)->isEnabled());
    EXPECT_EQ(main->Werkzeugleiste()->GetButtonState(cmd::kFileSaveAs) & ToolBar_class::kEnabled,
              ToolBar_class::kEnabled);

    const std::string name = testenv::FreshDir("saveas-new") + "/Clinic.phf";
    testenv::Dialogs().ClearShown();
    testenv::Dialogs().AnswerText(FileDialog_class::kOk, name);
    EXPECT_EQ(main->Befehl(cmd::kFileSaveAs), 1);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].kind, DialogRequest::Kind::FileDialog);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].text, noname) << "the name it has now is proposed";

    EXPECT_TRUE(platform::Exists(name));
    EXPECT_TRUE(platform::Exists(name.substr(0, name.size() - 4) + ".phd"));
    EXPECT_FALSE(platform::Exists(noname));
    EXPECT_FALSE(platform::Exists(noname.substr(0, noname.size() - 4) + ".phd"));
    EXPECT_EQ(db->Datenbankpfad, String_class(name));
    EXPECT_EQ(db->NeueDatenbank, 0);
    EXPECT_EQ(db->EintragAnzahl(), 1);
    EXPECT_NE(frames[0]->windowTitle().toStdString().find(name), std::string::npos)
        << frames[0]->windowTitle().toStdString();
    EXPECT_EQ(app->ZuletztGeoeffneteDatei(0, 1), String_class(name));
    const std::vector<Eintrag> eintraege = ZuletztEintraege();
    ASSERT_FALSE(eintraege.empty());
    EXPECT_EQ(eintraege[0].text, "&1 " + std::string(dateimenue::PfadKuerzen(name, 30)));
}

TEST_F(FileCommands, SaveAsCopiesAWritableDatabaseWhichThenOpensUnderTheNewName)
{
    const std::string folder = testenv::FreshDir("saveas-copy");
    const std::string demo = DemoCopy(folder, "Demo");
    const std::string vorher = Inhalt(demo);
    ASSERT_TRUE(Start(""));
    ProgrammFenster_klasse::AnsichtsmodusSetzen(0);
    ASSERT_EQ(app->OpenDocumentFile(demo), 1);
    DatenbankRahmen_klasse* frame = Frames().at(0);
    const int64_t eintraege = frame->Datenbank()->EintragAnzahl();

    const std::string kopie = folder + "/Copy.phf";
    testenv::Dialogs().AnswerText(FileDialog_class::kOk, kopie);
    app->Hauptfenster()->Befehl(cmd::kFileSaveAs);
    EXPECT_EQ(frame->Datenbank()->Datenbankpfad, String_class(kopie));
    EXPECT_TRUE(platform::Exists(folder + "/Copy.phd"));
    EXPECT_EQ(Inhalt(demo), vorher) << "the database it was stays as it was";
    EXPECT_TRUE(platform::Exists(folder + "/Demo.phd"));
    frame->close();
    ASSERT_TRUE(Frames().empty());

    ASSERT_EQ(app->OpenDocumentFile(kopie), 1);
    ASSERT_EQ(Frames().size(), 1u);
    EXPECT_EQ(Frames()[0]->Datenbank()->EintragAnzahl(), eintraege);
    EXPECT_EQ(Frames()[0]->Datenbank()->IstSchreibgeschuetzt(), 0);
}

TEST_F(FileCommands, SaveAsIsRefusedInViewingModeAndOverAnOpenDatabaseOrAGeneratedName)
{
    const std::string folder = testenv::FreshDir("saveas-refused");
    const std::string demo = DemoCopy(folder, "Demo");
    const std::string andere = DemoCopy(folder, "Other");
    const std::string andereVorher = Inhalt(andere);
    ASSERT_TRUE(Start(""));
    ProgrammFenster_klasse* main = app->Hauptfenster();

    // Viewing mode: greyed in the menu and on the tool bar; the command shows why and asks nothing.
    ProgrammFenster_klasse::AnsichtsmodusSetzen(1);
    ASSERT_EQ(app->OpenDocumentFile(demo), 1);
    EXPECT_FALSE(ActionOf(DateiMenue(), cmd::kFileSaveAs)->isEnabled());
    main->ToolbarZustandAktualisieren();
    EXPECT_EQ(main->Werkzeugleiste()->GetButtonState(cmd::kFileSaveAs) & ToolBar_class::kEnabled, 0);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 4246);
    testenv::Dialogs().ClearShown();
    main->Befehl(cmd::kFileSaveAs);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, 4246);
    Frames().at(0)->close();
    ProgrammFenster_klasse::AnsichtsmodusSetzen(0);

    // With a standard database of the link in force: greyed.
    ASSERT_EQ(app->OpenDocumentFile(demo), 1);
    Zustand().Standarddatenbank = String_class(demo);
    EXPECT_FALSE(ActionOf(DateiMenue(), cmd::kFileSaveAs)->isEnabled());
    Zustand().Standarddatenbank = String_class();
    Frames().at(0)->close();

    // Over another database open in this program: refused, that database keeps its files.
    ASSERT_EQ(app->OpenDocumentFile(andere), 1);
    ASSERT_EQ(app->OpenDocumentFile(demo), 1);
    DatenbankRahmen_klasse* frame = nullptr;
    for (DatenbankRahmen_klasse* f : Frames())
        if (f->Datenbank()->Datenbankpfad == String_class(demo))
            frame = f;
    ASSERT_NE(frame, nullptr);
    frame->NachVorneHolen();
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 0);
    testenv::Dialogs().ClearShown();
    testenv::Dialogs().AnswerText(FileDialog_class::kOk, andere);
    main->Befehl(cmd::kFileSaveAs);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 2u);
    EXPECT_NE(testenv::Dialogs().Shown()[1].text.find("could not be saved"), std::string::npos);
    EXPECT_NE(testenv::Dialogs().Shown()[1].text.find(andere), std::string::npos);
    EXPECT_EQ(Inhalt(andere), andereVorher);
    EXPECT_EQ(frame->Datenbank()->Datenbankpfad, String_class(demo));
    EXPECT_EQ(frame->Datenbank()->Geoeffnet, 1);

    // A generated name: refused with the NONAME warning, nothing made.
    testenv::Dialogs().ClearShown();
    testenv::Dialogs().AnswerText(FileDialog_class::kOk, folder + "/noname5.phf");
    main->Befehl(cmd::kFileSaveAs);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 2u);
    EXPECT_EQ(testenv::Dialogs().Shown()[1].text.rfind("NONAME...", 0), 0u);
    EXPECT_FALSE(platform::Exists(folder + "/noname5.phf"));
    EXPECT_EQ(frame->Datenbank()->Datenbankpfad, String_class(demo));
}

// Save As through the program's real file dialog, a name typed into it over an existing closed
// database: the name written (".phf" added to a name without it) is the one asked about, once,
// by the program in its language with No the default; No leaves both files as they were, Yes
// replaces the pair.
TEST_F(FileCommands, SaveAsAsksBeforeItReplacesTheDatabaseOfTheNameWritten)
{
    const std::string folder = testenv::FreshDir("saveas-over");
    const std::string demo = DemoCopy(folder, "Demo");
    for (const char* base : {"Other", "Other.v2"}) {
        std::ofstream(folder + "/" + base + ".phf", std::ios::binary) << "the exam file of " << base;
        std::ofstream(folder + "/" + base + ".phd", std::ios::binary) << "the directory of " << base;
    }
    ASSERT_TRUE(Start(""));
    ProgrammFenster_klasse::AnsichtsmodusSetzen(0);
    ASSERT_EQ(app->OpenDocumentFile(demo), 1);
    VelmorinDatenbank_klasse* db = Frames().at(0)->Datenbank();

    // Types the name into the real dialog and takes it once the dialog has shown its folder (it
    // then selects the proposed file, which would overwrite a name typed before); a question of
    // the dialog itself is counted, answered No, and the dialog then cancelled.
    auto speichernUnter = [&](const std::string& typed, int answer) {
        DialogScript* script = DialogScript::Installed();
        testenv::Dialogs().ClearShown();
        testenv::Dialogs().Answer(answer);
        int dialogQuestions = 0;
        bool taken = false;
        bool loaded = false;
        int ticks = 0;
        QFileDialog* seen = nullptr;
        QTimer boxes;
        QObject::connect(&boxes, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++dialogQuestions;
                if (QAbstractButton* no = box->button(QMessageBox::No))
                    no->click();
                else
                    box->reject();
            }
        });
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (taken) {
                dialog->reject();
                return;
            }
            if (dialog != seen) {
                seen = dialog;
                if (auto* model = dialog->findChild<QFileSystemModel*>())
                    QObject::connect(model, &QFileSystemModel::directoryLoaded, [&] { loaded = true; });
            }
            // A folder the dialog had loaded before reports nothing: then it has shown it by now.
            if (!loaded && ++ticks < 25)
                return;
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!field)
                return;
            if (field->text() != platform::QtPath(typed)) {
                field->setText(platform::QtPath(typed));
                return;
            }
            taken = true;
            // The program's own dialogs after this one go to the script again.
            DialogScript::Install(script);
            QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
        });
        boxes.start(20);
        watch.start(20);
        DialogScript::Install(nullptr);
        app->Hauptfenster()->Befehl(cmd::kFileSaveAs);
        watch.stop();
        boxes.stop();
        DialogScript::Install(script);
        EXPECT_TRUE(taken);
        return dialogQuestions;
    };

    const struct {
        const char* typed;
        const char* written;
    } cases[] = {
        {"Other", "Other"},
        {"Other.v2", "Other.v2"},
        {"Other.phf", "Other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::string base = folder + "/" + c.written;
        const std::string phfBefore = Inhalt(base + ".phf");
        const std::string phdBefore = Inhalt(base + ".phd");
        EXPECT_EQ(speichernUnter(folder + "/" + c.typed, 7), 0) << "the dialog's own question";
        const auto& shown = testenv::Dialogs().Shown();
        EXPECT_EQ(shown.size(), 1u);
        for (const DialogRequest& request : shown) {
            EXPECT_EQ(request.kind, DialogRequest::Kind::Question);
            EXPECT_EQ(request.textId, 55117);
            EXPECT_NE(request.text.find(base + ".phf"), std::string::npos) << request.text;
        }
        EXPECT_EQ(testenv::Dialogs().Pending(), 0u);
        testenv::Dialogs().ClearAnswers();
        EXPECT_TRUE(Inhalt(base + ".phf") == phfBefore);
        EXPECT_TRUE(Inhalt(base + ".phd") == phdBefore);
        EXPECT_EQ(db->Datenbankpfad, String_class(demo));
        EXPECT_EQ(db->Geoeffnet, 1);
    }
    EXPECT_FALSE(platform::Exists(folder + "/Other.v2"));

    // Yes: the pair is replaced by the database in front, which goes on under the new name.
    EXPECT_EQ(speichernUnter(folder + "/Other", 6), 0);
    EXPECT_EQ(testenv::Dialogs().Pending(), 0u);
    testenv::Dialogs().ClearAnswers();
    EXPECT_EQ(db->Datenbankpfad, String_class(folder + "/Other.phf"));
    EXPECT_TRUE(Inhalt(folder + "/Other.phf") == Inhalt(demo));
    EXPECT_TRUE(Inhalt(folder + "/Other.phd") == Inhalt(folder + "/Demo.phd"));
    EXPECT_EQ(Inhalt(folder + "/Other.v2.phf"), "the exam file of Other.v2");
}

TEST_F(FileCommands, TheFileMenuListsTheRecentDatabasesNewestFirstAndDropsOneThatIsGone)
{
    const std::string folder = testenv::FreshDir("recent");
    const std::string alpha = DemoCopy(folder, "Alpha");
    const std::string bravo = DemoCopy(folder, "Bravo");
    const std::string charlie = DemoCopy(folder, "Charlie");
    RecentFiles_class().Speichern();  // an empty list to begin with (the old one comes back after)
    ASSERT_TRUE(Start(""));
    ProgrammFenster_klasse::AnsichtsmodusSetzen(1);
    for (const std::string& db : {alpha, bravo, charlie}) {
        ASSERT_EQ(app->OpenDocumentFile(db), 1);
        Frames().at(0)->close();
    }
    app->ExitInstance();
    app.reset();

    // The program started again: newest first, numbered, above Exit.
    ASSERT_TRUE(Start(""));
    ProgrammFenster_klasse* main = app->Hauptfenster();
    const std::vector<Eintrag> eintraege = ZuletztEintraege();
    ASSERT_EQ(eintraege.size(), 3u);
    const std::string namen[] = {charlie, bravo, alpha};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(eintraege[i].id, cmd::kFileMru1 + i);
        EXPECT_EQ(eintraege[i].text,
                  "&" + std::to_string(i + 1) + " " + std::string(dateimenue::PfadKuerzen(namen[i], 30)));
        EXPECT_TRUE(eintraege[i].an);
    }
    const QList<QAction*> actions = DateiMenue()->actions();
    ASSERT_GE(actions.size(), 5);
    EXPECT_EQ(Menu_class::ActionId(actions.back()), cmd::kAppExit);
    EXPECT_TRUE(actions[actions.size() - 2]->isSeparator());
    EXPECT_EQ(Menu_class::ActionId(actions[actions.size() - 3]), cmd::kFileMru1 + 2);

    // One deleted: choosing it names it and takes it off the list.
    std::filesystem::remove(bravo);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55064);
    testenv::Dialogs().ClearShown();
    main->Befehl(cmd::kFileMru1 + 1);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_NE(testenv::Dialogs().Shown()[0].text.find("Bravo.phf"), std::string::npos);
    EXPECT_TRUE(Frames().empty());
    const std::vector<Eintrag> danach = ZuletztEintraege();
    ASSERT_EQ(danach.size(), 2u);
    EXPECT_NE(danach[1].text.find("Alpha.phf"), std::string::npos);

    // The tool bar's button opens the newest.
    main->ToolbarZustandAktualisieren();
    ASSERT_EQ(main->Werkzeugleiste()->GetButtonState(cmd::kFileMru1) & ToolBar_class::kEnabled,
              ToolBar_class::kEnabled);
    main->Befehl(cmd::kFileMru1);
    ASSERT_EQ(Frames().size(), 1u);
    EXPECT_EQ(Frames()[0]->Datenbank()->Datenbankpfad, String_class(charlie));
    DatenbankRahmen_klasse* charlieFenster = Frames()[0];

    // The open database chosen again brings its own window forward: no second window of it
    // (write-protected, this very program its writer) is opened.
    main->Befehl(cmd::kFileMru1 + 1);
    ASSERT_EQ(Frames().size(), 2u);
    ASSERT_EQ(app->ZuletztGeoeffneteDatei(1, 1), String_class(charlie));
    testenv::Dialogs().ClearShown();
    main->Befehl(cmd::kFileMru1 + 1);
    EXPECT_EQ(Frames().size(), 2u);
    EXPECT_EQ(main->Client()->activeSubWindow(), charlieFenster);
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
    EXPECT_EQ(app->ZuletztGeoeffneteDatei(0, 1), String_class(charlie));

    // With a standard database of the link in force the entries are greyed.
    Zustand().Standarddatenbank = String_class(charlie);
    for (const Eintrag& e : ZuletztEintraege())
        EXPECT_FALSE(e.an) << e.text;
}

// File > Open starts in the documents folder with nothing in the name field: Open at once is no
// file name of the folder's.
TEST_F(FileCommands, OpenStartsInTheDocumentsFolderWithAnEmptyName)
{
    ASSERT_TRUE(Start(""));
    QString name = QStringLiteral("(no dialog)");
    QString ordner;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (auto* feld = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name = feld->text();
        ordner = dialog->directory().absolutePath();
        dialog->reject();
    });
    DialogScript* skript = DialogScript::Installed();
    DialogScript::Install(nullptr);
    app->Hauptfenster()->Befehl(cmd::kFileOpen);
    DialogScript::Install(skript);
    EXPECT_EQ(name, QString());
    EXPECT_EQ(ordner.toStdString(),
              std::string(System_klasse::DokumenteVerzeichnis())
                  .substr(0, std::string(System_klasse::DokumenteVerzeichnis()).find_last_not_of('/') + 1));
}
