#pragma once
// Class-level services that every deliverable shares: the folders of the system, small text
// files, file search and versions, the polling stamp, reports and machine information.
//
// Folders (all end with '/', so a file name can be appended directly):
// - application folder: folder of the running program (also inside a plug-in);
// - system drive: the root of the system ($VELMORIN_ROOT, else the user's home);
// - Windows folder: the system drive itself, so the Windows data folder is <root>/Velmorin/;
// - data folder: the user's documents folder + "Velmorin/" (created), else the current folder;
// - default exchange folder: <root>/VelmorinExchange/, its log folder "LOG/" (created, with the
//   exchange folder, whenever asked for) and the GDT hand-over folder "Gdt2Perimeter/".
//
// An object is only needed for the file lists (DateiListeErstellen, AlteDateienLoeschen); it
// owns the path names in its lists.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/List.h"
#include "core/StringClass.h"
#include "core/Velmorin.h"

class System_klasse : public Velmorin_klasse {
public:
    System_klasse();
    ~System_klasse() override;
    System_klasse(const System_klasse&) = delete;
    System_klasse& operator=(const System_klasse&) = delete;

    // --- Folders -------------------------------------------------------------------------------
    static String_class ApplikationVerzeichnis();
    // Folder of the loaded module of that file name; the application folder when none is loaded.
    static String_class ModulVerzeichnis(const String_class& modulDateiName);
    static String_class WindowsVerzeichnis();
    static String_class SystemLaufwerk();
    static String_class DokumenteVerzeichnis();
    static String_class WindowsDatenVerzeichnis();
    static String_class ExchangeVerzeichnis();
    static String_class LogVerzeichnis();
    static String_class Gdt2PerimeterVerzeichnis();
    // Creates exactly the last level; non-zero when it was created (0 when it exists already or
    // its parent is missing).
    static int VerzeichnisAnlegen(const String_class& verzeichnis);
    // 1 when a file can be created in the folder; leaves nothing behind.
    static int VerzeichnisBeschreibbar(const String_class& verzeichnis);
    // The first of the folders the program keeps its own files in (the drive root, the
    // settings folder) that cannot be written; empty when both can. The start tells the user
    // once and sets UnbeschreibbarGemeldet: from then on a failed write of the settings or of
    // the program's small files is not reported again one by one.
    static String_class UnbeschreibbaresVerzeichnis();
    static int& UnbeschreibbarGemeldet();
    // User-interface language from the system: 1031 for German as used in Germany, else 9.
    static int SystemSprache();

    // --- Small text files (lines end in CR LF on disk) -----------------------------------------
    // The text and one line end become the whole file; 1 when the file was written anew.
    static int TextDateiSchreiben(const String_class& pfad, const String_class& text);
    // First line without its line end (at most 255 characters); empty for a missing file and
    // for one that cannot be read (no message).
    static String_class ErsteZeileLesen(const String_class& pfad);
    // Appends the text as one line to an existing file; 0 (and no file) when it is missing.
    static int ZeileAnhaengen(const String_class& pfad, const String_class& text);
    // The text on top, followed by at most `alteZeilen` of the former lines; always 1.
    static int ZeileVoranstellen(const String_class& pfad, const String_class& text, int alteZeilen);
    // Value after the key in the first line that has a non-empty one; empty when none.
    static String_class WertAusDateiLesen(const String_class& pfad, const String_class& schluessel);

