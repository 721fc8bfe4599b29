// The polling stamp: how the main program, the agent and the receiver plug-ins learn whether
// some process is receiving right now.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>

#include "core/File.h"
#include "core/FileError.h"
#include "core/MessageService.h"
#include "core/ReceivingScope.h"
#include "core/System.h"
#include "core/Zeit.h"
#include "platform/AtomicFile.h"
#include "platform/ErrorOutput.h"
#include "platform/FileSystem.h"
#include "platform/LiveMark.h"
#include "platform/Machine.h"
#include "platform/Root.h"
#include "platform/ShareClock.h"

namespace {
const char* const kStempelName = "RxDLL_LastPolling.dat";

// A stamp this many seconds old, by its content or by the file's last write, is stale.
constexpr int64_t kVeraltetNachSekunden = 30;
constexpr int kSekundenProTag = 24 * 60 * 60;

// How often a process that wrote a stamp rewrites it on its own: well inside the 30 s after
// which a reader that cannot see the writer's mark finds it stale.
constexpr int kStandardTaktMs = 10000;
std::atomic<int> g_taktMs{kStandardTaktMs};

// The program that receives, as the stamp names it: the name of this process's executable.
std::string EmpfaengerProgramm()
{
    return std::filesystem::path(platform::ProgramPath()).stem().string();
}

// The stamp's text: the time number of now, in the line form of TextDateiSchreiben. A reader
// takes the first line; the two after it name the program that receives and its computer, so
// that another program can say who receives, and the fourth its process, so that a program of
// the same computer can tell at once that the writer ended.
std::string StempelText()
{
    Zeit_klasse jetzt;
    jetzt.Jetzt();
    return std::string(String_class(static_cast<int>(jetzt.Zeitnummer(1)))) + "\r\n" + EmpfaengerProgramm() +
           "\r\n" + platform::ComputerName() + "\r\n" + std::to_string(static_cast<long long>(getpid())) +
           "\r\n";
}

// The process number of a stamp's fourth line; 0 when it holds none.
int64_t ProzessNummer(const std::string& nummer)
{
    if (nummer.empty() || nummer.size() >= 12 || nummer.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoll(nummer);
}

// The stamp's lines after the time: program, computer and process of its writer (each empty
// when the stamp does not name it). False when the stamp cannot be read.
bool SchreiberLesen(const String_class& pfad, String_class& programm, String_class& computer,
                    int64_t& prozess)
{
    programm = String_class();
    computer = String_class();
    prozess = 0;
    File_klasse datei;
    datei.NameSetzen(pfad);
    datei.FehlerAnzeigen() = 0;  // a stamp that cannot be read names nobody, without a word
    if (!datei.Existiert() || datei.TextOeffnen("rt") != 0)
        return false;
    char zeile[256] = {};
    String_class zeilen[4];
    for (int n = 0; n < 4 && datei.ZeileLesen(n, zeile, sizeof zeile) >= 0; ++n) {
        zeilen[n] = String_class(zeile);
        zeilen[n].Trim();
    }
    datei.Schliessen();
    programm = zeilen[1];
    computer = zeilen[2];
    prozess = ProzessNummer(zeilen[3]);
    return true;
}

// Whether a computer name of a stamp is this computer's (names are compared as Windows does,
// without regard to case).
bool DieserComputer(const String_class& computer)
{
    const auto gross = [](String_class wert) { return std::string(wert.ToUpper(1)); };
    return gross(computer) == gross(String_class(platform::ComputerName()));
}

// Whether the process of this computer a stamp names has ended (a process that runs, or one
// this program may not look at, has not).
bool ProzessEndete(int64_t prozess)
{
    if (prozess <= 0 || prozess == static_cast<int64_t>(getpid()))
        return false;
    return kill(static_cast<pid_t>(prozess), 0) != 0 && errno == ESRCH;
}

// Whether the stamp at `pfad` names a program other than this process: another computer, or a
// process of this computer other than this one. A stamp that cannot be read, or one that names no
// computer (an earlier version's), names none. Any thread.
bool NenntAnderenSchreiber(const std::string& pfad)
{
    std::string text;
    if (!platform::ReadPlainFile(pfad, 1024, text))
        return false;
    std::string zeilen[4];
    std::size_t anfang = 0;
    for (int n = 0; n < 4 && anfang <= text.size(); ++n) {
        std::size_t ende = text.find('\n', anfang);
        if (ende == std::string::npos)
            ende = text.size();
        std::string zeile = text.substr(anfang, ende - anfang);
        const std::size_t erstes = zeile.find_first_not_of(" \t\r");
        const std::size_t letztes = zeile.find_last_not_of(" \t\r");
        zeilen[n] = erstes == std::string::npos ? std::string() : zeile.substr(erstes, letztes - erstes + 1);
        anfang = ende + 1;
    }
    const std::string& computer = zeilen[2];
    if (computer.empty())
        return false;
    if (!DieserComputer(String_class(computer)))
        return true;
    const int64_t prozess = ProzessNummer(zeilen[3]);
    return prozess != 0 && prozess != static_cast<int64_t>(getpid());
}

class StempelAuffrischer;
StempelAuffrischer& Auffrischer();

// Keeps the stamps this process wrote fresh, on a thread of its own: a poll that takes long or
// a GUI thread that stalls does not let them age while the process lives. A folder is written
// until its stamp is deleted; the thread ends with the module (a plug-in unloaded) or the
// process. It shows nothing: a stamp that cannot be written is tried again at the next beat. It
// holds no lock while it writes.
// A child made by fork starts without the thread and without the parent's folders.
class StempelAuffrischer {
public:
    StempelAuffrischer()
    {
        pthread_atfork([] { Auffrischer().lock_.lock(); }, [] { Auffrischer().lock_.unlock(); },
                       [] { Auffrischer().NachFork(); });
    }
    ~StempelAuffrischer()
    {
        {
            std::lock_guard<std::mutex> guard(lock_);
            ende_ = true;
        }
        wecken_.notify_all();
        if (faden_ && faden_->joinable())
            faden_->join();
    }
    void Aufnehmen(const std::string& ordner)
    {
        std::lock_guard<std::mutex> guard(lock_);
        ordner_.insert(ordner);
        abgegeben_.erase(ordner);
        if (!faden_)
            faden_ = std::make_unique<std::thread>([this] { Laufen(); });
    }
    // When this returns, the folder's stamp is not written any more, but by a rewrite already
    // under way, which only ever writes where the stamp stands: a stamp deleted after this call
    // stays deleted.
    void Entlassen(const std::string& ordner)
    {
        std::lock_guard<std::mutex> guard(lock_);
        ordner_.erase(ordner);
        abgegeben_.erase(ordner);
    }
    // Whether this process wrote its stamp in the folder (and has not deleted it since).
    bool Schreibt(const std::string& ordner)
    {
        std::lock_guard<std::mutex> guard(lock_);
        return ordner_.count(ordner) != 0 || abgegeben_.count(ordner) != 0;
    }
    // Another program's stamp stands where this process wrote its own: the folder is not
    // written any more and counts as given up until the process deletes or writes its stamp.
    void Abgeben(const std::string& ordner)
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (ordner_.erase(ordner) == 0 && abgegeben_.count(ordner) != 0)
            return;
        abgegeben_.insert(ordner);
        const std::string zeile = "Receivers: another program's polling stamp stands in " + ordner +
                                  ": this program stops writing its own";
        platform::WriteErrorLineRaw(zeile.c_str());
    }
    bool Abgegeben(const std::string& ordner)
    {
        std::lock_guard<std::mutex> guard(lock_);
        return abgegeben_.count(ordner) != 0;
    }
    // Wakes the thread, so that a changed beat holds at once.
    void Wecken() { wecken_.notify_all(); }

private:
    void Laufen()
    {
        ReceivingScope_klasse empfang("polling stamp refresh");
        std::unique_lock<std::mutex> guard(lock_);
        while (!ende_) {
            wecken_.wait_for(guard, std::chrono::milliseconds(g_taktMs.load()));
            if (ende_)
                break;
            // The files are written without the lock, which the GUI thread and the fork handler
            // take: a share that hangs holds up only this thread. A stamp is only ever rewritten
            // where it stands, never made again: one deleted meanwhile stays deleted. One that
            // names another program now is that program's, which took the receiving over while
            // this process's writes did not reach the folder (a share that hung for longer than
            // a stamp stays fresh): it is left to it. Another program that writes between the
            // look and the rewrite finds this one's stamp at its own next look and steps back.
            const std::set<std::string> ordner = ordner_;
            guard.unlock();
            for (const std::string& verzeichnis : ordner) {
                const std::string pfad = platform::PathOnDisk(verzeichnis + kStempelName);
                if (NenntAnderenSchreiber(pfad))
                    Abgeben(verzeichnis);
                else
                    System_klasse::PollingStempelAuffrischen(pfad, StempelText());
            }
            guard.lock();
        }
    }
    // In the child of a fork (its only thread): the parent's thread is not there.
    void NachFork()
    {
        (void)faden_.release();  // names a thread of the parent; never joined here
        ordner_.clear();
        abgegeben_.clear();
        lock_.unlock();
    }

    std::mutex lock_;
    std::condition_variable wecken_;
    std::set<std::string> ordner_;
    // The folders where another program's stamp took the place of this process's.
    std::set<std::string> abgegeben_;
    bool ende_ = false;
    std::unique_ptr<std::thread> faden_;
};

StempelAuffrischer& Auffrischer()
{
    static StempelAuffrischer auffrischer;
    return auffrischer;
}

// The minute or second whose hundredth part of the time number is `teil`; -1 when none is.
int AusHundertstelTeil(int teil)
{
    for (int wert = 0; wert < 60; ++wert) {
        if (wert * 100 / 60 == teil)
            return wert;
    }
    return -1;
}

// Seconds of the day that a time number with seconds stands for; -1 when no time of day gives
// that number.
int SekundenDesTages(int32_t zeitnummer)
{
    if (zeitnummer < 0)
        return -1;
    const int stunde = zeitnummer / 10000;
    const int minute = AusHundertstelTeil(zeitnummer / 100 % 100);
    const int sekunde = AusHundertstelTeil(zeitnummer % 100);
    if (stunde > 23 || minute < 0 || sekunde < 0)
        return -1;
    return stunde * 3600 + minute * 60 + sekunde;
}

int SekundenDesTages(Zeit_klasse zeit)
{
    return zeit.Stunde(-1) * 3600 + zeit.Minute(-1) * 60 + zeit.Sekunde(-1);
}

// Whether the entry at `pfad` is a plain file this account can open for reading (no message).
bool Lesbar(const String_class& pfad)
{
    if (!platform::IsPlainFile(platform::PathOnDisk(pfad)))
        return false;
    File_klasse datei;
    datei.NameSetzen(pfad);
    datei.FehlerAnzeigen() = 0;
    const bool offen = datei.Oeffnen("rt") == 0;
    datei.Schliessen();
    return offen;
}

}  // namespace

