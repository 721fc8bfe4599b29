// Patients whose names and ids hold the letters of code pages 850 and 1252 (Müller, Jürgen,
// Ørsted, Hélène ...) through every receiver: the Octopus device files of each record kind, as
// dropped and as received on the serial link, HFA, PDIF and DICOM. Each exam is converted,
// delivered with its backup copy and filed into a database; no letter makes it a damaged file.
// Every valid exam of the receivers' fixtures goes in as well.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/System.h"
#include "core/Table.h"
#include "formats/HfaRecord.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "receivers/framework/DeviceFiles.h"
#include "receivers/framework/ModuleState.h"
#include "receivers/framework/OctopusLink.h"
#include "receivers/hfa/HfaImport.h"
#include "receivers/hfa/HfaLink.h"
#include "receivers/octopus/OctopusImport.h"
#include "receivers/pdif_dicom/PdifPerimeter.h"
#include "tests/formats/PhdFixture.h"
#include "tests/platform/PtyPeer.h"
#include "tests/receivers/OctoDeviceFiles.h"
#include "tests/receivers/ReceiverTestSupport.h"
#include "tests/support/TestEnv.h"
#include "ui/LanguageTexts.h"
#include "ui/MessageDialog.h"
#include "visualfield/RawExam.h"
#include "visualfield/RawExamFile.h"

namespace fs = std::filesystem;
using empfangstest::AlsText;
using empfangstest::BackupSetzen;
using empfangstest::ComZuordnen;
using empfangstest::ComZuordnungLoeschen;
using empfangstest::EmpfangZuruecksetzen;
using empfangstest::ImportSpurenLoeschen;
using empfangstest::kFormatFixtures;
using empfangstest::kHfaFixtures;
using empfangstest::Names;
using empfangstest::TextOf;

