// Windows closed from outside while a call of them waits in a real modal dialog, through the
// real main window (offscreen): the display's Print (its tool bar button, File > Print) with the
// practice link's "GDT_ClosePatient" or the end of the session arriving in the print dialog, and
// the test list's right-click > Patient data with a second start's command line closing the
// database windows. Nothing is touched after it went, the window is gone once the dialog is done,
// and the session's end ends the program within 5 s. A table pairs every further way into a
// window (Save As, a display's key, the CSV export, Search, Patient data, and every question a
// database window's command asks before it writes) with every close from outside (the link's
// close of the patient, a second start's command line, SIGTERM).
// scripts/sanitize.sh runs these under valgrind, which sees the reads of freed windows.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <typeinfo>
#include <utility>
#include <vector>

#include "app/GdtLink.h"
#include "database/DeleteDialog.h"
#include "database/PatientDataDialog.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "database/TargetDialog.h"
#include "database/TestListBox.h"
#include "database/TestListWindow.h"
#include "displays/base/ModuleForm.h"
#include "displays/manager/DisplayContainer.h"
#include "displays/series/SeriesWindow.h"
#include "platform/QtPath.h"
#include "shell/ActiveWindow.h"
#include "shell/CommandIds.h"
#include "shell/ProgramWindow.h"
#include "tests/app/AppFixture.h"
#include "tests/app/LinkFixture.h"
#include "tests/formats/ExchangeFixture.h"
#include "tests/support/TestEnv.h"
#include "ui/Bars.h"
#include "ui/DialogRun.h"
#include "ui/DialogScript.h"
#include "ui/MessageDialog.h"

namespace {

constexpr int kDrucken = 50180;  // a display's tool-bar Print

// The dialogs of this test are the real ones, with their own event loops.
struct EchteDialoge {
    DialogScript* vorher = DialogScript::Installed();
    EchteDialoge() { DialogScript::Install(nullptr); }
    ~EchteDialoge() { DialogScript::Install(vorher); }
};

// Watches for the first modal dialog (and popup menu) and acts from inside its loop: `imDialog`
// runs once the dialog stands, then the dialog ends as `ende` says. Every dialog still up after
// 8 s is closed, so that a fault never hangs the test.
class Dialogwache {
public:
    std::function<void(QMenu*)> imMenu;
    std::function<void(QWidget*)> imDialog;
    std::function<void(QWidget*)> ende;
    QString dialogKlasse;
    bool abgelaufen = false;
    // Also a dialog that comes up over the one seen before (else only once that one went).
    bool auchDarueber = false;

    Dialogwache()
    {
        QObject::connect(&takt_, &QTimer::timeout, &kontext_, [this] { Tick(); });
        takt_.start(20);
        uhr_.start();
    }

private:
    void Tick()
    {
        if (uhr_.elapsed() > 8000) {
            abgelaufen = true;
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->done(2);
            return;
        }
        if (imMenu)
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                auto handeln = std::exchange(imMenu, nullptr);
                handeln(menu);
                return;
            }
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->isVisible() || (gesehen_ && (!auchDarueber || dialog == gesehen_)))
            return;
        gesehen_ = dialog;
        dialogKlasse = QString::fromLatin1(dialog->metaObject()->className());
        if (imDialog)
            imDialog(dialog);
        QTimer::singleShot(100, &kontext_, [this, dialog = QPointer<QWidget>(dialog)] {
            if (dialog && ende)
                ende(dialog);
        });
    }

    QObject kontext_;
    QTimer takt_;
    QElapsedTimer uhr_;
    QPointer<QWidget> gesehen_;
};

void Ablehnen(QWidget* dialog)
{
    if (auto* d = qobject_cast<QDialog*>(dialog))
        d->reject();
}

void Annehmen(QWidget* dialog)
{
    if (auto* d = qobject_cast<QDialog*>(dialog))
        d->done(QDialog::Accepted);
}

// How the window is closed from outside while the dialog stands.
enum class Schliessen { Link, ZweiterStart, Signal };

struct ClosingUnderDialogs : LinkFixture {
    ClosingUnderDialogs() : LinkFixture("under") {}

