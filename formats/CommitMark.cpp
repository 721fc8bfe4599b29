#include "formats/CommitMark.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <sstream>

#include "formats/WriteSteps.h"
#include "platform/AtomicFile.h"
#include "platform/FixedNameFile.h"
#include "platform/WorkFolders.h"

namespace formats {

std::string MarkePfad(const std::string& verzeichnis)
{
    return verzeichnis + ".commit";
}

bool MarkeSchreiben(const std::string& verzeichnis, const std::vector<std::string>& zeilen)
{
    std::string text;
    for (const std::string& zeile : zeilen)
        text += zeile + "\n";
    const std::string pfad = MarkePfad(verzeichnis);
    // Written in place rather than renamed into place: a stop halfway leaves a mark whose last
    // line is cut, which the reader tells by its missing end of line. Never through a link
    // another user of the database folder put at the mark's name.
    const int fd = platform::OpenFixedName(pfad, true, true);
    if (fd < 0)
        return false;
    std::size_t geschrieben = 0;
    bool ok = true;
    while (ok && geschrieben < text.size()) {
        const ssize_t n = ::write(fd, text.data() + geschrieben, text.size() - geschrieben);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            geschrieben += static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && platform::SyncFolderOf(pfad);
    SchreibSchritt("marke-geschrieben");
    if (!ok)
        platform::RemoveTempFile(pfad);
    return ok;
}

bool MarkeLesen(const std::string& verzeichnis, std::vector<std::string>& zeilen)
{
    zeilen.clear();
    std::string text;
    // Only a plain file is a mark: a link another user put at its name is not read through.
    const int fd = platform::BelowWorkFolder(MarkePfad(verzeichnis))
                       .Open(O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    const bool gelesen = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                         platform::ReadWholeFile(platform::DescriptorPath(fd), text);
    ::close(fd);
    if (!gelesen)
        return false;
    std::size_t anfang = 0;
    for (std::size_t ende = text.find('\n'); ende != std::string::npos; ende = text.find('\n', anfang)) {
        zeilen.push_back(text.substr(anfang, ende - anfang));
        anfang = ende + 1;
    }
    return true;
}

bool MarkeEntfernen(const std::string& verzeichnis)
{
    const std::string pfad = MarkePfad(verzeichnis);
    SchreibSchritt("marke-entfernen");
    if (!platform::RemoveTempFile(pfad) && errno != ENOENT)
        return false;
    platform::SyncFolderOf(pfad);
    return true;
}

}  // namespace formats
