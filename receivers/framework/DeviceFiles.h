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
// Renames a file unless the new name is taken; 1 when renamed.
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
// 55074) and `keinLoeschenMehr` is set; from then on files are only copied.
void DateienVerschieben(const String_class& quelle, const String_class& ziel, const String_class& endung,
                        int& keinLoeschenMehr);
// The copies of a converted device file (under its "^" name `inArbeit`): to the options' backup
// folder as report name + "." + extension (a free name; only when the backup switch is on and
// a folder is set), and as "LastRawdata." + extension + ".bak" to the log folder. 1 unless the
// backup copy was due and failed (the device file must then stay).
int KopienAblegen(const String_class& inArbeit, const String_class& reportName, const String_class& endung);
// Asks whether the device file whose exam could not be written is to be deleted, in a question
// that stands while the receiving goes on (one per file); `loeschen` runs when it is answered yes.
// Until then the file stays under its "^" name.
void FehlerhafteDateiLoeschenFragen(const String_class& anzeigeName, std::function<void()> loeschen);
// Every file of the pattern whose name does not begin with "^" is renamed to "^" + its name
// (a file that cannot be is left for the next poll) and handed to `umwandeln` with its "^"
// name and its name as found. The file is claimed (platform/FileClaim.h) from before its
// renaming until `umwandeln` returns; a file another process claims is left to it.
void DateienInArbeitNehmen(
    const String_class& muster,
    const std::function<void(const String_class& inArbeit, const String_class& gefunden)>& umwandeln);
// Files folder + "*." + extension whose names begin with "^" get their own names back, unless a
// process that still runs claims them (it converts them now); a name taken meanwhile is never
// replaced (the file is then named "x" + its name). The paths the files
// have now: their conversion was interrupted, and their exams may have been delivered already.
std::vector<String_class> MarkierteDateienZurueckbenennen(const String_class& verzeichnis,
                                                          const String_class& endung);
// Writes the exam of a device file as the exam file `ziel` ("<folder><report name>.gftemp"); 0
// when the exam is there for the import. For a device file whose conversion was interrupted
// (`wiederhergestellt`) the exam may be there already: an identical exam file still waiting
// (or taken by an import) is enough, and a new one carries the recovered mark in its name, so
// that the import files its exam only when the target does not hold it yet.
int RohdateiAblegen(GFRohdaten_klasse& roh, const String_class& ziel, bool wiederhergestellt);