    void SetUp() override
    {
        // The link leaves the record of its call for the next start: it goes with the test.
        letzterAufruf_ = System_klasse::LogVerzeichnis() + "TorvaleLastCall.dat";
        letzterAufrufVorher_ = std::filesystem::exists(letzterAufruf_);
        LinkFixture::SetUp();
        vorherAntworten_ = GDT_InterfaceManager_klasse::Antworten;
        GDT_InterfaceManager_klasse::Antworten = [](const std::string&, const std::string&) {};
        vorherZeile_ = Laufmodi::Programm().Kommandozeile;
        vorherLink_ = Laufmodi::Programm().LinkName;
        app->Hauptfenster()->show();
        QApplication::setActiveWindow(app->Hauptfenster());
    }
    void TearDown() override
    {
        if (app && Manager())
            Skripte().LinkBeenden();
        Pump();
        ModalDialogsSperren(false);
        GDT_InterfaceManager_klasse::Antworten = vorherAntworten_;
        Laufmodi::Programm().Kommandozeile = vorherZeile_;
        Laufmodi::Programm().LinkName = vorherLink_;
        LinkFixture::TearDown();
        if (!letzterAufrufVorher_)
            std::filesystem::remove(letzterAufruf_);
    }
    static void Pump()
    {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // The practice program's request for a patient: the link runs and holds his database.
    void LinkStarten()
    {
        const std::string linie = "/MODE:GDT_MSG /CLIENT:MEDI /GDT:" + gdt + " /DATA:" + daten;
        Laufmodi::Programm().Kommandozeile = linie;
        std::ofstream(gdt + "VELMMEDI.GDT", std::ios::binary)
            << austauschtest::GdtZeile("8000", "6302") + austauschtest::GdtZeile("3000", "123") +
                   austauschtest::GdtZeile("3101", "Huber") + austauschtest::GdtZeile("3102", "Anna") +
                   austauschtest::GdtZeile("3103", "15031945");
        ASSERT_EQ(Skripte().LinkEinrichten(linie), 1);
        ASSERT_TRUE(Manager()->PatientenDatenbank());
    }
    void LinkEreignis(const char* name)
    {
        ApplicationEvent e;
        e.Ereignisname = name;
        e.Text = "Praxis";
        Skripte().ExternesEreignis(&e);
    }
    // The window closed from outside: the link's close, a second start's CLOSE_WND, the end of
    // the session.
    void VonAussenSchliessen(Schliessen art)
    {
        switch (art) {
            case Schliessen::Link:
                LinkEreignis("GDT_ClosePatient");
                break;
            case Schliessen::ZweiterStart: {
                const String_class zeile("/opt/velmorin/Torvale /COMMAND:CLOSE_WND");
                app->InternesEreignis(-1000, reinterpret_cast<intptr_t>(&zeile));
                for (int i = 0; i < 3; ++i)
                    QCoreApplication::processEvents();
                break;
            }
            case Schliessen::Signal:
                ::raise(SIGTERM);
                break;
        }
    }
    // A copy of the demo database beside the link's, the single display of its first exams in
    // front.
    DisplayContainer_klasse* DisplayVorne(const char* anzeige = "Velmorin event: Display single")
    {
        const std::string demo = DemoCopy(testenv::FreshDir("under-demo"), "Demo");
        EXPECT_EQ(app->OpenDocumentFile(demo), 1);
        DatenbankRahmen_klasse* frame = nullptr;
        for (DatenbankRahmen_klasse* f : Frames())
            if (f->Datenbank() && f->Datenbank()->Datenbankpfad == demo)
                frame = f;
        if (!frame)
            return nullptr;
        frame->Testliste()->Liste()->AlleSelektieren();
        frame->Testliste()->Liste()->AuswahlAktualisieren();
        Pump();
        DisplayEreignis(*app, anzeige, 0);
        Pump();
        return dynamic_cast<DisplayContainer_klasse*>(app->Hauptfenster()->Client()->activeSubWindow());
    }
    // The display's own tool-bar button of the command.
    static QWidget* Knopf(DisplayContainer_klasse* container, int id)
    {
        for (ToolBar_class* bar : container->findChildren<ToolBar_class*>())
            if (bar->HasButton(id))
                return bar->widgetForAction(bar->actions()[bar->CommandToIndex(id)]);
        return nullptr;
    }

private:
    void (*vorherAntworten_)(const std::string&, const std::string&) = nullptr;
    std::string letzterAufruf_;
    bool letzterAufrufVorher_ = false;
    String_class vorherZeile_;
    String_class vorherLink_;
};

// The display's Print from its tool bar and from File > Print; the link closes every database
// window while the print dialog stands, and the user then cancels or confirms the dialog.
TEST_F(ClosingUnderDialogs, TheLinksCloseInsideThePrintDialogLeavesNoDisplayBehindAndNothingFreedTouched)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    struct Fall {
        const char* name;
        bool werkzeugleiste;
        void (*ende)(QWidget*);
    };
    const Fall faelle[] = {
        {"tool bar, cancelled", true, Ablehnen},
        {"tool bar, confirmed", true, Annehmen},
        {"File > Print, confirmed", false, Annehmen},
        {"File > Print, cancelled", false, Ablehnen},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        ASSERT_NO_FATAL_FAILURE(LinkStarten());
        DisplayContainer_klasse* container = DisplayVorne();
        ASSERT_NE(container, nullptr);
        const QPointer<DisplayContainer_klasse> display(container);
        QWidget* knopf = Knopf(container, kDrucken);
        ASSERT_NE(knopf, nullptr);
        ASSERT_TRUE(knopf->isEnabled());

        const EchteDialoge echt;
        Dialogwache wache;
        bool geschlossen = false;
        wache.imDialog = [&](QWidget*) {
            LinkEreignis("GDT_ClosePatient");
            geschlossen = true;
            EXPECT_TRUE(!display || !display->isVisible()) << "the display stays on the screen";
        };
        wache.ende = f.ende;
        if (f.werkzeugleiste) {
            QTest::mouseClick(knopf, Qt::LeftButton);
            QCoreApplication::processEvents();  // the button's command, the dialog
        } else {
            app->Hauptfenster()->Befehl(cmd::kFilePrint);
        }
        EXPECT_TRUE(geschlossen) << "no print dialog came up";
        EXPECT_FALSE(wache.abgelaufen);
        EXPECT_TRUE(wache.dialogKlasse.contains("PrintDialog")) << wache.dialogKlasse.toStdString();
        Pump();
        EXPECT_TRUE(display.isNull()) << "the display is still there once the dialog is done";
        EXPECT_TRUE(Frames().empty());
        Skripte().LinkBeenden();
        Pump();
    }
}

// The end of the session (SIGTERM through the program's own route) while the print dialog of
// the display's tool bar stands: the dialog closes, the session ends within 5 s (the main window
// gone, no dialog left), and the display goes.
TEST_F(ClosingUnderDialogs, SigtermInsideThePrintDialogEndsTheSessionWithin5Seconds)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    DisplayContainer_klasse* container = DisplayVorne();
    ASSERT_NE(container, nullptr);
    const QPointer<DisplayContainer_klasse> display(container);
    const QPointer<ProgrammFenster_klasse> hauptfenster(app->Hauptfenster());
    QWidget* knopf = Knopf(container, kDrucken);
    ASSERT_NE(knopf, nullptr);
    TorvaleApplikation_klasse::SitzungsSignaleEinrichten();

    const EchteDialoge echt;
    Dialogwache wache;
    QElapsedTimer seitSignal;
    QPointer<QWidget> druckdialog;
    wache.imDialog = [&](QWidget* dialog) {
        druckdialog = dialog;
        seitSignal.start();
        ::raise(SIGTERM);
    };
    QTest::mouseClick(knopf, Qt::LeftButton);
    QCoreApplication::processEvents();  // the button's command, the dialog, the signal in it
    ASSERT_TRUE(seitSignal.isValid()) << "no print dialog came up";
    EXPECT_TRUE(wache.dialogKlasse.contains("PrintDialog")) << wache.dialogKlasse.toStdString();
    const bool geendet = QTest::qWaitFor(
        [&] {
            return app->SitzungBeendet() && (!hauptfenster || !hauptfenster->isVisible()) &&
                   (!druckdialog || !druckdialog->isVisible()) && !QApplication::activeModalWidget();
        },
        5000);
    EXPECT_TRUE(geendet) << "the session still ran 5 s after the signal";
    EXPECT_LT(seitSignal.elapsed(), 5000);
    EXPECT_FALSE(wache.abgelaufen);
    Pump();
    EXPECT_TRUE(display.isNull());
}

