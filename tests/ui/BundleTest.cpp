#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "core/FileError.h"
#include "core/StringClass.h"
#include "platform/Root.h"
#include "ui/LanguageTexts.h"
#include "ui/ResourceManager.h"

// Both language bundles carry a text for every id the program uses: the ids the sources name
// (resources/lang/text-ids.txt, kept current by resources/lang/text_ids.py) and the ids that
// the vocabulary functions compute.
namespace {
using Texts = std::map<int, std::string>;

// The project folder, as the build folder's cache names it (the tests run from <build>/bin).
std::string SourceFolder()
{
    std::ifstream cache(platform::ProgramFolder() + "../CMakeCache.txt");
    const std::string key = "Velmorin_SOURCE_DIR:STATIC=";
    for (std::string line; std::getline(cache, line);)
        if (line.compare(0, key.size(), key) == 0)
            return line.substr(key.size()) + "/";
    return std::string();
}

// The whole text table of the bundle of the language.
Texts BundleTexts(uint16_t language)
{
    ResourceManager_klasse manager;
    EXPECT_EQ(manager.LoadLanguageLibrary(language, "", 0), 1);
    QFile file(QString::fromStdString(BundleResourcePath("texts.txt")));
    Texts texts;
    if (file.open(QIODevice::ReadOnly))
        texts = ParseLanguageTexts(file.readAll().toStdString());
    manager.FreeLanguageLibrary(1);
    return texts;
}

std::set<int> ListedIds()
{
    std::set<int> ids;
    std::ifstream list(SourceFolder() + "resources/lang/text-ids.txt");
    for (std::string line; std::getline(list, line);)
        if (!line.empty() && line[0] != '#')
            ids.insert(std::stoi(line));
    return ids;
}

// The ids the vocabulary functions ask for over all their codes.
std::set<int> ComputedIds()
{
    using S = String_class;
    std::set<int> ids;
    SetTextLookupObserver([&ids](int id) { ids.insert(id); });
    for (int code = -2; code <= 101; ++code) {
        S().StrategyName(code);
        S().SetStimulusTypeText(code);
        S().SetFixationMonitorText(code);
    }
    for (int eye = -1; eye <= 4; ++eye)
        for (int longForm : {0, 1})
            S().SetEyeText(eye, -1, longForm, 0);
    for (int id = 49999; id <= 50051; ++id)
        S::DisplayTypeName(id);
    for (int device = -1; device <= 47; ++device)
        S::DeviceDisplayName(device);
    SetTextLookupObserver(nullptr);
    for (int kind = -2; kind <= 9; ++kind)
        ids.insert(FileError_klasse::MeldungsId(kind));
    ids.erase(0);
    return ids;
}

std::string Join(const std::set<int>& ids)
{
    std::ostringstream out;
    for (const int id : ids)
        out << ' ' << id;
    return out.str();
}
}  // namespace

TEST(BundleTest, BothLanguagesHoldTheSameIds)
{
    const Texts german = BundleTexts(1031), english = BundleTexts(9);
    ASSERT_FALSE(german.empty());
    std::set<int> onlyGerman, onlyEnglish;
    for (const auto& [id, text] : german)
        if (!english.count(id))
            onlyGerman.insert(id);
    for (const auto& [id, text] : english)
        if (!german.count(id))
            onlyEnglish.insert(id);
    EXPECT_TRUE(onlyGerman.empty()) << "only in V_GERMAN:" << Join(onlyGerman);
    EXPECT_TRUE(onlyEnglish.empty()) << "only in V_ENGLIS:" << Join(onlyEnglish);
}

TEST(BundleTest, EveryIdTheProgramUsesHasATextInBothLanguages)
{
    std::set<int> used = ListedIds();
    ASSERT_GT(used.size(), 10u) << "resources/lang/text-ids.txt not found under " << SourceFolder();
    const std::set<int> computed = ComputedIds();
    ASSERT_TRUE(computed.count(32905) && computed.count(55013) && computed.count(50126));
    used.insert(computed.begin(), computed.end());

    for (const auto& [language, name] : {std::pair{uint16_t{1031}, "V_GERMAN"}, {uint16_t{9}, "V_ENGLIS"}}) {
        const Texts texts = BundleTexts(language);
        std::set<int> missing;
        for (const int id : used) {
            const auto it = texts.find(id);
            if (it == texts.end() || it->second.empty())
                missing.insert(id);
        }
        EXPECT_TRUE(missing.empty()) << name << " lacks the texts" << Join(missing);
    }
}

