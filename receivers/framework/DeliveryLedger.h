#pragma once
// The ledger of the device files whose exam is on its way: what became of each one's exam (its
// exam file written, its copies made) stands on the disk, in the folder "Ledger" beside the
// device files, so that a device file taken up again (after a trouble, under a free name, after
// a restart of the program or of the agent) never writes its exam a second time.
//
// A device file is known by its content (a hash of its bytes and its size) and its name: each
// content has an entry of its own (a small file named after it, replaced whole, so two programs
// that receive by turns never write over each other's entries; nothing is locked), which lists
// the names of the files of that content on their way with what became of each. A file put back
// under a free name beside a new one takes its entry to the new name (Umbenennen); a new file
// that happens to have the same bytes under a name of its own is a file of its own. A name leaves
// the entry once its device file is deleted, and the entry goes with its last name. The program also keeps
// what it wrote in memory, so a ledger that cannot be written (a full disk) still keeps an exam from being
// written twice while the program runs.
#include <string>

#include "core/StringClass.h"

namespace lieferbuch {

enum class Stand {
    Neu,          // nothing of it is known: the exam is written
    Abgeliefert,  // its exam file was written: only the copies are left
    // Its exam file was written and marked (GfRohdatFile_klasse::kSicherungFolgtMarke): the copies
    // are left, and with them the exam's copy for the backup database, which the import left to it.
    SicherungFolgt,
    Kopiert,  // its exam file and its copies are safe: only the device file's removal is left
};

// The identity of the device file `pfad` (its content and size); empty when it cannot be read.
std::string Kennung(const String_class& pfad);
// What the ledger of the folder `ordner` says of the device file `name` (without a folder, its
// name as found, never the "^" work name) of that content.
Stand Lesen(const String_class& ordner, const std::string& kennung, const String_class& name);
// Enters the state of a device file; true when it stands on the disk.
bool Schreiben(const String_class& ordner, const std::string& kennung, const String_class& name, Stand stand);
// The device file got the name `neu` in place of `alt`.
void Umbenennen(const String_class& ordner, const std::string& kennung, const String_class& alt,
                const String_class& neu);
// Removes the device file that is gone from the ledger.
void Austragen(const String_class& ordner, const std::string& kennung, const String_class& name);
// For tests: forgets what the program kept in memory, as a new start of the program does.
void Vergessen();

}  // namespace lieferbuch