// Right-click in the test list > Patient data; while the dialog stands, a second start hands over
// a command line that closes every database window. Escape ends the dialog.
TEST_F(ClosingUnderDialogs, ASecondStartsCloseInsideThePatientDataDialogOfTheContextMenu)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    const std::string demo = DemoCopy(testenv::FreshDir("under-patient"), "Demo");
    ASSERT_EQ(app->OpenDocumentFile(demo), 1);
    const auto frames = Frames();
    ASSERT_EQ(frames.size(), 1u);
    const QPointer<DatenbankRahmen_klasse> frame(frames[0]);
    TestlisteListe_klasse* list = frame->Testliste()->Liste();
    list->Selektieren(0, 0, 1);
    ASSERT_FALSE(frame->Datenbank()->IstSchreibgeschuetzt());

    const EchteDialoge echt;
    Dialogwache wache;
    bool gewaehlt = false;
    wache.imMenu = [&](QMenu* popup) {
        QAction* eintrag = ActionOf(popup, cmd::kEditPatient);
        if (!eintrag) {
            popup->close();
            return;
        }
        gewaehlt = true;
        popup->setActiveAction(eintrag);
        QTest::keyClick(popup, Qt::Key_Return);
    };
    bool geschlossen = false;
    bool patientendaten = false;
    wache.imDialog = [&](QWidget* dialog) {
        patientendaten = dynamic_cast<PatientenDatenDialog_class*>(dialog) != nullptr;
        const String_class zeile("/opt/velmorin/Torvale /COMMAND:CLOSE_WND");
        app->InternesEreignis(-1000, reinterpret_cast<intptr_t>(&zeile));
        // The close arrives as the program's own event: it runs in the dialog's loop.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        geschlossen = true;
    };
    wache.ende = [](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); };
    QTest::mouseClick(list, Qt::RightButton, Qt::NoModifier, QPoint(20, 5));
    EXPECT_TRUE(gewaehlt) << "no context menu with Patient data";
    EXPECT_TRUE(geschlossen) << "no patient data dialog came up";
    EXPECT_FALSE(wache.abgelaufen);
    EXPECT_TRUE(patientendaten) << wache.dialogKlasse.toStdString();
    Pump();
    EXPECT_TRUE(frame.isNull()) << "the database window is still there once the dialog is done";
    EXPECT_TRUE(Frames().empty());
}

// --- Every way into a window against every close from outside --------------------------------

// What stands in front when the way is taken.
enum class Vorne { Testliste, Einzel, Serie };

struct Weg {
    const char* name;
    Vorne vorne;
    // Takes the way: the command or the key that brings the dialog up (and waits in it).
    void (*nehmen)(ProgrammFenster_klasse& hauptfenster, DisplayContainer_klasse* display);
    // The dialog the way brings up (a part of its class name).
    const char* dialog;
    // Ends the dialog as the user would: `datei` is the name a file dialog is given.
    void (*ende)(QWidget* dialog, const std::string& datei);
    // A question the way asks after `vorher` dialogs, each ended by `weiter` (the file dialog
    // given the name, the patient data applied): the close comes inside the question, which is
    // answered yes afterwards, and nothing of the database's folder or of the chosen one is
    // written. `vorbereiten` gives the database what the question needs (a gap to compress, a
    // double exam) and the chosen folder what it holds (a database at the chosen name).
    bool frage = false;
    int vorher = 0;
    void (*weiter)(QWidget* dialog, const std::string& datei) = nullptr;
    void (*vorbereiten)(VelmorinDatenbank_klasse& datenbank, const std::string& ordner) = nullptr;
    const char* datei = "Chosen.csv";
    // The close of a small database compresses its gaps by itself: its pair is then new, but
    // nothing is left beside it.
    bool schliessenKomprimiert = false;
};

void BefehlNehmen(ProgrammFenster_klasse& hauptfenster, int id)
{
    hauptfenster.Befehl(id);
}

void DateiWaehlen(QWidget* dialog, const std::string& datei)
{
    if (auto* d = qobject_cast<QFileDialog*>(dialog)) {
        d->selectFile(platform::QtPath(datei));
        static_cast<QDialog*>(d)->accept();  // the file dialog's own check of the name
    }
}

void SuchtextBestaetigen(QWidget* dialog, const std::string&)
{
    if (auto* eingabe = dialog->findChild<QLineEdit*>("1143"))
        eingabe->setText("H");
    if (auto* knoepfe = dialog->findChild<QDialogButtonBox*>())
        knoepfe->button(QDialogButtonBox::Ok)->click();
}

void PatientAnwenden(QWidget* dialog, const std::string&)
{
    if (auto* anwenden = dialog->findChild<QAbstractButton*>("button4100"))
        anwenden->click();
}

void Bestaetigen(QWidget* dialog, const std::string&)
{
    Annehmen(dialog);
}

// The first of a choice's buttons (Repair, Compress, the patient data's change).
void ErsteWahl(QWidget* dialog, const std::string&)
{
    if (auto* d = qobject_cast<QDialog*>(dialog))
        d->done(MessageKleinerDialog_class::kButton1);
}

void Ja(QWidget* dialog, const std::string&)
{
    if (auto* d = qobject_cast<QDialog*>(dialog))
        d->done(kDialogYes);
}

// A gap in the exam file: an entry taken from the directory, its record left.
void LueckeLassen(VelmorinDatenbank_klasse& datenbank, const std::string&)
{
    Table_class weg;
    void* wert = reinterpret_cast<void*>(intptr_t{-1});
    weg.Add(1, wert);
    ASSERT_EQ(datenbank.PhdDatei.RecordLoeschen(weg), 0);
    datenbank.ZaehlerAktualisieren();
    ASSERT_GE(datenbank.PhfDatei.RecordAnzahl() - datenbank.PhdDatei.EintragAnzahl(), 1);
}

// The first exam once more.
void DoppeltEinfuegen(VelmorinDatenbank_klasse& datenbank, const std::string&)
{
    GFRohdaten_klasse exam;
    ASSERT_EQ(datenbank.RohdatenNachIndexLesen(0, exam), 1);
    exam.FormatSetzen(1);
    Table_class neu;
    void* block = exam.Kopf();
    neu.Add(0, block);
    ASSERT_GE(datenbank.RohdatenEinfuegen(&neu, 0, 0, 0), 0);
    Table_class doppelt(1);
    ASSERT_EQ(datenbank.PhdDatei.RecordsFiltern(doppelt), 0);
    ASSERT_EQ(doppelt.GetCount(), 1);
}

// The name typed into the file dialog, which has the focus.
void NameEingeben(QWidget* dialog, const std::string& datei)
{
    if (auto* d = qobject_cast<QFileDialog*>(dialog)) {
        d->setDirectory(platform::QtPath(std::filesystem::path(datei).parent_path().string()));
        if (auto* name = d->findChild<QLineEdit*>("fileNameEdit"))
            name->setText(platform::QtPath(std::filesystem::path(datei).filename().string()));
        static_cast<QDialog*>(d)->accept();
    }
}

// A database at the name Save As is given.
void ZielAnlegen(VelmorinDatenbank_klasse&, const std::string& ordner)
{
    DemoCopy(ordner, "Other");
}

constexpr int kCsvExport = 40022;
constexpr int kSuchen = 32829;
constexpr int kGeschlossenText = 619;
constexpr int kReparieren = 32818;
constexpr int kKomprimieren = 32819;
constexpr int kDublettenLoeschen = 32821;

void LoeschenJa(QWidget* dialog, const std::string&)
{
    if (auto* d = qobject_cast<QDialog*>(dialog))
        d->done(LoeschenDialog_class::kJa);
}