namespace {

// The letters of the table in code page 1252 and in code page 850 (the published mappings).
const std::map<char, char> kNach850 = {
    {'\xE4', '\x84'}, {'\xF6', '\x94'}, {'\xFC', '\x81'}, {'\xC4', '\x8E'}, {'\xD6', '\x99'},
    {'\xDC', '\x9A'}, {'\xDF', '\xE1'}, {'\xE9', '\x82'}, {'\xE8', '\x8A'}, {'\xE0', '\x85'},
    {'\xF1', '\xA4'}, {'\xF8', '\x9B'}, {'\xE5', '\x86'}, {'\xC9', '\x90'}, {'\xD8', '\x9D'},
    {'\xC5', '\x8F'}, {'\xEC', '\x8D'},
};

std::string Als850(const std::string& text1252)
{
    std::string text;
    for (const char c : text1252)
        text += static_cast<unsigned char>(c) < 0x80 ? c : kNach850.at(c);
    return text;
}

// A patient in code page 1252. Together the names hold every letter of the table, and so do
// the ids (at most 10 characters: the HFA, PDIF and DICOM fields).
struct Patient {
    std::string nachname, vorname, id;
};
const Patient kPatienten[] = {
    {"M\xFCller", "J\xFCrgen", "\xC4\xD6\xDC\xE4\xF6\xFC\xDF"},        // Müller, Jürgen, ÄÖÜäöüß
    {"H\xE9l\xE8ne", "Ni\xF1o", "\xE9\xE8\xE0\xF1\xF8\xE5"},           // Hélène, Niño, éèàñøå
    {"\xC4\xD6\xDC\xDF\xE4\xF6", "\xE0\xF8\xE5", "\xC9\xD8\xC5\xEC"},  // ÄÖÜßäö, àøå, ÉØÅì
    {"\xC9\xD8\xC5\xEC", "\xC5se", "Gr\xFCner-7"},                     // ÉØÅì, Åse, Grüner-7
};

using Bytes = octodatei::Bytes;

// An Octopus device file with `text` put at `offset` of its data (behind the length) and the
// checksum made anew.
Bytes OctoGeflickt(const Bytes& datei, std::size_t offset, const std::string& text)
{
    Bytes daten(datei.begin() + 2, datei.end() - 2);
    for (std::size_t i = 0; i < text.size(); ++i)
        daten.at(offset + i) = static_cast<uint8_t>(text[i]);
    return octodatei::Frame(daten);
}

// A text as a field of 16-bit characters: the 1252 letters of the table are their own Unicode.
std::string Breit(const std::string& text1252)
{
    std::string breit;
    for (const char c : text1252)
        breit += std::string{c, '\0'};
    return breit;
}

// The records start in the data behind their kind text: 1-2-3 and 301 at 36, 101 at 3.
constexpr std::size_t kKopf = 36, kPer = 3;

Bytes O123(const Patient& p)
{
    Bytes d = OctoGeflickt(octodatei::O123(), kKopf + 8, std::string(17 + 14 + 17, '\0'));
    d = OctoGeflickt(d, kKopf + 8, Als850(p.nachname));
    d = OctoGeflickt(d, kKopf + 25, Als850(p.vorname));
    return OctoGeflickt(d, kKopf + 39, Als850(p.id));
}

Bytes Per(const Patient& p)
{
    Bytes d = OctoGeflickt(octodatei::Per(), kPer + 11, std::string(18 + 15 + 18, '\0'));
    d = OctoGeflickt(d, kPer + 11, Als850(p.nachname));
    d = OctoGeflickt(d, kPer + 29, Als850(p.vorname));
    return OctoGeflickt(d, kPer + 44, Als850(p.id));
}

Bytes O301(const Patient& p)
{
    Bytes d = OctoGeflickt(octodatei::O301(), kKopf + 72, std::string(2 * (24 + 16 + 16), '\0'));
    d = OctoGeflickt(d, kKopf + 72, Breit(p.nachname));
    d = OctoGeflickt(d, kKopf + 120, Breit(p.vorname));
    return OctoGeflickt(d, kKopf + 152, Breit(p.id));
}

// The HFA transmission of the fixture with the name field ("NAME FIRST NAME", 23 bytes at 46)
// and the id field (10 bytes at 70) of the record replaced, in code page 1252.
std::string Hfa(const Patient& p)
{
    const std::string fixture = TextOf(kHfaFixtures + "/hfa_1031_right.hfa");
    std::array<uint8_t, 3000> record{};
    int laenge = static_cast<int>(fixture.size());
    int anzahl = 0;
    HfaRohdaten_klasse::HexTextDekodieren(fixture.data(), laenge, record.data(), anzahl);
    const std::string name = p.nachname + " " + p.vorname;
    std::fill(record.begin() + 46, record.begin() + 46 + 23, 0);
    std::copy(name.begin(), name.end(), record.begin() + 46);
    std::fill(record.begin() + 70, record.begin() + 80, 0);
    std::copy(p.id.begin(), p.id.end(), record.begin() + 70);
    std::string text;
    char paar[3];
    for (int i = 0; i < anzahl; ++i) {
        std::snprintf(paar, sizeof paar, "%02X", record[static_cast<std::size_t>(i)]);
        text += paar;
    }
    return text;
}

// PDIF texts: a length byte and the characters in code page 850; the id at 15, the name at 26,
// the first name at 52.
std::string Pdif(const Patient& p)
{
    std::string datei = TextOf((kFormatFixtures / "pdif/right.pdi").string());
    const auto text = [&](std::size_t offset, const std::string& t) {
        const std::string t850 = Als850(t);
        datei[offset] = static_cast<char>(t850.size());
        datei.replace(offset + 1, t850.size(), t850);
    };
    text(15, p.id);
    text(26, p.nachname);
    text(52, p.vorname);
    return datei;
}

// The fixture's patient name (PN, 14 bytes) and id (LO, 10 bytes), padded with blanks to their
// lengths; the texts as they stand (ISO 8859-1, which 1252 holds).
std::string Dicom(const Patient& p)
{
    std::string datei = TextOf((kFormatFixtures / "dicom/opv_threshold.dcm").string());
    std::string name = p.nachname + "^" + p.vorname;
    std::string id = p.id;
    name.resize(14, ' ');
    id.resize(10, ' ');
    datei.replace(datei.find("Testfall^Anna "), name.size(), name);
    datei.replace(datei.find("0000004711"), id.size(), id);
    return datei;
}

// One plug-in's pick-up for the receive folder set.
std::function<void()> OctoAbholung()
{
    auto geraet = std::make_shared<OctoPerimeter_klasse>();
    auto import = std::make_shared<OctoImport_klasse>(*geraet);
    return [geraet, import] { import->Abfragen(); };
}

std::function<void()> HfaAbholung()
{
    auto geraet = std::make_shared<HfaPerimeter_klasse>();
    geraet->Einstellungen().datumsFormat = 1031;
    auto import = std::make_shared<HfaImport_klasse>(*geraet);
    return [geraet, import] { import->Abfragen(); };
}

std::function<void()> PdifAbholung()
{
    auto perimeter = std::make_shared<PdifPerimeter_klasse>();
    return [perimeter] { perimeter->Abfragen(); };
}

// A kind of device file: its file, its pick-up, whether it comes over the serial link, and the
// name and id its exam holds.
struct Art {
    const char* name;
    std::string endung;
    std::function<std::string(const Patient&)> datei;
    std::function<std::function<void()>()> abholung;
    bool ueberLink;
    std::function<std::string(const Patient&)> patientenName;
    std::function<std::string(const Patient&)> id;
};

std::string KommaName(const Patient& p)
{
    return p.nachname + ", " + p.vorname;
}

std::string Id(const Patient& p)
{
    return p.id;
}

// The Octopus 1-2-3 conversion makes every character of a name above 127 a blank; the id
// keeps its letters.
std::string Geblankt(std::string text)
{
    for (char& c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            c = ' ';
    return text;
}

std::vector<Art> Arten()
{
    // The Octopus 101 record's texts come into the exam as the record holds them.
    const auto per850Name = [](const Patient& p) { return Als850(p.nachname) + ", " + Als850(p.vorname); };
    const auto per850Id = [](const Patient& p) { return Als850(p.id); };
    std::vector<Art> arten;
    for (const bool link : {false, true}) {
        arten.push_back({link ? "Octopus 1-2-3, serial link" : "Octopus 1-2-3", "OC1",
                         [](const Patient& p) { return AlsText(O123(p)); }, OctoAbholung, link,
                         [](const Patient& p) { return Geblankt(p.nachname) + ", " + Geblankt(p.vorname); },
                         Id});
        arten.push_back({link ? "Octopus 101, serial link" : "Octopus 101", "OC1",
                         [](const Patient& p) { return AlsText(Per(p)); }, OctoAbholung, link, per850Name,
                         per850Id});
        arten.push_back({link ? "Octopus 301, serial link" : "Octopus 301", "OC1",
                         [](const Patient& p) { return AlsText(O301(p)); }, OctoAbholung, link, KommaName,
                         Id});
    }
    // The HFA fields keep their width, filled with blanks.
    const auto hfaFeld = [](std::string text, std::size_t breite) {
        text.resize(breite, ' ');
        return text;
    };
    arten.push_back({"HFA", "hfa", Hfa, HfaAbholung, false,
                     [=](const Patient& p) { return hfaFeld(p.nachname + " " + p.vorname, 23); },
                     [=](const Patient& p) { return hfaFeld(p.id, 10); }});
    arten.push_back({"PDIF", "pdi", Pdif, PdifAbholung, false, KommaName, Id});
    arten.push_back({"DICOM", "dcm", Dicom, PdifAbholung, false,
                     [](const Patient& p) { return p.nachname + "," + p.vorname; }, Id});
    return arten;
}

class PatientLetters : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLanguageTexts({{28, "Interface"},
                          {31, "Please send the exam again."},
                          {35, "HFA import failed."},
                          {38, "Import failed."},
                          {44, "Import failed."},
                          {55001, "Open the report?"}});
        receive = testenv::FreshDir("letters-receive") + "/";
        EmpfangsVerzeichnisSetzen(receive);
        log = System_klasse::LogVerzeichnis();
        fs::create_directories(log);
        ImportSpurenLoeschen(log, {"OC1", "hfa", "pdi", "dcm"});
        ImportFehlerAnzahl() = 0;
        PdifFehlerAnzahl() = DicomFehlerAnzahl() = 0;
        testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    }
    void TearDown() override
    {
        EmpfangZuruecksetzen();
        ImportSpurenLoeschen(log, {"OC1", "hfa", "pdi", "dcm"});
    }

