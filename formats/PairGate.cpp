/*
 * Lets a change to a pair's files through to the platform layer only after Offen has confirmed the
 * claim. Nothing is remembered between calls, so a sequence such as Anlegen, Fuellen and Einsetzen
 * asks three times and can be refused halfway, leaving the caller to deal with what was already
 * made. A refusal returns the same false or -1 as a failed call; errno ENOLCK marks it.
 */
#include "formats/PairGate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "formats/CommitMark.h"
#include "platform/AtomicFile.h"
#include "platform/FileFaults.h"
#include "platform/FileShare.h"
#include "platform/FileSystem.h"
#include "platform/FileSystemKinds.h"
#include "platform/FixedNameFile.h"
#include "platform/FreeName.h"
#include "platform/WorkFolders.h"

namespace paartor {

bool Offen(const Paar& paar)
{
    if (paarjournal::Bestaetigen(paar))
        return true;
    // Set after the check, so that it replaces whatever errno the check itself left.
    errno = ENOLCK;
    return false;
}

int ZumSchreiben(const Paar& paar, const std::string& pfad)
{
    if (!Offen(paar))
        return -1;
    const int fd =
        platform::BelowWorkFolder(platform::PathOnDisk(pfad)).Open(O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    // O_NOFOLLOW stops a link but not a device or pipe. The kind is asked of the open descriptor,
    // so a swap of the name cannot change the answer.
    if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The claim is confirmed once, not between pieces. If 60 of 100 bytes go out first, the next call
// writes 40 at stelle + 60. On false, some bytes may already be written.
bool SchreibenBei(const Paar& paar, int fd, const char* daten, std::size_t n, int64_t stelle)
{
    if (!Offen(paar))
        return false;
    std::size_t fertig = 0;
    while (fertig < n) {
        const ssize_t r = platform::calls::Pwrite(fd, daten + fertig, n - fertig,
                                                  static_cast<off_t>(stelle + static_cast<int64_t>(fertig)));
        if (r < 0 && errno == EINTR)
            continue;
        // A result of 0 counts as failure, since repeating it could loop forever.
        if (r <= 0)
            return false;
        fertig += static_cast<std::size_t>(r);
    }
    return true;
}

bool Kuerzen(const Paar& paar, int fd, int64_t laenge)
{
    return Offen(paar) && platform::calls::Ftruncate(fd, static_cast<off_t>(laenge)) == 0;
}

bool StromSchreiben(const Paar& paar, platform::SharedFile& datei, int64_t stelle, const char* daten,
                    std::size_t n)
{
    if (!Offen(paar))
        return false;
    // The flush belongs to the same confirmed call: bytes left in the buffer could otherwise reach
    // the file later, when the claim may be gone.
    return datei.Seek(stelle, SEEK_SET) == 0 && datei.Write(daten, n) == n && datei.Flush() == 0 &&
           datei.ErrorIndicator() == 0;
}

bool StromKuerzen(const Paar& paar, platform::SharedFile& datei, int64_t laenge)
{
    return Offen(paar) && datei.SetLength(laenge) == 0;
}

int Anlegen(const Paar& paar, const std::string& pfad, mode_t modus)
{
    return Offen(paar) ? platform::CreateNewFile(pfad, modus) : -1;
}

int Leeren(const Paar& paar, const std::string& pfad)
{
    return Offen(paar) ? platform::OpenFixedName(pfad, false, true) : -1;
}

bool Fuellen(const Paar& paar, int fd, const std::string& bytes)
{
    return Offen(paar) && platform::WriteAllTo(fd, bytes);
}

bool Entfernen(const Paar& paar, const std::string& pfad)
{
    return Offen(paar) && platform::RemoveTempFile(pfad);
}

// On a refusal gegeben keeps its old content.
bool Wegstellen(const Paar& paar, const std::string& von, const std::string& ziel, std::string& gegeben)
{
    return Offen(paar) && platform::MoveToFreeName(von, ziel, gegeben);
}

bool Kopieren(const Paar& paar, const std::string& von, const std::string& nach)
{
    return Offen(paar) && platform::CopyAsNewFile(von, nach);
}

// The descriptor stays open, and the caller closes it.
bool Einsetzen(const Paar& paar, int fd, const std::string& von, const std::string& nach)
{
    return Offen(paar) && platform::RenameIntoPlace(fd, von, nach);
}

bool EinsetzenFrei(const Paar& paar, int fd, const std::string& von, const std::string& nach)
{
    return Offen(paar) && platform::RenameIntoFreePlace(fd, von, nach);
}

// After a committed replacement this comes last: with the mark gone first, a new file still
// waiting would count as a leftover and be removed.
bool MarkeEntfernen(const Paar& paar, const std::string& verzeichnis)
{
    return Offen(paar) && formats::MarkeEntfernen(verzeichnis);
}

}  // namespace paartor
