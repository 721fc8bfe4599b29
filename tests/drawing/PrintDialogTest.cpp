/*
 * Checks how the print dialog moves its options between three places: a 32-bit word, the check
 * boxes 2001 to 2008, and the registry. A word is set first, OptionenLaden turns it into box
 * states, and Ausfuehren writes the boxes back when the scripted answer is OK. Answers are queued
 * before Ausfuehren runs, and language texts that a test sets are emptied again at its end. The
 * last test works on Qt's own dialog and checks that the program's option page is unfolded.
 */
#include <gtest/gtest.h>

#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

#include "drawing/print/PrintDialog.h"
#include "tests/support/TestEnv.h"
#include "ui/LanguageTexts.h"

namespace {

TEST(PrintDialog, TheOptionsWordLoadsWithReportOneAsTheFallback)
{
    // The label of the monochrome box is in the language in use.
    SetLanguageTexts({{55424, "Monochrome"}});
    // Bit n of the word stands for box 2001 + n, so 0x85 (bits 0, 2 and 7) checks 2001, 2003 and
    // 2008. Bits 6 and 7 do not count as a choice of report: 0xC0 gains bit 0 and becomes 0xC1,
    // while 0x20 is left alone.
    struct Case {
        uint32_t wort;
        uint32_t nachLaden;
        std::vector<int> angehakt;  // boxes 2001 ... 2008 checked
    } cases[] = {
        {0x00, 0x01, {2001}},
        {0xC0, 0xC1, {2001, 2007, 2008}},
        {0x85, 0x85, {2001, 2003, 2008}},
        {0x20, 0x20, {2006}},
    };
    for (const auto& c : cases) {
        PrintDialog_klasse dialog;
        dialog.Optionen() = c.wort;
        dialog.OptionenLaden();
        EXPECT_EQ(dialog.Optionen(), c.nachLaden) << c.wort;
        for (int id = 2001; id <= 2008; ++id) {
            const bool soll = std::find(c.angehakt.begin(), c.angehakt.end(), id) != c.angehakt.end();
            EXPECT_EQ(dialog.OptionsZustand(id) != 0, soll) << c.wort << " box " << id;
        }
        EXPECT_EQ(dialog.OptionsText(2008), "Monochrome");
    }
    SetLanguageTexts({});
}

TEST(PrintDialog, OkStoresTheLabelledBoxesAndKeepsTheBitsOfHiddenOnes)
{
    SetLanguageTexts({{55424, "Monochrome"}});
    PrintDialog_klasse dialog;
    dialog.Optionen() = 0x85;
    dialog.OptionenLaden();
    // OK writes back the boxes that have a label. Box 2008 already has one from text 55424, so
    // these three get theirs here.
    for (int id : {2001, 2002, 2003})
        dialog.OptionsTextSetzen(id, "Report");
    testenv::Dialogs().Answer(1);
    EXPECT_EQ(dialog.Ausfuehren(false), 1);
    EXPECT_EQ(dialog.Optionen(), 0x85u);
    EXPECT_EQ(dialog.Monochrom(), 1);
    EXPECT_EQ(dialog.Einstellungen().kopien, 1);

    // Box 3 unchecked, box 2 clicked twice (back as it was); 2004 has no label: its bit stays.
    dialog.Optionen() |= 0x08;
    // The word is 0x8D at this point. OK clears bits 2 and 7 for the boxes switched off. Bit 3
    // stays as 2004 has no label, and bit 0 stays although 2001 is set to 0, because its label is
    // emptied: 0x8D becomes 0x09.
    dialog.OptionKlicken(2003);
    dialog.OptionKlicken(2002);
    dialog.OptionKlicken(2002);
    dialog.OptionKlicken(2008);
    dialog.OptionsTextSetzen(2001, "");
    dialog.OptionsZustandSetzen(2001, 0);
    testenv::Dialogs().Answer(1);
    EXPECT_EQ(dialog.Ausfuehren(false), 1);
    EXPECT_EQ(dialog.Optionen(), 0x09u);
    EXPECT_EQ(dialog.Monochrom(), 0);

    // Cancel stores nothing unless asked to.
    dialog.OptionKlicken(2002);
    testenv::Dialogs().Answer(2);
    EXPECT_EQ(dialog.Ausfuehren(false), 2);
    EXPECT_EQ(dialog.Optionen(), 0x09u);
    // The click on 2002 outlives the cancelled run, so this second Cancel, with true passed,
    // stores it: 0x09 gains bit 1 and becomes 0x0B.
    testenv::Dialogs().Answer(2);
    EXPECT_EQ(dialog.Ausfuehren(true), 2);
    EXPECT_EQ(dialog.Optionen(), 0x0Bu);
    SetLanguageTexts({});
}

TEST(PrintDialog, ClearingAndAutomaticPreparation)
{
    PrintDialog_klasse dialog;
    dialog.UeberschriftSetzen("Single field");
    for (int id = 2001; id <= 2008; ++id) {
        dialog.OptionsTextSetzen(id, "x");
        dialog.OptionsZustandSetzen(id, 1);
    }
    // Numbers outside 2001 to 2008 are ignored on writing, and reading such a text gives an empty
    // one.
    dialog.OptionsTextSetzen(2009, "ignored");
    dialog.OptionsZustandSetzen(1999, 1);
    EXPECT_EQ(dialog.OptionsText(2009), "");
    // With 0 the heading and the check marks go but the labels stay; with 1 the labels go too.
    dialog.OptionenLoeschen(0);
    EXPECT_EQ(dialog.Ueberschrift(), "");
    EXPECT_EQ(dialog.OptionsZustand(2004), 0);
    EXPECT_EQ(dialog.OptionsText(2004), "x");
    dialog.OptionenLoeschen(1);
    EXPECT_EQ(dialog.OptionsText(2004), "");

    dialog.OptionsZustandSetzen(2005, 1);
    dialog.AutomatikVorbereiten();
    for (int id = 2001; id <= 2008; ++id)
        EXPECT_EQ(dialog.OptionsZustand(id), id == 2001 ? 1 : 0) << id;
    EXPECT_EQ(dialog.Monochrom(), 0);

    dialog.SkriptNameSetzen(3, "SINGL_PE.PPR");
    // Index 7 is not accepted, and reading it or the unset index 0 gives an empty name.
    dialog.SkriptNameSetzen(7, "nothing");
    EXPECT_EQ(dialog.SkriptName(3), "SINGL_PE.PPR");
    EXPECT_EQ(dialog.SkriptName(7), "");
    EXPECT_EQ(dialog.SkriptName(0), "");
}

TEST(PrintDialog, TheOptionsWordRoundTripsThroughTheRegistry)
{
    const String_class key = "Software\\Velmorin\\Printer\\Single";
    // The whole word is kept, not just the eight box bits, and 0 comes back as 0, since the
    // report-one fallback belongs to OptionenLaden.
    for (const uint32_t wort : {0x85u, 0x00u, 0xFFu, 0x12345678u}) {
        PrintDialog_klasse schreiben;
        schreiben.Optionen() = wort;
        ASSERT_EQ(schreiben.OptionenInRegistrySchreiben(key), 1);
        PrintDialog_klasse lesen;
        // A preset that matches none of the written words, so a read that does nothing is noticed.
        lesen.Optionen() = 0xDEAD;
        lesen.OptionenAusRegistryLesen(key);
        EXPECT_EQ(lesen.Optionen(), wort);
    }
    PrintDialog_klasse fehlt;
    fehlt.Optionen() = 0x21;
    fehlt.OptionenAusRegistryLesen("Software\\Velmorin\\Printer\\Nowhere");
    EXPECT_EQ(fehlt.Optionen(), 0x21u);
}

}  // namespace

namespace {

// The platform dialog folds its option pages away behind "Options >>"; the program's page,
// which names the folder the PDF files go into, shows when the dialog opens.
TEST(PrintDialog, TheProgramsPageShowsWithoutAClick)
{
    QPrinter drucker(QPrinter::HighResolution);
    QPrintDialog dialog(&drucker);
    auto* seite = new QWidget;
    seite->setWindowTitle(QStringLiteral("Velmorin"));
    dialog.setOptionTabs({seite});
    EigeneSeiteZeigen(dialog, seite);
    // The dialog is never shown, so isVisible would be false; isVisibleTo asks whether the page
    // would show along with it.
    EXPECT_TRUE(seite->isVisibleTo(&dialog));
    EigeneSeiteZeigen(dialog, seite);  // a second call never folds it away again
    EXPECT_TRUE(seite->isVisibleTo(&dialog));
}

}  // namespace