const Weg kWege[] = {
    {"SaveAsFromTheTestList", Vorne::Testliste,
     [](ProgrammFenster_klasse& h, DisplayContainer_klasse*) { BefehlNehmen(h, cmd::kFileSaveAs); },
     "FileDialog", DateiWaehlen},
    {"SaveAsFromADisplay", Vorne::Einzel,
     [](ProgrammFenster_klasse& h, DisplayContainer_klasse*) { BefehlNehmen(h, cmd::kFileSaveAs); },
     "FileDialog", DateiWaehlen},
    {"TheSeriesCtrlF12Notice", Vorne::Serie,
     [](ProgrammFenster_klasse&, DisplayContainer_klasse* display) {
         // The form has no meta object of its own: found by its C++ type.
         ModulForm_class* form = nullptr;
         for (QWidget* kind : display ? display->findChildren<QWidget*>() : QList<QWidget*>())
             if (!form)
                 form = dynamic_cast<ModulForm_class*>(kind);
         ASSERT_NE(form, nullptr);
         QTest::keyClick(form, Qt::Key_F12, Qt::ControlModifier);
     },
     "Message", Bestaetigen},
    {"CsvExportFromADisplay", Vorne::Einzel,
     [](ProgrammFenster_klasse& h, DisplayContainer_klasse*) { BefehlNehmen(h, kCsvExport); }, "FileDialog",
     DateiWaehlen},
    {"CsvExportFromTheTestList", Vorne::Testliste,
     [](ProgrammFenster_klasse& h, DisplayContainer_klasse*) { BefehlNehmen(h, kCsvExport); }, "FileDialog",
     DateiWaehlen},
    {"Search", Vorne::Testliste,
     [](ProgrammFenster_klasse& h, DisplayContainer_klasse*) { BefehlNehmen(h, kSuchen); }, "Suchen",
     SuchtextBestaetigen},
    {"PatientData", Vorne::Testliste,
     [](ProgrammFenster_klasse& h, DisplayContainer_klasse*) { BefehlNehmen(h, cmd::kEditPatient); },
     "PatientenDaten", PatientAnwenden},
    {"RepairsQuestion", Vorne::Testliste,
     [](ProgrammFenster_klasse& h, DisplayContainer_klasse*) { BefehlNehmen(h, kReparieren); }, "Message",
     ErsteWahl, true},
    {"CompressQuestion", Vorne::Testliste,
     [](ProgrammFenster_klasse& h, DisplayContainer_klasse*) { BefehlNehmen(h, kKomprimieren); }, "Message",
     ErsteWahl, true, 0, nullptr, LueckeLassen, "Chosen.csv", true},
    {"DeleteDuplicatesQuestion", Vorne::Testliste,
     [](ProgrammFenster_klasse& h, DisplayContainer_klasse*) { BefehlNehmen(h, kDublettenLoeschen); },
     "Loeschen", LoeschenJa, true, 1, Bestaetigen, DoppeltEinfuegen},
    {"SaveAsReplaceQuestion", Vorne::Testliste,
     [](ProgrammFenster_klasse& h, DisplayContainer_klasse*) { BefehlNehmen(h, cmd::kFileSaveAs); },
     "Message", Ja, true, 1, NameEingeben, ZielAnlegen, "Other.phf"},
    {"CutsDeleteQuestion", Vorne::Testliste,
     [](ProgrammFenster_klasse& h, DisplayContainer_klasse*) { BefehlNehmen(h, cmd::kEditCut); }, "Loeschen",
     LoeschenJa, true},
    {"PatientDataConfirmation", Vorne::Testliste,
     [](ProgrammFenster_klasse& h, DisplayContainer_klasse*) { BefehlNehmen(h, cmd::kEditPatient); },
     "Message", ErsteWahl, true, 1, PatientAnwenden},
};

// Every file under a folder: its name, inode, size and a hash of its content.
using Ordnerstand = std::vector<std::tuple<std::string, std::uintmax_t, std::size_t, std::size_t>>;
Ordnerstand Stand(const std::string& ordner)
{
    Ordnerstand stand;
    std::error_code fehler;
    for (auto it = std::filesystem::recursive_directory_iterator(ordner, fehler);
         !fehler && it != std::filesystem::recursive_directory_iterator(); it.increment(fehler)) {
        // The writer claim of an open database is written while it is open and goes with it.
        if (it->path().extension() == ".writer")
            continue;
        struct stat st {};
        ::stat(it->path().c_str(), &st);
        std::ifstream datei(it->path(), std::ios::binary);
        const std::string inhalt(std::istreambuf_iterator<char>(datei), {});
        stand.emplace_back(it->path().string(), static_cast<std::uintmax_t>(st.st_ino), inhalt.size(),
                           std::hash<std::string>()(inhalt));
    }
    std::sort(stand.begin(), stand.end());
    return stand;
}

const char* const kSchliessenNamen[] = {"TheLinksClosePatient", "ASecondStartsCloseWnd", "Sigterm"};

struct ClosingUnderDialogsTable : ClosingUnderDialogs, testing::WithParamInterface<std::tuple<int, int>> {
    const Weg& weg() const { return kWege[std::get<0>(GetParam())]; }
    Schliessen schliessen() const { return static_cast<Schliessen>(std::get<1>(GetParam())); }
};

