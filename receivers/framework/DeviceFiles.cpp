#include "receivers/framework/DeviceFiles.h"

#include <QtGlobal>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "core/File.h"
#include "core/FileError.h"
#include "core/NoticeName.h"
#include "core/NoticeText.h"
#include "core/Options.h"
#include "core/System.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/FileClaim.h"
#include "platform/FileSystem.h"
#include "platform/FreeName.h"
#include "platform/RenewalWatch.h"
#include "platform/ShareClaim.h"
#include "receivers/framework/DeliveryLedger.h"
#include "receivers/framework/DeviceFileBounds.h"
#include "receivers/framework/ModuleState.h"
#include "ui/MessageDialog.h"
#include "visualfield/RawExam.h"
#include "visualfield/RawExamFile.h"

namespace {
constexpr int kTextNichtLoeschbar = 55074;  // a file could not be deleted
// A device file too large to be read: not read, and moved aside, cut to its first KiB, or left.
constexpr int kZuGrossText = 55479;
constexpr int kZuGrossVerschobenText = 55480;
constexpr int kZuGrossGekuerztText = 55481;
constexpr int kZuGrossGebliebenText = 55482;
// The backup folder cannot be reached; an exam that could not be stored, and why; a damaged file
// whose copy could not be made; a work name held by another entry.
constexpr int kSicherungWegText = 55483;
constexpr int kNichtAbgelegtText = 55484;
constexpr int kExamDateiText = 55485;
constexpr int kFehlerkopieText = 55486;
constexpr int kNameBelegtText = 55487;
// A device file that could not be removed: why, and what is safe meanwhile.
constexpr int kKeinRechtText = 55488;
constexpr int kAnderesProgrammText = 55466;
constexpr int kKopieSicherText = 55489;
constexpr int kExamSicherText = 55490;
constexpr int kFreieArbeitsnamen = 100;  // "^<name>_2" ... when another entry holds "^<name>"

std::function<bool(const char*)>& SchreibFehler()
{
    static std::function<bool(const char*)> fehlschlagen;
    return fehlschlagen;
}

bool SchrittFaellt(const char* schritt)
{
    return SchreibFehler() && SchreibFehler()(schritt);
}

// Whether the trouble of the program's own was told since the last exam went in.
bool& StoerungGemeldet()
{
    static bool gemeldet = false;
    return gemeldet;
}

// Put-back device files ("^" name -> name as found and identity) whose names were taken at that
// moment.
std::map<std::string, std::pair<std::string, std::string>>& Zurueckgestellt()
{
    static std::map<std::string, std::pair<std::string, std::string>> dateien;
    return dateien;
}

// Damaged device files (their "^" names) whose copy into "ErrorFiles" could not be made yet.
std::set<std::string>& FehlerkopieAusstehend()
{
    static std::set<std::string> dateien;
    return dateien;
}

// Whether a failed copy into "ErrorFiles" was told since the last one was made.
bool& FehlerkopieGemeldet()
{
    static bool gemeldet = false;
    return gemeldet;
}

void FehlerhafteSpaeterEntfernen(const String_class& inArbeit, const String_class& beiseite);
bool NichtMehrDort(const String_class& inArbeit, const std::string& kennung);
std::string EigeneKennung(const String_class& inArbeit);
int InArbeitLoeschen(const String_class& pfad, const std::string& kennung, int& fehler,
                     String_class& beiseite);
bool BeiseiteEntfernen(const String_class& beiseite, int& fehler, bool gleichNachDemUmbenennen = false);

// The waiting damaged files whose copy can be made now go into "ErrorFiles"; a file gone
// meanwhile is forgotten.
void AusstehendeFehlerkopienAblegen()
{
    for (auto it = FehlerkopieAusstehend().begin(); it != FehlerkopieAusstehend().end();) {
        if (!DateiVorhanden(*it)) {
            it = FehlerkopieAusstehend().erase(it);
        } else if (String_class beiseite; !System_klasse::FehlerDateiAblegen(*it, [&] {
                                               int fehler = 0;
                                               InArbeitLoeschen(*it, EigeneKennung(*it), fehler, beiseite);
                                           }).empty()) {
            FehlerkopieGemeldet() = false;
            FehlerhafteSpaeterEntfernen(*it, beiseite);
            it = FehlerkopieAusstehend().erase(it);
        } else {
            ++it;
        }
    }
}

// The wait of a device file put back before it is taken up again: from the first poll interval
// it doubles with every try that fails, up to a minute, so that a trouble that lasts (a backup
// share down over a weekend) costs a try now and then, not one at every poll, and the files go
// within a minute of its end.
constexpr int64_t kErsteWarteMs = 3000;
constexpr int64_t kLaengsteWarteMs = 60000;

struct Wartezeit {
    int64_t ab = 0;       // taken up again from this moment on (platform::MonotonicMilliseconds)
    int64_t abstand = 0;  // the wait last given
};

// Put-back device files by identity and name (WarteSchluessel).
std::map<std::string, Wartezeit>& Wartende()
{
    static std::map<std::string, Wartezeit> wartende;
    return wartende;
}

std::string WarteSchluessel(const std::string& kennung, const String_class& pfad)
{
    return kennung + "|" + std::string(pfad.FileNameOfPath());
}

void WartenLassen(const std::string& kennung, const String_class& pfad)
{
    if (kennung.empty())
        return;
    Wartezeit& warte = Wartende()[WarteSchluessel(kennung, pfad)];
    warte.abstand = warte.abstand == 0 ? kErsteWarteMs : std::min(warte.abstand * 2, kLaengsteWarteMs);
    warte.ab = platform::MonotonicMilliseconds() + warte.abstand;
}

// The device file put back got another name than the one it was found under.
void WarteUmbenennen(const std::string& kennung, const String_class& alt, const String_class& neu)
{
    const auto warte = Wartende().find(WarteSchluessel(kennung, alt));
    if (kennung.empty() || warte == Wartende().end())
        return;
    const Wartezeit zeit = warte->second;
    Wartende().erase(warte);
    Wartende()[WarteSchluessel(kennung, neu)] = zeit;
}

// Whether the device file `datei` (found under the name of `gefunden`) waits still; a new file never
// does.
bool WartetNoch(const String_class& datei, const String_class& gefunden)
{
    if (Wartende().empty())
        return false;
    const auto warte = Wartende().find(WarteSchluessel(lieferbuch::Kennung(datei), gefunden));
    return warte != Wartende().end() && platform::MonotonicMilliseconds() < warte->second.ab;
}

bool WartetNoch(const String_class& datei)
{
    return WartetNoch(datei, datei);
}

// Exams delivered since the program started: a delivery ends every wait.
int& Ablieferungen()
{
    static int anzahl = 0;
    return anzahl;
}

// The name a device file has as found: its "^" work name without the mark; for one moved aside for its
// removal ("^~a~5c0e93a1.OC1", BeiseiteName), its work name's ("a.OC1").
String_class GefundenerName(const String_class& inArbeit)
{
    std::string name = inArbeit.FileNameOfPath();
    if (!name.empty() && name[0] == '^')
        name.erase(0, 1);
    const std::size_t punkt = name.rfind('.');
    const std::size_t stamm = punkt == std::string::npos || punkt == 0 ? name.size() : punkt;
    if (name.size() > 1 && name[0] == '~' && stamm >= 11 && name[stamm - 9] == '~' &&
        std::all_of(name.begin() + static_cast<std::ptrdiff_t>(stamm - 8),
                    name.begin() + static_cast<std::ptrdiff_t>(stamm),
                    [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }))
        name = name.substr(1, stamm - 10) + name.substr(stamm);
    return name;
}

// A device file on its way out: its identity and the name it was found under (which its work
// name need not show: "^a_2.OC1" for "a.OC1" where another entry holds "^a.OC1"), the name its
// entry in the ledger has; no name for a damaged file, which has no entry.
struct Ausgang {
    std::string kennung;
    std::string name;
    int fehler = 0;      // why its removal failed (errno), 0 while none did
    std::string text{};  // the notice told of it (NichtLoeschbarMelden)
    // Where it waits when it was moved aside for its removal and could not be removed there (a name
    // only this program gave it, InArbeitLoeschen), else "".
    std::string beiseite{};
};

// Device files delivered in this poll ("^" name -> identity and name), until their removal.
std::map<std::string, Ausgang>& Geliefert()
{
    static std::map<std::string, Ausgang> dateien;
    return dateien;
}

// Delivered device files, and damaged ones whose copy is in "ErrorFiles" ("^" name -> identity and
// name), whose removal failed: tried again at every poll.
std::map<std::string, Ausgang>& EntfernenAusstehend()
{
    static std::map<std::string, Ausgang> dateien;
    return dateien;
}

// The device files of EntfernenAusstehend whose failed removal was told ("^" names).
std::set<std::string>& NichtLoeschbarGemeldet()
{
    static std::set<std::string> dateien;
    return dateien;
}

void AusstehendeEntfernen()
{
    for (auto it = EntfernenAusstehend().begin(); it != EntfernenAusstehend().end();) {
        const String_class inArbeit = it->first;
        const Ausgang& ausgang = it->second;
        // Only that very file goes: another one at its work name meanwhile is not the program's to
        // remove, and its own is gone then. One that waits aside stands under a name only this
        // program gave.
        int fehler = 0;
        String_class beiseite = ausgang.beiseite;
        if (beiseite.empty() ? NichtMehrDort(inArbeit, ausgang.kennung) ||
                                   InArbeitLoeschen(inArbeit, ausgang.kennung, fehler, beiseite)
                             : BeiseiteEntfernen(beiseite, fehler)) {
            if (!ausgang.name.empty())
                lieferbuch::Austragen(inArbeit.FolderOfPath(), ausgang.kennung, ausgang.name);
            // The trouble told is over.
            if (NichtLoeschbarGemeldet().erase(std::string(inArbeit)))
                MessageKleinerDialog_class::TakeBackStanding(kTextNichtLoeschbar, ausgang.text);
            it = EntfernenAusstehend().erase(it);
        } else {
            it->second.fehler = fehler;
            it->second.beiseite = beiseite;
            ++it;
        }
    }
}

// A damaged device file whose copy went into "ErrorFiles" but which could not be removed (at its
// work name, or `beiseite` where it was moved aside) goes at a later poll, as a delivered one does.
void FehlerhafteSpaeterEntfernen(const String_class& inArbeit, const String_class& beiseite)
{
    if (!beiseite.empty() || DateiVorhanden(inArbeit))
        EntfernenAusstehend()[inArbeit] = {EigeneKennung(inArbeit), std::string(), 0, std::string(),
                                           beiseite};
}

// Whether `pfad` is where a device file of this program waits aside for its removal.
bool WartetBeiseite(const std::string& pfad)
{
    return std::any_of(EntfernenAusstehend().begin(), EntfernenAusstehend().end(),
                       [&](const auto& ausstehend) { return ausstehend.second.beiseite == pfad; });
}

// Files of watched folders copied into the receive folder that stayed there (path and identity).
std::set<std::string>& NurKopiert()
{
    static std::set<std::string> dateien;
    return dateien;
}

// A file in work as this program took it up: its identity as it claimed it (lieferbuch::Kennung; empty
// when it could not be read then) and the moment of its take-up (platform::WatchClockNow).
struct Aufnahme {
    std::string kennung;
    std::chrono::steady_clock::time_point seit;
};

// The files in work ("^" names) this program took up, as long as they stand: every later step acts
// only on a file of the bytes it took up (NichtMehrDort), never on another one at its work name, and
// the file is never taken for one a taker that ended left behind (AufgegebeneDateien).
std::map<std::string, Aufnahme>& EigeneInArbeit()
{
    static std::map<std::string, Aufnahme> dateien;
    return dateien;
}

// Files in work that a taker that ended left and that this program took up where they stand ("^"
// names): their exams may be written already, so they are written as recovered (ExamAbliefern).
std::set<std::string>& Aufgegriffen()
{
    static std::set<std::string> dateien;
    return dateien;
}

// "^" names found taken by something else, told once each.
std::set<std::string>& BelegteNamen()
{
    static std::set<std::string> namen;
    return namen;
}

// The claim of the device file in work while its conversion runs (DateienInArbeitNehmen), else
// null: its renames and its removal go through it (platform::FileClaim::Change), so that a share
// that refuses to change a file held open changes it all the same.
platform::FileClaim*& ArbeitsAnspruch()
{
    static platform::FileClaim* anspruch = nullptr;
    return anspruch;
}

// The claim of the file in work when it stands for `pfad`.
platform::FileClaim* AnspruchAuf(const String_class& pfad)
{
    platform::FileClaim* anspruch = ArbeitsAnspruch();
    return anspruch && anspruch->StandsFor(platform::PathOnDisk(pfad)) ? anspruch : nullptr;
}

// DateiUmbenennenFrei for the file in work too.
int InArbeitUmbenennen(const String_class& alt, const String_class& neu)
{
    const auto umbenennen = [&] { return DateiUmbenennenFrei(alt, neu) == 1; };
    platform::FileClaim* anspruch = AnspruchAuf(alt);
    if (!anspruch)
        return umbenennen() ? 1 : 0;
    return anspruch->Change(platform::PathOnDisk(alt),
                            [&](std::string& nachher) {
                                nachher = platform::PathOnDisk(neu);
                                return umbenennen();
                            })
               ? 1
               : 0;
}

// Anything under the name: in the exchange folder (a work folder) a link is an entry of its
// own, never followed.
bool EintragSteht(const String_class& pfad)
{
    return platform::Exists(platform::PathOnDisk(pfad));
}

// The identity of the device file in work `inArbeit` as this program took it up, empty when it did
// not take it up (or could not read it then).
std::string EigeneKennung(const String_class& inArbeit)
{
    const auto eigen = EigeneInArbeit().find(std::string(inArbeit));
    return eigen == EigeneInArbeit().end() ? std::string() : eigen->second.kennung;
}

// Whether this program took the file in work `inArbeit` up half the limit of a claim on a share ago
// or longer (or it did not take it up): only then may another program have taken it up where it
// stood, which it does once it watched the file stand for that limit, and a new file have come to its
// work name since.
bool AufnahmeLangeHer(const String_class& inArbeit)
{
    const auto eigen = EigeneInArbeit().find(std::string(inArbeit));
    return eigen == EigeneInArbeit().end() ||
           platform::WatchClockNow() - eigen->second.seit >=
               std::chrono::milliseconds(platform::ShareClaim::LimitSeconds() * 500);
}

// Whether the device file in work `inArbeit`, of the identity `kennung` as it was taken up, is no
// longer at its work name in a folder that answers: gone (another program that took it up removed
// it), or a file of other bytes stands there (a new one of the perimeter under a name used again,
// taken into work by another program). A folder out of reach (a share away) or a file that cannot be read now
// tells nothing; without an identity, only a file gone does.
bool NichtMehrDort(const String_class& inArbeit, const std::string& kennung)
{
    if (!platform::IsFolder(platform::PathOnDisk(inArbeit.FolderOfPath())))
        return false;
    if (!EintragSteht(inArbeit))
        return true;
    if (kennung.empty())
        return false;
    const std::string jetzt = lieferbuch::Kennung(inArbeit);
    return !jetzt.empty() && !lieferbuch::SelberInhalt(jetzt, kennung);
}

// The name a device file in work is moved aside to for its removal ("^a.OC1" -> "^~a~5c0e93a1.OC1"):
// one that no take-up gives, of the same pattern, so that a file left there (by a program that ended
// in between) is taken up where it stands as one a taker that ended left.
String_class BeiseiteName(const String_class& inArbeit)
{
    static std::mt19937 zufall{std::random_device{}()};
    char marke[16];
    std::snprintf(marke, sizeof marke, "~%08x", static_cast<unsigned>(zufall()));
    const std::string name = GefundenerName(inArbeit);
    const std::size_t punkt = name.rfind('.');
    const std::size_t stamm = punkt == std::string::npos || punkt == 0 ? name.size() : punkt;
    return inArbeit.FolderOfPath() + String_class("^~" + name.substr(0, stamm) + marke + name.substr(stamm));
}

// DateiLoeschen for the device file in work `pfad` of the identity `kennung` as it was taken up: only
// that very file goes. A removal goes by name and may land late (a share that hung), when the work
// name holds another file already (a new exam of the perimeter under the name used again, taken into
// work by another program): so the file is first moved aside under a name only this removal gives
// (a rename only one program wins), and removed there only when it is the file taken up; another one
// gets its work name back (or is taken up aside later, as one a taker that ended left) and is left
// alone. Its work is over, so its claim goes first, as a share may refuse to change a file the
// program holds open with any error (not only the EBUSY of smbnetfs that FileClaim::Change knows).
// A file gone (another program that took it up removed it) or another's at the name counts as
// removed; why a removal failed is left in `fehler`. Without an identity (a file that could not be
// read) the name is removed.
int InArbeitLoeschen(const String_class& pfad, const std::string& kennung, int& fehler,
                     String_class& beiseite)
{
    if (platform::FileClaim* anspruch = AnspruchAuf(pfad))
        anspruch->Release();
    fehler = 0;
    if (SchrittFaellt("device file removal")) {
        fehler = EBUSY;
        return 0;
    }
    const std::string aufDisk = platform::PathOnDisk(pfad);
    if (kennung.empty()) {
        if (platform::RemoveFile(aufDisk, fehler) || fehler == ENOENT) {
            fehler = 0;
            return 1;
        }
        return 0;
    }
    bool verschoben = false;
    for (int versuch = 0; versuch < 3 && !verschoben; ++versuch) {
        beiseite = BeiseiteName(pfad);
        verschoben = platform::RenameIfFree(aufDisk, platform::PathOnDisk(beiseite));
        if (!verschoben && errno != EEXIST)
            break;
    }
    if (!verschoben) {
        // It stands and cannot be moved (another program holds it open on a share, a permission):
        // tried again at a later poll, unless it is no longer the file taken up.
        const int grund = errno;
        beiseite.clear();
        if (NichtMehrDort(pfad, kennung))
            return 1;
        fehler = grund == ENOENT ? EIO : grund;
        return 0;
    }
    // What it moved there is the file it took up unless the rename came late: soon after the take-up
    // nobody else has taken the file up yet. A late one is read first (a read just before the removal
    // may hold it up: rclone's client keeps the file open on the server a little longer).
    const std::string dort = AufnahmeLangeHer(pfad) ? lieferbuch::Kennung(beiseite) : kennung;
    if (lieferbuch::SelberInhalt(dort, kennung)) {
        if (BeiseiteEntfernen(beiseite, fehler, true)) {
            beiseite.clear();
            return 1;
        }
        // Tried again at a later poll, under its work name; where it cannot get that back (a share
        // that takes it for gone for a moment), it waits aside (`beiseite` says where).
        const int grund = fehler;
        if (platform::RenameIfFree(platform::PathOnDisk(beiseite), aufDisk))
            beiseite.clear();
        fehler = grund;
        return 0;
    }
    // Another file, or one that cannot be read now: it is left as it was.
    platform::RenameIfFree(platform::PathOnDisk(beiseite), aufDisk);
    beiseite.clear();
    if (!dort.empty())
        return 1;
    fehler = EIO;
    return 0;
}

// Removes the device file that waits aside for its removal under a name only this program gave it. A
// share may refuse for a moment just after the file was renamed and read (rclone's client holds the file
// open on the server a little longer and answers EIO meanwhile): right after the rename, the removal is
// tried again a few times within a fifth of a second.
bool BeiseiteEntfernen(const String_class& beiseite, int& fehler, bool gleichNachDemUmbenennen)
{
    for (int versuch = 1;; ++versuch) {
        if (platform::RemoveFile(platform::PathOnDisk(beiseite), fehler) || fehler == ENOENT) {
            fehler = 0;
            return true;
        }
        if (!gleichNachDemUmbenennen || versuch == 4 || fehler == EACCES || fehler == EPERM)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(12 << versuch));
    }
}