    // --- File search and versions --------------------------------------------------------------
    // Folder part + name of the first entry matching the name or wildcard pattern, when that
    // entry is a file; empty otherwise (also for null).
    static String_class DateiSuchen(const char* muster);
    static int DateiVorhanden(const char* muster);
    static int DateiVorhandenName(const char* muster, String_class& pfad);
    // 1 while the debug marker <root>/VelmorinExchange/Debug.dat exists.
    static int DebugModus();
    // Rebuilds the file lists from the pattern (null only empties them); returns the file list
    // with its position on the first entry.
    List_class& DateiListeErstellen(const char* muster);
    // Deletes the files of the pattern dated on or before today + `tage`; with `fragen` each one
    // is asked for. Returns the number of files deleted.
    int16_t AlteDateienLoeschen(const String_class& muster, int16_t tage, int fragen);
    // Numbers and text of the file version of the first file matching; 1 when it has one.
    static int DateiVersionLesen(const String_class& muster, uint16_t& nummer1, uint16_t& nummer2,
                                 uint16_t& nummer3, uint16_t& nummer4, String_class& versionText);
    // 0 when the file is missing, 1 when it was read-only already, else non-zero when made so.
    static int SchreibschutzSetzen(const char* pfad);
    // 1 the first time it is asked on a day (the stamp file then holds today's date), 0 again on
    // the same day.
    static int ErstesMalHeute(const String_class& stempel);
    // Tells the user when data files lie in the default exchange folder; 1 when it did.
    static int FalscheDateienSuchen(const String_class& markerVerzeichnis, int einmalProTag);

    // --- Polling stamp and receiver activity ---------------------------------------------------
    // The stamp "RxDLL_LastPolling.dat" in the given folder (the exchange folder of the options,
    // ending with '/'): its first line holds the time number (Zeit_klasse::Zeitnummer with
    // seconds) of its last writing; the lines after it name the program that receives, its
    // computer (for titles and notices), its process, and the identity of that very process
    // (platform/HolderIdentity.h), which alone decides whose stamp it is. A receiver rewrites it
    // after every poll, and its process keeps it fresh in between (PollingStempelTaktSetzen), so
    // a long poll never lets it age.
    // Writes the stamp with the time number of now; 1 when written. This process's own stamp is
    // rewritten where it stands; another is replaced whole by a file of the group's mode (0660,
    // whatever the umask). The writing process also marks the folder for as long as it runs
    // (platform/LiveMark.h) or until it deletes the stamp. A stamp that cannot be written (0) is
    // told once, in a notice that stands without holding up the caller, and is written again at
    // the next call; it is told again only after a write succeeded.
    static int PollingStempelSchreiben(const String_class& verzeichnis);
    // The same for a binding under way: a stamp replaced whole takes its place only while
    // `bindungGilt` answers true right before it does; -1, nothing put in place and nothing told,
    // when it answered false.
    static int PollingStempelSchreiben(const String_class& verzeichnis,
                                       const std::function<bool()>& bindungGilt);
    // Test seam: the writing of the whole stamp file (made or replaced) by
    // PollingStempelSchreiben; a test puts a writer there that fails.
    static bool (*PollingStempelErstellen)(const std::string& pfad, const std::string& text);
    // 1 when this process wrote its stamp in the folder and then found another program's stamp
    // there in its place (another identity: a program of any computer, of this computer's name
    // too, that took the receiving over while this one's writes did not reach the folder, a share
    // that hung), at its beat, at a poll or at this call, which looks at the stamp itself: from
    // then on neither the beat nor a poll writes over it (PollingStempelSchreiben answers 0
    // without a notice), until the process deletes its stamp or writes one where that stamp went.
    static int PollingStempelAbgegeben(const String_class& verzeichnis);
    // The receiving in the folder is given up (to the program whose stamp stands there, or as
    // this program binds in another folder): this process ends its writing and its mark on the
    // folder and leaves another's stamp as it is (only a stamp of this very process goes).
    static void PollingStempelAufgeben(const String_class& verzeichnis);
    // As PollingStempelAufgeben, but touching no file there: for a folder whose share does not
    // answer now. This process's stamp there is no longer written; unrenewed, it gives way.
    static void PollingStempelVergessen(const String_class& verzeichnis);
    // 1 when the stamp in the folder is this process's own (by its identity): the program bound
    // its ports there.
    static int PollingStempelEigen(const String_class& verzeichnis);
    // Deletes the stamp (a missing one is no error) and ends this process's writing of it;
    // always 1.
    static int PollingStempelLoeschen(const String_class& verzeichnis);
    // 1 while some process receives. A stamp whose writer is this process is fresh at any age;
    // one whose process of this computer (the same boot and process namespace) ended is stale at
    // once. Any other (another process's that runs, another computer's, one of a container or of
    // a computer of the same name, or a stamp that names no writer) is fresh while it is seen
    // renewed: unchanged for 30 s as this program watches it, or older than that in the share's
    // own time (platform/RenewalWatch.h), it is stale, whatever time it holds. A stamp that cannot
    // be read is stale at once where no living process of this computer marks the folder, else
    // it counts while it is seen renewed.
    // A stale stamp is deleted (0); a missing or blank one answers 0 and is left in place.
    static int PollingAktiv(const String_class& verzeichnis);
    // 1 while the stamp in `verzeichnis` names another program than this process and is fresh
    // (PollingAktiv): that one receives, or binds right now.
    static int PollingAndererAktiv(const String_class& verzeichnis);
    // The program that wrote the stamp in `verzeichnis` and its computer, as the stamp's second
    // and third lines name them: 1 when it names a program; 0 (both empty) when a whole stamp
    // names none (one of an earlier version, which holds the time alone); -1 (both empty) when
    // none could be read whole: missing, unreadable, or met in the middle of a rewrite, which
    // tells nothing about who receives. `dieserComputer`, when given, says whether the writer is
    // a process of this computer (by its identity; by the computer's name only for a stamp that
    // names no identity).
    static int PollingEmpfaengerLesen(const String_class& verzeichnis, String_class& programm,
                                      String_class& computer, bool* dieserComputer = nullptr);
    // The path of the stamp in `verzeichnis` as it stands on disk: the file that holds the
    // receiving, told on screen with the account that owns it.
    static std::string PollingStempelPfad(const String_class& verzeichnis);
    // Test seam: the interval of the stamp's own writing (milliseconds; 0 gives back the
    // standard of 10 s). While a process has written a stamp it rewrites it on a thread of its
    // own at this interval, however long its polls or its GUI thread take, until it deletes it.
    static void PollingStempelTaktSetzen(int millisekunden);
    // Test seam: the thread's rewriting of one stamp file in place (a missing one is left
    // missing); a test puts a writer there that stands for a share that hangs.
    static bool (*PollingStempelAuffrischen)(const std::string& pfad, const std::string& text);