bool (*System_klasse::PollingStempelAuffrischen)(const std::string& pfad,
                                                 const std::string& text) = platform::RewriteFileInPlace;

bool (*System_klasse::PollingStempelErstellen)(const std::string& pfad,
                                               const std::string& text) = platform::ReplaceFileAtomically;

int System_klasse::PollingStempelSchreiben(const String_class& verzeichnis)
{
    ReceivingScope_klasse empfang("polling stamp");
    const String_class pfad = verzeichnis + kStempelName;
    // Where this process wrote its stamp before and another program's stands now, that program
    // took the receiving over: its stamp stays, and this process writes no more there until it
    // binds again after that stamp went (the receiver manager looks, PollingStempelAbgegeben).
    if (Auffrischer().Schreibt(verzeichnis) && NenntAnderenSchreiber(platform::PathOnDisk(pfad))) {
        Auffrischer().Abgeben(verzeichnis);
        return 0;
    }
    // The writer marks the folder while it lives, so that its stamp dies with it.
    platform::HoldLiveMark(verzeichnis);
    // A write-protected stamp is replaced as well.
    platform::SetWritable(platform::PathOnDisk(pfad));
    errno = 0;
    const bool geschrieben = PollingStempelErstellen(platform::PathOnDisk(pfad), StempelText());
    const int fehler = errno;
    Auffrischer().Aufnehmen(verzeichnis);

    // A receiver writes the stamp at every poll, so a failed write is tried again at the next
    // one. It is told once, with the folder and the error by its name, as a notice that holds
    // nobody up (the receiving goes on under it), and taken down once the stamp is written again.
    static std::map<std::string, std::string> gemeldet;  // one thread a copy (the polls): folder -> text
    const auto told = gemeldet.find(verzeichnis);
    if (geschrieben) {
        if (told != gemeldet.end()) {
            MessageService_class::TakeBackWarningStanding(MessageService_class::Build::Normal,
                                                          FileError_klasse::MeldungsId(kFileErrorCreate),
                                                          told->second);
            gemeldet.erase(told);
        }
        return 1;
    }
    if (!UnbeschreibbarGemeldet() && told == gemeldet.end()) {
        const std::string text =
            "\n\n" + pfad + "\n\n" +
            (fehler != 0 ? std::string(std::strerror(fehler)) : std::string("unknown error"));
        gemeldet[verzeichnis] = text;
        MessageService_class::ShowWarningStanding(MessageService_class::Build::Normal,
                                                  FileError_klasse::MeldungsId(kFileErrorCreate), text);
    }
    return 0;
}

