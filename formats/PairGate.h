#pragma once
// The one gate of a database pair's files: every call that changes the exam file (".phf"), the
// directory (".phd") or what stands beside them and decides their state (the journal, a journal
// cut short, the directory's copy, a mark of an earlier version) passes here, and each confirms
// the pair's writer claim on the share right before the call (paarjournal::Bestaetigen: the claim
// registered for the pair in this process, still this one on the share). Without it the call is
// refused (false or -1, errno ENOLCK) and nothing is changed: a viewer, a writer whose claim was
// taken over, an opener whose claim was taken during its open change, rebuild, copy over and
// remove nothing of the pair.
//
// Like a file layer every call passes (the record and whole-file operations of the exam file and
// the directory objects ask it too, File_klasse::AenderungFreigeben), nothing else in the program
// opens a pair's file for writing or changes one by name; scripts/check_pair_gate.py fails on any
// other such call, in any source file, that is given a name or descriptor of a pair's file.
//
// What no check can fence is a call handed to the share before a stop that lands after another
// program took the claim over (README, "A write that lands late").
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/PairJournal.h"

namespace platform {
class SharedFile;
}

namespace paartor {

using paarjournal::Paar;

// True while this process holds the pair's claim, confirmed on the share now; false (errno
// ENOLCK) otherwise. The pair is known by its directory's name (or its exam file's with ".phd").
bool Offen(const Paar& paar);

// --- Calls on descriptors and streams of the pair's files ---------------------------------------
// Opens a plain file of the pair for writing in place, never through a link and never making it;
// -1 when it cannot (or without the claim).
int ZumSchreiben(const Paar& paar, const std::string& pfad);
// Writes all `n` bytes at `stelle` of `fd`.
bool SchreibenBei(const Paar& paar, int fd, const char* daten, std::size_t n, int64_t stelle);
// Cuts or grows `fd` to `laenge`.
bool Kuerzen(const Paar& paar, int fd, int64_t laenge);
// Writes `n` bytes at `stelle` of the stream and flushes them out of its buffer.
bool StromSchreiben(const Paar& paar, platform::SharedFile& datei, int64_t stelle, const char* daten,
                    std::size_t n);
// Cuts or grows the stream's file to `laenge`.
bool StromKuerzen(const Paar& paar, platform::SharedFile& datei, int64_t laenge);

// --- Calls on names beside the pair -----------------------------------------------------------
// Makes the file new (exclusive create, never through a link): its descriptor, or -1.
int Anlegen(const Paar& paar, const std::string& pfad, mode_t modus);
// Opens the existing plain file at the name emptied (never making it): its descriptor, or -1.
int Leeren(const Paar& paar, const std::string& pfad);
// Writes the bytes whole into `fd` (a file made or emptied through the gate).
bool Fuellen(const Paar& paar, int fd, const std::string& bytes);
// Removes the entry at the name (the entry itself, never what a link there points at).
bool Entfernen(const Paar& paar, const std::string& pfad);
// Moves the entry at `von` to the first free name of `ziel` (`gegeben`).
bool Wegstellen(const Paar& paar, const std::string& von, const std::string& ziel, std::string& gegeben);
// Copies the file `von` into a file made new at `nach`.
bool Kopieren(const Paar& paar, const std::string& von, const std::string& nach);
// Renames the file written through `fd` at `von` into the place of `nach`.
bool Einsetzen(const Paar& paar, int fd, const std::string& von, const std::string& nach);
// The same only while nothing has the name `nach` (never over an entry that came there).
bool EinsetzenFrei(const Paar& paar, int fd, const std::string& von, const std::string& nach);
// Removes the mark of an earlier version beside the directory `verzeichnis` (on disk).
bool MarkeEntfernen(const Paar& paar, const std::string& verzeichnis);

}  // namespace paartor
