// The polling stamp: how the main program, the agent and the receiver plug-ins learn whether
// some process is receiving right now.
#include <pthread.h>
#include <sys/stat.h>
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

#include "core/FileError.h"
#include "core/HolderFile.h"
#include "core/MessageService.h"
#include "core/NoticeCause.h"
#include "core/NoticeName.h"
#include "core/NoticeText.h"
#include "core/ReceivingScope.h"
#include "core/System.h"
#include "core/Zeit.h"
#include "platform/AtomicFile.h"
#include "platform/EntryAside.h"
#include "platform/ErrorOutput.h"
#include "platform/FileSystem.h"
#include "platform/HolderIdentity.h"
#include "platform/LiveMark.h"
#include "platform/Machine.h"
#include "platform/RenewalWatch.h"
#include "platform/Root.h"
#include "platform/WorkFolders.h"

namespace {
const char* const kStempelName = "RxDLL_LastPolling.dat";

// What was set aside at the stamp's name (removed, or kept under another name); another program's
// stamp where this one expected its own, naming that program (or none).
constexpr int kStempelEntferntText = 55436;
constexpr int kStempelBeiseiteText = 55437;
constexpr int kFremderStempelText = 55438;
constexpr int kDesKontosText = 55439;
constexpr int kProgrammAufText = 55440;
constexpr int kAnderesProgrammText = 55441;

// A stamp of a writer that cannot be seen running from here, unchanged for this many seconds as
// this program watches it (or that old on the share), is stale.
constexpr int64_t kVeraltetNachSekunden = 30;

// How often a process that wrote a stamp rewrites it on its own: well inside the 30 s after
// which a reader that cannot see the writer run finds it stale.
constexpr int kStandardTaktMs = 10000;
std::atomic<int> g_taktMs{kStandardTaktMs};

// The program that receives, as the stamp names it: the name of this process's executable.
std::string EmpfaengerProgramm()
{
    return std::filesystem::path(platform::ProgramPath()).stem().string();
}

// The stamp's text: the time number of now, in the line form of TextDateiSchreiben. A reader
// takes the first line; the two after it name the program that receives and its computer, so
// that another program can say who receives, the fourth its process, and the fifth the identity
// of that very process (platform/HolderIdentity.h), by which every program tells this process's
// stamp from any other's, on whatever computer and under whatever computer name.
std::string StempelText()
{
    Zeit_klasse jetzt;
    jetzt.Jetzt();
    return std::string(String_class(static_cast<int>(jetzt.Zeitnummer(1)))) + "\r\n" + EmpfaengerProgramm() +
           "\r\n" + platform::ComputerName() + "\r\n" + std::to_string(static_cast<long long>(getpid())) +
           "\r\n" + platform::HolderLine(platform::OwnHolder()) + "\r\n";
}

// The process number of a stamp's fourth line; 0 when it holds none.
int64_t ProzessNummer(const std::string& nummer)
{
    if (nummer.empty() || nummer.size() >= 12 || nummer.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoll(nummer);
}

// A stamp as read: its complete lines (a stamp met in the middle of a rewrite has its last line
// cut, or none), and its writer's identity where it names one (a stamp of an earlier version
// names none).
struct Stempel {
    halterdatei::Inhalt inhalt;
    bool hatHalter = false;
    platform::HolderIdentity halter;

    const std::string& Zeile(std::size_t n) const
    {
        static const std::string leer;
        return n < inhalt.zeilen.size() ? inhalt.zeilen[n] : leer;
    }
    const std::string& Programm() const { return Zeile(1); }
    const std::string& Computer() const { return Zeile(2); }
    int64_t Prozess() const { return ProzessNummer(Zeile(3)); }
};

// Reads the stamp at `pfad` (never through a link, and no more than a stamp holds); false when
// no plain file that this process may read stands there.
bool StempelLesen(const std::string& pfad, Stempel& stempel)
{
    stempel = Stempel();
    if (!halterdatei::Lesen(pfad, stempel.inhalt))
        return false;
    stempel.hatHalter = halterdatei::Halter(stempel.inhalt, stempel.halter);
    return true;
}

// The stamp of a text already read.
Stempel StempelAus(const std::string& text)
{
    Stempel stempel;
    stempel.inhalt = halterdatei::Zerlegt(text);
    stempel.hatHalter = halterdatei::Halter(stempel.inhalt, stempel.halter);
    return stempel;
}

// Whether a computer name of a stamp is this computer's (names are compared as Windows does,
// without regard to case). It decides nothing about who holds the stamp: it only chooses how a
// title names the receiver, and serves for a stamp of an earlier version, which names no more.
bool DieserComputer(const String_class& computer)
{
    const auto gross = [](String_class wert) { return std::string(wert.ToUpper(1)); };
    return gross(computer) == gross(String_class(platform::ComputerName()));
}

// Whether the stamp read names a program other than this process. The identity decides: another
// process, on this computer or on any other, whatever computer name and process number stand
// beside it (a receiver plug-in of this process writes under an identity of this process too,
// halterdatei::DiesesProzesses). A stamp of an earlier version (no identity) names another
// program when it names another computer or another process of this one; one that names neither,
// or that is met in the middle of a rewrite, names none.
bool NenntAnderen(const Stempel& stempel)
{
    if (stempel.hatHalter)
        return !halterdatei::DiesesProzesses(stempel.halter);
    if (stempel.inhalt.zeilen.size() < 3 || stempel.Computer().empty())
        return false;
    if (!DieserComputer(String_class(stempel.Computer())))
        return true;
    const int64_t prozess = stempel.Prozess();
    return prozess != 0 && prozess != static_cast<int64_t>(getpid());
}

// Whether the stamp at `pfad` names a program other than this process (NenntAnderen). A stamp
// that cannot be read names none. Any thread.
bool NenntAnderenSchreiber(const std::string& pfad)
{
    Stempel stempel;
    return StempelLesen(pfad, stempel) && NenntAnderen(stempel);
}

// Whether the stamp at `pfad` is this process's own (by its identity).
bool EigenerStempel(const std::string& pfad)
{
    Stempel stempel;
    return StempelLesen(pfad, stempel) && halterdatei::VonDiesemProzess(stempel.inhalt);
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
            // a stamp stays fresh): it is left to it, also where it comes between the look and
            // the rewrite (StempelImPlatzAuffrischen looks again at the file it writes).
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

// Takes the stale stamp at `pfad` away, as a deletion by PollingStempelLoeschen (a missing
// one, or one that cannot be removed, stays as it is).
void VeraltetenEntfernen(const String_class& verzeichnis)
{
    System_klasse::PollingStempelLoeschen(verzeichnis);
    platform::ForgetRenewal(platform::PathOnDisk(verzeichnis + kStempelName));
}

// Sets what stands at the stamp's name and is no stamp that can be read (a link, a folder, a file
// far too large or one only another account may read) aside, once it counts as left: a receiver
// that binds then writes its stamp there. Said on screen (a notice that stands: nobody may be at
// the computer), naming the file and the account that owned it, and on the error output.
void FremdesBeiseite(const std::string& pfad, const struct stat& an)
{
    std::string geblieben;
    if (platform::SetEntryAside(pfad, an, geblieben)) {
        const bool unlesbar =
            S_ISREG(an.st_mode) && static_cast<std::size_t>(an.st_size) <= halterdatei::kGroessteDatei;
        const std::string was =
            platform::EntryInWords(an, unlesbar) + " of the account \"" + platform::OwnerInWords(an) + "\"";
        const std::string zeile = "Receivers: " + was + " stood at the polling stamp " + pfad +
                                  ": it was set aside (" +
                                  (geblieben.empty() ? std::string("removed") : geblieben) + ")";
        platform::WriteErrorLineRaw(zeile.c_str());
        MessageService_class::ShowWarningStanding(
            MessageService_class::Build::Normal, 0,
            Hinweistext(geblieben.empty() ? kStempelEntferntText : kStempelBeiseiteText,
                        {NameImHinweis(pfad), EintragMitKonto(an, unlesbar), NameImHinweis(geblieben)}));
    }
    platform::ForgetRenewal(pfad);
}

}  // namespace

namespace {
// The trouble that another program's stamp stands in the folder where this process expected its
// own (it wrote there, or was about to): told once, gone once this process writes its stamp
// there again or gives the folder up.
std::string FremderStempelUrsache(const String_class& verzeichnis)
{
    return "another program's polling stamp in " + std::string(verzeichnis);
}

void FremdenStempelMelden(const String_class& verzeichnis, const std::string& pfad)
{
    Stempel stempel;
    const bool gelesen = StempelLesen(pfad, stempel);
    const platform::EntryAtName an = platform::LookAtEntry(pfad, halterdatei::kGroessteDatei);
    const std::string wer =
        gelesen && !stempel.Programm().empty()
            ? Hinweistext(
                  kProgrammAufText,
                  {stempel.Programm(), stempel.Computer().empty() ? std::string("?") : stempel.Computer()})
            : Hinweistext(kAnderesProgrammText);
    NoticeCause_class::Tell(
        FremderStempelUrsache(verzeichnis), 0,
        Hinweistext(
            kFremderStempelText,
            {NameImHinweis(pfad), an.stands ? Hinweistext(kDesKontosText, {an.owner}) : std::string(), wer}));
}
}  // namespace

namespace {
// Rewrites the stamp at `pfad` in place where it still names no other program, as read through the
// descriptor that writes: another program's stamp, put in place by a rename after this process
// looked, is never written over (the next look finds it and steps back).
bool StempelImPlatzAuffrischen(const std::string& pfad, const std::string& text)
{
    return platform::RewriteFileInPlace(
        pfad, text, halterdatei::kGroessteDatei,
        [](const std::string& steht) { return !NenntAnderen(StempelAus(steht)); });
}
}  // namespace

bool (*System_klasse::PollingStempelAuffrischen)(const std::string& pfad,
                                                 const std::string& text) = StempelImPlatzAuffrischen;

namespace {
// The check of the binding under way on this thread (PollingStempelSchreiben's `bindungGilt`),
// null when none is: the polls of other threads write their stamps meanwhile without it.
thread_local const std::function<bool()>* g_bindungGilt = nullptr;

// A stamp replaced whole takes its place only while the binding that writes it still holds, as
// asked right before its rename: a temporary that came back late (the share stood inside its
// create or its write) after another program broke the binding lock puts nothing in place.
bool StempelErsetzen(const std::string& pfad, const std::string& text)
{
    return halterdatei::Ersetzen(pfad, text, g_bindungGilt ? *g_bindungGilt : std::function<bool()>());
}
}  // namespace

bool (*System_klasse::PollingStempelErstellen)(const std::string& pfad,
                                               const std::string& text) = StempelErsetzen;

int System_klasse::PollingStempelSchreiben(const String_class& verzeichnis)
{
    return PollingStempelSchreiben(verzeichnis, std::function<bool()>());
}

int System_klasse::PollingStempelSchreiben(const String_class& verzeichnis,
                                           const std::function<bool()>& bindungGilt)
{
    ReceivingScope_klasse empfang("polling stamp");
    const String_class pfad = verzeichnis + kStempelName;
    const std::string aufDisk = platform::PathOnDisk(pfad);
    // Where this process wrote its stamp before and another program's stands now, that program
    // took the receiving over: its stamp stays, and this process writes no more there until it
    // binds again after that stamp went (the receiver manager looks, PollingStempelAbgegeben).
    Stempel stempel;
    const bool gelesen = StempelLesen(aufDisk, stempel);
    const int lesefehler = errno;
    if (Auffrischer().Schreibt(verzeichnis) && gelesen && NenntAnderen(stempel)) {
        Auffrischer().Abgeben(verzeichnis);
        return 0;
    }
    // What stands at the stamp's name and is no stamp that can be read (a link, a folder, a file
    // far too large or one only another account may read), put there while this process
    // receives, is set aside and told as one found before the start is, never written over. A
    // plain file that a failing share does not give now is simply written anew.
    if (!gelesen) {
        struct stat an {};
        if (platform::BelowWorkFolder(aufDisk).Stat(an, false) &&
            (!S_ISREG(an.st_mode) || static_cast<std::size_t>(an.st_size) > halterdatei::kGroessteDatei ||
             lesefehler == EACCES || lesefehler == EPERM))
            FremdesBeiseite(aufDisk, an);
    }
    // The writer marks the folder while it lives: a program of an earlier version on this
    // computer knows by the mark that the stamp's writer runs.
    platform::HoldLiveMark(verzeichnis);
    const std::string text = StempelText();
    // Temporaries of this process whose removal failed (a disk that refused removals for a while)
    // are tried again at every poll, as at every temporary the process makes: the stamp is
    // rewritten in place and makes none.
    platform::RemoveOwnLeftTemps();
    errno = 0;
    // This process's own stamp is rewritten where it stands, as its beat does: a reader on a
    // share that cannot exchange two names would otherwise meet the name empty for a moment. A
    // stamp of another, or one that cannot be rewritten so, is replaced whole; a write-protected
    // one as well.
    bool geschrieben = gelesen && stempel.hatHalter && halterdatei::DiesesProzesses(stempel.halter) &&
                       PollingStempelAuffrischen(aufDisk, text);
    // Another program's stamp took the place of this one's since the look: it stays.
    if (!geschrieben && Auffrischer().Schreibt(verzeichnis) && NenntAnderenSchreiber(aufDisk)) {
        Auffrischer().Abgeben(verzeichnis);
        return 0;
    }
    if (!geschrieben) {
        platform::SetWritable(aufDisk);
        errno = 0;
        g_bindungGilt = bindungGilt ? &bindungGilt : nullptr;
        geschrieben = PollingStempelErstellen(aufDisk, text);
        g_bindungGilt = nullptr;
        if (!geschrieben && bindungGilt && errno == ECANCELED)
            return -1;  // the binding no longer holds: nothing was put in place, nothing to tell
        // A replacement that came back late (the share stood inside it) bears the time of its
        // temporary: rewritten in place at once, it bears the time it took its place, so that no
        // reader takes it for an old one and binds beside it.
        if (geschrieben)
            StempelImPlatzAuffrischen(aufDisk, StempelText());
    }
    const int fehler = errno;
    Auffrischer().Aufnehmen(verzeichnis);
    // Another program's stamp took the name while this one's was written (a create that lost to
    // it, or a rename that found it there): that one receives, and this process writes no more
    // there until it binds again. Told as what it is, not as a failed write.
    if (!geschrieben && NenntAnderenSchreiber(aufDisk)) {
        Auffrischer().Abgeben(verzeichnis);
        FremdenStempelMelden(verzeichnis, aufDisk);
        return 0;
    }

    // A receiver writes the stamp at every poll, so a failed write is tried again at the next
    // one. It is told once, with the folder and the error by its name, as a notice that holds
    // nobody up (the receiving goes on under it), and taken down once the stamp is written again.
    static std::map<std::string, std::string> gemeldet;  // one thread a copy (the polls): folder -> text
    const auto told = gemeldet.find(verzeichnis);
    if (geschrieben) {
        NoticeCause_class::Gone(FremderStempelUrsache(verzeichnis));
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
    Auffrischer().Entlassen(verzeichnis);
    NoticeCause_class::Gone(FremderStempelUrsache(verzeichnis));
    const std::string pfad = platform::PathOnDisk(verzeichnis + kStempelName);
    // A stamp of this very process (a poll that wrote it after the other program's stamp went)
    // would stand for a receiver that is no more.
    if (EigenerStempel(pfad)) {
        int fehler = 0;
        platform::RemoveFile(pfad, fehler);
    }
    platform::DropLiveMark(verzeichnis);
}

void System_klasse::PollingStempelVergessen(const String_class& verzeichnis)
{
    Auffrischer().Entlassen(verzeichnis);
    NoticeCause_class::Gone(FremderStempelUrsache(verzeichnis));
    platform::DropLiveMark(verzeichnis);
}

int System_klasse::PollingStempelEigen(const String_class& verzeichnis)
{
    return EigenerStempel(platform::PathOnDisk(verzeichnis + kStempelName)) ? 1 : 0;
}

int System_klasse::PollingStempelLoeschen(const String_class& verzeichnis)
{
    Auffrischer().Entlassen(verzeichnis);
    NoticeCause_class::Gone(FremderStempelUrsache(verzeichnis));
    int fehler = 0;
    platform::RemoveFile(verzeichnis + kStempelName, fehler);  // a missing stamp is no error
    platform::DropLiveMark(verzeichnis);
    return 1;
}

int System_klasse::PollingAktiv(const String_class& verzeichnis)
{
    const String_class pfad = verzeichnis + kStempelName;
    const std::string aufDisk = platform::PathOnDisk(pfad);
    if (!platform::EntryExists(aufDisk))
        return 0;  // nobody is known to receive
    Stempel stempel;
    if (!StempelLesen(aufDisk, stempel)) {
        // A stamp that stands but cannot be read (a link, live or dangling, a copy only another
        // account may read, a folder, a file far too large) names nobody. Where no living
        // process of this computer marks the folder it goes at once, and whoever binds writes a
        // stamp of its own; else it holds for as long as it is seen renewed. A plain file that a
        // failing share does not give now is left as it is.
        const int lesefehler = errno;
        struct stat an {};
        if (!platform::BelowWorkFolder(aufDisk).Stat(an, false))
            return 0;
        if (S_ISREG(an.st_mode) && static_cast<std::size_t>(an.st_size) <= halterdatei::kGroessteDatei &&
            lesefehler != EACCES && lesefehler != EPERM)
            return 0;
        const int lebt = platform::LiveMarkHeld(verzeichnis);
        const platform::Renewal erneuert =
            lebt == 0 ? platform::Renewal::Stale : platform::WatchRenewal(aufDisk, kVeraltetNachSekunden);
        if (erneuert == platform::Renewal::Stale)
            FremdesBeiseite(aufDisk, an);
        return erneuert == platform::Renewal::Renewed && lebt == 1 ? 1 : 0;
    }
    // Blank, or met while a receiver makes it anew: nobody is known to receive, and it is left
    // in place.
    if (stempel.Zeile(0).empty())
        return 0;

    // Its writer on this computer (the same boot and process namespace): this very process
    // receives; a crashed receiver's stamp goes at once. A process of this boot that runs proves
    // nothing on its own (any account may copy a running process's line into a stamp, and a hung
    // receiver runs): it is judged by the renewal as any other. The stamp is renewed by a thread
    // of its own, so neither a long poll nor a stalled GUI thread lets it age.
    if (stempel.hatHalter) {
        switch (halterdatei::Zustand(stempel.halter)) {
            case platform::HolderState::Self:
                return 1;
            case platform::HolderState::Ended:
                VeraltetenEntfernen(verzeichnis);
                return 0;
            case platform::HolderState::Running:
            case platform::HolderState::Unknown:
                break;
        }
    }
    // Another process's receiver (of this computer, another, a container's, or one of the same
    // computer name), or a stamp that names no writer: it receives while it is seen rewriting its
    // stamp; one unchanged for 30 s as this program watches it, or older than that in the share's
    // own time, is stale, whatever time it holds (one in the future too), and is taken over.
    switch (platform::WatchRenewal(aufDisk, kVeraltetNachSekunden)) {
        case platform::Renewal::Renewed:
            return 1;
        case platform::Renewal::Stale:
            VeraltetenEntfernen(verzeichnis);
            return 0;
        case platform::Renewal::Missing:
            break;
    }
    return 0;
}

int System_klasse::PollingAndererAktiv(const String_class& verzeichnis)
{
    return NenntAnderenSchreiber(platform::PathOnDisk(verzeichnis + kStempelName)) &&
                   PollingAktiv(verzeichnis) == 1
               ? 1
               : 0;
}

std::string System_klasse::PollingStempelPfad(const String_class& verzeichnis)
{
    return platform::PathOnDisk(verzeichnis + kStempelName);
}

int System_klasse::PollingEmpfaengerLesen(const String_class& verzeichnis, String_class& programm,
                                          String_class& computer, bool* dieserComputer)
{
    programm = String_class();
    computer = String_class();
    if (dieserComputer)
        *dieserComputer = false;
    Stempel stempel;
    if (!StempelLesen(platform::PathOnDisk(verzeichnis + kStempelName), stempel))
        return -1;
    // A stamp cut in the middle of a rewrite tells nothing; one whole that names no program (an
    // earlier version's, which holds the time alone) names nobody.
    if (!stempel.inhalt.ganz)
        return -1;
    if (stempel.Programm().empty())
        return 0;
    programm = String_class(stempel.Programm());
    computer = String_class(stempel.Computer());
    if (dieserComputer) {
        if (stempel.hatHalter) {
            const platform::HolderState wer = halterdatei::Zustand(stempel.halter);
            *dieserComputer = wer == platform::HolderState::Self || wer == platform::HolderState::Running ||
                              wer == platform::HolderState::Ended;
        } else {
            *dieserComputer = computer.IsBlank() || DieserComputer(computer);
        }
    }
    return 1;
}