void System_klasse::PollingStempelTaktSetzen(int millisekunden)
{
    g_taktMs = millisekunden > 0 ? millisekunden : kStandardTaktMs;
    Auffrischer().Wecken();
}

int System_klasse::PollingStempelAbgegeben(const String_class& verzeichnis)
{
    if (Auffrischer().Abgegeben(verzeichnis))
        return 1;
    // Looked at now as well: the beat may be held up by another folder's share.
    if (!Auffrischer().Schreibt(verzeichnis) ||
        !NenntAnderenSchreiber(platform::PathOnDisk(verzeichnis + kStempelName)))
        return 0;
    Auffrischer().Abgeben(verzeichnis);
    return 1;
}

void System_klasse::PollingStempelAufgeben(const String_class& verzeichnis)
{
    Auffrischer().Abgeben(verzeichnis);
    Auffrischer().Entlassen(verzeichnis);
    const String_class pfad = verzeichnis + kStempelName;
    String_class programm;
    String_class computer;
    int64_t prozess = 0;
    // A stamp of this very process (a poll that wrote it after the other program's stamp went)
    // would stand for a receiver that is no more.
    if (SchreiberLesen(pfad, programm, computer, prozess) && DieserComputer(computer) &&
        prozess == static_cast<int64_t>(getpid())) {
        int fehler = 0;
        platform::RemoveFile(pfad, fehler);
    }
    platform::DropLiveMark(verzeichnis);
}

