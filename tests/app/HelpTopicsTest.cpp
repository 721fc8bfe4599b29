// Every help topic the program can ask for has a page of ours in both languages. The topics are
// gathered from the code: the sources are read at test time for every help call with a topic
// written out ("ID_", 40117 or a named constant) and every help context constant, so a page that
// goes missing or a topic that is added without a page fails here; the topics the code computes
// (the pictures' kinds, the displays' choices, the device pages) are asked of the code itself.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "database/PatientDataDialog.h"
#include "database/TestListWindow.h"
#include "displays/manager/DisplayContainer.h"
#include "drawing/Surface.h"
#include "platform/FileSystem.h"
#include "platform/Root.h"
#include "shell/ProgramWindow.h"
#include "tests/support/PythonCheck.h"
#include "ui/HelpSystem.h"

namespace fs = std::filesystem;

namespace {

int Id(const std::string& praefix, int nummer)
{
    return HelpSystem_class::HelpIdFromName(praefix, nummer);
}

// The topics the code computes.
std::set<int> BerechneteThemen()
{
    std::set<int> themen;
    // A click on a picture: the topic of its kind.
    for (int typ = 0; typ <= 44; ++typ) {
        VirtuelleFlaeche_klasse flaeche(nullptr, 8);
        flaeche.ObjektTyp = typ;
        themen.insert(Id("ID_", flaeche.HilfeKontextId()));
    }
    // The help command of a display: its current choice, and the display's page (HilfeBefehl).
    for (int wahl = 50000; wahl <= 50034; ++wahl)
        if (wahl != 50012 && wahl != 50022 && wahl != 50027)  // no display offers these
            themen.insert(Id("ID_", wahl));
    for (int nummer : {4, 6, 7, 8})
        themen.insert(Id("IDX_", nummer));
    // F1 in a display container, the test list window, the patient data dialog.
    for (int art = 151; art <= 154; ++art)
        themen.insert(DisplayContainer_klasse::HilfeKontext(art));
    themen.insert(TestlisteFenster_klasse::kHilfeKontextFenster);
    themen.insert(Id("IDD_", PatientenDatenDialog_class::kVorlage));
    // A perimeter button's help: the page of its device type.
    for (int typ = 0; typ < 256; ++typ)
        if (const int seite = ProgrammFenster_klasse::GeraeteHilfeSeite(typ))
            themen.insert(Id("IDR_", seite));
    // The maintenance's questions pass their topics on.
    for (int nummer : {32818, 32819})
        themen.insert(Id("ID_", nummer));
    // Help with no topic, and a topic that cannot be shown.
    themen.insert(HelpSystem_class::kDefaultTopic);
    themen.insert(HelpSystem_class::kFallbackTopic);
    return themen;
}

struct Quelle {
    std::string pfad;  // relative to the source tree
    std::string text;
};

std::vector<Quelle> Quellen(const std::string& baum)
{
    std::vector<Quelle> quellen;
    for (const char* ordner : {"platform", "core", "ui", "visualfield", "formats", "database", "drawing",
                               "displays", "receivers", "shell", "app", "agent"}) {
        for (const auto& e : fs::recursive_directory_iterator(baum + ordner)) {
            const std::string endung = e.path().extension().string();
            if (!e.is_regular_file() || (endung != ".cpp" && endung != ".h"))
                continue;
            std::ifstream datei(e.path(), std::ios::binary);
            std::stringstream text;
            text << datei.rdbuf();
            quellen.push_back({fs::relative(e.path(), baum).string(), text.str()});
        }
    }
    return quellen;
}

// The values of the definitions "name = 123;" in the text (the name standing as a whole word,
// blanks around "=" and before ";"), found by plain comparison.
std::vector<int> Definitionen(const std::string& text, const std::string& name)
{
    auto wortzeichen = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    auto blanks = [&](std::size_t& i) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
    };
    std::vector<int> werte;
    for (std::size_t p = text.find(name); p != std::string::npos; p = text.find(name, p + 1)) {
        std::size_t i = p + name.size();
        if ((p > 0 && wortzeichen(text[p - 1])) || (i < text.size() && wortzeichen(text[i])))
            continue;
        blanks(i);
        if (i >= text.size() || text[i] != '=')
            continue;
        ++i;
        blanks(i);
        const std::size_t ziffern = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i;
        if (i == ziffern || i - ziffern > 9)
            continue;
        const int wert = std::stoi(text.substr(ziffern, i - ziffern));
        blanks(i);
        if (i < text.size() && text[i] == ';')
            werte.push_back(wert);
    }
    return werte;
}

