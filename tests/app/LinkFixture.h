#pragma once
// A started program whose practice links are tried: a fresh exchange folder, the import's timer
// stopped (a test runs each pass itself), GDT and data folders of the test's own, no reserve
// database and the links' counters at their start.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <filesystem>
#include <string>

#include "app/GdtLink.h"
#include "app/InterfaceManager.h"
#include "app/MessageLink.h"
#include "app/ScriptHandler.h"
#include "core/Options.h"
#include "core/System.h"
#include "tests/app/AppFixture.h"
#include "tests/app/ImportFiles.h"
#include "tests/support/TestEnv.h"
#include "visualfield/RawExamFile.h"

struct LinkFixture : WithDatabases {
    // `name` (a few letters) names the test's folders.
    explicit LinkFixture(std::string name) : name_(std::move(name)) {}

    void SetUp() override
    {
        WithDatabases::SetUp();
        exchange = System_klasse::ExchangeVerzeichnis();
        std::filesystem::create_directories(exchange);
        importtest::Aufraeumen(exchange);
        importtest::OptionenSetzen(5, 2, testenv::ShortDir(name_ + "-bak") + "/");
        Optionen_klasse optionen;
        optionen.Einlesen();
        optionen.Daten.SetViewingMode(0);
        optionen.Daten.SetAgentUsed(0);
        optionen.Setzen();
        ASSERT_TRUE(Start(""));
        app->SkriptHandler()->Timer()->Stop(SkriptHandler_klasse::kTimerName);
        // The start-up let go of the port (no plug-in here); the import only asks whether one is
        // bound.
        importtest::OptionenSetzen(5, 2, testenv::ShortDir(name_ + "-bak") + "/");
        gdt = testenv::FreshDir(name_ + "-gdt") + "/";
        daten = testenv::FreshDir(name_ + "-data") + "/";
        std::filesystem::remove(System_klasse::DokumenteVerzeichnis() + "RESERVE.phf");
        std::filesystem::remove(System_klasse::DokumenteVerzeichnis() + "RESERVE.phd");
        GDT_InterfaceManager_klasse::GdtDateiZaehler = 0;
        MSG_InterfaceManager_klasse::MeldungsZaehler = 0;
        testenv::Dialogs().ClearShown();
    }
    void TearDown() override
    {
        importtest::Aufraeumen(exchange);
        WithDatabases::TearDown();
    }
    SkriptHandler_klasse& Skripte() { return *app->SkriptHandler(); }
    InterfaceManager_klasse* Manager() { return Skripte().InterfaceManager(); }
    // Exam n of the patient born on that day as a received file "<stem>.gftemp".
    void Empfangen(const std::string& stem, int n, const std::string& name, int tag, int monat, int jahr)
    {
        GFRohdaten_klasse exam;
        importtest::ExamFuellen(exam, n, name);
        importtest::DatumSetzen(exam.PatientDaten()->birthDate, tag, monat, jahr);
        GfRohdatFile_klasse datei;
        ASSERT_EQ(datei.Schreiben(exam, exchange + stem + ".gftemp", nullptr), 0);
    }
    void Importieren()
    {
        Skripte().ImportRoutine();
        QCoreApplication::processEvents();
    }

    std::string exchange, gdt, daten;

private:
    std::string name_;
};
