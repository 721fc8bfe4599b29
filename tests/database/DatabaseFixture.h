#pragma once
// Helpers of the database document tests: raw exams made field by field, a host for the test
// list that records what the database asks of it, and file helpers.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/Table.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "database/TestListLink.h"
#include "formats/PhdList.h"
#include "tests/support/ListPage.h"
#include "tests/support/PairSetUp.h"
#include "tests/support/TestEnv.h"
#include "visualfield/RawExam.h"

namespace dbtest {

inline void DatumSetzen(Datum_klasse& datum, int tag, int monat, int jahr)
{
    datum.Jahr(jahr);
    datum.Monat(monat);
    datum.Tag(tag);
}

// Exam k of a patient: a field of 9 points, the name and dates given.
inline std::unique_ptr<GFRohdaten_klasse> Exam(const std::string& name, int k, int jahr = 2020)
{
    auto exam = std::make_unique<GFRohdaten_klasse>();
    exam->FormatSetzen(0);
    exam->FormatSetzen(2);
    GFPatientTeil_klasse& p = *exam->PatientDaten();
    p.patientName = name;
    p.patientId = "ID-" + name;
    DatumSetzen(p.birthDate, 3, 4, 1950);
    GFUntersuchungsTeil_klasse& u = *exam->UntersuchungDaten();
    u.eye = 1 + k % 2;
    u.instrumentType = 0;
    u.program.Code = 5;
    u.program.Text = "24-2";
    DatumSetzen(u.examDate, 1 + k % 28, 1 + k % 12, jahr);
    u.examTime.Stunde(8 + k % 10);
    u.examTime.Minute(k % 60);
    *exam->PunktAnzahl() = 9;
    for (int16_t i = 0; i < 9; ++i) {
        *exam->PunktLage(i) = {static_cast<int16_t>((i % 3 - 1) * 6 * 256),
                               static_cast<int16_t>((i / 3 - 1) * 6 * 256)};
        *exam->PunktErgebnis(i) = {static_cast<int16_t>(20 + i), 105, 105, 30.0f};
    }
    exam->FormatSetzen(1);
    return exam;
}

// Enters list rows into a selection as the test list marks them (the value -1).
inline void Auswaehlen(Table_class& auswahl, std::initializer_list<int> zeilen)
{
    for (int zeile : zeilen) {
        void* wert = reinterpret_cast<void*>(intptr_t{-1});
        auswahl.Add(zeile, wert);
    }
}

// A table of raw exams as the import passes it; keeps the exams alive.
struct ExamTabelle {
    void Dazu(std::unique_ptr<GFRohdaten_klasse> exam)
    {
        void* block = exam->Kopf();
        tabelle.Add(static_cast<int32_t>(exams.size()), block);
        exams.push_back(std::move(exam));
    }
    Table_class tabelle;
    std::vector<std::unique_ptr<GFRohdaten_klasse>> exams;
};

// The list box of the host: the list page with a selection by line.
class Liste : public testenv::Seite {
public:
    Liste() : Seite(20) {}
    String_class AktuellerEintrag(int& zeile) override
    {
        zeile = aktuell;
        return String_class();
    }
    int Selektieren(int zeile, int, int hinzufuegen) override
    {
        aktuell = zeile;
        if (hinzufuegen) {
            void* wert = reinterpret_cast<void*>(intptr_t{-1});
            auswahl.Add(zeile, wert);
        }
        return 1;
    }