// A name or id a record's field can hold: no control characters. Every byte above 127 is a
// letter or sign of some code page a device writes (ü of an Octopus record in code page 850 is
// the byte 0x81, which 1252 leaves unassigned), so none of them tells of damage.
bool LesbarerText(const String_class& text)
{
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F)
            return false;
    }
    return true;
}

// A point value an exam can hold: decibels from the absolute-defect mark -2 up to 100, the codes
// 101 to 113 (105 no value) that the devices send or the conversions set, the qualitative classes
// 201 to 205. A device record whose bytes were damaged gives values far outside.
bool ZulaessigerPunktWert(int wert)
{
    return (wert >= -2 && wert <= 100) || (wert >= 101 && wert <= 113) || (wert >= 201 && wert <= 205);
}

// A test point lies within what an eye can see, at most 120 degrees from its centre on either
// axis (1/256 degree): no field reaches further than about 110 degrees temporally. A point beyond
// the 90 degrees the displays draw is still measured and kept; a record whose position bytes
// were damaged gives positions up to the 128 degrees the block can hold.
bool ImFeld(int lage)
{
    constexpr int kFeldRand = 120 * 256;
    return lage >= -kFeldRand && lage <= kFeldRand;
}

// Device files refused for their size that could not leave the folder (path as found and size):
// told once and left alone while the program runs.
std::set<std::string>& ZuGrosseDateien()
{
    static std::set<std::string> dateien;
    return dateien;
}

