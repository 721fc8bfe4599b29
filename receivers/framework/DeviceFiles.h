#pragma once
// File steps of the receivers' pick-up of device files, shared by the plug-ins.
//
// A device file found in a watched folder is moved into the receive folder (never replacing a
// file waiting there), renamed to "^" + its name while it is converted, copied to the backup and
// log folders and deleted only once its copies are safe. At the start of a plug-in the files
// still carrying the "^" mark get their names back.
//
// Everything here runs on the host's GUI thread (the polling tick). File errors are the file
// layer's; the results say only whether a step succeeded.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/StringClass.h"

class GFRohdaten_klasse;
class Optionen_klasse;

// The path itself when no file has that name, else the first free name with "_2", "_3" ...
// before the extension.
String_class FreierDateiName(const String_class& pfad);
// The files of a pattern (Windows wildcards), in the order the file search lists them.
std::vector<String_class> DateienDesMusters(const String_class& muster);
// 1 when a file of that name exists.
int DateiVorhanden(const String_class& pfad);
// Copies the file to `ziel`, replacing a file of that name; 1 when copied.
int DateiKopieren(const String_class& quelle, const String_class& ziel);
// 1 when deleted.
int DateiLoeschen(const String_class& pfad);
// Renames a file unless the new name is taken; 1 when renamed. A name without the "^" mark is a
// device file's name, which a perimeter may write at any moment: where the file system cannot
// rename without a risk of replacing such a file, it is not taken (0, errno ENOTSUP).
int DateiUmbenennenFrei(const String_class& alt, const String_class& neu);
// Reads up to `groesse` bytes from the start of the file into `puffer`; the number read (0 for a
// file that is empty or cannot be read).
int DateiAnfangLesen(const String_class& pfad, void* puffer, int groesse);
// The module's receive folder (the default exchange folder while none is set), with its closing
// backslash.
String_class EmpfangsOrdner();
// The module's options (or `ersatz` while the module has none), read afresh.
Optionen_klasse* OptionenNeuGelesen(Optionen_klasse& ersatz);

// Moves the files source + "*." + extension into the target folder; nothing when both name the
// same folder. A file waiting in the target is never replaced (the copy gets "_2" ...); a source
// file is deleted only after its copy was made. When a deletion fails the user is told (text
// 55074) and `keinLoeschenMehr` is set; from then on files are only copied. A file that stays
// in the source is copied once while the program runs, never at every poll.
void DateienVerschieben(const String_class& quelle, const String_class& ziel, const String_class& endung,
                        int& keinLoeschenMehr);
// The copies of a converted device file (under its "^" name `inArbeit`): to the options' backup
// folder as report name + "." + extension (a free name; only when the backup switch is on and
// a folder is set), and as "LastRawdata." + extension + ".bak" to the log folder. 1 unless the
// backup copy was due and failed (the device file must then stay); 1 also when the file is gone. The
// caller has confirmed that the file at `inArbeit` is the one it took up.
int KopienAblegen(const String_class& inArbeit, const String_class& reportName, const String_class& endung);
// Asks whether a device file that could not be converted is to be deleted, in a question that
// stands while the receiving goes on (one per file); `loeschen` runs when it is answered yes.
// Until then the file stays under its "^" name. Never asked for a file whose exam only could not
// be written: that trouble is the program's (DateiZurueckstellen).
void FehlerhafteDateiLoeschenFragen(const String_class& anzeigeName, std::function<void()> loeschen);
// Why the converted exam of a device file must not be filed, empty when it may: an exam whose
// eye, exam date or point count were not read from the record, or whose patient name or id holds
// control characters, is a damaged file, never an exam of an invented patient. So is one with a
// test point beyond any field (more than 120 degrees out on an axis) or with a value no exam
// holds (decibels -2 to 100, the codes 101 to 113 and the classes 201 to 205 are what the
// conversions give). Letters above 127 of any code page and an exam without points are good.
String_class UnlesbaresExam(GFRohdaten_klasse& roh);
// A write, copy or rename of the program's own failed for the device file `inArbeit` (its "^"
// name; `gefunden` its name as found): the file itself is good, so it is kept whole, gets its
// name back (a free one beside it when a new file took the name meanwhile; where the file system
// cannot give it back safely it keeps its "^" name and is taken up there) and is taken up again
// at a later poll (ExamAbliefern says when) until its exam goes in. `was`
// names the step that failed. The user is told once, until an exam goes in again
// (ZurueckstellenErledigt), unless `melden` is false because the step told its own trouble (the
// backup copy); no question offers to delete the file.
void DateiZurueckstellen(const String_class& inArbeit, const String_class& gefunden, const String_class& was,
                         bool melden = true);
