// The right/left display window driven the way its control drives it: a pair handed over,
// shown and updated; its layouts, the exam each picture takes, the forced start choice, the
// two-eye views (compared with frozen window grabs), a missing eye, fields without a common
// point and exams of two days.
//
// The grabs (the picture area, 660 x 440, of the window at the form's design size 660 x 476;
// Liberation Sans without antialiasing, the English bundle) were checked by eye when they were
// made: two pictures side by side, each "30°" above the field, the eye label "LE+RE" of a
// two-eye object and the object's caption at the lower left:
//   - rl-congruence: left picture the grey map of the common points in the difference
//     patterns: the two arcuate defects (left eye nasal on the left, right eye nasal on the
//     right) striped where only one eye has them; right picture the signed differences (right
//     eye minus left eye) as numbers, +12..+15 under the left eye's defect and -12..-15 under
//     the right eye's, the other points 0 or +-1;
//   - rl-congruence-mirror: the left eye mirrored onto the right one: both defects lie on the
//     right side and agree (dark area), every difference is 0;
//   - rl-binocular: the grey map of the better eye per point, nearly all green since the two
//     defects do not overlap; right picture the same values as numbers ("o" for small
//     deviations, the positive ones at the upper edge in yellow).
// rl-binocular, rl-congruence and rl-congruence-mirror made again (old against new: only the
// caption moved) when the two-eye caption "LE+RE" came to shrink clear of the field's circle:
// it now stands smaller at the upper right, its lower edge outside the 30-degree circle.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <memory>
#include <vector>

#include "core/Options.h"
#include "core/OptionsRecord.h"
#include "displays/base/PictureWindow.h"
#include "displays/rightleft/RightLeftPair.h"
#include "displays/rightleft/RightLeftWindow.h"
#include "drawing/Surface.h"
#include "platform/ByteOrder.h"
#include "tests/displays/DisplayHost.h"
#include "tests/displays/ExamFixture.h"
#include "tests/support/TestEnv.h"
#include "ui/Bars.h"
#include "ui/Controls.h"
#include "visualfield/Instrument.h"
#include "visualfield/RawExam.h"

namespace {

using anzeigetest::ExamArt;

// One exam of the pair in the cell of the series raster (even: left column, odd: right column),
// with the standard stimulus of its instrument, so that it has normal values.
std::unique_ptr<GFRohBlock> Auge(int eye, int zelle, ExamArt art = {})
{
    art.eye = eye;
    GFRohdaten_klasse roh(*anzeigetest::Exam(art));
    roh.FormatSetzen(2);
    GFParameterTeil_klasse& parameter = *roh.Parameter();
    parameter.backgroundLuminance = StandardHintergrundLeuchtdichte(art.instrumentType);
    parameter.backgroundColour = StandardHintergrundFarbe(art.instrumentType);
    parameter.stimulusSize = StandardStimulusGroesse(art.instrumentType);
    parameter.stimulusColour = StandardStimulusFarbe(art.instrumentType);
    parameter.stimulusDuration = 0.2f;
    roh.FormatSetzen(1);
    auto block = std::make_unique<GFRohBlock>(*roh.Kopf());
    platform::SchreibI32(block->data(), rohblock::kRecordNumber, zelle);
    return block;
}

// The same exam with every point moved one degree and a half along x: no place in common.
std::unique_ptr<GFRohBlock> Verschoben(const GFRohBlock& block)
{
    GFRohdaten_klasse roh(block);
    roh.FormatSetzen(2);
    for (int16_t i = 0; i < *roh.PunktAnzahl(); ++i)
        roh.PunktLage(i)->x = static_cast<int16_t>(roh.PunktLage(i)->x + 384);
    roh.FormatSetzen(1);
    return std::make_unique<GFRohBlock>(*roh.Kopf());
}

void StartWahlSetzen(int wahl)
{
    Optionen_klasse optionen;
    optionen.Einlesen();
    optionen.Daten.SetInt32At(OptionsRecord::Offset::FavouriteLeftRight, wahl);
    optionen.Setzen();
}

struct RightLeftWindowTest : anzeigetest::DisplayEnvironment {
    void SetUp() override
    {
        DisplayEnvironment::SetUp();
        StartWahlSetzen(50005);
    }