    // The device files as the Octopus perimeter sends them on COM1 in one reception, stored
    // by the link into the receive folder. Short line time-outs and a clock standing just before
    // a full second keep the wait for a next transmission short.
    void UeberLinkEmpfangen(const std::vector<std::string>& dateien)
    {
        std::string gesendet;
        for (const std::string& datei : dateien)
            gesendet += "\x05\x02" + datei + "\x04";
        platform::SetFixedLocalTime({2026, 3, 4, 10, 20, 30, 99});
        PtyPeer peer;
        ASSERT_TRUE(peer.Ok());
        ASSERT_EQ(ComZuordnen(peer.SlavePath(), "COM1"), 1);
        OctoPerimeter_klasse link;
        ASSERT_EQ(link.Oeffnen(1, 9600, 'E', 8, 1, 'H', 100, 1031), 0);
        auto senden = std::async(std::launch::async, [&] { return peer.Send(gesendet, 10000); });
        EXPECT_EQ(link.EmpfangenUndSpeichern(), 1);
        EXPECT_TRUE(senden.get());
        link.Schliessen();
        platform::ClearFixedLocalTime();
        ComZuordnungLoeschen(peer.SlavePath());
        QCoreApplication::processEvents();
    }

    std::string receive, log;
};

// A patient's name and id as an exam holds them.
using NameUndId = std::pair<std::string, std::string>;