// A device file that cannot be read (`inArbeit`, its "^" name) goes into "ErrorFiles" with an
// entry in the import error report (System_klasse::ImportFehlerBerichtErstellen) and is deleted
// once its copy is there; 1 then. When the copy cannot be made (the folder cannot be made, a full
// disk) the file stays whole under its "^" name, the trouble is told once (until a copy is made
// again), and the copy is tried again at every later poll (DateienInArbeitNehmen) until it is made.
int FehlerhafteDateiAblegen(const String_class& schnittstelle, const String_class& inArbeit,
                            const String_class& patient, const String_class& auge,
                            const String_class& fehlerText);
// Whether the device file in work `inArbeit` (its "^" name) is no longer at its name in a folder that
// answers: gone, or (for a file this program took up) another file stands there than the one it took
// up (a new one of the perimeter under the name used again). Another program that receives from the
// folder took it up (and removed it) while this one converted it, so what this one read at the name
// tells nothing of its file: it is no damaged file, and nothing is reported of it.
bool AnderswoGenommen(const String_class& inArbeit);
// An exam went in: the next trouble of the program's own is told again.
void ZurueckstellenErledigt();
// Test seam: while set, `fehlschlagen` is asked before each write step of the receiving ("exam
// file", "backup copy", and each removal of a device file in work, "device file removal") and
// a true answer makes the step fail as a full disk (or a share that refuses the removal) would.
void SchreibFehlerSetzen(std::function<bool(const char* schritt)> fehlschlagen);
// For tests: forgets the files put back and their waits, the names told and the seam, as at a
// plug-in's load.
void EmpfangsStoerungenVergessen();
// Every file of the pattern whose name does not begin with "^" is renamed to "^" + its name
// (a file that cannot be is left for the next poll; when something else stands at the "^" name,
// a link of another account for one, the user is told once a name) and handed to `umwandeln`
// with its "^" name and its name as found. Files of the pattern put back by DateiZurueckstellen
// (or left under their "^" names by MarkierteDateienZurueckbenennen) that could not get their
// names back at once get them first, or are taken up where they stand; those of another pattern
// are left to the pass of their own kind. Damaged files waiting for their copy into
// "ErrorFiles" (FehlerhafteDateiAblegen) are copied there when that can be done now, and delivered
// files whose removal failed are deleted (GeraeteDateiEntfernen). A file put back waits until its
// wait is over (ExamAbliefern). The file is claimed
// (platform/FileClaim.h) from before its renaming until `umwandeln` returns; a file another process claims is
// left to it, and so is one whose rename another program won (it is gone from its name: no notice).
// The file is known from its take-up on by its bytes as this program claimed it (lieferbuch::Kennung,
// lieferbuch::SelberInhalt): every later step (the claim after the rename, the conversion, the
// exam file and the ledger entry, the copies, the removal) acts only on that very file; one that meets
// another file at its work name (a step that went through late after a hang, when another program had
// taken the file up and a new one of the perimeter under the same name into work) counts the take-up
// as done by another, files nothing from it and leaves the other file alone.
// A "^" file that no taker works on any more (one of another computer ended or hangs in the middle,
// whose claim does not reach here, or a copy that stood beside its file) is taken up where it stands
// once this program has watched it stand for the limit of a claim on a share, its exam written as
// recovered; a plain file at a work name is never the user's to remove.
void DateienInArbeitNehmen(
    const String_class& muster,
    const std::function<void(const String_class& inArbeit, const String_class& gefunden)>& umwandeln);
