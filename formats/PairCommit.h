#pragma once
// How earlier versions replaced both files of an exam database (".phf" and ".phd") as one step.
// The program now changes the pair in place under its rollback journal (formats/PairJournal.h)
// and writes none of these files; an open still finishes or clears what such a replacement left
// on an installed clinic's disk (Abschliessen, AktuelleNamen), so that no exam is lost.
//
// The new files are written completely beside the old ones ("<file>.new", synced), then the
// commit mark "<base>.commit" (formats/CommitMark.h, kind "paar") is written: from that moment the new pair
// is the pair. The new files are renamed over the old ones and the marker is removed. Whoever opens the
// database next finishes what a stop left (Abschliessen): with the marker present the new files
// still lying beside are renamed into place; without it, new files are leftovers of a
// replacement that never committed and are removed. A reader that must not write (a database
// opened write-protected) asks which files hold the pair instead (AktuelleNamen).
//
// Names are the paths as the database holds them; the files on disk may differ in letter case.
#include <string>

namespace paarcommit {

// "<path>.new": where the new content of a file of the pair is written.
std::string NeuName(const std::string& pfad);
// "<base>.commit" of the pair whose exam file is `phf`.
std::string MarkeName(const std::string& phf);

// Finishes an interrupted replacement of the pair (see above), every removal and rename through
// the pair's gate (formats/PairGate.h): nothing without the pair's claim. 1 when a committed
// replacement was finished, 0 when there was nothing to finish (leftovers removed), -1 when the
// files could not be put into place or the leftovers removed (the claim not this program's).
int Abschliessen(const std::string& phf, const std::string& phd);

// Without writing anything: the files that hold the pair as last committed (the new files
// while a committed replacement is not yet finished). True when they differ from the names.
bool AktuelleNamen(const std::string& phf, const std::string& phd, std::string& phfAktuell,
                   std::string& phdAktuell);

}  // namespace paarcommit