// What "ErrorFiles" keeps of a file too large that cannot be moved there: its beginning, enough to
// see what wrote it.
constexpr int kZuGrossKopf = 64 * 1024;

// Whether the device file `datei` is larger than a file of its kind can be (DeviceFileBounds.h).
// Such a file is never read whole, identified or copied: it goes into the log folder's
// "ErrorFiles" as "TOOLARGE_<name>xx", moved where that folder lies on the same file system, else
// as its first 64 KiB with the file then removed, and the user is told once which file it was.
bool ZuGrossAblegen(const String_class& datei, const String_class& endung)
{
    const std::string pfad = platform::PathOnDisk(datei);
    const int64_t grenze = GroessteGeraeteDatei(endung);
    int64_t groesse = 0;
    if (!platform::PlainFileSize(pfad, groesse) || groesse <= grenze)
        return false;
    const std::string schluessel = pfad + "|" + std::to_string(groesse);
    if (ZuGrosseDateien().count(schluessel))
        return true;
    // Another program that receives from the folder moves it now.
    platform::FileClaim anspruch;
    if (!anspruch.Take(pfad))
        return true;
    const String_class fehlerOrdner = System_klasse::LogVerzeichnis() + "ErrorFiles/";
    System_klasse::VerzeichnisAnlegen(fehlerOrdner);
    // Its extension with "xx", as every file there: nothing takes it up as a device file.
    const String_class ziel = fehlerOrdner + "TOOLARGE_" + datei.FileNameOfPath() + "xx";
    std::string abgelegt;
    bool verschoben = anspruch.Change(pfad, [&](std::string& nachher) {
        if (!platform::MoveToFreeName(pfad, ziel, abgelegt))
            return false;
        nachher = abgelegt;
        return true;
    });
    bool entfernt = verschoben;
    if (!verschoben) {
        std::string kopf(kZuGrossKopf, '\0');
        const int gelesen = DateiAnfangLesen(datei, kopf.data(), kZuGrossKopf);
        kopf.resize(static_cast<std::size_t>(std::max(gelesen, 0)));
        abgelegt = FreierDateiName(ziel);
        if (gelesen > 0 && platform::ReplaceFileAtomically(abgelegt, kopf))
            entfernt = anspruch.Change(pfad, [&](std::string&) { return DateiLoeschen(datei) == 1; });
        else
            abgelegt.clear();
    }
    std::string text = Hinweistext(kZuGrossText, {NameImHinweis(std::string(datei)), std::string(endung),
                                                  std::to_string(groesse), std::to_string(grenze)});
    if (verschoben)
        text += " " + Hinweistext(kZuGrossVerschobenText, {NameImHinweis(abgelegt)});
    else if (entfernt)
        text += " " + Hinweistext(kZuGrossGekuerztText,
                                  {std::to_string(kZuGrossKopf / 1024), NameImHinweis(abgelegt)});
    else
        text += " " + Hinweistext(kZuGrossGebliebenText, {NameImHinweis(std::string(fehlerOrdner))});
    if (!entfernt)
        ZuGrosseDateien().insert(schluessel);
    MessageDialog_class::WarningStanding(0, text);
    return true;
}

