#include "formats/PairCommit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "formats/CommitMark.h"
#include "formats/PairGate.h"
#include "formats/WriteSteps.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/FileSystemKinds.h"
#include "platform/FixedNameFile.h"
#include "platform/WorkFolders.h"

namespace paarcommit {
namespace {

bool Da(const std::string& pfad)
{
    return platform::Exists(pfad);
}

// Folder and title of the exam file (the path without its extension).
std::string Basis(const std::string& phf)
{
    const std::size_t punkt = phf.rfind('.');
    const std::size_t strich = phf.rfind('/');
    if (punkt == std::string::npos || (strich != std::string::npos && punkt < strich))
        return phf;
    return phf.substr(0, punkt);
}

// The kind line of the mark of a replaced pair.
constexpr const char* kArt = "paar";

// The mark stands whole: the new files were complete before it was written. A mark cut short by
// a stop while it was written commits nothing.
bool Festgelegt(const std::string& basis)
{
    std::vector<std::string> zeilen;
    return formats::MarkeLesen(basis, zeilen) && !zeilen.empty() && zeilen[0] == kArt;
}

// Renames the plain file `von` into `nach`'s place, as the very file found there, through the
// pair's gate: a link another user of the database folder put at `von` (or swapped in) never
// takes the place, and is removed.
bool Umbenennen(const paartor::Paar& paar, const std::string& von, const std::string& nach)
{
    const platform::BelowWorkFolder bei(von);
    const int fd = bei.Open(O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        struct stat da {};
        if (bei.Stat(da, false) && !S_ISREG(da.st_mode) && !S_ISDIR(da.st_mode))
            paartor::Entfernen(paar, von);
        return false;
    }
    const bool ok = paartor::Einsetzen(paar, fd, von, nach);
    ::close(fd);
    return ok;
}

}  // namespace

std::string NeuName(const std::string& pfad)
{
    return platform::PathOnDisk(pfad) + ".new";
}

std::string MarkeName(const std::string& phf)
{
    return formats::MarkePfad(Basis(platform::PathOnDisk(phf)));
}

int Abschliessen(const std::string& phf, const std::string& phd)
{
    // Every removal and rename passes the pair's gate: only the holder of the pair's claim,
    // confirmed right before each call, finishes or clears what an earlier version left.
    const paartor::Paar paar{phf, phd};
    const std::string basis = Basis(platform::PathOnDisk(phf));
    if (!Festgelegt(basis)) {
        bool ok = true;
        if (Da(formats::MarkePfad(basis)))
            ok = paartor::MarkeEntfernen(paar, basis);
        for (const std::string* pfad : {&phf, &phd}) {
            const std::string neu = NeuName(*pfad);
            if (Da(neu))
                ok = paartor::Entfernen(paar, neu) && ok;
        }
        if (ok)
            platform::SyncFolderOf(phf);
        return ok ? 0 : -1;
    }
    // The directory first, as everywhere: the exam file, by which a database is opened, is the
    // last file to change.
    bool ok = true;
    for (const std::string* pfad : {&phd, &phf}) {
        const std::string neu = NeuName(*pfad);
        if (Da(neu)) {
            ok = Umbenennen(paar, neu, platform::PathOnDisk(*pfad)) && ok;
            formats::SchreibSchritt("paar-umbenannt");
        }
    }
    if (!ok || !platform::SyncFolderOf(phf))
        return -1;
    return paartor::MarkeEntfernen(paar, basis) ? 1 : -1;
}

bool AktuelleNamen(const std::string& phf, const std::string& phd, std::string& phfAktuell,
                   std::string& phdAktuell)
{
    phfAktuell = phf;
    phdAktuell = phd;
    if (!Festgelegt(Basis(platform::PathOnDisk(phf))))
        return false;
    bool anders = false;
    if (Da(NeuName(phf))) {
        phfAktuell = NeuName(phf);
        anders = true;
    }
    if (Da(NeuName(phd))) {
        phdAktuell = NeuName(phd);
        anders = true;
    }
    return anders;
}

}  // namespace paarcommit
