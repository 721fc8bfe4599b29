#include "formats/CommitMark.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <sstream>

#include "formats/WriteSteps.h"
#include "platform/AtomicFile.h"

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
    // line is cut, which the reader tells by its missing end of line.
    const int fd = ::open(pfad.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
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
        ::unlink(pfad.c_str());
    return ok;
}

bool MarkeLesen(const std::string& verzeichnis, std::vector<std::string>& zeilen)
{
    zeilen.clear();
    std::string text;
    if (!platform::ReadWholeFile(MarkePfad(verzeichnis), text))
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
    if (::unlink(pfad.c_str()) != 0 && errno != ENOENT)
        return false;
    platform::SyncFolderOf(pfad);
    return true;
}

}  // namespace formats