NameUndId VomExam(GFRohdaten_klasse& exam)
{
    exam.FormatSetzen(2);
    return {exam.PatientDaten()->patientName, exam.PatientDaten()->patientId};
}
}  // namespace

TEST_F(PatientLetters, NamesAndIdsWithTheLettersOfEitherCodePageAreConvertedAndFiled)
{
    for (const Art& art : Arten()) {
        SCOPED_TRACE(art.name);
        fs::remove_all(receive);
        fs::create_directories(receive);
        fs::remove_all(log + "ErrorFiles");
        const std::string backup = testenv::ShortDir("letters-bk");  // fits the options field
        BackupSetzen(1, backup);
        EmpfangsStoerungenVergessen();

        std::vector<std::string> dateien;
        std::set<NameUndId> erwartet;
        for (const Patient& p : kPatienten) {
            dateien.push_back(art.datei(p));
            erwartet.insert({art.patientenName(p), art.id(p)});
        }
        if (art.ueberLink) {
            UeberLinkEmpfangen(dateien);
        } else {
            for (std::size_t i = 0; i < dateien.size(); ++i)
                std::ofstream(receive + std::to_string(i) + "." + art.endung, std::ios::binary) << dateien[i];
        }
        ASSERT_EQ(Names(receive, "." + art.endung).size(), dateien.size());
        art.abholung()();

        EXPECT_TRUE(Names(log + "ErrorFiles").empty()) << TextOf(log + "IMPORT-ERROR-REPORT.txt");
        EXPECT_TRUE(Names(receive, "." + art.endung).empty());
        const std::vector<std::string> exams = Names(receive, ".gftemp");
        ASSERT_EQ(exams.size(), dateien.size());
        std::set<NameUndId> erhalten;
        std::vector<std::string> kopien, stamm;
        Table_class bloecke;
        std::vector<std::unique_ptr<GFRohdaten_klasse>> halter;
        for (const std::string& name : exams) {
            // The backup copy is named from the patient's data as the exam file is.
            const std::string s = name.substr(0, name.size() - std::string(".gftemp").size());
            kopien.push_back(s + "." + art.endung);
            halter.push_back(std::make_unique<GFRohdaten_klasse>());
            GfRohdatFile_klasse datei;
            // The name as the disk has it (UTF-8) is a path of the program in code page 1252.
            std::string programmName;
            ASSERT_TRUE(platform::Utf8ToCp1252(name, programmName)) << name;
            ASSERT_EQ(datei.Lesen(*halter.back(), receive + programmName), 0);
            erhalten.insert(VomExam(*halter.back()));
            halter.back()->FormatSetzen(1);
            void* block = halter.back()->Kopf();
            bloecke.Add(static_cast<int32_t>(halter.size() - 1), block);
        }
        EXPECT_EQ(erhalten, erwartet);
        std::sort(kopien.begin(), kopien.end());
        EXPECT_EQ(Names(backup), kopien);

        // Filed into a database, whose files hold the texts in code page 850: the letters read
        // back as they came (the directory lists the name without its trailing blanks).
        phdtest::Datenbank db(testenv::FreshDir("letters-db"));
        ASSERT_EQ(db.phf.Neu(db.phfPfad, 0), 0);
        ASSERT_EQ(db.phd.Neu(db.phdPfad, 0, 0, 0), 0);
        EXPECT_GE(db.phf.RohdatenEinfuegen(bloecke, 1, 0, 0), 0);
        ASSERT_EQ(db.phf.RecordAnzahl(), static_cast<int>(dateien.size()));
        Table_class auswahl, gelesen;
        void* markiert = reinterpret_cast<void*>(intptr_t{-1});
        for (int i = 0; i < db.phf.RecordAnzahl(); ++i)
            auswahl.Add(i, markiert);
        ASSERT_EQ(db.phf.RohdatenLesen(auswahl, &gelesen, nullptr), 0);
        std::set<NameUndId> zurueck;
        std::set<std::string> gelistet, listeErwartet;
        for (int i = 0; i < db.phf.RecordAnzahl(); ++i) {
            ASSERT_NE(gelesen.GetAt(i), nullptr);
            GFRohdaten_klasse exam(*static_cast<const GFRohBlock*>(gelesen.GetAt(i)));
            GFRohdaten_klasse::SpeicherVerwalter().Free(gelesen.GetAt(i));
            zurueck.insert(VomExam(exam));
            ASSERT_EQ(db.phd.EintragLesen(i), 0);
            gelistet.insert(db.phd.Eintrag().Name);
        }
        for (const NameUndId& e : erwartet) {
            String_class name = e.first;
            listeErwartet.insert(name.Trim());
        }
        // The Octopus 101 record's texts stand in the exam as the record holds them, in code
        // page 850, which the database does not convert back.
        if (std::string(art.name).find("101") == std::string::npos) {
            EXPECT_EQ(zurueck, erwartet);
            EXPECT_EQ(gelistet, listeErwartet);
        }
        BackupSetzen(0, "");
        fs::remove_all(backup);
    }
}