TEST(BundleTest, TheListOfIdsIsCurrent)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    ASSERT_FALSE(python.isEmpty()) << "python3 is needed to check resources/lang/text-ids.txt";
    const std::string source = SourceFolder();
    ASSERT_FALSE(source.empty());
    QProcess check;
    check.start(python,
                {QString::fromStdString(source + "resources/lang/text_ids.py"), QStringLiteral("--check"),
                 QStringLiteral("--root"), QString::fromStdString(source)});
    ASSERT_TRUE(check.waitForFinished(60000)) << "the check did not end";
    EXPECT_EQ(check.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardError().toStdString();
}

// The German interface speaks German: no text of its bundle is an English sentence (one that uses
// two or more words English has and German has not), and none of the notices added to the
// program's own texts (55400 on) reads as its English text does, so a notice added with its
// English text in the German bundle fails here.
TEST(BundleTest, TheGermanBundleHoldsNoEnglishSentence)
{
    static const std::set<std::string> kEnglisch = {
        "the",   "cannot", "could", "which", "this",     "its",     "is",      "are",    "of",      "and",
        "not",   "with",   "from",  "been",  "has",      "have",    "that",    "there",  "their",   "when",
        "into",  "for",    "to",    "be",    "it",       "were",    "another", "holds",  "program", "file",
        "files", "folder", "exam",  "exams", "database", "written", "read",    "stored", "removed", "only",
        "once",  "again",  "here",  "now",   "may",      "must",    "where",   "what",   "by",      "at",
        "on",    "or",     "no",    "can",   "does",     "do",      "all",     "will",   "your",    "you"};
    const Texts german = BundleTexts(1031), english = BundleTexts(9);
    ASSERT_FALSE(german.empty());
    std::ostringstream englisch;
    for (const auto& [id, text] : german) {
        std::set<std::string> gefunden;
        std::string wort;
        for (std::size_t i = 0; i <= text.size(); ++i) {
            const char c = i < text.size() ? text[i] : ' ';
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
                wort += static_cast<char>(c | 0x20);
                continue;
            }
            if (kEnglisch.count(wort))
                gefunden.insert(wort);
            wort.clear();
        }
        const auto englischerText = english.find(id);
        const bool wieEnglisch =
            id >= 55400 && id < 55600 && englischerText != english.end() && englischerText->second == text;
        if (gefunden.size() >= 2 || wieEnglisch)
            englisch << "\n" << id << "\t" << text;
    }
    EXPECT_TRUE(englisch.str().empty()) << "English in V_GERMAN:" << englisch.str();
}

TEST(BundleTest, TextsAreCodePage1252WithTheirEscapes)
{
    const Texts german = BundleTexts(1031);
    EXPECT_EQ(german.at(32895), "Wei\xDF");
    EXPECT_EQ(german.at(50105),
              "\xDC"
              "bersicht");
    EXPECT_EQ(german.at(47).find("%1") != std::string::npos, true);  // the place of the point count
}

// Both bundles carry the report button's icon and the grey pattern of greyed pictures.
TEST(BundleTest, BothBundlesCarryTheReportIconAndTheGreyPattern)
{
    for (const uint16_t language : {7, 9}) {
        SCOPED_TRACE(language);
        ResourceManager_klasse manager;
        ASSERT_EQ(manager.LoadLanguageLibrary(language, "", 0), 1);
        const QImage icon(QString::fromStdString(BundleResourcePath("icons/294.png")));
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.size(), QSize(16, 16));
        EXPECT_TRUE(icon.hasAlphaChannel());
        EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);            // clear around the sheet
        EXPECT_EQ(icon.pixel(5, 2), qRgb(255, 255, 255));  // paper

        const QImage muster(QString::fromStdString(BundleResourcePath("bitmaps/234.bmp")));
        ASSERT_FALSE(muster.isNull());
        EXPECT_EQ(muster.size(), QSize(8, 8));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(muster.pixel(x, y) & 0xFFFFFF, (x + y) % 2 == 0 ? 0xFFFFFFu : 0x808080u)
                    << x << "," << y;
        manager.FreeLanguageLibrary(1);
    }
}
