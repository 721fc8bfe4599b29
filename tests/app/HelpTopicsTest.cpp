// Every help topic the program can ask for has a page of ours in both languages: the pictures'
// topics, the displays and their choices, the display containers, the test list, the dialogs and
// the notices that offer help.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "database/PatientDataDialog.h"
#include "database/TestListWindow.h"
#include "displays/manager/DisplayContainer.h"
#include "drawing/Surface.h"
#include "drawing/print/PrintDialog.h"
#include "platform/FileSystem.h"
#include "platform/Root.h"
#include "ui/ErrorDialog.h"
#include "ui/HelpSystem.h"

namespace {

std::set<int> GefragteThemen()
{
    auto id = [](const char* praefix, int nummer) {
        return HelpSystem_class::HelpIdFromName(praefix, nummer);
    };
    std::set<int> themen;
    // A click on a picture: the topic of its kind.
    for (int typ = 0; typ <= 44; ++typ) {
        VirtuelleFlaeche_klasse flaeche(nullptr, 8);
        flaeche.ObjektTyp = typ;
        themen.insert(id("ID_", flaeche.HilfeKontextId()));
    }
    // The help command of a display: its current choice (the single display names some choices
    // by their own topics), and the display's page.
    for (int wahl = 50000; wahl <= 50034; ++wahl)
        if (wahl != 50012 && wahl != 50022 && wahl != 50027)  // no display offers these
            themen.insert(id("ID_", wahl));
    for (int nummer : {4, 6, 7, 10, 11, 17, 18, 21, 49})
        themen.insert(id("IDX_", nummer));
    // F1 in a display container, the test list and its form, the dialogs.
    for (int art = 151; art <= 154; ++art)
        themen.insert(DisplayContainer_klasse::HilfeKontext(art));
    themen.insert(TestlisteFenster_klasse::kHilfeKontextFenster);
    themen.insert(TestlisteFenster_klasse::kHilfeKontextForm);
    themen.insert(id("IDD_", 150));   // the test list's help button
    themen.insert(id("ID_", 40020));  // ... on a reserve database
    themen.insert(id("IDX_", 56));    // damaged lines in the list
    themen.insert(ErrorDialog_class::kHelpContextId);
    themen.insert(id("IDD_", PrintDialog_class::kHilfe));
    themen.insert(id("IDD_", PatientenDatenDialog_class::kVorlage));
    themen.insert(HelpSystem_class::kDefaultTopic);
    themen.insert(HelpSystem_class::kFallbackTopic);
    // Database maintenance and its questions, the new version, waiting received exams.
    themen.insert(id("IDX_", 1));
    for (int nummer : {32818, 32819, 40002, 40123})
        themen.insert(id("ID_", nummer));
    return themen;
}

TEST(HelpTopics, EveryTopicTheProgramAsksForHasAPageInBothLanguages)
{
    const std::set<int> themen = GefragteThemen();
    for (const char* sprache : {"en", "de"}) {
        const std::string ordner = platform::ProgramFolder() + "help/" + sprache + "/";
        EXPECT_TRUE(platform::Exists(ordner + "index.html")) << sprache;
        for (int thema : themen)
            EXPECT_TRUE(platform::Exists(ordner + std::to_string(thema) + ".html"))
                << sprache << ": no page for topic " << thema;
    }
}

}  // namespace