// Every complete exam of the receivers' fixtures goes in: an exam without points, points beyond
// the 90 degrees the displays draw and the codes of each format are no damage.
TEST_F(PatientLetters, EveryValidExamOfTheFixturesIsFiled)
{
    const fs::path formate = kFormatFixtures;
    const struct {
        fs::path datei;
        std::function<std::function<void()>()> abholung;
    } faelle[] = {
        {"", OctoAbholung},  // an Octopus 1-2-3 exam without points
        {formate / "o123_left_g1.OC1", OctoAbholung},
        {formate / "o123_count101.OC1", OctoAbholung},
        {formate / "o123_count102.OC1", OctoAbholung},
        {formate / "o123_count500.OC1", OctoAbholung},
        {formate / "o301_311_both.OC1", OctoAbholung},
        {formate / "o301_count101.OC1", OctoAbholung},
        {formate / "o301_count102.OC1", OctoAbholung},
        {formate / "per_octo101_g2.OC1", OctoAbholung},
        {formate / "per_count150.OC1", OctoAbholung},
        {formate / "per_count151.OC1", OctoAbholung},
        {formate / "pdif/right.pdi", PdifAbholung},
        {formate / "pdif/left_fast.pdi", PdifAbholung},
        {formate / "pdif/long_texts.pdi", PdifAbholung},
        {formate / "pdif/end_marker.pdi", PdifAbholung},
        {formate / "pdif/both_codes.pdi", PdifAbholung},
        {formate / "dicom/opv_threshold.dcm", PdifAbholung},
        {formate / "dicom/opv_threshold_undefined.dcm", PdifAbholung},
        {formate / "dicom/opv_76.dcm", PdifAbholung},
        {formate / "dicom/opv_400.dcm", PdifAbholung},
        {formate / "dicom/opv_both_eyes.dcm", PdifAbholung},
        {formate / "dicom/opv_screening.dcm", PdifAbholung},
        {formate / "dicom/opv_values.dcm", PdifAbholung},
        {formate / "dicom/opv_left_no_refraction.dcm", PdifAbholung},
        {formate / "dicom/opv_model_octopus_like.dcm", PdifAbholung},
        {formate / "dicom/opv_hostile_id.dcm", PdifAbholung},
        {fs::path(kHfaFixtures) / "hfa_1031_right.hfa", HfaAbholung},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.datei.filename().string());
        fs::remove_all(receive);
        fs::create_directories(receive);
        fs::remove_all(log + "ErrorFiles");
        if (f.datei.empty())
            octodatei::Write(receive + "none.OC1", octodatei::O123(0));
        else
            fs::copy_file(f.datei, receive + f.datei.filename().string());
        f.abholung()();
        EXPECT_EQ(Names(receive, ".gftemp").size(), 1u) << TextOf(log + "IMPORT-ERROR-REPORT.txt");
        EXPECT_TRUE(Names(log + "ErrorFiles").empty());
    }
}