    int aktuell = -1;
};

// The host of the test list: records what the database asks of it.
class Host : public TestlisteAnbindung {
public:
    QWidget* Fenster() override { return nullptr; }
    void DatenbankSetzen(Datenbank_klasse* d) override { datenbank = d; }
    int RueckrufeSetzen(const HandlerLink_class&, const HandlerLink_class& laden, const HandlerLink_class&,
                        const HandlerLink_class&) override
    {
        pufferLaden = laden;
        return 0;
    }
    int Aktualisieren() override
    {
        ++aktualisiert;
        return 0;
    }
    void NachVorneHolen() override { ++nachVorne; }
    int IstAktiv() override { return aktiv; }
    TestlisteListbox_klasse* Listbox() override { return &liste; }
    void SelektionPufferEntleeren() override { liste.auswahl.RemoveAll(); }
    void ZeileSichtbarMachen(int zeile) override { liste.aktuell = zeile; }
    void ZeileAuswaehlen(int zeile) override
    {
        void* wert = reinterpret_cast<void*>(intptr_t{-1});
        if (!liste.auswahl.Add(zeile, wert))
            liste.auswahl.Remove(zeile);
    }
    void SofortNeuZeichnen() override {}
    void LadefehlerSetzen() override { ++ladefehler; }
    void NeueUntersuchungenMelden() override { ++neueMeldungen; }
    void StatusAktualisieren() override {}

    Datenbank_klasse* datenbank = nullptr;
    HandlerLink_class pufferLaden;
    Liste liste;
    int aktualisiert = 0;
    int nachVorne = 0;
    int aktiv = 1;
    int ladefehler = 0;
    int neueMeldungen = 0;
};

// An open database <ordner>/db without entries; its exam file may hold unlisted records.
struct OffeneDatenbank {
    OffeneDatenbank(const std::string& name, int leereRecords = 0)
    {
        ordner = testenv::FreshDir(name);
        basis = ordner + "/db";
        {
            const testenv::PaarAnlegen anlegen(basis);
            PHF_File_klasse phf(nullptr);
            phf.Neu(basis + ".phf", 0);
            phf.Schliessen();
            PHD_File_klasse phd(nullptr);
            phd.Neu(basis + ".phd", 0, 0, 0);
            phd.Schliessen();
        }
        if (leereRecords > 0)
            std::filesystem::resize_file(basis + ".phf", static_cast<uintmax_t>(leereRecords) * 1280);
        db.TestlisteSetzen(&host);
        EXPECT_EQ(db.Oeffnen(basis + ".phf"), 1);
        db.Initialisieren();
        testenv::Dialogs().ClearShown();
    }
    ~OffeneDatenbank() { db.Schliessen(); }

    std::string ordner;
    std::string basis;
    Host host;
    VelmorinDatenbank_klasse db;
};

inline std::string DateiInhalt(const std::string& pfad)
{
    std::ifstream in(pfad, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline bool Vorhanden(const std::string& pfad)
{
    return std::filesystem::exists(pfad);
}

// A database "<basis>.phf"/".phd" holding exam k of each name in turn (written, then closed).
inline void PaarMitExams(const std::string& basis, const std::vector<std::pair<std::string, int>>& exams)
{
    std::ofstream(basis + ".phf", std::ios::binary);
    {
        const testenv::PaarAnlegen anlegen(basis);
        PHD_File_klasse phd(nullptr);
        phd.Neu(basis + ".phd", 0, 0, 0);
    }
    VelmorinDatenbank_klasse db;
    EXPECT_EQ(db.Oeffnen(basis + ".phf"), 1);
    ExamTabelle tabelle;
    for (const auto& [name, k] : exams)
        tabelle.Dazu(Exam(name, k));
    if (!exams.empty())
        EXPECT_EQ(db.RohdatenEinfuegen(&tabelle.tabelle, 0, 0, 0), static_cast<int>(exams.size()));
    db.PhdDatei.Schliessen();
    db.PhfDatei.Schliessen();
}

// The patient names of the entries in directory order.
inline std::vector<std::string> Namen(VelmorinDatenbank_klasse& db)
{
    std::vector<std::string> namen;
    const int n = db.PhdDatei.EintragAnzahl();
    for (int i = 0; i < n; ++i) {
        db.PhdDatei.EintragLesen(i);
        namen.push_back(db.PhdDatei.Eintrag().Name);
    }
    return namen;
}

}  // namespace dbtest
