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
//
// Filing: every page of every report names its patient (name and birth date) and the eye of
// each exam on it (the values page of the single report and the trend's second page once named
// no one; the series values listed six exams a page without their eyes). What the surfaces drew
// is checked where it was drawn: no text in letters below 7 points (the right/left report's
// series values once stood at about 5.5), no mark of a printed map over another (the blind-spot
// marker once lay over a value and a cross of a series page's small map), and the exam lines
// of the right/left header broken only between their items ("Stim: III White (200ms)" once
// broke after "III").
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
#include "visualfield/TextFormat.h"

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

// The text of each page of a document, white space joined to one blank.
std::vector<QString> SeitenTexte(const std::string& pdf, int seiten)
{
    std::vector<QString> texte;
    for (int s = 1; s <= seiten; ++s) {
        const QString n = QString::number(s);
        texte.push_back(Programm("pdftotext", {"-f", n, "-l", n, platform::QtPath(pdf), "-"}).simplified());
    }
    return texte;
}

// Every page names the patient and, for each exam on it (one exam a date-and-time line of the
// series' short exam data, at least one on every page), an eye.
void PatientUndAugen(const std::string& pdf, const QString& name, const QString& geburt, const char* bericht)
{
    const int seiten = PdfDruck::SeitenZahl(pdf);
    ASSERT_GT(seiten, 0) << bericht;
    static const QRegularExpression kStempel("\\b\\d\\d[-./]\\d\\d[-./]\\d{4} / \\d\\d:\\d\\d\\b");
    QStringList augen;
    for (int id : {543, 544, 545, 546}) {
        String_class t;
        t.LoadText(id);
        augen << QRegularExpression::escape(QString::fromLatin1(t.c_str()));
    }
    for (int auge : {1, 2}) {
        String_class t;
        t.SetEyeText(auge, 0, 1, 0);
        augen << QRegularExpression::escape(QString::fromLatin1(t.c_str()));
    }
    const QRegularExpression augenMuster("\\b(" + augen.join('|') + ")\\b");
    const std::vector<QString> texte = SeitenTexte(pdf, seiten);
    for (int s = 0; s < seiten; ++s) {
        const QString& text = texte[s];
        SCOPED_TRACE(std::string(bericht) + ", page " + std::to_string(s + 1) + ": " + text.toStdString());
        EXPECT_TRUE(text.contains(name));
        EXPECT_TRUE(text.contains(geburt)) << geburt.toStdString();
        const int exams = std::max<int>(1, static_cast<int>(text.count(kStempel)));
        EXPECT_GE(static_cast<int>(text.count(augenMuster)), exams);
    }
}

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
    const int kleinVorher = VirtuelleFlaeche_klasse::SeitenTextZuKlein.load();
    const int ueberdecktVorher = VirtuelleFlaeche_klasse::SeitenZeichenUeberdeckt.load();
    for (const char* sprache : {"en", "de"}) {
        SCOPED_TRACE(sprache);
        Sprache(sprache);
        for (const char* name : {"Andersen, Maja", "Berglund, Tomas"}) {
            SCOPED_TRACE(name);
            auto rechts = Exams(name, 2), links = Exams(name, 1);
            ASSERT_FALSE(rechts.empty());
            ASSERT_FALSE(links.empty());
            rechts.back().FormatSetzen(2);
            const QString geburt = QString::fromLatin1(
                textformat::Datum(rechts.back().PatientDaten()->birthDate, 4, 1, 0).c_str());
            rechts.back().FormatSetzen(1);
            const auto pruefen = [&](const std::string& pdf, const char* bericht) {
                PatientUndAugen(pdf, QString::fromLatin1(name), geburt, bericht);
                return pdf;
            };
            std::vector<const GFRohBlock*> serie;
            for (auto& e : rechts)
                serie.push_back(e.Kopf());
            {
                EinzelFenster_klasse w;
                Anzeigen(w, {rechts.back().Kopf()});
                EXPECT_GE(
                    Seiten(pruefen(Drucken([&] { return w.Print(0); }, kDruckSchluessel[0], 7), "single")),
                    3);
            }
            {
                RechtsLinksFenster_klasse w;
                Anzeigen(w, {rechts.back().Kopf(), links.back().Kopf()});
                const std::string pdf =
                    pruefen(Drucken([&] { return w.Print(); }, kDruckSchluessel[1], 15), "right/left");
                EXPECT_GE(Seiten(pdf), 3);
                // The first page names both eyes' reliability figures with their counts.
                QString text = Programm("pdftotext", {"-f", "1", "-l", "1", platform::QtPath(pdf), "-"});
                // Each item of the exam lines whole on one printed line: the stimulus and each
                // reliability figure with its count.
                const QStringList zeilen = text.split('\n');
                const auto ganzeZeilen = [&](const QString& muster) {
                    return zeilen.filter(QRegularExpression(muster)).size();
                };
                EXPECT_EQ(ganzeZeilen("Stim: [IV]+ \\S+ \\([0-9]+ms\\)"), 2) << text.toStdString();
                for (const int id : {32985, 32986, 32987}) {
                    String_class name;
                    name.LoadText(id);
                    EXPECT_EQ(ganzeZeilen(QRegularExpression::escape(QString::fromLatin1(name.c_str())) +
                                          " [0-9]+% \\([0-9]+/[0-9]+\\)"),
                              2)
                        << id << "\n"
                        << text.toStdString();
                }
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
            // The series of each eye (the left one holds the blind spot beside a value of -29).
            std::vector<const GFRohBlock*> linksSerie;
            for (auto& e : links)
                linksSerie.push_back(e.Kopf());
            for (const auto* augenSerie : {&serie, &linksSerie}) {
                SerieFenster_klasse w;
                Anzeigen(w, *augenSerie);
                EXPECT_GE(
                    Seiten(pruefen(Drucken([&] { return w.Print(); }, kDruckSchluessel[2], 31), "series")),
                    3);
            }
            {
                TrendFenster_klasse w;
                Anzeigen(w, serie);
                EXPECT_GE(
                    Seiten(pruefen(Drucken([&] { return w.Print(); }, kDruckSchluessel[3], 1), "trend")), 2);
            }
        }
    }
    EXPECT_EQ(VirtuelleFlaeche_klasse::SeitenTextUeberstand.load() - vorher, 0);
    EXPECT_EQ(VirtuelleFlaeche_klasse::SeitenTextZuKlein.load() - kleinVorher, 0);
    EXPECT_EQ(VirtuelleFlaeche_klasse::SeitenZeichenUeberdeckt.load() - ueberdecktVorher, 0);
}

}  // namespace