// Only control characters make a name or id damaged, in every code page a record comes in: a
// letter beyond 1252 in the 16-bit texts of an Octopus 301 (č) comes in as '?', never as the
// control character its low byte would be.
TEST_F(PatientLetters, OnlyControlCharactersMakeANameOrIdDamaged)
{
    const Patient gut{"Novak", "Eva", "A-17"};
    const struct {
        const char* name;
        Bytes datei;
        const char* erwarteterName;  // null: a damaged file
    } faelle[] = {
        {"301, a name with U+010D",
         OctoGeflickt(O301(gut), kKopf + 72, std::string("N\0o\0v\0\xE1\0\x0D\x01k\0", 12)),
         "Nov\xE1?k, Eva"},
        {"301, a control character in the id",
         OctoGeflickt(O301(gut), kKopf + 152, std::string("A\0\x07\0", 4)), nullptr},
        {"101, a control character in the name", OctoGeflickt(Per(gut), kPer + 11, "No\x01"), nullptr},
        {"1-2-3, a control character in the id", OctoGeflickt(O123(gut), kKopf + 39, "A\x1B"), nullptr},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        fs::remove_all(receive);
        fs::create_directories(receive);
        fs::remove_all(log + "ErrorFiles");
        EmpfangsStoerungenVergessen();
        testenv::Dialogs().ClearAnswers();
        if (!f.erwarteterName)
            testenv::Dialogs().Answer(kDialogNo);  // the report is not opened
        octodatei::Write(receive + "a.OC1", f.datei);
        OctoAbholung()();
        const std::vector<std::string> exams = Names(receive, ".gftemp");
        if (!f.erwarteterName) {
            EXPECT_TRUE(exams.empty());
            EXPECT_EQ(Names(log + "ErrorFiles").size(), 1u);
            EXPECT_NE(TextOf(log + "IMPORT-ERROR-REPORT.txt").find("not readable"), std::string::npos);
            continue;
        }
        ASSERT_EQ(exams.size(), 1u);
        GFRohdaten_klasse exam;
        GfRohdatFile_klasse datei;
        ASSERT_EQ(datei.Lesen(exam, receive + exams[0]), 0);
        EXPECT_EQ(VomExam(exam).first, f.erwarteterName);
    }
}