// The way is taken with a copy of the demo database in front (its test list, its single display
// or its series); while the dialog of the way stands, the window is closed from outside, and the
// dialog is then ended as the user would end it. Nothing freed is touched (valgrind sees that),
// no serious error shows, the display and the database window are gone once the dialog is done,
// nothing is saved or exported from the closed database without a word, and the end of the
// session ends it within 5 s.
TEST_P(ClosingUnderDialogsTable, AnOutsideCloseWhileTheWaysDialogStands)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    const Weg& w = weg();
    if (schliessen() == Schliessen::Link)
        ASSERT_NO_FATAL_FAILURE(LinkStarten());
    QPointer<DisplayContainer_klasse> display;
    const std::string demoOrdner = testenv::FreshDir("under-way");
    if (w.vorne == Vorne::Testliste) {
        ASSERT_EQ(app->OpenDocumentFile(DemoCopy(demoOrdner, "Demo")), 1);
        Pump();
    } else {
        display = DisplayVorne(w.vorne == Vorne::Serie ? "Velmorin event: Display series"
                                                       : "Velmorin event: Display single");
        ASSERT_FALSE(display.isNull());
        if (w.vorne == Vorne::Serie) {
            // The series opens with the single display in front of it: the series comes forward.
            display = nullptr;
            for (QMdiSubWindow* kind : app->Hauptfenster()->Client()->subWindowList())
                if (auto* container = dynamic_cast<DisplayContainer_klasse*>(kind))
                    for (QWidget* teil : container->findChildren<QWidget*>())
                        if (dynamic_cast<SerieFenster_klasse*>(teil))
                            display = container;
            ASSERT_FALSE(display.isNull());
            app->Hauptfenster()->Client()->setActiveSubWindow(display);
            Pump();
        }
    }
    const AktivesFenster aktiv = AktivesFenster::Ermitteln();
    ASSERT_NE(aktiv.produkt, nullptr);
    ASSERT_EQ(aktiv.container, display.data());
    const QPointer<QWidget> frame(aktiv.produkt->Rahmen);
    ASSERT_FALSE(frame.isNull());
    if (w.vorne == Vorne::Testliste)
        if (auto* liste = dynamic_cast<TestlisteFenster_klasse*>(aktiv.produkt->TestlisteFenster()))
            liste->Liste()->Selektieren(0, 0, 1);
    const std::string ordner = testenv::FreshDir("under-way-out");
    const std::string datei = ordner + "/" + w.datei;
    // The notices of the maintenance stand no minimum time here.
    struct OhneHinweiszeit {
        int vorher = std::exchange(VelmorinDatenbank_klasse::HinweisMindestMs, 0);
        ~OhneHinweiszeit() { VelmorinDatenbank_klasse::HinweisMindestMs = vorher; }
    } ohneHinweiszeit;
    if (w.vorbereiten) {
        ASSERT_NE(aktiv.produkt, nullptr);
        ASSERT_NO_FATAL_FAILURE(w.vorbereiten(*aktiv.produkt, ordner));
    }
    const Ordnerstand demoVorher = Stand(demoOrdner);
    const Ordnerstand zielVorher = Stand(ordner);
    const QPointer<ProgrammFenster_klasse> hauptfenster(app->Hauptfenster());
    if (schliessen() == Schliessen::Signal)
        TorvaleApplikation_klasse::SitzungsSignaleEinrichten();
    testenv::Dialogs().ClearShown();

    std::string dialogArt;
    {
        const EchteDialoge echt;
        Dialogwache wache;
        bool geschlossen = false;
        int vorbei = 0;
        QPointer<QWidget> unterDemSchliessen;
        wache.auchDarueber = w.vorher > 0;
        wache.imDialog = [&](QWidget* dialog) {
            if (vorbei < w.vorher) {
                // Ended from outside the watch's tick: what it asks next runs a loop of its own.
                ++vorbei;
                QTimer::singleShot(0, dialog, [&w, dialog, &datei] { w.weiter(dialog, datei); });
                return;
            }
            unterDemSchliessen = dialog;
            dialogArt = typeid(*dialog).name();
            VonAussenSchliessen(schliessen());
            geschlossen = true;
            // What shows after the close is recorded; a question is answered with its first
            // button (the patient data's "change?").
            DialogScript::Install(echt.vorher);
            testenv::Dialogs().Answer(MessageKleinerDialog_class::kButton1);
        };
        wache.ende = [&](QWidget* dialog) {
            if (dialog == unterDemSchliessen)
                w.ende(dialog, datei);
        };
        ASSERT_NO_FATAL_FAILURE(w.nehmen(*app->Hauptfenster(), display.data()));
        QCoreApplication::processEvents();
        if (schliessen() == Schliessen::Signal)
            QTest::qWaitFor([&] { return app->SitzungBeendet() && !QApplication::activeModalWidget(); },
                            5000);
        EXPECT_TRUE(geschlossen) << "no dialog came up";
        EXPECT_FALSE(wache.abgelaufen);
    }
    testenv::Dialogs().ClearAnswers();
    EXPECT_NE(dialogArt.find(w.dialog), std::string::npos) << dialogArt;
    bool gesagt = false;
    for (const DialogRequest& gezeigt : testenv::Dialogs().Shown()) {
        EXPECT_NE(gezeigt.kind, DialogRequest::Kind::SeriousError) << DialogScript::Describe(gezeigt);
        gesagt |= gezeigt.textId == kGeschlossenText;
    }
    Pump();
    EXPECT_TRUE(display.isNull()) << "the display is still there once the dialog is done";
    EXPECT_TRUE(frame.isNull()) << "the database window is still there once the dialog is done";
    // An export is whole or not written, and then told.
    if (w.frage) {
        // The chosen folder is looked at below.
    } else if (std::filesystem::exists(datei)) {
        std::ifstream csv(datei);
        int zeilen = 0;
        for (std::string zeile; std::getline(csv, zeile);)
            ++zeilen;
        EXPECT_GE(zeilen, 35) << "a partial export was written";
    } else if (std::string(w.name).find("Csv") != std::string::npos && schliessen() != Schliessen::Signal) {
        EXPECT_TRUE(gesagt) << "the export was not written and nobody was told";
    }
    // Save As, with its dialog closed under it, saves nothing anywhere.
    if (std::string(w.name).find("SaveAs") != std::string::npos && !w.frage)
        EXPECT_TRUE(std::filesystem::is_empty(ordner)) << "the closed database was saved";
    if (std::string(w.name) == "PatientData" && schliessen() != Schliessen::Signal)
        EXPECT_TRUE(gesagt) << "the edits were dropped without a word";
    if (schliessen() == Schliessen::Signal) {
        EXPECT_TRUE(app->SitzungBeendet());
        EXPECT_TRUE(!hauptfenster || !hauptfenster->isVisible());
    }
    // A yes given after the close writes nothing and opens nothing again.
    if (w.frage) {
        Pump();
        const auto namen = [](const Ordnerstand& stand) {
            std::vector<std::string> n;
            for (const auto& datei : stand)
                n.push_back(std::get<0>(datei));
            return n;
        };
        if (w.schliessenKomprimiert)
            EXPECT_EQ(namen(Stand(demoOrdner)), namen(demoVorher)) << "a file was left beside the database";
        else
            EXPECT_EQ(Stand(demoOrdner), demoVorher) << "the closed database's folder was written";
        EXPECT_EQ(Stand(ordner), zielVorher) << "the chosen folder was written";
        const auto hier = [&](const Datenbank_klasse* datenbank) {
            const std::string pfad(datenbank->Datenbankpfad);
            return pfad.rfind(demoOrdner, 0) == 0 || pfad.rfind(ordner, 0) == 0;
        };
        for (Datenbank_klasse* offen : Datenbank_klasse::OffeneDatenbanken())
            EXPECT_FALSE(hier(offen)) << std::string(offen->Datenbankpfad) << " was opened again";
        if (hauptfenster && app->Hauptfenster()) {
            for (DatenbankRahmen_klasse* f : Frames())
                EXPECT_FALSE(f->Datenbank() && hier(f->Datenbank())) << "a window of the database is open";
        }
    }
    if (app && Manager())
        Skripte().LinkBeenden();
    Pump();
}

