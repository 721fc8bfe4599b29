#pragma once
// Received exam files for the import tests: exams made through the raw exam's own accessors and
// written as "gftemp" files, plus the folder listings and the database counts the tests read.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/InstallationCheck.h"
#include "core/Options.h"
#include "core/System.h"
#include "database/Database.h"
#include "database/ProductDatabase.h"
#include "platform/FileVersion.h"
#include "tests/support/TestEnv.h"
#include "visualfield/RawExam.h"
#include "visualfield/RawExamFile.h"

namespace importtest {

inline void DatumSetzen(Datum_klasse& datum, int tag, int monat, int jahr)
{
    datum.Jahr(jahr);
    datum.Monat(monat);
    datum.Tag(tag);
}

// Exam n: patient "Patient <n>, Anna", a right eye 24-2 field of 54 points on an HFA.
inline void ExamFuellen(GFRohdaten_klasse& exam, int n, const std::string& name = "")
{
    exam.FormatSetzen(0);
    exam.FormatSetzen(2);
    GFPatientTeil_klasse& p = *exam.PatientDaten();
    p.patientName = name.empty() ? "Patient " + std::to_string(n) + ", Anna" : name;
    p.patientId = String_class(n);
    DatumSetzen(p.birthDate, 1 + n % 28, 1 + n % 12, 1940 + n % 50);
    GFUntersuchungsTeil_klasse& u = *exam.UntersuchungDaten();
    u.eye = 2;
    u.instrumentType = 0;
    u.program.Code = 5;
    u.program.Text = "24-2";
    DatumSetzen(u.examDate, 1 + n % 28, 1 + n % 12, 2020);
    u.examTime.Stunde(8 + n % 10);
    u.examTime.Minute(n % 60);
    *exam.PunktAnzahl() = 54;
    for (int16_t i = 0; i < 54; ++i) {
        *exam.PunktLage(i) = {static_cast<int16_t>((i % 9 - 4) * 6 * 256 + 768),
                              static_cast<int16_t>((i / 9 - 3) * 6 * 256 + 768)};
        *exam.PunktErgebnis(i) = {static_cast<int16_t>(20 + i % 12), 105, 105, 30.0f};
    }
}

// Writes exam n as "<folder><stem>.gftemp" the way a receiver does; the name it got.
inline std::string Schreiben(const std::string& folder, const std::string& stem, int n,
                             const std::string& name = "")
{
    GFRohdaten_klasse exam;
    ExamFuellen(exam, n, name);
    GfRohdatFile_klasse file;
    String_class given;
    if (file.Schreiben(exam, folder + stem + ".gftemp", &given) != 0)
        return std::string();
    return given;
}

// The bytes of exam n's file.
inline std::string Bytes(int n)
{
    const std::string folder = System_klasse::ExchangeVerzeichnis() + "bytes/";
    std::filesystem::create_directories(folder);
    const std::string path = Schreiben(folder, "x", n);
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove_all(folder);
    return bytes;
}

inline void DateiSchreiben(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Names in the folder that end with the ending, sorted.
inline std::vector<std::string> Mit(const std::string& folder, const std::string& ending)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.size() >= ending.size() &&
            name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Every received-file trace in the exchange folder removed.
inline void Aufraeumen(const std::string& folder)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find("gftemp") != std::string::npos || name.find(".gfactiv") != std::string::npos ||
            name.find(".OC1") != std::string::npos)
            std::filesystem::remove(entry.path());
    }
}

// The options with port `port` bound to `device` and the backup folder.
inline void OptionenSetzen(int port, int device, const std::string& backup)
{
    Optionen_klasse optionen;
    optionen.Einlesen();
    for (int p = 1; p <= 7; ++p)
        optionen.Daten.SetBoundDevice(p, p == port ? device : 4);
    optionen.Daten.SetBackupFolder(backup);
    optionen.Setzen();
}

// The receiving options: the device types configured on the ports given (every other port and
// every bound type 4, no device), the agent option, no automatic start of the agent.
inline void EmpfangEinstellen(std::initializer_list<std::pair<int, int>> ports, int agentUsed)
{
    Optionen_klasse options;
    options.Einlesen();
    for (int p = 0; p <= 8; ++p)
        options.Daten.SetConfiguredDevice(p, 4);
    for (int p = 0; p <= 7; ++p)
        options.Daten.SetBoundDevice(p, 4);
    for (const auto& [port, device] : ports)
        options.Daten.SetConfiguredDevice(port, device);
    options.Daten.SetAgentUsed(agentUsed);
    options.Daten.SetAgentAutostart(0);
    options.Setzen();
}

// A fresh folder of stand-ins for the three plug-in files, each carrying the program's version
// mark (what the installation check reads); the folder, with a trailing '/'.
inline std::string PluginAttrappen(const std::string& name)
{
    const std::string folder = testenv::FreshDir(name) + "/";
    for (const char* file : kPluginFiles)
        std::ofstream(folder + file, std::ios::binary)
            << '\x7f' << "VLM-FILEVERSION:" << platform::OwnFileVersion() << '\x7f';
    return folder;
}

// An empty database saved as "received.phf" in a fresh folder; its path ("" on failure).
inline std::string LeereDatenbank(const std::string& name)
{
    const std::string path = testenv::FreshDir(name) + "/received.phf";
    VelmorinDatenbank_klasse db;
    String_class saved = path;
    const bool made = db.Neu() == 1 && db.Speichern(saved, 0) == 1;
    db.Schliessen();
    return made ? path : std::string();
}

// The product database the program has open, or null.
inline VelmorinDatenbank_klasse* OffeneDatenbank()
{
    for (Datenbank_klasse* db : Datenbank_klasse::OffeneDatenbanken())
        if (auto* product = dynamic_cast<VelmorinDatenbank_klasse*>(db))
            return product;
    return nullptr;
}

// The patient names of a database's entries, sorted.
inline std::vector<std::string> Patienten(VelmorinDatenbank_klasse& db)
{
    std::vector<std::string> names;
    for (int i = 0; i < db.EintragAnzahl(); ++i) {
        GFRohdaten_klasse exam;
        if (db.RohdatenNachIndexLesen(i, exam))
            names.push_back(exam.PatientDaten()->patientName);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The entries of a database file pair, opened on its own.
inline int Eintraege(const std::string& phf)
{
    VelmorinDatenbank_klasse db;
    if (db.Oeffnen(phf) != 1)
        return -1;
    const int n = db.EintragAnzahl();
    db.Schliessen();
    return n;
}

}  // namespace importtest