String_class GrossGetrimmt(String_class text)
{
    text.Trim();
    text.ToUpper(0);
    return text;
}
}  // namespace

int DateiVorhanden(const String_class& pfad)
{
    File_klasse datei;
    datei.NameSetzen(pfad);
    return datei.Existiert() == 1 ? 1 : 0;
}

String_class FreierDateiName(const String_class& pfad)
{
    if (!DateiVorhanden(pfad))
        return pfad;
    const String_class ordner = pfad.FolderOfPath();
    const String_class name = pfad.FileNameOfPath();
    const std::size_t punkt = name.rfind('.');
    const String_class stamm = punkt == std::string::npos ? name : String_class(name.substr(0, punkt));
    const String_class endung =
        punkt == std::string::npos ? String_class() : String_class(name.substr(punkt));
    for (int n = 2; n < 10000; ++n) {
        const String_class kandidat = ordner + stamm + "_" + String_class(n) + endung;
        if (!DateiVorhanden(kandidat))
            return kandidat;
    }
    return pfad;
}

std::vector<String_class> DateienDesMusters(const String_class& muster)
{
    System_klasse suche;
    List_class& liste = suche.DateiListeErstellen(muster.c_str());
    std::vector<String_class> dateien;
    liste.First();
    while (auto* pfad = static_cast<String_class*>(liste.Next()))
        dateien.push_back(*pfad);
    return dateien;
}

// The device files of the pattern; a device file whose name the program cannot carry (no 1252
// form: "Łódź.pdi", "😀.pdi", a byte that is no UTF-8) is first given one it can, so that its exam
// is received (or, where it cannot be renamed, told on screen), never left without a word.
// Where `aufnehmen` is set (the receive folder) and the file system cannot rename without replacing,
// such a file gets its carryable name with the "^" mark of the program's work names and is taken up
// under it where it stands (as a file put back is).
std::vector<String_class> GeraeteDateienDesMusters(const String_class& muster, bool aufnehmen = false)
{
    const std::string text = muster;
    const std::size_t cut = text.rfind('/');
    if (cut != std::string::npos)
        for (const std::string& neu : platform::GiveCarryableNames(
                 text.substr(0, cut + 1), text.substr(cut + 1), aufnehmen ? "^" : "")) {
            const String_class inArbeit = neu;
            const String_class name = inArbeit.FileNameOfPath();
            if (!name.empty() && name[0] == '^')
                Zurueckgestellt()[inArbeit] = {inArbeit.FolderOfPath() + GefundenerName(inArbeit),
                                               lieferbuch::Kennung(inArbeit)};
        }
    return DateienDesMusters(muster);
}

int DateiKopieren(const String_class& quelle, const String_class& ziel)
{
    File_klasse datei;
    datei.NameSetzen(quelle);
    return datei.Kopieren(ziel, 0) == 1 ? 1 : 0;
}

int DateiLoeschen(const String_class& pfad)
{
    File_klasse datei;
    datei.NameSetzen(pfad);
    return datei.Loeschen(0) ? 1 : 0;
}

namespace {
int UmbenennenFrei(const String_class& alt, const String_class& neu, platform::MoveTarget ziel)
{
    // The name in any letter case counts as taken; the move itself never replaces what came to the
    // name meanwhile (a new file of the perimeter). Why it failed stays in errno for the caller (a
    // share that refuses to rename an open file, one that cannot rename without replacing).
    if (DateiVorhanden(neu)) {
        errno = EEXIST;
        return 0;
    }
    return platform::RenameIfFree(platform::PathOnDisk(alt), neu, ziel) ? 1 : 0;
}
}  // namespace

int DateiUmbenennenFrei(const String_class& alt, const String_class& neu)
{
    // A "^" work name is the program's own; any other is a device file's name, which a perimeter
    // may write at any moment.
    const String_class name = neu.FileNameOfPath();
    return UmbenennenFrei(
        alt, neu,
        !name.empty() && name[0] == '^' ? platform::MoveTarget::OwnName : platform::MoveTarget::AnyonesName);
}

int DateiAnfangLesen(const String_class& pfad, void* puffer, int groesse)
{
    File_klasse datei;
    datei.NameSetzen(pfad);
    const int64_t laenge = datei.Groesse();
    if (laenge <= 0)
        return 0;
    const int anzahl = static_cast<int>(std::min<int64_t>(laenge, groesse));
    datei.RecordLaenge() = anzahl;
    if (datei.Oeffnen("rb") != 0)
        return 0;
    const int gelesen = datei.RecordLesen(0, puffer) == 0 ? anzahl : 0;
    datei.Schliessen();
    return gelesen;
}

String_class EmpfangsOrdner()
{
    String_class verzeichnis = EmpfangsVerzeichnis();
    if (verzeichnis.IsBlank())
        verzeichnis = System_klasse::ExchangeVerzeichnis();
    verzeichnis.AddBackslash();
    return verzeichnis;
}

Optionen_klasse* OptionenNeuGelesen(Optionen_klasse& ersatz)
{
    Optionen_klasse* optionen = ModulOptionen();
    if (!optionen)
        optionen = &ersatz;
    optionen->Einlesen();
    return optionen;
}

void DateienVerschieben(const String_class& quelle, const String_class& ziel, const String_class& endung,
                        int& keinLoeschenMehr)
{
    if (GrossGetrimmt(quelle) == GrossGetrimmt(ziel))
        return;
    String_class zielOrdner = ziel;
    zielOrdner.AddBackslash();
    // A file that stays where it was (its deletion failed or is no longer tried) is copied once,
    // not at every poll: each copy would be an exam of its own.
    const auto schluessel = [](const String_class& datei) {
        return std::string(datei) + "|" + lieferbuch::Kennung(datei);
    };
    for (const String_class& datei : GeraeteDateienDesMusters(quelle + "*" + "." + endung)) {
        if (ZuGrossAblegen(datei, endung))
            continue;
        if (!NurKopiert().empty() && NurKopiert().count(schluessel(datei)))
            continue;
        const String_class kopie = FreierDateiName(zielOrdner + datei.FileNameOfPath());
        if (!DateiKopieren(datei, kopie))
            continue;
        if (keinLoeschenMehr) {
            NurKopiert().insert(schluessel(datei));
            continue;
        }
        if (!DateiLoeschen(datei)) {
            MessageKleinerDialog_class::WarningStanding(kTextNichtLoeschbar, "\n\n" + datei);
            keinLoeschenMehr = 1;
            NurKopiert().insert(schluessel(datei));
        }
    }
}

namespace {
// The notice that the backup folder cannot be reached.
std::string OrdnerWegText(const String_class& ordner)
{
    return Hinweistext(kSicherungWegText, {NameImHinweis(std::string(ordner))});
}
}  // namespace