INSTANTIATE_TEST_SUITE_P(Ways, ClosingUnderDialogsTable,
                         testing::Combine(testing::Range(0, static_cast<int>(std::size(kWege))),
                                          testing::Range(0, 3)),
                         [](const testing::TestParamInfo<std::tuple<int, int>>& info) {
                             return std::string(kWege[std::get<0>(info.param)].name) + "_" +
                                    kSchliessenNamen[std::get<1>(info.param)];
                         });

}  // namespace

namespace {

// --- What is asked before a window has a call of its own --------------------------------------

// The practice link's start on a database that holds other patients asks whether all its exams
// are to be taken over; File > New tells that a new database was made. Closed from outside while
// that question or notice stands, then answered yes (OK): nothing of the database is written, no
// window is left or opened again, and no new database stays behind.
enum class Anfang { LinkFrage, DateiNeu };

struct ClosingAtTheStart : ClosingUnderDialogs, testing::WithParamInterface<std::tuple<int, int>> {
    Anfang anfang() const { return static_cast<Anfang>(std::get<0>(GetParam())); }
    Schliessen schliessen() const { return static_cast<Schliessen>(std::get<1>(GetParam())); }
};

std::string Inhalt(const std::string& pfad)
{
    std::ifstream datei(pfad, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(datei), std::istreambuf_iterator<char>());
}

// The generated databases under the test's root.
std::vector<std::string> NeueDatenbanken()
{
    std::vector<std::string> namen;
    std::error_code fehler;
    const char* wurzel = std::getenv("VELMORIN_ROOT");
    for (auto it = std::filesystem::recursive_directory_iterator(wurzel ? wurzel : ".", fehler);
         !fehler && it != std::filesystem::recursive_directory_iterator(); it.increment(fehler)) {
        String_class name(it->path().filename().string());
        name.ToUpperAscii();
        if (std::string(name).rfind("NONAME", 0) == 0)
            namen.push_back(it->path().string());
    }
    std::sort(namen.begin(), namen.end());
    return namen;
}

TEST_P(ClosingAtTheStart, AYesAfterTheCloseActsOnNothing)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    const std::string linie = "/MODE:GDT_MSG /CLIENT:MEDI /GDT:" + gdt + " /DATA:" + daten;
    std::string phf;
    std::string vorherPhf;
    std::string vorherPhd;
    if (anfang() == Anfang::LinkFrage) {
        phf = DemoCopy(daten, "00000123");
        vorherPhf = Inhalt(phf);
        vorherPhd = Inhalt(std::filesystem::path(phf).replace_extension(".phd").string());
        Laufmodi::Programm().Kommandozeile = linie;
        std::ofstream(gdt + "VELMMEDI.GDT", std::ios::binary)
            << austauschtest::GdtZeile("8000", "6302") + austauschtest::GdtZeile("3000", "123") +
                   austauschtest::GdtZeile("3101", "Huber") + austauschtest::GdtZeile("3102", "Anna") +
                   austauschtest::GdtZeile("3103", "15031945");
    }
    const std::vector<std::string> neuVorher = NeueDatenbanken();
    const QPointer<ProgrammFenster_klasse> hauptfenster(app->Hauptfenster());
    if (schliessen() == Schliessen::Signal)
        TorvaleApplikation_klasse::SitzungsSignaleEinrichten();
    testenv::Dialogs().ClearShown();
    {
        const EchteDialoge echt;
        Dialogwache wache;
        bool geschlossen = false;
        wache.imDialog = [&](QWidget*) {
            VonAussenSchliessen(schliessen());
            geschlossen = true;
            DialogScript::Install(echt.vorher);
        };
        // Yes (OK), after the close.
        const int ja = anfang() == Anfang::LinkFrage ? kDialogYes : kDialogOk;
        wache.ende = [ja](QWidget* dialog) {
            if (auto* d = qobject_cast<QDialog*>(dialog))
                d->done(ja);
        };
        if (anfang() == Anfang::LinkFrage)
            Skripte().LinkEinrichten(linie);
        else
            app->Hauptfenster()->Befehl(cmd::kFileNew);
        QCoreApplication::processEvents();
        if (schliessen() == Schliessen::Signal)
            QTest::qWaitFor([&] { return app->SitzungBeendet() && !QApplication::activeModalWidget(); },
                            5000);
        EXPECT_TRUE(geschlossen) << "no question or notice came up";
        EXPECT_FALSE(wache.abgelaufen);
    }
    for (const DialogRequest& gezeigt : testenv::Dialogs().Shown())
        EXPECT_NE(gezeigt.kind, DialogRequest::Kind::SeriousError) << DialogScript::Describe(gezeigt);
    Pump();
    // The session's end takes the main window with the frames.
    if (schliessen() != Schliessen::Signal)
        EXPECT_TRUE(Frames().empty()) << "a database window is open after the close";
    if (anfang() == Anfang::LinkFrage) {
        EXPECT_EQ(Inhalt(phf), vorherPhf) << "the exam file was written after the close";
        EXPECT_EQ(Inhalt(std::filesystem::path(phf).replace_extension(".phd").string()), vorherPhd)
            << "the directory was written after the close";
    }
    EXPECT_EQ(NeueDatenbanken(), neuVorher) << "a new database stayed behind";
    if (schliessen() == Schliessen::Signal)
        EXPECT_TRUE(!hauptfenster || !hauptfenster->isVisible());
    if (app && Manager())
        Skripte().LinkBeenden();
    Pump();
}

// File > New asks nothing in the link's mode: its notice is closed by the other two.
INSTANTIATE_TEST_SUITE_P(Starts, ClosingAtTheStart,
                         testing::Values(std::make_tuple(0, 0), std::make_tuple(0, 1), std::make_tuple(0, 2),
                                         std::make_tuple(1, 1), std::make_tuple(1, 2)),
                         [](const testing::TestParamInfo<std::tuple<int, int>>& info) {
                             return std::string(std::get<0>(info.param) == 0 ? "TheLinksStartQuestion"
                                                                             : "FileNewsNotice") +
                                    "_" + kSchliessenNamen[std::get<1>(info.param)];
                         });

}  // namespace

