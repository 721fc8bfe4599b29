#include "app/DatabaseWindows.h"

#include <QMdiArea>
#include <vector>

#include "app/TorvaleApplication.h"
#include "database/ProductDatabase.h"
#include "database/TestListWindow.h"
#include "formats/PhdFile.h"
#include "formats/PhfFile.h"
#include "platform/FileSystem.h"
#include "shell/MainFrame.h"
#include "ui/MessageDialog.h"

namespace {
MainFrame_class* MainFrame()
{
    auto* app = Application_class::Instance();
    return app ? dynamic_cast<MainFrame_class*>(app->MainWindow()) : nullptr;
}

DatenbankRahmen_klasse* Frame(QObject* database)
{
    return dynamic_cast<DatenbankRahmen_klasse*>(database);
}
}  // namespace

DatenbankRahmen_klasse::DatenbankRahmen_klasse()
    : database_(std::make_unique<VelmorinDatenbank_klasse>()), list_(new TestlisteFenster_klasse())
{
    QWidget* canvas = widget();
    setWidget(list_);
    delete canvas;
}

DatenbankRahmen_klasse::~DatenbankRahmen_klasse()
{
    // The database goes before its test-list window.
    database_.reset();
}

DatenbankRahmen_klasse* DatenbankRahmen_klasse::Oeffnen(const String_class& path)
{
    auto* frame = new DatenbankRahmen_klasse();
    if (!frame->Erzeugen()) {
        delete frame;
        return nullptr;
    }
    VelmorinDatenbank_klasse& database = *frame->database_;
    database.Rahmen = frame;
    database.ErsteAnsicht = frame->list_;
    database.TestlisteSetzen(frame->list_);
    database.FensterHinzufuegen(frame);
    const bool opened = path.empty() ? database.OnNewDocument() : database.OnOpenDocument(path);
    if (!opened || !database.Initialisieren()) {
        if (opened)
            database.Schliessen();
        frame->closed_ = true;
        delete frame;
        return nullptr;
    }
    if (path.empty())
        TorvaleApplikation_klasse::ScratchDateiMerken(database.Datenbankpfad);
    frame->TitelSetzen(database.Datenbankpfad);
    // The test list's own size is a few lines: the frame starts over the whole client area.
    if (QMdiArea* area = frame->mdiArea())
        frame->setGeometry(QRect(QPoint(0, 0), area->viewport()->size()));
    frame->show();
    frame->NachVorneHolen();
    return frame;
}

int DatenbankRahmen_klasse::Close()
{
    if (!Schliesst()) {
        close();
        return 1;
    }
    if (!closed_) {
        closed_ = true;
        database_->Schliessen();
    }
    return 1;
}

QObject* DatenbankDienste_klasse::DatenbankZuFensterSuchen(QWidget* window)
{
    if (!window) {
        MainFrame_class* main = MainFrame();
        window = main ? main->Client()->currentSubWindow() : nullptr;
    }
    for (; window; window = window->parentWidget()) {
        Datenbank_klasse* database = Datenbank_klasse::DatenbankZuFensterSuchen(window);
        if (!database)
            continue;
        // A frame that closed is gone for the program even before Qt deletes it.
        DatenbankRahmen_klasse* frame = Frame(database->Rahmen);
        return frame && frame->Schliesst() ? nullptr : database->Rahmen;
    }
    return nullptr;
}

void DatenbankDienste_klasse::DokumentSchliessen(QObject* database)
{
    if (DatenbankRahmen_klasse* frame = Frame(database))
        frame->Datenbank()->DokumentSchliessen();
}

void DatenbankDienste_klasse::AlleDatenbankFensterSchliessen(int flag)
{
    // A snapshot: a closed frame leaves the list of open databases only when it is deleted.
    const std::vector<Datenbank_klasse*> open = Datenbank_klasse::OffeneDatenbanken();
    if (flag && !open.empty())
        MessageKleinerDialog_class::Warning(0, "All database windows are closed...", 0, "", 0, 0);
    for (Datenbank_klasse* database : open)
        database->DokumentSchliessen();
}

int DatenbankDienste_klasse::HatDisplayManager(QObject* database)
{
    DatenbankRahmen_klasse* frame = Frame(database);
    return frame && frame->Datenbank()->DisplayManager() ? 1 : 0;
}

int DatenbankDienste_klasse::AnzeigeGesperrt(QObject* database)
{
    DatenbankRahmen_klasse* frame = Frame(database);
    return frame ? frame->Datenbank()->AnzeigeGesperrt : 0;
}

void DatenbankDienste_klasse::DisplaysVerstecken(QObject* database)
{
    DatenbankRahmen_klasse* frame = Frame(database);
    if (!frame)
        return;
    if (AnzeigeVerwaltung* displays = frame->Datenbank()->DisplayManager())
        for (int kind = 0; kind < 4; ++kind)
            if (QWidget* container = displays->Container(kind))
                container->hide();
    frame->NachVorneHolen();
}

void DatenbankDienste_klasse::SerieInRichtung(QObject*, int)
{
    // The program has no display containers yet.
}

int DatenbankDienste_klasse::DarfSchliessen()
{
    return 1;  // a database frame never refuses to close
}

DatenbankDienste_klasse& DatenbankDienste_klasse::Programm()
{
    static DatenbankDienste_klasse services;
    return services;
}

bool DatenbankOhneUntersuchung(const String_class& phf)
{
    // A file that does not open may hold exams: only what was read as empty counts as empty.
    PHF_File_klasse exams(nullptr);
    exams.FehlerAnzeigen() = 0;
    exams.NurLesenSetzen(1);
    const bool noRecord = exams.Oeffnen(phf) == 0 && exams.RecordAnzahl() == 0;
    exams.Schliessen();
    if (!noRecord)
        return false;
    const String_class phd = phf.FolderOfPath() + phf.FileTitleOfPath() + ".phd";
    if (!platform::Exists(phd))
        return true;
    PHD_File_klasse directory(nullptr);
    directory.FehlerAnzeigen() = 0;
    directory.NurLesenSetzen(1);
    const bool noEntry = directory.Oeffnen(phd) == 0 && directory.EintragAnzahl() == 0;
    directory.Schliessen();
    return noEntry;
}