    // Removes, in `verzeichnis`, the temporary files that killed writers left (the program's
    // own, by their mark: platform/AtomicFile.h), unclaimed and a minute old
    // (platform/StaleFiles.h); a file a living writer still writes stays, and so does every
    // file of the user's. Returns the names removed.
    static std::vector<std::string> SchreibresteEntfernen(const String_class& verzeichnis);

    // --- Message reports and the import error report -------------------------------------------
    // Saves the message as "MessageReport_NN.txt" (NN 01-19, taken in turn per process, a free
    // number first) in the log folder and opens it for the user. 1 when written, 0 when the
    // file could not be made.
    static int MeldungsBerichtSchreiben(const String_class& meldung);
    // Moves a device file that could not be converted into the log folder's "ErrorFiles/" as
    // "ERROR_YYYY-MM-DD_HHMMSS.<extension>xx" (FehlerDateiAblegen) and puts an entry for it on
    // top of "IMPORT-ERROR-REPORT.txt" (87 old lines kept). 1 when the copy is in "ErrorFiles";
    // 0 when it could not be made: the device file then stays where it is, the entry names it
    // with its folder, and the caller keeps it until a later FehlerDateiAblegen succeeds.
    // `entfernen`, when given, removes the device file in place of its deletion by name.
    static int ImportFehlerBerichtErstellen(const String_class& schnittstelle, const String_class& datei,
                                            const String_class& patientName, const String_class& auge,
                                            const String_class& fehlerText,
                                            const std::function<void()>& entfernen = nullptr);
    // Copies a device file into the log folder's "ErrorFiles/" under a free error-file name and
    // deletes it once the copy is there (through `entfernen` when given: a receiver removes only
    // the very file it took up); the copy's file name, or "" when it could not be made (the device
    // file then stays whole; nothing is shown, the caller tells the trouble).
    static String_class FehlerDateiAblegen(const String_class& datei,
                                           const std::function<void()>& entfernen = nullptr);
    // With a count above 0 asks whether to open the import error report, in a question that stands
    // while the caller goes on (one per heading); the report opens when it is answered yes. The
    // count becomes 0.
    static void ImportFehlerBerichtMelden(const String_class& ueberschrift, int& fehlerAnzahl);