// The value of the constant `name` ("kName = 123;"): from the file itself, else from the header
// or source of the same name, else from the one definition in the tree; -1 when there is none or
// more than one.
int Konstante(const std::vector<Quelle>& quellen, const Quelle& in, const std::string& name)
{
    const std::string stamm = in.pfad.substr(0, in.pfad.rfind('.'));
    if (const std::vector<int> hier = Definitionen(in.text, name); !hier.empty())
        return hier.front();
    for (const Quelle& q : quellen)
        if (q.pfad.substr(0, q.pfad.rfind('.')) == stamm)
            if (const std::vector<int> dort = Definitionen(q.text, name); !dort.empty())
                return dort.front();
    std::set<int> werte;
    for (const Quelle& q : quellen)
        for (int wert : Definitionen(q.text, name))
            werte.insert(wert);
    return werte.size() == 1 ? *werte.begin() : -1;
}

// The topics the sources name: help calls with a prefix and a number or named constant
// (HilfeAnzeigen, HilfeZeigen, HilfeThema, HelpIdFromName), and help context constants
// (kHilfe..., kHelp... of a topic number), each with the place that names it.
std::map<int, std::string> GenannteThemen(const std::string& baum)
{
    const std::vector<Quelle> quellen = Quellen(baum);
    const std::regex aufruf(
        "\\b(?:HilfeAnzeigen|HilfeZeigen|HilfeThema|ThemaSetzen|HelpIdFromName)\\(\\s*\"(ID[A-Z]?_)\"\\s*,"
        "\\s*"
        "(?:\\w+::)*(\\w+)\\s*[,)]");
    // A notice's help button: its topic number, then the prefix.
    const std::regex knopf("[(,]\\s*(?:\\w+::)*(\\w+)\\s*,\\s*\"(ID[A-Z]?_)\"\\s*[,)]");
    const std::regex kontext(
        "\\bconstexpr\\s+(?:int|uint32_t)\\s+(k\\w*(?:Hilfe|Help)\\w*)\\s*=\\s*(\\d+)\\s*;");
    std::map<int, std::string> themen;
    for (const Quelle& q : quellen) {
        if (q.text.find("\"ID") == std::string::npos && q.text.find("Hilfe") == std::string::npos &&
            q.text.find("Help") == std::string::npos)
            continue;
        auto nennen = [&](const std::string& praefix, const std::string& argument,
                          const std::string& stelle) {
            const int nummer = std::isdigit(static_cast<unsigned char>(argument[0]))
                                   ? std::stoi(argument)
                                   : (argument[0] == 'k' ? Konstante(quellen, q, argument) : -1);
            if (nummer >= 0)  // else a variable: a topic the code computes
                themen.emplace(Id(praefix, nummer), q.pfad + ": " + stelle);
        };
        for (std::sregex_iterator i(q.text.begin(), q.text.end(), aufruf), e; i != e; ++i)
            nennen((*i)[1], (*i)[2], (*i)[0]);
        for (std::sregex_iterator i(q.text.begin(), q.text.end(), knopf), e; i != e; ++i)
            nennen((*i)[2], (*i)[1], (*i)[0]);
        for (std::sregex_iterator i(q.text.begin(), q.text.end(), kontext), e; i != e; ++i) {
            const int nummer = std::stoi((*i)[2]);
            if (nummer >= 0x10000 && nummer < 0x60000)  // a topic, not a command or a text id
                themen.emplace(nummer, q.pfad + ": " + (*i)[1].str());
        }
    }
    return themen;
}

TEST(HelpTopics, EveryTopicTheProgramAsksForHasAPageInBothLanguages)
{
    const std::string baum = pythoncheck::Quellordner();
    ASSERT_FALSE(baum.empty()) << "the source tree is not named in the build folder's cache";
    std::map<int, std::string> themen = GenannteThemen(baum);
    // The reading of the sources finds what it should: topics named in each of the ways.
    for (int thema :
         {Id("ID_", 40117), Id("ID_", 208), Id("IDD_", 999), Id("IDX_", 52), Id("IDX_", 55), Id("ID_", 40002),
          Id("IDD_", 141), Id("ID_", 40123), 131182, 131183, 131184, 131186, 131172, 131222})
        EXPECT_TRUE(themen.count(thema)) << "the sources were not read for topic " << thema;
    for (int thema : BerechneteThemen())
        themen.emplace(thema, "computed");
    for (const char* sprache : {"en", "de"}) {
        const std::string ordner = platform::ProgramFolder() + "help/" + sprache + "/";
        EXPECT_TRUE(platform::Exists(ordner + "index.html")) << sprache;
        for (const auto& [thema, wo] : themen)
            EXPECT_TRUE(platform::Exists(ordner + std::to_string(thema) + ".html"))
                << sprache << ": no page for topic " << thema << " (" << wo << ")";
    }
}

}  // namespace