int KopienAblegen(const String_class& inArbeit, const String_class& reportName, const String_class& endung)
{
    // Gone meanwhile: another program that took the file up (and wrote its exam too) made its copies.
    // That it is the file taken up, its caller has just seen (ExamAbliefern).
    if (NichtMehrDort(inArbeit, std::string()))
        return 1;
    Optionen_klasse ersatz;
    Optionen_klasse* optionen = OptionenNeuGelesen(ersatz);
    int gesichert = 1;
    const String_class backup = optionen->BackupVerzeichnis();
    if (optionen->Daten.BackupSwitch() != 0 && !backup.IsBlank()) {
        File_klasse datei;
        datei.NameSetzen(inArbeit);
        datei.FehlerAnzeigen() = 0;
        const String_class kopie = FreierDateiName(backup + reportName + "." + endung);
        gesichert = !SchrittFaellt("backup copy") && datei.Kopieren(kopie, 0) == 1 ? 1 : 0;
        // A backup folder out of reach (a share not mounted) fails every exam's copy: told once,
        // in a notice that stands, as the folder's trouble (the files are not to blame), and told
        // again only when it was closed while the trouble lasts. The exam is filed all the same; its
        // device file waits for the copy and is taken up again at a later poll
        // (DateiZurueckstellen). Once a copy is written there again, the notice goes.
        BackupFehlerMeldung& gemeldet = BackupFehlerGemeldet();
        if (gesichert) {
            if (!gemeldet.text.empty())
                MessageDialog_class::TakeBackStanding(gemeldet.textId, gemeldet.text);
            gemeldet = BackupFehlerMeldung();
        } else {
            BackupFehlerMeldung jetzt;
            if (!platform::IsFolder(platform::PathOnDisk(backup))) {
                jetzt.text = OrdnerWegText(backup);
            } else {
                jetzt.textId = FileError_klasse::MeldungsId(kFileErrorNewFileUnusable);
                jetzt.text = "\n\n" + NameImHinweis(std::string(kopie));
            }
            const bool steht = !gemeldet.text.empty() && gemeldet.textId == jetzt.textId &&
                               MessageDialog_class::NoticeStands(jetzt.textId, jetzt.text);
            if (!steht) {
                // The other trouble's notice (the folder back, a copy failing there) is over.
                if (!gemeldet.text.empty())
                    MessageDialog_class::TakeBackStanding(gemeldet.textId, gemeldet.text);
                MessageDialog_class::WarningStanding(jetzt.textId, jetzt.text);
                gemeldet = jetzt;
            }
        }
    }
    DateiKopieren(inArbeit, System_klasse::LogVerzeichnis() + "LastRawdata." + endung + ".bak");
    return gesichert;
}

String_class UnlesbaresExam(GFRohdaten_klasse& roh)
{
    roh.FormatSetzen(2);
    const GFRohdatenSatz_klasse* satz = roh.Block();
    if (!satz)
        return "no exam in the record";
    const GFUntersuchungsTeil_klasse& kennung = satz->Kennung;
    if (kennung.eye < 1 || kennung.eye > 3)
        return "eye not readable";
    // A month above 12 comes in as 0 ("stored with the wrong date"); day and year must be there.
    Datum_klasse datum = kennung.examDate;
    const int tag = datum.Tag(Datum_klasse::kNurLesen), monat = datum.Monat(Datum_klasse::kNurLesen),
              jahr = datum.Jahr(Datum_klasse::kJahrNurLesen);
    if (tag < 1 || tag > 31 || monat > 12 || jahr < 1900 || jahr > 2099)
        return "exam date not readable";
    if (!LesbarerText(satz->Patient.patientName) || !LesbarerText(satz->Patient.patientId))
        return "patient name not readable";
    // An exam without points is an exam: the displays and the trend know it.
    if (satz->pointCount < 0 || satz->pointCount > rohblock::kMaxPunkte)
        return "test points not readable";
    for (int i = 0; i < satz->pointCount; ++i) {
        const GFPunktLage& lage = satz->punktLage[static_cast<std::size_t>(i)];
        const GFPunktErgebnis& wert = satz->punktErgebnis[static_cast<std::size_t>(i)];
        if (!ImFeld(lage.x) || !ImFeld(lage.y))
            return "test point " + String_class(i + 1) + " outside the field";
        if (!ZulaessigerPunktWert(wert.value1) || !ZulaessigerPunktWert(wert.value2) ||
            !ZulaessigerPunktWert(wert.value3))
            return "test point " + String_class(i + 1) + " has no readable value";
    }
    return String_class();
}

namespace {
// A put-back file under the name it was given (`gefunden` or a free one beside it): its entry in
// the ledger and its wait go with it.
void ZurueckGestellt(const String_class& inArbeit, const String_class& gefunden, const std::string& kennung,
                     const String_class& neu)
{
    if (neu == gefunden)
        return;
    lieferbuch::Umbenennen(inArbeit.FolderOfPath(), kennung, gefunden.FileNameOfPath(), neu.FileNameOfPath());
    WarteUmbenennen(kennung, gefunden, neu);
}

void Zurueckstellen(const String_class& inArbeit, const String_class& gefunden, const String_class& was,
                    bool melden, const std::string& kennung)
{
    // Told once while its notice stands; closed while the trouble lasts, it is told anew.
    if (melden &&
        (!StoerungGemeldet() || !MessageDialog_class::NoticeStands(0, Textanfang(kNichtAbgelegtText)))) {
        StoerungGemeldet() = true;
        MessageDialog_class::WarningStanding(
            0, Hinweistext(kNichtAbgelegtText, {NameImHinweis(std::string(gefunden)), was}));
    }
    // Gone, or another file at its work name: another program took it up, and it is that one's.
    if (NichtMehrDort(inArbeit, kennung))
        return;
    // A new file of the same name may have come meanwhile: then a free name beside it. The move
    // never replaces a file (one the perimeter writes at that moment takes the name first).
    // Where the file system cannot rename without replacing, it stays under its work name and is taken
    // up there (DateienInArbeitNehmen).
    for (int versuch = 0; versuch < 3; ++versuch) {
        const String_class frei = FreierDateiName(gefunden);
        if (InArbeitUmbenennen(inArbeit, frei)) {
            ZurueckGestellt(inArbeit, gefunden, kennung, frei);
            return;
        }
        if (errno == ENOTSUP)
            break;
    }
    Zurueckgestellt()[inArbeit] = {gefunden, kennung};
}
}  // namespace

void DateiZurueckstellen(const String_class& inArbeit, const String_class& gefunden, const String_class& was,
                         bool melden)
{
    Zurueckstellen(inArbeit, gefunden, was, melden, lieferbuch::Kennung(inArbeit));
}

int FehlerhafteDateiAblegen(const String_class& schnittstelle, const String_class& inArbeit,
                            const String_class& patient, const String_class& auge,
                            const String_class& fehlerText)
{
    // Its conversion is over: the claim goes first, so that the file can leave once its copy is
    // made, also on a share that refuses to remove a file the program holds open (which it may
    // not have shown yet: a file taken up where it stands was never renamed under its claim).
    if (platform::FileClaim* anspruch = AnspruchAuf(inArbeit))
        anspruch->Release();
    // Every report names a file that stands where it says: one another program took up meanwhile
    // is that one's.
    if (AnderswoGenommen(inArbeit))
        return 0;
    // Only the very file taken up leaves once its copy is made.
    String_class beiseite;
    const auto entfernen = [&] {
        int fehler = 0;
        InArbeitLoeschen(inArbeit, EigeneKennung(inArbeit), fehler, beiseite);
    };
    if (System_klasse::ImportFehlerBerichtErstellen(schnittstelle, inArbeit, patient, auge, fehlerText,
                                                    entfernen) == 1) {
        FehlerkopieGemeldet() = false;
        FehlerhafteSpaeterEntfernen(inArbeit, beiseite);
        return 1;
    }
    if (!DateiVorhanden(inArbeit))
        return 0;
    FehlerkopieAusstehend().insert(inArbeit);
    if (!FehlerkopieGemeldet() || !MessageDialog_class::NoticeStands(0, Textanfang(kFehlerkopieText))) {
        FehlerkopieGemeldet() = true;
        MessageDialog_class::WarningStanding(
            0, Hinweistext(kFehlerkopieText,
                           {NameImHinweis(std::string(inArbeit)),
                            NameImHinweis(std::string(System_klasse::LogVerzeichnis() + "ErrorFiles"))}));
    }
    return 0;
}

bool AnderswoGenommen(const String_class& inArbeit)
{
    return NichtMehrDort(inArbeit, EigeneKennung(inArbeit));
}

void ZurueckstellenErledigt()
{
    StoerungGemeldet() = false;
}

void SchreibFehlerSetzen(std::function<bool(const char* schritt)> fehlschlagen)
{
    SchreibFehler() = std::move(fehlschlagen);
}