namespace {

// --- The questions of the import, about a database, under its close ---------------------------

// The import raises its questions from its timer, in no window's command: the practice link's
// name check ("RESERVE DATABASE / FILE FOR THIS PATIENT"), the choice of the target among several
// databases and the patient data of an exam without a name. Each is about a database: closed from
// outside while it stands, it ends, and the answer given after the close (FILE FOR THIS PATIENT,
// take the first line, apply) acts on nothing: nothing freed is touched, no database is written
// or made (no reserve), and the exam waits in the exchange folder.
enum class ImportFrage { NamensPruefung, Zielwahl, Patientendaten };

struct ClosingUnderImportQuestions : ClosingUnderDialogs,
                                     testing::WithParamInterface<std::tuple<ImportFrage, Schliessen>> {
    ImportFrage frage() const { return std::get<0>(GetParam()); }
    Schliessen schliessen() const { return std::get<1>(GetParam()); }
    void VonAussenSchliessen()
    {
        ClosingUnderDialogs::VonAussenSchliessen(schliessen());
        if (schliessen() == Schliessen::Signal)
            QTest::qWaitFor([&] { return app->SitzungBeendet(); }, 3000);
    }
};

// The answer the user gives just after the close.
void ImportFrageBeantworten(ImportFrage frage, QWidget* dialog)
{
    switch (frage) {
        case ImportFrage::NamensPruefung:
            if (auto* d = qobject_cast<QDialog*>(dialog))
                d->done(12);  // FILE FOR THIS PATIENT
            break;
        case ImportFrage::Zielwahl:
            if (auto* liste = dialog->findChild<QListWidget*>("1002"))
                if (liste->count() > 0) {
                    liste->setCurrentRow(0);
                    liste->item(0)->setSelected(true);
                }
            if (auto* immer =
                    dialog->findChild<QPushButton*>(QString::number(ZielDateiDialog_class::kStandard)))
                immer->click();
            break;
        case ImportFrage::Patientendaten:
            PatientAnwenden(dialog, "");
            break;
    }
}

TEST_P(ClosingUnderImportQuestions, TheAnswerAfterTheCloseActsOnNothingAndTheExamWaits)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    testenv::Dialogs().Allow(DialogRequest::Kind::InformationTimed);  // the exams waiting
    const std::string reserve = System_klasse::DokumenteVerzeichnis() + "RESERVE.phf";
    std::vector<std::string> datenbanken;
    switch (frage()) {
        case ImportFrage::NamensPruefung:
            ASSERT_NO_FATAL_FAILURE(LinkStarten());
            datenbanken.push_back(std::string(Manager()->PatientenDatenbank()->Datenbankpfad));
            Empfangen("other", 2, "Fremd, Otto", 3, 3, 1942);
            break;
        case ImportFrage::Zielwahl:
            for (const char* name : {"First", "Second"}) {
                datenbanken.push_back(DemoCopy(testenv::FreshDir(std::string("under-import-") + name), name));
                ASSERT_EQ(app->OpenDocumentFile(datenbanken.back()), 1);
            }
            ZielDateiDialog_klasse::AbfrageTimer().Stop("AbfrageTimer");
            Empfangen("other", 2, "Fremd, Otto", 3, 3, 1942);
            break;
        case ImportFrage::Patientendaten: {
            datenbanken.push_back(DemoCopy(testenv::FreshDir("under-import-one"), "One"));
            ASSERT_EQ(app->OpenDocumentFile(datenbanken.back()), 1);
            Laufmodi::Programm().Optionen->FelderAendern(
                [](OptionsRecord& daten) { daten.SetPatientNameCheck(1); });
            GFRohdaten_klasse exam;
            importtest::ExamFuellen(exam, 2, "x");
            exam.PatientDaten()->patientName = "";
            GfRohdatFile_klasse datei;
            ASSERT_EQ(datei.Schreiben(exam, exchange + "other.gftemp", nullptr), 0);
            break;
        }
    }
    Pump();
    std::vector<int> vorher;
    for (const std::string& pfad : datenbanken)
        vorher.push_back(importtest::Eintraege(pfad));
    const QPointer<ProgrammFenster_klasse> hauptfenster(app->Hauptfenster());
    if (schliessen() == Schliessen::Signal)
        TorvaleApplikation_klasse::SitzungsSignaleEinrichten();
    testenv::Dialogs().ClearShown();
    std::string dialogArt;
    {
        const EchteDialoge echt;
        Dialogwache wache;
        bool geschlossen = false;
        wache.imDialog = [&](QWidget* dialog) {
            dialogArt = typeid(*dialog).name();
            const QPointer<QWidget> lebt(dialog);
            VonAussenSchliessen();
            geschlossen = true;
            DialogScript::Install(echt.vorher);
            testenv::Dialogs().Answer(MessageKleinerDialog_class::kButton1);
            // The user's answer arrives just after the close: it acts on nothing.
            if (lebt)
                ImportFrageBeantworten(frage(), lebt);
        };
        Importieren();
        if (schliessen() == Schliessen::Signal)
            QTest::qWaitFor([&] { return app->SitzungBeendet() && !QApplication::activeModalWidget(); },
                            5000);
        EXPECT_TRUE(geschlossen) << "no question of the import came up";
        EXPECT_FALSE(wache.abgelaufen);
    }
    testenv::Dialogs().ClearAnswers();
    const char* erwartet = frage() == ImportFrage::NamensPruefung ? "Message"
                           : frage() == ImportFrage::Zielwahl     ? "ZielDatei"
                                                                  : "PatientenDaten";
    EXPECT_NE(dialogArt.find(erwartet), std::string::npos) << dialogArt;
    for (const DialogRequest& gezeigt : testenv::Dialogs().Shown())
        EXPECT_NE(gezeigt.kind, DialogRequest::Kind::SeriousError) << DialogScript::Describe(gezeigt);
    Pump();
    EXPECT_EQ(DialogLauf_class::Stehend(), 0) << "a dialog is left over";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a dialog is left over";
    if (schliessen() != Schliessen::Signal)
        EXPECT_TRUE(Frames().empty()) << "a database window is open after the close";
    // The exam waits, under its name, filed nowhere.
    EXPECT_EQ(importtest::Mit(exchange, "gftemp"), std::vector<std::string>{"other.gftemp"});
    EXPECT_FALSE(std::filesystem::exists(reserve)) << "a reserve database was made after the close";
    for (std::size_t i = 0; i < datenbanken.size(); ++i)
        EXPECT_EQ(importtest::Eintraege(datenbanken[i]), vorher[i]) << datenbanken[i] << " took the exam";
    // A choice ended by a close was nobody's cancel: the next pass asks at once.
    if (frage() == ImportFrage::Zielwahl && schliessen() != Schliessen::Signal)
        EXPECT_FALSE(ZielDateiDialog_klasse::AbfrageTimer().Active());
    if (schliessen() == Schliessen::Signal)
        EXPECT_TRUE(!hauptfenster || !hauptfenster->isVisible());
    ZielDateiDialog_klasse::AbfrageTimer().Stop("AbfrageTimer");
}

