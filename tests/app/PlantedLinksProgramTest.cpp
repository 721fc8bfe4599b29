// Another user who can write the program's shared folders puts a link to a file of the user at
// every name a write of the program makes there: the names are the ones a first run of the write
// in fresh folders created (an inotify watcher collects them), the links are planted before later
// runs in fresh folders, at all the names at once and at each alone. The import of a received
// exam (with the patient's database of the practice link, its GDT result and the backup
// database), the CSV export, the options file and the polling stamp either complete with regular
// files of their own or are refused; the file outside is never written nor given other
// permissions, and nothing else is made beside it.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/GdtLink.h"
#include "core/Options.h"
#include "core/System.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "database/TxtFile.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/Root.h"
#include "tests/app/LinkFixture.h"
#include "tests/formats/ExchangeFixture.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;
using austauschtest::GdtZeile;

namespace {
constexpr const char* kVictimText = "the user's own private bytes";

// The folders of one run: the fixed ones of the program and fresh ones of the run.
struct Folders {
    std::string exchange, log, config, gdt, data, backup, own;
};

struct Case {
    const char* path;  // the write, as the log of a failure names it
    // The folders the write makes files in.
    std::function<std::vector<std::string>(const Folders&)> watched;
    // What the write starts from (made before the names are watched or links planted).
    std::function<void(const Folders&)> prepare;
    // Runs the write; true when it completed.
    std::function<bool(const Folders&)> write;
};

// The names (folder + name) made or moved into the folders while it lives, temporaries aside.
class Watcher {
public:
    explicit Watcher(const std::vector<std::string>& folders)
    {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        for (const std::string& folder : folders)
            watches_.emplace_back(inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO), folder);
    }
    ~Watcher() { close(fd_); }
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;
    std::set<std::string> Names()
    {
        std::set<std::string> names;
        alignas(inotify_event) char buffer[16384];
        for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->len == 0 || platform::IsTempName(event->name) || (event->mask & IN_ISDIR))
                    continue;
                for (const auto& [watch, folder] : watches_)
                    if (watch == event->wd)
                        names.insert(folder + event->name);
            }
        }
        return names;
    }

private:
    int fd_ = -1;
    std::vector<std::pair<int, std::string>> watches_;
};

bool Plain(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

struct PlantedLinksProgram : LinkFixture {
    PlantedLinksProgram() : LinkFixture("planted") {}

    Folders Fresh(int run)
    {
        const std::string n = std::to_string(run);
        Folders f{exchange,
                  System_klasse::LogVerzeichnis(),
                  platform::ConfigFolder(),
                  testenv::FreshDir("planted-gdt" + n) + "/",
                  testenv::FreshDir("planted-data" + n) + "/",
                  testenv::ShortDir("pl-bak" + n) + "/",
                  testenv::FreshDir("planted-own" + n) + "/"};
        fs::create_directories(f.log);
        fs::create_directories(f.backup);
        importtest::Aufraeumen(exchange);
        return f;
    }

    static std::string Line(const Folders& f)
    {
        return "/MODE:GDT_MSG /CLIENT:MEDI /GDT:" + f.gdt + " /DATA:" + f.data;
    }
    // The practice program's request for a patient and his exam received, the backup folder set.
    void Request(const Folders& f)
    {
        importtest::OptionenSetzen(5, 2, f.backup);
        GDT_InterfaceManager_klasse::GdtDateiZaehler = 0;
        Laufmodi::Programm().Kommandozeile = Line(f);
        platform::ReplaceFileAtomically(f.gdt + "VELMMEDI.GDT",
                                        GdtZeile("8000", "6302") + GdtZeile("3000", "124") +
                                            GdtZeile("3101", "Berger") + GdtZeile("3102", "Otto") +
                                            GdtZeile("3103", "01021950"));
        Empfangen("berger", 2, "Berger, Otto", 1, 2, 1950);
    }
    // The link to the patient made and his exam imported: true when the exam is in his database
    // and in the backup database and the result file is a file of the program.
    bool ImportWithLink(const Folders& f)
    {
        if (Skripte().LinkEinrichten(Line(f)) != 1 || !Manager()->PatientenDatenbank())
            return false;
        Importieren();
        VelmorinDatenbank_klasse* db = Manager()->PatientenDatenbank();
        Optionen_klasse options;
        options.Einlesen();
        const std::string backup = options.BackupImportDateiname();
        const bool imported = db && db->EintragAnzahl() == 1 && Plain(f.gdt + "MEDIVELM.001") &&
                              Plain(backup) && importtest::Eintraege(backup) == 1;
        Skripte().LinkBeenden();
        QCoreApplication::processEvents();
        return imported;
    }
};

}  // namespace