int System_klasse::PollingStempelLoeschen(const String_class& verzeichnis)
{
    Auffrischer().Entlassen(verzeichnis);
    int fehler = 0;
    platform::RemoveFile(verzeichnis + kStempelName, fehler);  // a missing stamp is no error
    platform::DropLiveMark(verzeichnis);
    return 1;
}

int System_klasse::PollingAktiv(const String_class& verzeichnis)
{
    const String_class pfad = verzeichnis + kStempelName;
    const String_class zeile = ErsteZeileLesen(pfad);
    if (zeile.IsBlank()) {
        // Missing, or met while a receiver recreates it: nobody is known to receive. A stamp
        // that stands but cannot be read (a link, live or dangling, or an unreadable copy another
        // account put there, a failing share) counts by its writer's live mark alone; without a
        // living writer it goes, and whoever binds writes a stamp of its own.
        if (!DateiVorhanden(pfad.c_str()) || Lesbar(pfad))
            return 0;
        const int lebt = platform::LiveMarkHeld(verzeichnis);
        if (lebt == 1)
            return 1;
        if (lebt == 0)
            PollingStempelLoeschen(verzeichnis);
        return 0;
    }

    // The stamp's age in the share's own time: the computers of a clinic need not agree on the
    // time, so a stamp another computer wrote is never judged by this computer's clock.
    int64_t alter = 0;
    if (!platform::AgeOnShare(pfad, alter))
        return 0;  // gone since the line was read
    String_class programm;
    String_class computer;
    int64_t prozess = 0;
    SchreiberLesen(pfad, programm, computer, prozess);

    if (!computer.IsBlank() && !DieserComputer(computer)) {
        // Another computer's receiver: neither its marks nor its processes can be seen from here
        // (a lock taken through one mount of a share does not reach another), and its clock may
        // go otherwise. It receives while it rewrites its stamp, that is while the stamp is less
        // than 30 s old on the share; a receiver whose computer died is taken over after that.
        if (alter < kVeraltetNachSekunden)
            return 1;
        int fehler = 0;
        platform::RemoveFile(pfad, fehler);  // a stamp held open there stays; it is stale all the same
        return 0;
    }

    // A writer of this computer (or an earlier version's stamp, which names none) marks the
    // folder while it runs: a stamp that nobody living marks, or whose process ended, was left by
    // a process that ended (a crash, a kill) and is stale at once; one whose writer lives is never
    // stale by its age alone (a long poll, a stalled GUI thread).
    if (!computer.IsBlank() && ProzessEndete(prozess)) {
        PollingStempelLoeschen(verzeichnis);
        return 0;
    }
    const int markiert = platform::LiveMarkHeld(verzeichnis);
    if (markiert == 1)
        return 1;

    Zeit_klasse jetzt;
    jetzt.Jetzt();
    const int stempel = SekundenDesTages(zeile.ToInt());
    // Without a living writer, or with a number no time of day writes, it is stale; when the
    // mark cannot be examined, its age decides: the time it holds, written by this computer's
    // clock, and its age on the share.
    bool veraltet = markiert == 0 || stempel < 0;
    if (!veraltet) {
        int inhaltsAlter = SekundenDesTages(jetzt) - stempel;
        if (inhaltsAlter < 0)
            inhaltsAlter += kSekundenProTag;  // written before midnight
        veraltet = inhaltsAlter >= kVeraltetNachSekunden;
    }
    // The stamp holds no date: a stamp left from another day at the same time of day is told
    // by its age.
    if (alter >= kVeraltetNachSekunden)
        veraltet = true;

    if (veraltet) {
        PollingStempelLoeschen(verzeichnis);
        return 0;
    }
    return 1;
}

int System_klasse::PollingEmpfaengerLesen(const String_class& verzeichnis, String_class& programm,
                                          String_class& computer)
{
    int64_t prozess = 0;
    if (!SchreiberLesen(verzeichnis + kStempelName, programm, computer, prozess))
        return 0;
    return programm.IsBlank() ? 0 : 1;
}
