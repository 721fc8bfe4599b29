#include "formats/PairCommit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "formats/CommitMark.h"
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

// Renames the plain file `von` into `nach`'s place, as the very file found there: a link another
// user of the database folder put at `von` (or swapped in) never takes the place, and is removed.
bool Umbenennen(const std::string& von, const std::string& nach)
{
    const platform::BelowWorkFolder bei(von);
    const int fd = bei.Open(O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        struct stat da {};
        if (bei.Stat(da, false) && !S_ISREG(da.st_mode) && !S_ISDIR(da.st_mode))
            bei.Unlink();
        return false;
    }
    const bool ok = platform::RenameIntoPlace(fd, von, nach);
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

bool NeuSchreiben(const std::string& pfad, const std::string& bytes)
{
    const std::string ziel = NeuName(pfad);
    struct stat alt {};
    const mode_t modus =
        platform::BelowWorkFolder(platform::PathOnDisk(pfad)).Stat(alt, true) ? (alt.st_mode & 0777) : 0644;
    // Made new, never through a link another user of the database folder put at the name: one
    // left there (or an old copy) goes first.
    platform::RemoveTempFile(ziel);
    const int fd = platform::CreateNewFile(ziel, modus);
    if (fd < 0)
        return false;
    platform::SetModeWhereKept(fd, modus | S_IWUSR, ziel);
    bool ok = true;
    std::size_t fertig = 0;
    while (ok && fertig < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + fertig, bytes.size() - fertig);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            fertig += static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok)
        platform::RemoveTempFile(ziel);
    return ok;
}

int Uebernehmen(const std::string& phf, const std::string& phd)
{
    formats::SchreibSchritt("paar-marke-vorher");
    if (!platform::SyncFolderOf(phf) || !formats::MarkeSchreiben(Basis(platform::PathOnDisk(phf)), {kArt})) {
        Verwerfen(phf, phd);
        return -1;
    }
    formats::SchreibSchritt("paar-marke-gesetzt");
    const int ergebnis = Abschliessen(phf, phd);
    return ergebnis < 0 ? -2 : 0;
}

void Verwerfen(const std::string& phf, const std::string& phd)
{
    platform::RemoveTempFile(NeuName(phf));
    platform::RemoveTempFile(NeuName(phd));
}

int Abschliessen(const std::string& phf, const std::string& phd)
{
    const std::string basis = Basis(platform::PathOnDisk(phf));
    if (!Festgelegt(basis)) {
        if (Da(formats::MarkePfad(basis)))
            formats::MarkeEntfernen(basis);
        if (Da(NeuName(phf)) || Da(NeuName(phd))) {
            Verwerfen(phf, phd);
            platform::SyncFolderOf(phf);
        }
        return 0;
    }
    // The directory first, as everywhere: the exam file, by which a database is opened, is the
    // last file to change.
    bool ok = true;
    for (const std::string* pfad : {&phd, &phf}) {
        const std::string neu = NeuName(*pfad);
        if (Da(neu)) {
            ok = Umbenennen(neu, platform::PathOnDisk(*pfad)) && ok;
            formats::SchreibSchritt("paar-umbenannt");
        }
    }
    if (!ok || !platform::SyncFolderOf(phf))
        return -1;
    formats::MarkeEntfernen(basis);
    return 1;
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