void EmpfangsStoerungenVergessen()
{
    SchreibFehler() = nullptr;
    StoerungGemeldet() = false;
    Zurueckgestellt().clear();
    Wartende().clear();
    Geliefert().clear();
    EntfernenAusstehend().clear();
    NichtLoeschbarGemeldet().clear();
    NurKopiert().clear();
    lieferbuch::Vergessen();
    BelegteNamen().clear();
    EigeneInArbeit().clear();
    Aufgegriffen().clear();
    FehlerkopieAusstehend().clear();
    FehlerkopieGemeldet() = false;
    ZuGrosseDateien().clear();
}

void FehlerhafteDateiLoeschenFragen(const String_class& anzeigeName, std::function<void()> loeschen)
{
    const String_class frage = "Severious error when converting the file\n\n" + anzeigeName +
                               "\n\nDelete the file that made the trouble ?";
    MessageDialog_class::QuestionStanding("delete " + std::string(anzeigeName), 0, frage,
                                          [loeschen = std::move(loeschen)](int antwort) {
                                              if (antwort == kDialogYes && loeschen)
                                                  loeschen();
                                          });
}

namespace {
// The conversion of the device file `inArbeit` (its work name; `gefunden` the name it was found
// under) under its claim; `kennung` its identity as it was taken up.
void Umwandeln(
    platform::FileClaim& anspruch, const String_class& inArbeit, const String_class& gefunden,
    const std::string& kennung,
    const std::function<void(const String_class& inArbeit, const String_class& gefunden)>& umwandeln)
{
    struct InArbeit {
        platform::FileClaim* const vorher;
        ~InArbeit() { ArbeitsAnspruch() = vorher; }
    } const inArbeitGenommen{std::exchange(ArbeitsAnspruch(), &anspruch)};
    EigeneInArbeit()[std::string(inArbeit)] = {kennung, platform::WatchClockNow()};
    umwandeln(inArbeit, gefunden);
}

// The files in work of the pattern that no taker works on any more: a taker of another computer,
// whose claim does not reach this one, ended or hangs in the middle of its work (killed, its
// computer or share gone), or its copy stood beside the file. One that stood for the limit of a
// claim on a share as this program watched it, unclaimed on this computer and never this
// program's own, is taken up where it stands, so that no exam waits there until a program's next
// start.
std::vector<String_class> AufgegebeneDateien(const String_class& muster)
{
    for (auto it = EigeneInArbeit().begin(); it != EigeneInArbeit().end();)
        it = EintragSteht(it->first) ? std::next(it) : EigeneInArbeit().erase(it);
    std::vector<String_class> dateien;
    for (const String_class& datei :
         DateienDesMusters(muster.FolderOfPath() + "^" + muster.FileNameOfPath())) {
        const std::string pfad = datei;
        const std::string aufDisk = platform::PathOnDisk(datei);
        if (Zurueckgestellt().count(pfad) || EntfernenAusstehend().count(pfad) || WartetBeiseite(pfad) ||
            FehlerkopieAusstehend().count(pfad) || !platform::IsPlainFile(aufDisk) ||
            platform::FileClaimed(aufDisk) == 1)
            continue;
        // Its own stays its own, unless another file stands at its work name by now (a new one of the
        // perimeter under the name used again, which another program took into work).
        if (const auto eigen = EigeneInArbeit().find(pfad); eigen != EigeneInArbeit().end()) {
            if (!NichtMehrDort(datei, eigen->second.kennung))
                continue;
            EigeneInArbeit().erase(eigen);
        }
        if (platform::WatchStanding(aufDisk, platform::ShareClaim::LimitSeconds()) ==
            platform::Renewal::Stale)
            dateien.push_back(datei);
    }
    return dateien;
}
}  // namespace

void DateienInArbeitNehmen(
    const String_class& muster,
    const std::function<void(const String_class& inArbeit, const String_class& gefunden)>& umwandeln)
{
    // Files put back whose names the file system cannot give back without a risk of replacing a new
    // file of the perimeter: taken up where they stand once their wait is over.
    // Only those of this pass's kind (its folder and pattern): a plug-in's passes share the list, and
    // a file of another kind would be taken for a damaged one by this pass's converter.
    const String_class musterOrdner = GrossGetrimmt(muster.FolderOfPath());
    const std::string musterName = muster.FileNameOfPath();
    std::vector<std::pair<String_class, String_class>> anOrt;
    for (auto it = Zurueckgestellt().begin(); it != Zurueckgestellt().end();) {
        const String_class inArbeit = it->first;
        const String_class gefunden = it->second.first;
        if (GrossGetrimmt(inArbeit.FolderOfPath()) != musterOrdner ||
            !platform::WildcardMatch(musterName, gefunden.FileNameOfPath())) {
            ++it;
            continue;
        }
        const String_class frei = FreierDateiName(gefunden);
        if (!DateiVorhanden(inArbeit)) {
            it = Zurueckgestellt().erase(it);
        } else if (DateiUmbenennenFrei(inArbeit, frei)) {
            ZurueckGestellt(inArbeit, gefunden, it->second.second, frei);
            it = Zurueckgestellt().erase(it);
        } else if (errno == ENOTSUP && !WartetNoch(inArbeit, gefunden)) {
            anOrt.emplace_back(inArbeit, gefunden);
            it = Zurueckgestellt().erase(it);
        } else {
            ++it;
        }
    }
    AusstehendeFehlerkopienAblegen();
    AusstehendeEntfernen();
    lieferbuch::Aufraeumen(muster.FolderOfPath());
    lieferbuch::ResteEntfernen(muster.FolderOfPath());
    const auto aufnehmen = [&umwandeln](const String_class& datei) {
        const String_class name = datei.FileNameOfPath();
        String_class inArbeit = datei.FolderOfPath() + "^" + name;
        // Claimed from before its renaming until its conversion is over: while this process
        // lives, no other one gives the file its name back.
        platform::FileClaim anspruch;
        if (!anspruch.Take(platform::PathOnDisk(datei)))
            return;
        // What it takes up is the file it claimed, known from now on by its bytes. They are read through a
        // descriptor of their own, never the claim's: a mount that keeps what was read in a cache of its
        // own cannot rename a file while a descriptor that read it is open (rclone's answers EIO and
        // renames it all the same).
        const std::string kennung = lieferbuch::Kennung(datei);
        // Renamed under the claim; a share that refuses to rename a file held open takes the
        // rename without it, and the claim follows onto the work name (only one program's rename
        // of the file goes through).
        const auto umbenennen = [&](const String_class& neu) {
            return anspruch.Change(platform::PathOnDisk(datei), [&](std::string& nachher) {
                nachher = platform::PathOnDisk(neu);
                return DateiUmbenennenFrei(datei, neu) == 1;
            });
        };
        bool genommen = umbenennen(inArbeit);
        // Gone from its name: another program that receives from the folder took it up first (its
        // rename won), and the file is in work there.
        const auto weg = [&] { return !genommen && (errno == ENOENT || !EintragSteht(datei)); };
        if (weg())
            return;
        // A work name another entry holds (another taker's file in work, one a taker that ended
        // left, another account's link) is left to it: the file goes into work under the first
        // free name after it.
        for (int n = 2; !genommen && anspruch.Held() && n <= kFreieArbeitsnamen && EintragSteht(inArbeit);
             ++n) {
            const String_class frei = datei.FolderOfPath() + "^" + platform::NameWithNumber(name, n);
            if (umbenennen(frei)) {
                inArbeit = frei;
                genommen = true;
            } else if (weg()) {
                return;
            }
        }
        // Claimed by another program in the moment the claim was away: the file is in work there.
        if (genommen && !anspruch.Held())
            return;
        if (!genommen) {
            // Something that is no file at the work name (another account's link or folder) holds
            // the file back: said once, so the exam is not missed without a word. A plain file
            // there is a taker's, of this program or another: never the user's to remove (one
            // that ended is taken up where it stands, AufgegebeneAufnehmen).
            if (EintragSteht(inArbeit) && !Zurueckgestellt().count(inArbeit) &&
                !platform::IsPlainFile(platform::PathOnDisk(inArbeit)) &&
                BelegteNamen().insert(inArbeit).second)
                MessageDialog_class::WarningStanding(
                    0, Hinweistext(kNameBelegtText, {NameImHinweis(std::string(datei)),
                                                     NameImHinweis(std::string(inArbeit))}));
            return;
        }
        BelegteNamen().erase(inArbeit);
        // The rename or the claim after it may have gone through late (a share that hung longer than
        // a claim's limit): meanwhile another program may have taken the file up where it stood and
        // removed it, and taken a new one of the perimeter under the same name into the same work name.
        // What stands there is converted only when it is the file this program took up; else its
        // take-up counts as done by another, as for a file gone (a file it moved there itself is
        // taken up as one a taker that ended left).
        if (!kennung.empty() && !lieferbuch::SelberInhalt(lieferbuch::Kennung(inArbeit), kennung))
            return;
        Umwandeln(anspruch, inArbeit, datei, kennung, umwandeln);
    };
    for (const auto& [inArbeit, gefunden] : anOrt) {
        platform::FileClaim anspruch;
        if (anspruch.Take(platform::PathOnDisk(inArbeit)))
            Umwandeln(anspruch, inArbeit, gefunden, lieferbuch::Kennung(inArbeit), umwandeln);
    }
    for (const String_class& inArbeit : AufgegebeneDateien(muster)) {
        platform::FileClaim anspruch;
        if (!anspruch.Take(platform::PathOnDisk(inArbeit)))
            continue;
        qInfo("Receiving: %s was left in work by a taker that ended; it is taken up where it stands",
              std::string(inArbeit).c_str());
        Aufgegriffen().insert(std::string(inArbeit));
        Umwandeln(anspruch, inArbeit, inArbeit.FolderOfPath() + GefundenerName(inArbeit),
                  lieferbuch::Kennung(inArbeit), umwandeln);
        Aufgegriffen().erase(std::string(inArbeit));
    }
    // The files put back wait; once an exam went in at this poll, the trouble is over and they
    // follow at once.
    std::vector<String_class> wartend;
    const int ablieferungenVorher = Ablieferungen();
    for (const String_class& datei : GeraeteDateienDesMusters(muster, true)) {
        const String_class name = datei.FileNameOfPath();
        if (name.empty() || name[0] == '^')
            continue;
        if (ZuGrossAblegen(datei, muster.ExtensionOfPath()))
            continue;
        if (WartetNoch(datei))
            wartend.push_back(datei);
        else
            aufnehmen(datei);
    }
    if (Ablieferungen() != ablieferungenVorher)
        for (const String_class& datei : wartend)
            if (!WartetNoch(datei))
                aufnehmen(datei);
}