    // --- Machine information and shutdown ------------------------------------------------------
    // Screen and text measures need the GUI application object; without one they are 0 x 0 and
    // square pixels.
    struct Groesse {
        int32_t cx = 0;
        int32_t cy = 0;
    };
    // Width and height of the primary screen in pixels.
    static Groesse Bildschirmgroesse();
    // Shape of a screen pixel: vertical over horizontal pixels per millimetre, 1.0 for square.
    static float PixelSeitenverhaeltnis();
    // Size of a text (code page 1252) in the font on the screen: height ascent + descent; width
    // the font's average character width for an empty text, else the sum of the characters'
    // advance widths. (QFont is only declared here: core does not include Qt.)
    static Groesse TextGroesse(const class QFont& font, const String_class& text);
    // The machine's host name and the name of the user the program runs as (at most 259
    // characters each); empty when the system cannot tell.
    static String_class Computername();
    static String_class BenutzerName();
    // Language identifier of the environment's locale (1031 German, 1033 English, ...).
    static int SystemSprachKennung();
    // Always "Unknown CPU".
    static String_class Prozessor();
    // There is no Windows here. The version answers are those of Windows 10.0 (1000 and
    // "10.0"): the windows that ask choose their current, post-Windows-7 look. Windows64Bit is
    // 1 on a 64-bit system, because what it guards is the download of the 64-bit builds.
    static int16_t WindowsVersionsNummer();
    static String_class WindowsVersionsText();
    static int Windows64Bit();
    // Always 1 and nothing shown: the restart/shut-down question belonged to Windows 9x only;
    // the session ends the program on its own, and a program does not power the machine off.
    static int WindowsBeenden();

    // --- Versions and updates (core/UpdateCheck.cpp) --------------------------------------------
    // 0 when the first n (1..4) numbers of the file's version equal the program's own, 1 when
    // they differ, the file has no version or n is outside 1..4.
    static int VersionVergleichen(int16_t n, const String_class& pfad);
    // A "Velmorin-Setup-*.exe" in the folder newer than the program (the first match): the user
    // is told and asked; yes makes it the waiting setup. 1 when a newer one was found. With
    // `einmalTaeglich` the folder is looked at once a day.
    static int LokalesSetupSuchen(const String_class& ordner, int einmalTaeglich);
    // The local setup beside the file opened last, else the downloader of the application folder
    // and the setup it leaves in the exchange folder: 1 when the user took a newer setup.
    static int DownloaderStarten();
    // The setup the user took, empty when none. The program never runs it: it tells the user at
    // its end where the setup lies.
    static String_class WartendesSetup;
    // Starts the downloader (an installed program: checked before it is started); tests put a
    // stand-in here.
    static bool (*DownloaderAusfuehren)(const String_class& pfad);

    // --- File lists ----------------------------------------------------------------------------
    // The path names (String_class*) found by the last DateiListeErstellen. Callers read and may
    // remove entries of DateiListe; the path names are freed through DateiListe2.
    List_class DateiListe{10};
    List_class DateiListe2{10};

private:
    void DateiListenLeeren();
};