    // Creates the window as the control does and hands the pair over.
    RechtsLinksFenster_klasse& Oeffnen(const std::vector<const GFRohBlock*>& records)
    {
        fenster = std::make_unique<RechtsLinksFenster_klasse>();
        Anzeigen(*fenster, records);
        return *fenster;
    }

    VirtuelleFlaeche_klasse* Flaeche(int32_t schluessel)
    {
        AusgabeObjekt* objekt = fenster->AusgabeObjektHolen(schluessel);
        return objekt && objekt->bild ? objekt->bild->Flaeche() : nullptr;
    }

    int ControlId(int32_t schluessel)
    {
        AusgabeObjekt* objekt = fenster->AusgabeObjektHolen(schluessel);
        return objekt && objekt->bild ? objekt->bild->ControlId() : 0;
    }

    std::unique_ptr<RechtsLinksFenster_klasse> fenster;
};

TEST_F(RightLeftWindowTest, ASameDayPairShowsEachEyeInItsPicture)
{
    // The right eye handed over first: the pictures still go by the cells, not the positions.
    auto rechts = Auge(2, 1);
    auto links = Auge(1, 0);
    RechtsLinksFenster_klasse& w = Oeffnen({rechts.get(), links.get()});

    // New data without a test-type-3 flag shows the absolute grey maps, whatever the start
    // choice says, and remembers that it replaced it.
    EXPECT_EQ(w.AktuellesAusgabeObjekt, 50006);
    EXPECT_EQ(w.TypErzwungen, 1);
    EXPECT_EQ(w.Darstellungsvariante, RechtsLinksFenster_klasse::kZweiBilder);
    ASSERT_EQ(w.AusgabeObjekteListe.GetCount(), 2);
    EXPECT_EQ(ControlId(0), 204);
    EXPECT_EQ(ControlId(1), 201);
    ASSERT_TRUE(Flaeche(0) && Flaeche(1));
    EXPECT_EQ(Flaeche(0)->ObjektNummer, 1);  // the left eye, handed over second
    EXPECT_EQ(Flaeche(1)->ObjektNummer, 0);
    for (int32_t k : {0, 1}) {
        VirtuelleFlaeche_klasse& s = *Flaeche(k);
        EXPECT_EQ(*s.Bild().BerechnetFlag(), 1) << k;
        EXPECT_EQ(s.ObjektTyp, 13) << k;
        EXPECT_EQ(s.ZeichenArt, 2) << k;
        EXPECT_EQ(s.DatumZeigen, 0) << k;
        EXPECT_EQ(s.MassStabAktuell, w.MassStab) << k;
    }
    EXPECT_EQ(*Flaeche(0)->Bild().Auge(), 1);
    EXPECT_EQ(*Flaeche(1)->Bild().Auge(), 2);
    EXPECT_GT(w.MassStab, 0);

    // The same choice again without new data does nothing.
    EXPECT_EQ(w.AusgabeObjekteListeAktualisieren(50006), 0);
    EXPECT_EQ(w.AktuellesAusgabeObjekt, 50006);
}

// The picture windows' right-click menu offers only choices the window carries out: each one
// enabled for a pair of two eyes becomes the window's choice.
TEST_F(RightLeftWindowTest, EveryChoiceOfTheRightClickMenuIsCarriedOut)
{
    auto rechts = Auge(2, 1);
    auto links = Auge(1, 0);
    RechtsLinksFenster_klasse& w = Oeffnen({rechts.get(), links.get()});
    QMenu* menu = w.PopupMenu();
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    std::vector<int> angeboten;
    for (QAction* action : menu->actions())
        if (action->isEnabled() && !action->isSeparator())
            angeboten.push_back(action->data().toInt());
    ASSERT_FALSE(angeboten.empty());
    for (int id : angeboten) {
        w.ToolBarBefehl(id == 50000 ? 50005 : 50000);
        ASSERT_NE(w.AktuellesAusgabeObjekt, id);
        w.ToolBarBefehl(id);
        EXPECT_EQ(w.AktuellesAusgabeObjekt, id) << id;
    }
}

TEST_F(RightLeftWindowTest, AtRestNothingIsPainted)
{
    auto rechts = Auge(2, 1);
    auto links = Auge(1, 0);
    Oeffnen({rechts.get(), links.get()});
    EXPECT_EQ(anzeigetest::PaintsAtRest(), 0);
}

TEST_F(RightLeftWindowTest, TheProbabilityChoiceSetsUpFourPicturesByParity)
{
    auto links = Auge(1, 0);
    auto rechts = Auge(2, 1);
    RechtsLinksFenster_klasse& w = Oeffnen({links.get(), rechts.get()});

    w.AusgabeObjekteListeAktualisieren(50018);
    EXPECT_EQ(w.Darstellungsvariante, RechtsLinksFenster_klasse::kVierBilder);
    ASSERT_EQ(w.AusgabeObjekteListe.GetCount(), 4);
    struct Fall {
        int32_t key;
        int control, exam, typ;
    };
    for (const Fall& f :
         {Fall{0, 205, 0, 24}, Fall{1, 202, 1, 24}, Fall{2, 206, 0, 25}, Fall{3, 203, 1, 25}}) {
        EXPECT_EQ(ControlId(f.key), f.control) << f.key;
        ASSERT_NE(Flaeche(f.key), nullptr) << f.key;
        EXPECT_EQ(Flaeche(f.key)->ObjektNummer, f.exam) << f.key;
        EXPECT_EQ(Flaeche(f.key)->ObjektTyp, f.typ) << f.key;
        EXPECT_EQ(Flaeche(f.key)->ZeichenArt, 6) << f.key;
    }

    // 50019, coming from another layout, lays the four pictures out with new surfaces and
    // computes none of them.
    w.AusgabeObjekteListeAktualisieren(50001);
    w.AusgabeObjekteListeAktualisieren(50019);
    ASSERT_EQ(w.AusgabeObjekteListe.GetCount(), 4);
    for (int32_t k = 0; k < 4; ++k) {
        ASSERT_NE(Flaeche(k), nullptr);
        EXPECT_EQ(*Flaeche(k)->Bild().BerechnetFlag(), 0) << k;
    }

    w.AusgabeObjekteListeAktualisieren(50001);
    EXPECT_EQ(w.AusgabeObjekteListe.GetCount(), 2);
    EXPECT_EQ(Flaeche(0)->ObjektTyp, 2);
}

TEST_F(RightLeftWindowTest, TwoEyeViewsMatchTheirGrabs)
{
    auto links = Auge(1, 0);
    auto rechts = Auge(2, 1);
    RechtsLinksFenster_klasse& w = Oeffnen({links.get(), rechts.get()});
    struct Fall {
        int wahl, typ;
        const char* golden;
    };
    for (const Fall& f : {Fall{50024, 21, "rl-congruence"}, Fall{50025, 22, "rl-congruence-mirror"},
                          Fall{50026, 23, "rl-binocular"}}) {
        w.AusgabeObjekteListeAktualisieren(f.wahl);
        EXPECT_EQ(w.AktuellesAusgabeObjekt, f.wahl);
        EXPECT_EQ(w.Darstellungsvariante, RechtsLinksFenster_klasse::kZweiAugenBilder);
        for (int32_t k : {0, 1}) {
            ASSERT_NE(Flaeche(k), nullptr);
            EXPECT_EQ(Flaeche(k)->ObjektTyp, f.typ) << f.golden;
            EXPECT_EQ(*Flaeche(k)->Bild().Fehlercode(), 0) << f.golden;
            EXPECT_EQ(Flaeche(k)->ObjektNummer, 0) << f.golden;
        }
        EXPECT_EQ(Flaeche(0)->ZeichenArt, 2) << f.golden;
        EXPECT_EQ(Flaeche(1)->ZeichenArt, 1) << f.golden;
        // The picture area below the tool-bar strip, so the bar's buttons are not part of it.
        anzeigetest::CheckGolden(f.golden, w.grab(QRect(0, 36, 660, 440)).toImage());
    }
}

TEST_F(RightLeftWindowTest, WithOneEyeTheTwoEyeViewsAreRefused)
{
    auto rechts = Auge(2, 1);
    RechtsLinksFenster_klasse& w = Oeffnen({nullptr, rechts.get()});
    // The even picture has no exam: set up without one and left empty.
    ASSERT_NE(Flaeche(0), nullptr);
    EXPECT_EQ(Flaeche(0)->ObjektNummer, -1);
    EXPECT_EQ(*Flaeche(0)->Bild().BerechnetFlag(), 0);
    EXPECT_EQ(*Flaeche(1)->Bild().BerechnetFlag(), 1);

    for (int wahl : {50024, 50025, 50026}) {
        EXPECT_EQ(w.CheckToolBarButton(wahl), 0) << wahl;
        ASSERT_NE(w.ToolBar(), nullptr);
        EXPECT_EQ(w.ToolBar()->GetButtonState(wahl), 16) << wahl;
        w.AusgabeObjekteListeAktualisieren(wahl);
        EXPECT_EQ(w.AktuellesAusgabeObjekt, 50005) << wahl;
    }
    // The page printer asks for the object anyway: the picture says that an eye is missing.
    VirtuelleFlaeche_klasse druck(nullptr, nullptr, 4);
    druck.AusgabeMedium = 2;
    EXPECT_EQ(w.VirtuelleFlaecheBerechnen(1, &druck, displays::kBinokular, 0), 0);
    EXPECT_EQ(*druck.Bild().Fehlercode(), displays::kStatusAugeFehlt);
    EXPECT_EQ(w.VirtuelleFlaecheBerechnen(1, nullptr, displays::kBinokular, 0), -1);
}

TEST_F(RightLeftWindowTest, FieldsWithoutACommonPointShowTheirStatus)
{
    auto links = Auge(1, 0);
    auto rechts = Verschoben(*Auge(2, 1));
    RechtsLinksFenster_klasse& w = Oeffnen({links.get(), rechts.get()});
    for (int wahl : {50024, 50025, 50026}) {
        w.AusgabeObjekteListeAktualisieren(wahl);
        for (int32_t k : {0, 1}) {
            ASSERT_NE(Flaeche(k), nullptr);
            EXPECT_EQ(*Flaeche(k)->Bild().Fehlercode(), displays::kStatusKeinGemeinsamerPunkt) << wahl;
        }
    }
}

TEST_F(RightLeftWindowTest, ExamsOfTwoDaysMarkEveryPicture)
{
    auto links = Auge(1, 0, {.tag = 3});
    auto rechts = Auge(2, 1, {.tag = 4});
    RechtsLinksFenster_klasse& w = Oeffnen({links.get(), rechts.get()});
    EXPECT_EQ(w.DatumVerschieden, 1);
    for (int wahl : {50001, 50018, 50024}) {
        w.AusgabeObjekteListeAktualisieren(wahl);
        for (int32_t k = 0; k < w.AusgabeObjekteListe.GetCount(); ++k) {
            ASSERT_NE(Flaeche(k), nullptr);
            EXPECT_EQ(Flaeche(k)->DatumZeigen, 1) << wahl << " " << k;
        }
    }
}

TEST_F(RightLeftWindowTest, AReplacedStartChoiceComesBackWhenTheDataAllowIt)
{
    StartWahlSetzen(50000);
    auto links = Auge(1, 0);
    auto rechts = Auge(2, 1);
    RechtsLinksFenster_klasse& w = Oeffnen({links.get(), rechts.get()});
    EXPECT_EQ(w.AktuellesAusgabeObjekt, 50006);
    EXPECT_EQ(w.TypErzwungen, 1);

    // New data whose exams carry the test-type-3 flag: the start choice is shown again.
    auto links3 = Auge(1, 0, {.testType = 3, .typ3Flag = 1});
    auto rechts3 = Auge(2, 1, {.testType = 3, .typ3Flag = 1});
    w.SetData({links3.get(), rechts3.get()});
    w.AktualisierenFlag = 1;
    w.AusgabeObjekteListeAktualisieren(-1);
    EXPECT_EQ(w.AktuellesAusgabeObjekt, 50000);
    EXPECT_EQ(w.TypErzwungen, 0);
}

TEST_F(RightLeftWindowTest, ScreeningPairsAcceptOnlyTheirChoices)
{
    auto links = Auge(1, 0, {.testType = 2});
    auto rechts = Auge(2, 1, {.testType = 2});
    RechtsLinksFenster_klasse& w = Oeffnen({links.get(), rechts.get()});
    EXPECT_EQ(w.AktuellesAusgabeObjekt, 50001);
    EXPECT_EQ(w.EigeneWahl, 0);
    for (int wahl : {50001, 50004, 50008, 50030})
        EXPECT_EQ(w.CheckToolBarButton(wahl), wahl);
    for (int wahl : {50000, 50005, 50006, 50018, 50024})
        EXPECT_EQ(w.CheckToolBarButton(wahl), 0) << wahl;
    // The defect classes of a screening exam are drawn as numbers (type 5).
    EXPECT_EQ(Flaeche(0)->ObjektTyp, 5);
    EXPECT_EQ(w.Typ2Gezeigt, 1);
}

TEST_F(RightLeftWindowTest, KeysChooseByLanguageAndTurnTheReliefOnlyIn3D)
{
    auto links = Auge(1, 0);
    auto rechts = Auge(2, 1);
    RechtsLinksFenster_klasse& w = Oeffnen({links.get(), rechts.get()});
    auto taste = [&](int key, int ctrl = 0) {
        TastenEreignis t;
        t.key = static_cast<uint8_t>(key);
        t.ctrl = ctrl;
        w.TasteGedrueckt(t);
    };
    struct Fall {
        int sprache;
        int key;
        int wahl;
    };
    const Fall faelle[] = {
        {1031, 'F', 50005}, {1031, 'K', 50011}, {1031, 'W', 50018}, {9, 'C', 50005}, {9, 'M', 50011},
        {9, 'P', 50018},    {9, 'A', 50008},    {9, 'D', 50001},    {9, 'G', 50006}, {9, 'I', 50010},
        {9, 'R', 50000},    {9, 0xBB, 50020},   {9, 'H', 50007},
    };
    for (const Fall& f : faelle) {
        ProgrammSprache = f.sprache;
        taste(f.key);
        EXPECT_EQ(w.AktuellesAusgabeObjekt, f.wahl) << f.sprache << " " << char(f.key);
    }
    ProgrammSprache = 9;
    taste('W');  // a German letter in English does nothing
    EXPECT_EQ(w.AktuellesAusgabeObjekt, 50007);

    // In the 3-D view the arrows turn and tilt every picture, tilt kept within 0..90; numeric
    // "+" turns by 45 degrees instead of choosing 50020.
    taste(0x25);
    taste(0x6B);
    for (int i = 0; i < 20; ++i)
        taste(0x28);
    for (int32_t k : {0, 1}) {
        EXPECT_EQ(Flaeche(k)->Drehwinkel, 40) << k;
        EXPECT_EQ(Flaeche(k)->Kippwinkel, 90) << k;
    }
    EXPECT_EQ(w.AktuellesAusgabeObjekt, 50007);
    EXPECT_TRUE(w.KnopfMitId(234)->isVisible());
    w.DreiDKnopfGedrueckt(234);
    EXPECT_EQ(Flaeche(1)->Drehwinkel, 0);
    EXPECT_EQ(Flaeche(1)->Kippwinkel, 30);

    // Outside it the arrows change nothing; digits set the scale; Ctrl with "+" zooms a step.
    taste('D');
    taste(0x25);
    EXPECT_EQ(Flaeche(0)->Drehwinkel, 0);
    EXPECT_FALSE(w.KnopfMitId(234)->isVisible());
    taste('3');
    EXPECT_EQ(w.MassStab, 30);
    taste(0x6B, 1);
    EXPECT_EQ(w.MassStab, 25);
    EXPECT_EQ(Flaeche(0)->MassStabAktuell, 25);
}

TEST_F(RightLeftWindowTest, TheStartChoiceIsStoredOnYes)
{
    auto links = Auge(1, 0);
    auto rechts = Auge(2, 1);
    RechtsLinksFenster_klasse& w = Oeffnen({links.get(), rechts.get()});
    w.MenuBefehl(50026);
    EXPECT_EQ(w.AktuellesAusgabeObjekt, 50026);
    testenv::Dialogs().Answer(7);
    w.ToolBarBefehl(4410);
    Optionen_klasse nein;
    nein.Einlesen();
    EXPECT_EQ(nein.Daten.Int32At(OptionsRecord::Offset::FavouriteLeftRight), 50005);
    testenv::Dialogs().Answer(6);
    w.ToolBarBefehl(4410);
    Optionen_klasse ja;
    ja.Einlesen();
    EXPECT_EQ(ja.Daten.Int32At(OptionsRecord::Offset::FavouriteLeftRight), 50026);
}

TEST_F(RightLeftWindowTest, BadPairsShowWithoutCrashing)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    std::vector<anzeigetest::SchwierigerFall> faelle = anzeigetest::PunktzahlFaelle();
    faelle.push_back({"no normal values", {.programCode = 250, .program = "X"}});
    for (const anzeigetest::SchwierigerFall& f : faelle) {
        auto links = Auge(1, 0, f.art);
        auto rechts = Auge(2, 1, f.art);
        RechtsLinksFenster_klasse& w = Oeffnen({links.get(), rechts.get()});
        for (int wahl : {50000, 50001, 50004, 50005, 50007, 50008, 50010, 50011, 50018, 50020, 50024, 50025,
                         50026, 50030}) {
            w.AusgabeObjekteListeAktualisieren(wahl);
            EXPECT_FALSE(w.grab().toImage().isNull()) << f.name << " " << wahl;
        }
        if (f.art.punkte >= 208) {
            w.AusgabeObjekteListeAktualisieren(50001);
            String_class text;
            text.LoadText(48);
            EXPECT_EQ(Flaeche(0)->Bild().Beschriftung, text) << f.name;
        }
        // Nothing is reported, but the picture radius of a full 400-point field.
        for (const DialogRequest& r : testenv::Dialogs().Shown())
            if (f.art.punkte != 400 || r.message.find("RadiusMax") == std::string::npos)
                ADD_FAILURE() << f.name << ": " << r.file << " " << r.message << " " << r.code;
        testenv::Dialogs().ClearShown();
    }
}

