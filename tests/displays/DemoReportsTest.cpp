// The demo database's reports as a clinician reads them: a page shows what the screen shows.
//
// Values: every map a report prints (absolute and deviation values, grey scale, probability
// symbols) carries the same points with the same values as the screen's picture of that map,
// whatever choice the window shows when the print is asked for (a six-picture choice once made
// the printed absolute values leave out the two points at the blind spot).
//
// Texts: every text object of every report of the demo (each kind, each variant, both
// languages) stands whole within its area on paper: the right/left header with each eye's
// program, strategy, fixation target and reliability figures, the German footer
// "Velmorin Gesichtsfeld-Untersuchungsverwaltung" (once cut to "Velmorin"). The surfaces count
// the printed text objects that do not fit even at the smallest legible size.
#include <gtest/gtest.h>

#include <filesystem>

#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "displays/base/PictureWindow.h"
#include "displays/base/ProgramPalette.h"
#include "displays/printing/PrintRequest.h"
#include "displays/rightleft/RightLeftWindow.h"
#include "displays/series/SeriesWindow.h"
#include "displays/single/SingleWindow.h"
#include "displays/trend/TrendWindow.h"
#include "drawing/Surface.h"
#include "tests/displays/PdfPrinting.h"
#include "visualfield/RawExam.h"

namespace fs = std::filesystem;

namespace {

using namespace anzeigetest;

struct DemoReports : PdfDruck {
    void SetUp() override
    {
        PdfDruck::SetUp();
        Einrichten(150);
        const std::string o = testenv::FreshDir("demo");
        fs::copy_file(VELMORIN_DEMO_DATABASE, o + "/Demo.phf");
        fs::copy_file(fs::path(VELMORIN_DEMO_DATABASE).replace_extension(".phd"), o + "/Demo.phd");
        nurLesen = Laufmodi::Programm().NurLesen;
        Laufmodi::Programm().NurLesen = 1;
        ASSERT_EQ(db.Oeffnen(o + "/Demo.phf"), 1);
    }
    void TearDown() override
    {
        db.Schliessen();
        Laufmodi::Programm().NurLesen = nurLesen;
        PdfDruck::TearDown();
    }
    // The patient's exams of one eye (0 both), oldest first.
    std::vector<GFRohdaten_klasse> Exams(const std::string& name, int eye)
    {
        std::vector<GFRohdaten_klasse> v;
        for (int i = 0; i < db.EintragAnzahl(); ++i) {
            GFRohdaten_klasse exam;
            EXPECT_EQ(db.RohdatenNachIndexLesen(i, exam), 1);
            exam.FormatSetzen(2);
            const GFUntersuchungsTeil_klasse& u = *exam.UntersuchungDaten();
            if (exam.PatientDaten()->patientName == name.c_str() && (eye == 0 || u.eye == eye)) {
                exam.FormatSetzen(1);
                v.push_back(exam);
            }
        }
        return v;
    }
    // The document of a print with the stored choice `wahl` (bit n: the (n+1)-th report).
    template <class F>
    std::string Drucken(F&& drucken, const char* schluessel, uint8_t wahl)
    {
        uint8_t bytes[4] = {wahl, 0, 0, 0};
        RegistryValueWrite(HKEY_CURRENT_USER, schluessel, "Print options", "", bytes, 4);
        testenv::Dialogs().Answer(1);
        drucken();
        return Dokument();
    }
    VelmorinDatenbank_klasse db;
    int nurLesen = 0;
};

// The points of a picture: position and value sets, in the picture's order.
std::vector<std::string> Punkte(VirtuelleFlaeche_klasse& f)
{
    std::vector<std::string> punkte;
    BildDaten& bild = f.Bild();
    for (int i = 0; i < *bild.Punktanzahl(); ++i) {
        const BildPunkt& p = *bild.PlotEintrag(int16_t(i));
        punkte.push_back("(" + std::to_string(p.X / 256.0) + ", " + std::to_string(p.Y / 256.0) + ") " +
                         std::to_string(p.Werte[0]) + " " + std::to_string(p.Werte[1]) + " abs " +
                         std::to_string(p.Absolutdefekt));
    }
    return punkte;
}

// The maps of the single reports with the choice whose screen shows each.
struct Karte {
    const char* name;
    int typ;
    int auswahl;
};
const Karte kKarten[] = {
    {"NUMABS", 1, 50000}, {"NUMREL", 2, 50001}, {"GREYREL", 14, 50001}, {"PROBREL", 24, 50028}};
const int kAuswahlen[] = {50000, 50001, 50004, 50005, 50007, 50020, 50028, 50030, 50031, 50032};

TEST_F(DemoReports, EveryPrintedMapOfTheSingleReportShowsTheScreensValues)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 0);
    int verglichen = 0;
    for (int i = 0; i < db.EintragAnzahl(); ++i) {
        GFRohdaten_klasse exam;
        ASSERT_EQ(db.RohdatenNachIndexLesen(i, exam), 1);
        exam.FormatSetzen(1);
        EinzelFenster_klasse w;
        Anzeigen(w, {exam.Kopf()});
        for (const Karte& k : kKarten) {
            SCOPED_TRACE(std::string(k.name) + ", exam " + std::to_string(i));
            w.AusgabeObjekteListeAktualisieren(k.auswahl);
            VirtuelleFlaeche_klasse* schirm = nullptr;
            for (BildFenster_klasse* b : w.BildFensterListe())
                if (b->isVisible() && b->Flaeche() && b->Flaeche()->ObjektTyp == k.typ)
                    schirm = b->Flaeche();
            ASSERT_NE(schirm, nullptr);
            const std::vector<std::string> gezeigt = Punkte(*schirm);
            // The page computed as the printer does, with the window at each of its choices.
            for (int auswahl : kAuswahlen) {
                w.AusgabeObjekteListeAktualisieren(auswahl);
                VirtuelleFlaeche_klasse seite(*AktuellerDrucker, ProgrammPalette(), 4);
                seite.AusgabeMedium = 2;
                w.BildObjektBerechnen(&seite, k.typ);
                const std::vector<std::string> gedruckt = Punkte(seite);
                EXPECT_EQ(gedruckt.size(), gezeigt.size()) << "printed while the window shows " << auswahl;
                for (std::size_t j = 0; j < std::min(gedruckt.size(), gezeigt.size()); ++j)
                    if (gedruckt[j] != gezeigt[j]) {
                        ADD_FAILURE() << "printed while the window shows " << auswahl << ": " << gedruckt[j]
                                      << ", on screen " << gezeigt[j];
                        break;
                    }
                ++verglichen;
            }
        }
    }
    EXPECT_GE(verglichen, 30 * 4 * 10);
}