std::vector<String_class> MarkierteDateienZurueckbenennen(const String_class& verzeichnis,
                                                          const String_class& endung)
{
    std::vector<String_class> zurueck;
    for (const String_class& datei : DateienDesMusters(verzeichnis + "*" + "." + endung)) {
        const String_class ordner = datei.FolderOfPath();
        String_class name = datei.FileNameOfPath();
        if (name.empty() || name[0] != '^')
            continue;
        // A file whose converter still runs (another program that receives) stays in work there.
        platform::FileClaim anspruch;
        if (!anspruch.Take(platform::PathOnDisk(datei)))
            continue;
        String_class aktuell = datei;
        const auto umbenennen = [&](const String_class& neu) {
            return anspruch.Change(platform::PathOnDisk(aktuell), [&](std::string& nachher) {
                nachher = platform::PathOnDisk(neu);
                return DateiUmbenennenFrei(aktuell, neu) == 1;
            });
        };
        bool anOrt = false;
        while (!name.empty() && name[0] == '^') {
            name.erase(0, 1);
            if (umbenennen(ordner + name)) {
                aktuell = ordner + name;
                continue;
            }
            const bool verweigert = errno == ENOTSUP;
            const String_class ersatz = ordner + "x" + name;
            if (!verweigert && umbenennen(ersatz)) {
                aktuell = ersatz;
                name = "x" + name;
                continue;
            }
            // The file system cannot give it a name others write without a risk of replacing a new
            // file of the perimeter: the file is taken up where it stands, as a file put back is.
            if (verweigert || errno == ENOTSUP) {
                anOrt = true;
                Zurueckgestellt()[aktuell] = {ordner + name, lieferbuch::Kennung(aktuell)};
                break;
            }
            MessageDialog_class::WarningStanding(0, "Cannot rename the file\n\n" + ersatz);
            break;
        }
        if (aktuell == datei && !anOrt)
            continue;
        // Under another name than the one it was taken under, its entry in the ledger goes along.
        const String_class genommen = GefundenerName(datei);
        const String_class jetzt = anOrt ? ordner + name : aktuell;
        if (jetzt.FileNameOfPath() != genommen)
            lieferbuch::Umbenennen(ordner, lieferbuch::Kennung(aktuell), genommen, jetzt.FileNameOfPath());
        zurueck.push_back(jetzt);
    }
    return zurueck;
}

int RohdateiAblegen(GFRohdaten_klasse& roh, const String_class& ziel, bool wiederhergestellt,
                    String_class* geschrieben)
{
    // A nameless exam file (".gftemp") is never written: its name comes from the exam.
    const String_class name = ziel.FileNameOfPath();
    if (name.empty() || name[0] == '.' || SchrittFaellt("exam file"))
        return -1;
    GfRohdatFile_klasse rohdatei;
    if (!wiederhergestellt)
        return rohdatei.Schreiben(roh, ziel, geschrieben);
    // The exam's bytes without the handle of the memory block that held it.
    const auto ohneHandle = [](std::string bytes) {
        if (bytes.size() == static_cast<std::size_t>(rohblock::kGroesse))
            bytes.replace(rohblock::kBlockHandle, 4, 4, '\0');
        return bytes;
    };
    roh.FormatSetzen(1);
    const std::string block =
        roh.Kopf()
            ? ohneHandle(std::string(reinterpret_cast<const char*>(roh.Kopf()->data()), rohblock::kGroesse))
            : std::string();
    roh.FormatSetzen(2);
    const String_class ordner = ziel.FolderOfPath();
    for (const char* muster : {"*.gftemp", "*.gfactiv"}) {
        for (const String_class& datei : DateienDesMusters(ordner + muster)) {
            std::string inhalt;
            if (!block.empty() &&
                platform::ReadPlainFile(platform::PathOnDisk(datei), rohblock::kGroesse, inhalt) &&
                ohneHandle(inhalt) == block)
                return 0;
        }
    }
    const std::string stamm = ziel.substr(0, ziel.size() - ziel.ExtensionOfPath().size() - 1);
    return rohdatei.Schreiben(roh, stamm + GfRohdatFile_klasse::kWiederMarke + "." + ziel.ExtensionOfPath(),
                              geschrieben);
}