TEST_F(RightLeftWindowTest, OneEyeObjectsFollowTheSingleStepsWithTheirDifferences)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    auto links = Auge(1, 0, {.instrumentType = 7});  // an Octopus 201 (no normal values here)
    auto rechts = Auge(2, 1, {.testType = 2});       // a screening exam
    RechtsLinksFenster_klasse& w = Oeffnen({links.get(), rechts.get()});
    struct Fall {
        int32_t exam;
        int typ;
        int zeichenArt, werteArt, farbig;
        int32_t status;  // -1: not looked at
    };
    const Fall faelle[] = {
        {0, 4, 1, 2, 0, -1},   // NUMRELALLE without colour (the single display draws it in colour)
        {0, 31, 8, 0, 1, -1},  // CUMULATIVE keeps the kind of values 0
        {0, 25, 6, 3, 1, -1},  // PROBIND
        {0, 13, 3, 1, 0, 0},   // GREYABS of an Octopus-family exam: as GREYREL+, kind 3
        {0, 35, 7, 0, 1, 0},   // HEADER_PAGE
        {1, 24, 6, 2, 1, 9},   // PROBREL of a screening exam: computed, then marked invalid
        {1, 1, 1, 2, 0, 0},    // NUMABS of a screening exam: the defect classes (type 5)
        {-1, 14, 0, 0, 1, 1},  // no exam: nothing to draw
    };
    for (const Fall& f : faelle) {
        VirtuelleFlaeche_klasse s(nullptr, nullptr, -1);
        ASSERT_EQ(w.VirtuelleFlaecheBerechnen(f.exam, &s, f.typ, 0), 0) << f.typ;
        EXPECT_EQ(s.ZeichenArt, f.zeichenArt) << f.typ;
        EXPECT_EQ(s.ZeichenUnterArt, f.werteArt) << f.typ;
        EXPECT_EQ(s.Farbig, f.farbig) << f.typ;
        if (f.status >= 0)
            EXPECT_EQ(*s.Bild().Fehlercode(), f.status) << f.typ;
        if (f.typ == 13) {
            EXPECT_EQ(s.ObjektTyp, 13);
            EXPECT_EQ(s.ZahlenUnterdruecken, 1);
        }
        if (f.typ == 35)
            EXPECT_NE(s.Bild().TextAusgabe()->Text.find("Right and left eye"), std::string::npos);
    }
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());

    // Type 9 (region values) exists in the single display only: reported, nothing drawn.
    VirtuelleFlaeche_klasse s(nullptr, nullptr, -1);
    w.VirtuelleFlaecheBerechnen(0, &s, 9, 0);
    EXPECT_EQ(s.ZeichenArt, 0);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_NE(testenv::Dialogs().Shown()[0].message.find("VirtuelleFlaecheBerechnen"), std::string::npos);
    testenv::Dialogs().ClearShown();

    // A printed surface of a monochrome print is drawn without colour.
    w.DruckMonochrom = 1;
    VirtuelleFlaeche_klasse druck(nullptr, nullptr, 4);
    druck.AusgabeMedium = 2;
    w.VirtuelleFlaecheBerechnen(0, &druck, 2, 0);
    EXPECT_EQ(druck.Farbig, 0);
    EXPECT_EQ(druck.DruckVariante, 1);
}

}  // namespace