TEST_F(PlantedLinksProgram, NoWriteOfTheProgramFollowsALinkPlantedAtItsNames)
{
    // A refused write may say so; making a database says so.
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    const auto answers = GDT_InterfaceManager_klasse::Antworten;
    GDT_InterfaceManager_klasse::Antworten = [](const std::string&, const std::string&) {};
    const std::vector<Case> cases{
        {"import over the practice link",
         [](const Folders& f) {
             return std::vector<std::string>{f.exchange, f.gdt, f.data, f.backup, f.log};
         },
         [this](const Folders& f) { Request(f); }, [this](const Folders& f) { return ImportWithLink(f); }},
        {"CSV export", [](const Folders& f) { return std::vector<std::string>{f.own}; }, nullptr,
         [](const Folders& f) {
             VelmorinDatenbank_klasse db;
             if (db.Neu() != 1)
                 return false;
             String_class path = f.own + "exams.phf";
             const bool saved = db.Speichern(path, 0) == 1;
             TXT_File_klasse file;
             file.QuellDatenbank() = &db;
             file.NameSetzen(f.own + "exams.csv");
             const bool made = file.Neu() == 0 && file.Erstellen() == 0;
             file.Schliessen();
             db.Schliessen();
             return saved && made && Plain(f.own + "exams.csv");
         }},
        {"options file",
         [](const Folders& f) {
             return std::vector<std::string>{f.exchange, f.config};
         },
         nullptr,
         [](const Folders& f) {
             Optionen_klasse options;
             options.Einlesen();
             options.Daten.SetDatabaseListMode(1);
             options.Setzen();
             return Plain(f.exchange + "Torvale.opt");
         }},
        {"polling stamp", [](const Folders& f) { return std::vector<std::string>{f.own}; }, nullptr,
         [](const Folders& f) {
             const bool written = System_klasse::PollingStempelSchreiben(f.own) == 1;
             System_klasse::PollingStempelLoeschen(f.own);
             return written;
         }},
    };
    const std::string outside = testenv::FreshDir("planted-victim") + "/";
    const std::string victim = outside + "victim.txt";
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The first run finds the names.
        const Folders first = Fresh(++run);
        if (c.prepare)
            c.prepare(first);
        std::set<std::string> found;
        {
            Watcher watcher(c.watched(first));
            EXPECT_TRUE(c.write(first));
            found = watcher.Names();
        }
        std::string listed;
        for (const std::string& path : found)
            listed += " " + path;
        std::cout << "[          ] " << c.path << ":" << listed << "\n";
        EXPECT_FALSE(found.empty());

        // Then runs in fresh folders that meet a link at all of them at once, and at each alone
        // (a write refused at its first link never reaches the later names). In the fixed folders
        // the first run's files are taken out first.
        std::vector<std::vector<std::string>> plantings{{}, {found.begin(), found.end()}};
        for (const std::string& path : found)
            if (found.size() > 1)
                plantings.push_back({path});
        const std::vector<std::string> from = c.watched(first);
        for (const std::vector<std::string>& names : plantings) {
            const std::string planting = names.empty()       ? "no link"
                                         : names.size() == 1 ? names.front()
                                                             : "every name";
            SCOPED_TRACE(planting);
            const Folders next = Fresh(++run);
            if (c.prepare)
                c.prepare(next);
            const std::vector<std::string> to = c.watched(next);
            ASSERT_TRUE(platform::ReplaceFileAtomically(victim, kVictimText));
            ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
            std::vector<std::string> planted;
            for (const std::string& path : names) {
                for (size_t i = 0; i < from.size(); ++i) {
                    if (path.rfind(from[i], 0) != 0)
                        continue;
                    planted.push_back(to[i] + path.substr(from[i].size()));
                    fs::remove(planted.back());
                    ASSERT_EQ(::symlink(victim.c_str(), planted.back().c_str()), 0) << planted.back();
                    break;
                }
            }
            const bool completed = c.write(next);
            std::cout << "[          ] " << c.path << ", " << planting
                      << (completed ? ": completed" : ": refused") << "\n";
            // Without a link the write is done again as in the first run.
            EXPECT_TRUE(completed || !names.empty());

            std::string bytes;
            ASSERT_TRUE(platform::ReadWholeFile(victim, bytes));
            EXPECT_EQ(bytes, kVictimText);
            struct stat info {};
            ASSERT_EQ(::stat(victim.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, 0600u);
            for (const auto& entry : fs::directory_iterator(outside))
                EXPECT_EQ(entry.path().string(), victim) << "made outside the folders";
            // A completed write leaves no link at a name it used; a refused one may leave the
            // stranger's link where it was, but never one of its own. A work name of the import
            // that the stranger took is left to him: the exam went into work under a free name.
            for (const std::string& path : planted) {
                struct stat at {};
                if (::lstat(path.c_str(), &at) != 0)
                    continue;
                if (S_ISLNK(at.st_mode)) {
                    const bool workName =
                        path.size() > 8 && path.compare(path.size() - 8, 8, ".gfactiv") == 0;
                    EXPECT_TRUE(!completed || workName) << path << " is still a link after a completed write";
                    EXPECT_EQ(fs::read_symlink(path), victim) << path;
                } else {
                    EXPECT_TRUE(S_ISREG(at.st_mode)) << path;
                }
            }
            for (const std::string& path : planted)
                if (fs::is_symlink(fs::symlink_status(path)))
                    fs::remove(path);
        }
    }
    GDT_InterfaceManager_klasse::Antworten = answers;
}