TEST_F(DemoReports, EveryPrintedTextStandsWholeInItsAreaInBothLanguages)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 0);
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 33151);
    const int vorher = VirtuelleFlaeche_klasse::SeitenTextUeberstand.load();
    for (const char* sprache : {"en", "de"}) {
        SCOPED_TRACE(sprache);
        Sprache(sprache);
        for (const char* name : {"Andersen, Maja", "Berglund, Tomas"}) {
            SCOPED_TRACE(name);
            auto rechts = Exams(name, 2), links = Exams(name, 1);
            ASSERT_FALSE(rechts.empty());
            ASSERT_FALSE(links.empty());
            std::vector<const GFRohBlock*> serie;
            for (auto& e : rechts)
                serie.push_back(e.Kopf());
            {
                EinzelFenster_klasse w;
                Anzeigen(w, {rechts.back().Kopf()});
                EXPECT_GE(Seiten(Drucken([&] { return w.Print(0); }, kDruckSchluessel[0], 7)), 3);
            }
            {
                RechtsLinksFenster_klasse w;
                Anzeigen(w, {rechts.back().Kopf(), links.back().Kopf()});
                const std::string pdf = Drucken([&] { return w.Print(); }, kDruckSchluessel[1], 15);
                EXPECT_GE(Seiten(pdf), 3);
                // The first page names both eyes' reliability figures with their counts.
                QString text = Programm("pdftotext", {"-f", "1", "-l", "1", platform::QtPath(pdf), "-"});
                text.remove(QRegularExpression("\\s"));
                for (const int id : {32985, 32986, 32987}) {
                    String_class name;
                    name.LoadText(id);
                    const QString muster =
                        QRegularExpression::escape(QString::fromLatin1(name.c_str()).remove(' ')) +
                        "[0-9]+%\\([0-9]+/[0-9]+\\)";
                    EXPECT_EQ(text.count(QRegularExpression(muster)), 2) << id << "\n" << text.toStdString();
                }
            }
            {
                SerieFenster_klasse w;
                Anzeigen(w, serie);
                EXPECT_GE(Seiten(Drucken([&] { return w.Print(); }, kDruckSchluessel[2], 31)), 3);
            }
            {
                TrendFenster_klasse w;
                Anzeigen(w, serie);
                EXPECT_GE(Seiten(Drucken([&] { return w.Print(); }, kDruckSchluessel[3], 1)), 2);
            }
        }
    }
    EXPECT_EQ(VirtuelleFlaeche_klasse::SeitenTextUeberstand.load() - vorher, 0);
}

}  // namespace