namespace {
// The exam file just written (`geschrieben`, "<name>.gftemp") gets the mark that leaves its copy for the
// backup database to its device file; the ledger says so first, so that the device file, taken up again
// after a restart too, writes that copy once the backup folder can be written. False when the file
// keeps its name: the import then keeps the copy waiting itself, and the backup's duplicate check keeps
// the exam from going there twice.
bool SicherungDemGeraetUeberlassen(const String_class& geschrieben, const String_class& ordner,
                                   const std::string& kennung, const String_class& name)
{
    const String_class endung = geschrieben.ExtensionOfPath();
    if (geschrieben.empty() || endung.empty() ||
        geschrieben.find(GfRohdatFile_klasse::kSicherungFolgtMarke) != std::string::npos)
        return false;
    if (!lieferbuch::Schreiben(ordner, kennung, name, lieferbuch::Stand::SicherungFolgt))
        return false;
    const String_class stamm = geschrieben.substr(0, geschrieben.size() - endung.size() - 1);
    const String_class markiert =
        FreierDateiName(stamm + GfRohdatFile_klasse::kSicherungFolgtMarke + "." + endung);
    // Taken by an import meanwhile, it is filed as it is.
    return UmbenennenFrei(geschrieben, markiert, platform::MoveTarget::OwnName) == 1;
}

// The exam's copy for the backup database, written as "<report name>.backup-gftemp" for the import
// (a free name beside the ones waiting); its path into `pfad`.
bool SicherungsExamAblegen(GFRohdaten_klasse& roh, const String_class& ordner, const String_class& reportName,
                           String_class& pfad)
{
    if (reportName.empty() || reportName[0] == '.' || SchrittFaellt("exam file"))
        return false;
    GfRohdatFile_klasse rohdatei;
    return rohdatei.Schreiben(roh, ordner + reportName + ".backup-gftemp", &pfad) == 0 && !pfad.empty();
}

// The exam file just written (`geschrieben`, "<name>.gftemp") gets the recovered mark: the import files
// it only where its target does not hold the exam yet. Taken by an import meanwhile, it is filed as it is.
void AlsWiederhergestelltMarkieren(const String_class& geschrieben)
{
    const String_class endung = geschrieben.ExtensionOfPath();
    if (endung.empty() || geschrieben.find(GfRohdatFile_klasse::kWiederMarke) != std::string::npos)
        return;
    const String_class stamm = geschrieben.substr(0, geschrieben.size() - endung.size() - 1);
    UmbenennenFrei(geschrieben, FreierDateiName(stamm + GfRohdatFile_klasse::kWiederMarke + "." + endung),
                   platform::MoveTarget::OwnName);
}
}  // namespace

Ablieferung ExamAbliefern(GFRohdaten_klasse& roh, const String_class& inArbeit, const String_class& gefunden,
                          const String_class& endung, std::set<std::string>& unterbrochen,
                          String_class& grund)
{
    grund = UnlesbaresExam(roh);
    if (!grund.empty())
        return Ablieferung::Unlesbar;
    const String_class reportName = roh.Report_Name();
    const String_class ordner = inArbeit.FolderOfPath();
    // Its name as found: its work name may carry a number besides ("^a_2.OC1" for "a.OC1").
    const String_class name = gefunden.FileNameOfPath();
    // What was converted must be the file this program took up (the conversion reads it by its work
    // name, which another program's file may hold by now): the file there has the bytes it claimed, and
    // the ledger speaks of that file alone.
    const std::string kennung = lieferbuch::Kennung(inArbeit);
    const std::string aufgenommen = EigeneKennung(inArbeit);
    if (kennung.empty() ? NichtMehrDort(inArbeit, std::string())
                        : !aufgenommen.empty() && !lieferbuch::SelberInhalt(kennung, aufgenommen))
        return Ablieferung::Anderswo;
    // What became of the device file's exam before, at an earlier poll or before a restart. An
    // entry that does not count (another account's, one of an earlier file) leaves the exam to be
    // written as recovered: the import files it only when its target does not hold it yet.
    bool zweifel = false;
    lieferbuch::Stand stand = lieferbuch::Lesen(ordner, kennung, name, &zweifel);
    const bool wieder =
        unterbrochen.erase(gefunden) > 0 || zweifel || Aufgegriffen().count(std::string(inArbeit)) > 0;
    String_class geschrieben;  // the exam file written at this poll
    if (stand == lieferbuch::Stand::Neu) {
        if (RohdateiAblegen(roh, ordner + reportName + "." + "gftemp", wieder, &geschrieben) != 0) {
            // The trouble is the program's, the device file is good.
            if (wieder)
                unterbrochen.insert(gefunden);
            WartenLassen(kennung, gefunden);
            Zurueckstellen(inArbeit, gefunden, Hinweistext(kExamDateiText), true, kennung);
            return Ablieferung::Zurueckgestellt;
        }
        // A write that went through late (a share that hung longer than a claim's limit) may come after
        // another program took the file up where it stood, wrote its exam as recovered and removed it:
        // this exam file is then one more copy, which the import files only where its target does not
        // hold the exam yet (taken by an import meanwhile, it is filed as it is).
        if (NichtMehrDort(inArbeit, kennung)) {
            if (!wieder && !geschrieben.empty())
                AlsWiederhergestelltMarkieren(geschrieben);
            return Ablieferung::Anderswo;
        }
        stand = lieferbuch::Stand::Abgeliefert;
        lieferbuch::Schreiben(ordner, kennung, name, stand);
    }
    if (stand == lieferbuch::Stand::Abgeliefert || stand == lieferbuch::Stand::SicherungFolgt) {
        // An exam whose copy for the backup database was left to its device file: that copy goes to the
        // import beside the device file's own, and both wait again should the backup copy fail.
        String_class sicherung;
        if (stand == lieferbuch::Stand::SicherungFolgt &&
            !SicherungsExamAblegen(roh, ordner, reportName, sicherung)) {
            WartenLassen(kennung, gefunden);
            Zurueckstellen(inArbeit, gefunden, Hinweistext(kExamDateiText), true, kennung);
            return Ablieferung::Zurueckgestellt;
        }
        if (KopienAblegen(inArbeit, reportName, endung) != 1) {
            // Its exam is delivered; taken up again, it is not delivered a second time. While the
            // backup folder cannot be written, the device file is the exam's one file waiting: its exam
            // file, once filed, leaves the backup database's copy to it.
            if (!sicherung.empty())
                DateiLoeschen(sicherung);
            else
                SicherungDemGeraetUeberlassen(geschrieben, ordner, kennung, name);
            if (kennung.empty())
                unterbrochen.insert(gefunden);
            WartenLassen(kennung, gefunden);
            Zurueckstellen(inArbeit, gefunden, "the backup copy", false, kennung);  // KopienAblegen told it
            return Ablieferung::Zurueckgestellt;
        }
        lieferbuch::Schreiben(ordner, kennung, name, lieferbuch::Stand::Kopiert);
    }
    // The trouble is over: the files put back are taken up again at once.
    Wartende().clear();
    ++Ablieferungen();
    ZurueckstellenErledigt();
    Geliefert()[inArbeit] = {kennung, name};
    return Ablieferung::Geliefert;
}

void NichtLoeschbarMelden(const String_class& inArbeit)
{
    // The cause it met: the permission advice only where a permission refused the removal.
    const auto ausstehend = EntfernenAusstehend().find(std::string(inArbeit));
    if (ausstehend == EntfernenAusstehend().end())
        return;  // removed meanwhile, or gone with another program that took it up
    const int fehler = ausstehend->second.fehler;
    // A damaged file's copy is in "ErrorFiles"; a delivered one's exam is stored.
    const std::string sicher =
        Hinweistext(ausstehend->second.name.empty() ? kKopieSicherText : kExamSicherText);
    const String_class wo =
        ausstehend->second.beiseite.empty() ? inArbeit : String_class(ausstehend->second.beiseite);
    String_class text = "\n\n" + wo + "\n\n";
    if (fehler == EACCES || fehler == EPERM)
        text += Hinweistext(kKeinRechtText);
    else if (fehler == EBUSY || fehler == ETXTBSY)
        text += Hinweistext(kAnderesProgrammText) + " " + sicher;
    else if (fehler != 0)
        text += "(" + String_class(std::strerror(fehler)) + ") " + sicher;
    else
        text += sicher;
    ausstehend->second.text = text;
    MessageKleinerDialog_class::WarningStanding(kTextNichtLoeschbar, text);
    NichtLoeschbarGemeldet().insert(std::string(inArbeit));
}

int GeraeteDateiEntfernen(const String_class& inArbeit)
{
    Ausgang ausgang{EigeneKennung(inArbeit), GefundenerName(inArbeit)};
    const auto geliefert = Geliefert().find(inArbeit);
    if (geliefert != Geliefert().end()) {
        ausgang = geliefert->second;
        Geliefert().erase(geliefert);
    }
    String_class beiseite;
    if (InArbeitLoeschen(inArbeit, ausgang.kennung, ausgang.fehler, beiseite)) {
        lieferbuch::Austragen(inArbeit.FolderOfPath(), ausgang.kennung, ausgang.name);
        return 1;
    }
    ausgang.beiseite = beiseite;
    // Its exam and copies are safe: only the removal is left, tried again at the next polls.
    EntfernenAusstehend()[inArbeit] = ausgang;
    return 0;
}
