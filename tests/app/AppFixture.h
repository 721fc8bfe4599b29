#pragma once
// What the application tests share: a started program with stand-in or real database services,
// plug-in folders carrying version marks, copies of the demo database and small exams.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/DatabaseServices.h"
#include "app/DatabaseWindows.h"
#include "app/Events.h"
#include "app/InstallationCheck.h"
#include "app/TorvaleApplication.h"
#include "core/Options.h"
#include "core/Table.h"
#include "platform/CommandLine.h"
#include "platform/FileVersion.h"
#include "shell/ChildFrame.h"
#include "shell/MainFrame.h"
#include "shell/Menu.h"
#include "tests/support/TestEnv.h"
#include "visualfield/RawExam.h"

// A plug-in file carrying a version mark, as the build puts one into every module.
inline void WritePlugin(const std::string& folder, const char* name, const std::string& version)
{
    std::ofstream out(folder + name, std::ios::binary);
    out << "ELF....." << '\x7f' << "VLM-FILEVERSION:" << version << '\x7f' << "....";
}

inline std::string PluginFolder(const std::string& name, const std::string& version)
{
    const std::string folder = testenv::FreshDir(name) + "/";
    for (const char* file : kPluginFiles)
        WritePlugin(folder, file, version);
    return folder;
}

// A display event as the program receives it from a display, naming one raster cell.
inline void DisplayEreignis(TorvaleApplikation_klasse& app, const char* name, int zelle)
{
    ApplicationEvent event;
    event.Ereignisname = name;
    event.Daten[1] = zelle;
    event.Anzahl = 1;
    app.ExternesEreignis(&event);
}

// A database world for the events: windows map to their database objects.
class FakeDatabases : public DatabaseServices_class {
public:
    QObject* DatenbankZuFensterSuchen(QWidget* window) override
    {
        auto it = owner.find(window);
        return it == owner.end() ? nullptr : it->second;
    }
    void DokumentSchliessen(QObject* database) override
    {
        log.push_back("close " + database->objectName().toStdString());
    }
    void AlleDatenbankFensterSchliessen(int) override { log.push_back("close all"); }
    int HatDisplayManager(QObject*) override { return 1; }
    int AnzeigeGesperrt(QObject* database) override { return database->property("locked").toBool() ? 1 : 0; }
    void DisplaysVerstecken(QObject* database) override
    {
        log.push_back("hide " + database->objectName().toStdString());
    }
    void SerieInRichtung(QObject* database, int direction) override
    {
        log.push_back("series " + database->objectName().toStdString() + " " + std::to_string(direction));
    }
    int DarfSchliessen() override { return mayClose; }

    std::map<QWidget*, QObject*> owner;
    std::vector<std::string> log;
    int mayClose = 1;
};

struct Started : ::testing::Test {
    void SetUp() override
    {
        plugins = PluginFolder("plugins", platform::OwnFileVersion());
        SetDatabaseServices(&databases);
        // The first-start questions that a new installation's command line asks are answered.
        Optionen_klasse options;
        options.Einlesen();
        options.Daten.SetStartCommandFlag(0);
        options.Setzen();
    }
    void TearDown() override
    {
        if (app)
            app->ExitInstance();
        app.reset();
        SetDatabaseServices(nullptr);
        platform::ClearCommandLineOverride();
    }
    bool Start(const std::string& arguments)
    {
        platform::SetCommandLineOverride("/opt/velmorin/Torvale /__MULTI__ " + arguments);
        app = std::make_unique<TorvaleApplikation_klasse>();
        app->PluginOrdner = plugins;
        if (!app->InitInstance())
            return false;
        // The own command line runs as the program's first event, before anything a test does.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        return true;
    }
    ChildFrame_class* Child(const char* database)
    {
        auto* child = new ChildFrame_class();
        child->Erzeugen();
        child->show();
        auto* object = new QObject(child);
        object->setObjectName(database);
        databases.owner[child] = object;
        QCoreApplication::processEvents();
        return child;
    }

    std::string plugins;
    FakeDatabases databases;
    std::unique_ptr<TorvaleApplikation_klasse> app;
};

// A one-point 24-2 exam of the patient inserted into the database; what the insert answers.
struct Kalendertag {
    int jahr, monat, tag;
};
inline int EinPunktExamEinfuegen(auto& datenbank, const char* name, int eye, Kalendertag geboren,
                                 Kalendertag untersucht)
{
    GFRohdaten_klasse exam;
    exam.FormatSetzen(2);
    exam.PatientDaten()->patientName = name;
    exam.PatientDaten()->birthDate.Jahr(geboren.jahr);
    exam.PatientDaten()->birthDate.Monat(geboren.monat);
    exam.PatientDaten()->birthDate.Tag(geboren.tag);
    GFUntersuchungsTeil_klasse& visit = *exam.UntersuchungDaten();
    visit.eye = eye;
    visit.program.Code = 5;
    visit.program.Text = "24-2";
    visit.examDate.Jahr(untersucht.jahr);
    visit.examDate.Monat(untersucht.monat);
    visit.examDate.Tag(untersucht.tag);
    *exam.PunktAnzahl() = 1;
    *exam.PunktLage(0) = {768, 768};
    *exam.PunktErgebnis(0) = {28, 105, 105, 30.0f};
    exam.FormatSetzen(1);
    Table_class exams;
    void* block = exam.Kopf();
    exams.Add(0, block);
    return datenbank.RohdatenEinfuegen(&exams, 0, 0, 1);
}

// The program's own database services instead of the stand-ins above.
struct WithDatabases : Started {
    void SetUp() override
    {
        Started::SetUp();
        SetDatabaseServices(nullptr);
    }
    std::vector<DatenbankRahmen_klasse*> Frames()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::vector<DatenbankRahmen_klasse*> frames;
        for (QMdiSubWindow* child : app->Hauptfenster()->Client()->subWindowList())
            if (auto* frame = dynamic_cast<DatenbankRahmen_klasse*>(child))
                frames.push_back(frame);
        return frames;
    }
};

// The demo database under the name, in a fresh folder; the ".phf" path.
inline std::string DemoCopy(const std::string& folder, const char* name)
{
    std::filesystem::copy_file(VELMORIN_DEMO_DATABASE, folder + "/" + name + ".phf");
    std::filesystem::copy_file(std::filesystem::path(VELMORIN_DEMO_DATABASE).replace_extension(".phd"),
                               folder + "/" + name + ".phd");
    return folder + "/" + name + ".phf";
}

inline QAction* ActionOf(QMenu* menu, int id)
{
    for (QAction* action : menu->actions()) {
        if (action->menu()) {
            if (QAction* found = ActionOf(action->menu(), id))
                return found;
        } else if (Menu_class::ActionId(action) == id) {
            return action;
        }
    }
    return nullptr;
}
