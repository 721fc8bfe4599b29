// One exam on every road out of a linked database: the GDT result file written as it is filed,
// the message file, the result file of "send all" and the CSV row of the stored exam report the
// same indices and reliability, those of the exam as the database keeps it.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "database/TxtFile.h"
#include "formats/ExchangeOptions.h"
#include "formats/GdtFile.h"
#include "formats/MessageFile.h"
#include "tests/database/DatabaseFixture.h"

namespace {

// What the link's send handler wrote: per exam a GDT result file and a message file.
struct Gesendet {
    std::string ordner;
    std::vector<std::string> gdt, msg;
    PatientenAnfrage anfrage;
};
Gesendet* gGesendet = nullptr;

std::string Inhalt(const std::string& pfad)
{
    std::ifstream in(pfad, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

int Senden(void* sender)
{
    auto* db = static_cast<VelmorinDatenbank_klasse*>(sender);
    Table_class::Pos pos = db->SendeTabelle.GetStartPosition();
    while (pos) {
        int32_t schluessel = 0;
        void* wert = nullptr;
        db->SendeTabelle.GetNextAssoc(pos, schluessel, wert);
        const std::string n = std::to_string(gGesendet->gdt.size());
        GDT_File_klasse gdt;
        gdt.NameSetzen(gGesendet->ordner + "/r" + n + ".gdt");
        gdt.ZumSchreibenOeffnen(1252);
        gdt.Schreiben(GFRohdaten_klasse(*static_cast<const GFRohBlock*>(wert)), gGesendet->anfrage);
        gdt.Schliessen();
        gGesendet->gdt.push_back(Inhalt(gGesendet->ordner + "/r" + n + ".gdt"));
        MSG_File_klasse msg;
        msg.NameSetzen(gGesendet->ordner + "/m" + n + ".mes");
        msg.Neu();
        msg.Erstellen(GFRohdaten_klasse(*static_cast<const GFRohBlock*>(wert)), &gGesendet->anfrage,
                      "db.phf");
        msg.Schliessen();
        gGesendet->msg.push_back(Inhalt(gGesendet->ordner + "/m" + n + ".mes"));
    }
    return 1;
}

// The first match of the pattern's groups in the text, joined by "|".
std::string Werte(const std::string& text, const std::regex& muster)
{
    std::smatch m;
    if (!std::regex_search(text, m, muster))
        return "no match in: " + text;
    std::string werte;
    for (std::size_t i = 1; i < m.size(); ++i)
        werte += (i > 1 ? "|" : "") + m[i].str();
    return werte;
}

}  // namespace

TEST(ExamAgreement, ResultFileMessageFileAndCsvRowOfOneExamAgree)
{
    OptionsRecord optionen;
    optionen.SetAdditionalLinesOn(1);
    AustauschOptionenSetzen(&optionen);
    Gesendet gesendet;
    gesendet.ordner = testenv::FreshDir("agree-out");
    gesendet.anfrage.Name = "Huber";
    gesendet.anfrage.Vorname = "Anna";
    gesendet.anfrage.PatientenNummer = "123";
    dbtest::DatumSetzen(gesendet.anfrage.Geburtsdatum, 15, 3, 1945);
    gGesendet = &gesendet;

    dbtest::OffeneDatenbank d("agree");
    d.db.LinkmodusPatientSetzen("Huber, Anna", gesendet.anfrage.Geburtsdatum, "123", 0,
                                HandlerLink_class(&Senden), HandlerLink_class());

    // A right-eye 24-2 exam on an HFA with the standard stimulus (so it has normal values) and
    // catch trials, as a receiver delivers it.
    GFRohdaten_klasse exam;
    exam.FormatSetzen(0);
    exam.FormatSetzen(2);
    exam.PatientDaten()->patientName = "Huber, Anna";
    dbtest::DatumSetzen(exam.PatientDaten()->birthDate, 15, 3, 1945);
    GFUntersuchungsTeil_klasse& u = *exam.UntersuchungDaten();
    u.eye = 2;
    u.instrumentType = 0;
    u.program.Code = 5;
    u.program.Text = "24-2";
    dbtest::DatumSetzen(u.examDate, 3, 5, 2020);
    GFParameterTeil_klasse& p = *exam.Parameter();
    p.stimulusSize = 3;
    p.stimulusColour = 15;
    p.stimulusDuration = 200;
    p.backgroundLuminance = 31.5f;
    GFErgebnisTeil_klasse& e = *exam.Ergebnisse();
    e.fixationLosses.Anzahl = 1;
    e.fixationLosses.Gesamt = 15;
    e.falsePositives.Gesamt = 24;
    e.falseNegatives.Anzahl = 1;
    e.falseNegatives.Gesamt = 14;
    *exam.PunktAnzahl() = 54;
    for (int16_t i = 0; i < 54; ++i) {
        *exam.PunktLage(i) = {static_cast<int16_t>((i % 9 - 4) * 6 * 256 + 768),
                              static_cast<int16_t>((i / 9 - 3) * 6 * 256 + 768)};
        *exam.PunktErgebnis(i) = {static_cast<int16_t>(20 + i % 12), 105, 105, 30.0f};
    }
    exam.FormatSetzen(1);
    Table_class tabelle;
    void* block = exam.Kopf();
    tabelle.Add(0, block);
    ASSERT_GE(d.db.RohdatenEinfuegen(&tabelle, 1, 0, 1), 1);
    ASSERT_EQ(gesendet.gdt.size(), 1u);
    d.db.AlleDatenSenden();
    ASSERT_EQ(gesendet.gdt.size(), 2u);

    GFRohdaten_klasse gespeichert;
    ASSERT_EQ(d.db.RohdatenNachIndexLesen(0, gespeichert), 1);
    const std::string csv = TXT_File_klasse::UntersuchungsZeile(gespeichert, 0);

#define VELMORIN_INDIZES "N: (\\d+) / MD: (-?[0-9.]+) dB / PSD: ([0-9.]+) dB"
#define VELMORIN_ZUVERLAESSIGKEIT "MALFIX (\\d+)% / FPOS (\\d+)% / FNEG (\\d+)%\r"
    const std::regex gdtIndizes("6227INDICES: " VELMORIN_INDIZES);
    const std::regex msgIndizes("/Indices: " VELMORIN_INDIZES);
    const std::regex gdtZuverlaessigkeit("6227RELIABILITY: " VELMORIN_ZUVERLAESSIGKEIT);
    const std::regex msgZuverlaessigkeit("/Reliability: " VELMORIN_ZUVERLAESSIGKEIT);
#undef VELMORIN_INDIZES
#undef VELMORIN_ZUVERLAESSIGKEIT
    const std::string csvIndizes = Werte(csv, std::regex("HFA1 24-2 ; (\\d+) ; (-?[0-9.]+) ; ([0-9.]+) ; "));
    const std::string csvZuverlaessigkeit =
        Werte(csv, std::regex("HFA1 24-2 ; [^;]+;[^;]+;[^;]+; (\\d+) ; (\\d+) ; (\\d+) ;"));
    // The exam has indices at all (normal values were found).
    EXPECT_EQ(csvIndizes.substr(0, 3), "52|") << csv;
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(Werte(gesendet.gdt[i], gdtIndizes), csvIndizes) << i;
        EXPECT_EQ(Werte(gesendet.msg[i], msgIndizes), csvIndizes) << i;
        EXPECT_EQ(Werte(gesendet.gdt[i], gdtZuverlaessigkeit), csvZuverlaessigkeit) << i;
        EXPECT_EQ(Werte(gesendet.msg[i], msgZuverlaessigkeit), csvZuverlaessigkeit) << i;
    }
    gGesendet = nullptr;
    AustauschOptionenSetzen(nullptr);
}