// The link's close of the patient closes only the link's database: the target choice and the
// patient data are asked without the link.
std::string ImportFrageName(const testing::TestParamInfo<std::tuple<ImportFrage, Schliessen>>& info)
{
    const char* const fragen[] = {"TheLinksNameCheck", "TheTargetChoice", "ThePatientData"};
    return std::string(fragen[static_cast<int>(std::get<0>(info.param))]) + "_" +
           kSchliessenNamen[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(
    Import, ClosingUnderImportQuestions,
    testing::Values(std::make_tuple(ImportFrage::NamensPruefung, Schliessen::Link),
                    std::make_tuple(ImportFrage::NamensPruefung, Schliessen::ZweiterStart),
                    std::make_tuple(ImportFrage::NamensPruefung, Schliessen::Signal),
                    std::make_tuple(ImportFrage::Zielwahl, Schliessen::ZweiterStart),
                    std::make_tuple(ImportFrage::Zielwahl, Schliessen::Signal),
                    std::make_tuple(ImportFrage::Patientendaten, Schliessen::ZweiterStart),
                    std::make_tuple(ImportFrage::Patientendaten, Schliessen::Signal)),
    ImportFrageName);

// --- Dialogs of the whole program under the close of the database window in front -------------

// Extras > Options, File > Open and the first-start questions run as commands of the front
// database window's menu object; they are the whole program's, so a second start's close of the
// database windows leaves them standing, and what the user does in them afterwards counts: the
// file chosen is opened, a first-start question answered counts as asked.
enum class ProgrammFrage { Optionen, DateiOeffnen, ErsterStart };

struct ProgramDialogsUnderAClose : ClosingUnderDialogs, testing::WithParamInterface<ProgrammFrage> {};

TEST_P(ProgramDialogsUnderAClose, StandAndTheirAnswerCounts)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    const std::string demo = DemoCopy(testenv::FreshDir("under-program"), "Demo");
    const std::string andere = DemoCopy(testenv::FreshDir("under-program-other"), "Other");
    ASSERT_EQ(app->OpenDocumentFile(demo), 1);
    Pump();
    ASSERT_EQ(Frames().size(), 1u);
    const QPointer<DatenbankRahmen_klasse> frame(Frames()[0]);
    Optionen_klasse* optionen = Laufmodi::Programm().Optionen;
    ASSERT_NE(optionen, nullptr);
    if (GetParam() == ProgrammFrage::ErsterStart)
        optionen->FelderAendern([](OptionsRecord& daten) { daten.SetStartCommandFlag(1); });
    bool standNachDemSchliessen = false;
    {
        const EchteDialoge echt;
        Dialogwache wache;
        // The first start tells first that the windows come back; its question follows.
        wache.auchDarueber = GetParam() == ProgrammFrage::ErsterStart;
        int gesehen = 0;
        wache.imDialog = [&](QWidget* dialog) {
            if (GetParam() == ProgrammFrage::ErsterStart && gesehen++ == 0) {
                QTimer::singleShot(0, dialog, [dialog] { Annehmen(dialog); });
                return;
            }
            const QPointer<QWidget> lebt(dialog);
            const String_class zeile("/opt/velmorin/Torvale /COMMAND:CLOSE_WND");
            app->InternesEreignis(-1000, reinterpret_cast<intptr_t>(&zeile));
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            standNachDemSchliessen = lebt && lebt->isVisible();
            DialogScript::Install(echt.vorher);
            if (!lebt)
                return;
            switch (GetParam()) {
                case ProgrammFrage::Optionen:
                    Ablehnen(lebt);
                    break;
                case ProgrammFrage::DateiOeffnen:
                    NameEingeben(lebt, andere);
                    break;
                case ProgrammFrage::ErsterStart:
                    if (auto* d = qobject_cast<QDialog*>(lebt.data()))
                        d->done(kDialogCancel);
                    break;
            }
        };
        const int befehl = GetParam() == ProgrammFrage::Optionen       ? 32820
                           : GetParam() == ProgrammFrage::DateiOeffnen ? cmd::kFileOpen
                                                                       : 40028;
        app->Hauptfenster()->Befehl(befehl);
        QCoreApplication::processEvents();
        EXPECT_FALSE(wache.abgelaufen);
    }
    EXPECT_TRUE(standNachDemSchliessen) << "the dialog of the whole program ended with the database window";

    Pump();
    EXPECT_TRUE(frame.isNull()) << "the closed database window is still there once the dialog is done";
    EXPECT_EQ(DialogLauf_class::Stehend(), 0);
    if (GetParam() == ProgrammFrage::DateiOeffnen) {
        bool offen = false;
        for (DatenbankRahmen_klasse* f : Frames())
            offen |= f->Datenbank() && std::string(f->Datenbank()->Datenbankpfad) == andere;
        EXPECT_TRUE(offen) << "the file chosen after the close was not opened";
    }
    optionen->Einlesen();
    if (GetParam() == ProgrammFrage::ErsterStart)
        EXPECT_EQ(optionen->Daten.StartCommandFlag(), 0) << "the answered question counts as not asked";
    optionen->FelderAendern([](OptionsRecord& daten) { daten.SetStartCommandFlag(0); });
}

std::string ProgrammFrageName(const testing::TestParamInfo<ProgrammFrage>& info)
{
    const char* const namen[] = {"ExtrasOptions", "FileOpen", "FirstStartQuestions"};
    return namen[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Program, ProgramDialogsUnderAClose,
                         testing::Values(ProgrammFrage::Optionen, ProgrammFrage::DateiOeffnen,
                                         ProgrammFrage::ErsterStart),
                         ProgrammFrageName);

// The end of the session under the first-start question: the program ends, and the question,
// never answered, is asked at the next start.
TEST_F(ClosingUnderDialogs, TheFirstStartQuestionUnansweredAtTheSessionsEndIsAskedAgain)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    Optionen_klasse* optionen = Laufmodi::Programm().Optionen;
    ASSERT_NE(optionen, nullptr);
    optionen->FelderAendern([](OptionsRecord& daten) { daten.SetStartCommandFlag(1); });
    TorvaleApplikation_klasse::SitzungsSignaleEinrichten();
    {
        const EchteDialoge echt;
        Dialogwache wache;
        wache.auchDarueber = true;
        int gesehen = 0;
        wache.imDialog = [&](QWidget* dialog) {
            if (gesehen++ == 0) {
                QTimer::singleShot(0, dialog, [dialog] { Annehmen(dialog); });
                return;
            }
            ::raise(SIGTERM);
        };
        app->Hauptfenster()->Befehl(40028);
        QTest::qWaitFor([&] { return app->SitzungBeendet() && !QApplication::activeModalWidget(); }, 5000);
        EXPECT_TRUE(app->SitzungBeendet());
        EXPECT_EQ(gesehen, 2) << "the first question never came up";
    }
    optionen->Einlesen();
    EXPECT_EQ(optionen->Daten.StartCommandFlag(), 1);
    optionen->FelderAendern([](OptionsRecord& daten) { daten.SetStartCommandFlag(0); });
}

}  // namespace