// Files folder + "*." + extension whose names begin with "^" get their own names back, unless a
// process that still runs claims them (it converts them now); a name taken meanwhile is never
// replaced (the file is then named "x" + its name). Where the file system cannot give such a name
// back without that risk (DateiUmbenennenFrei), the file keeps its "^" name and is taken up there at
// the next poll. The paths the files have now (for one taken up where it stands, the name it was
// found under): their conversion was interrupted, and their exams may have been delivered already.
std::vector<String_class> MarkierteDateienZurueckbenennen(const String_class& verzeichnis,
                                                          const String_class& endung);
// Writes the exam of a device file as the exam file `ziel` ("<folder><report name>.gftemp"); 0
// when the exam is there for the import. For a device file whose conversion was interrupted
// (`wiederhergestellt`) the exam may be there already: an identical exam file still waiting
// (or taken by an import) is enough, and a new one carries the recovered mark in its name, so
// that the import files its exam only when the target does not hold it yet. `geschrieben`, when given,
// receives the path of the file written (nothing when an identical one was there).
int RohdateiAblegen(GFRohdaten_klasse& roh, const String_class& ziel, bool wiederhergestellt,
                    String_class* geschrieben = nullptr);

// What became of a converted exam (ExamAbliefern).
enum class Ablieferung {
    Geliefert,        // its exam file and copies are safe: the device file may go
    Unlesbar,         // the record's eye, date, name or points were not read: a damaged file
    Zurueckgestellt,  // a write of the program's own failed: the file waits for a later poll
    // The file at its work name is no longer the one taken up (gone, or another file there): another
    // program took it up, and nothing of it is filed, removed or told here.
    Anderswo,
};
// The one road of a converted exam into the exchange: the check of the record (UnlesbaresExam,
// its reason into `grund`), the exam file under its report name beside the device file
// (RohdateiAblegen), the copies (KopienAblegen with `endung`), and for a failed write or copy
// the putting back of the device file (DateiZurueckstellen). What of this was done stands in the
// ledger of the folder (receivers/framework/DeliveryLedger.h): a device file taken up again,
// under whatever name and after a restart, never writes its exam a second time and only makes
// the copies still missing. While the backup copy fails, the exam file just written is marked to leave
// its copy for the backup database to the device file, which writes it (a ".backup-gftemp") with its
// backup copy: however long the backup folder stays out of reach, an exam has one file waiting. A file
// put back waits before it is taken up again, from a poll
// interval doubling up to a minute; a new file goes at once, and a delivered exam ends
// every file's wait. `unterbrochen` holds the names as found of files whose conversion was
// interrupted (their exam may be there already; MarkierteDateienZurueckbenennen). A file no longer
// at its work name as it was taken up (AnderswoGenommen) is another program's: nothing of it is
// written (Anderswo), and an exam file written just before that was seen gets the recovered mark.
Ablieferung ExamAbliefern(GFRohdaten_klasse& roh, const String_class& inArbeit, const String_class& gefunden,
                          const String_class& endung, std::set<std::string>& unterbrochen,
                          String_class& grund);
// Deletes a device file (its "^" name) whose exam is safe and clears its entry of the ledger; 1
// when deleted, or when it was gone already (another program that took it up removed it). Only the
// very file taken up goes: it is moved aside under a name of its own first and removed there when it
// is that file, so that a removal that lands late never takes another file at the work name. A file that
// cannot be deleted is tried again at the later polls (DateienInArbeitNehmen), and after a restart, once it
// has its name back, it is deleted without its exam being written again.
int GeraeteDateiEntfernen(const String_class& inArbeit);
// Tells that the device file `inArbeit` (its "^" name) could not be deleted, with the cause met (the
// permission advice only where a permission refused it); the notice goes once a later poll removed
// it (or found it gone). Nothing when it is gone already.
void NichtLoeschbarMelden(const String_class& inArbeit);
