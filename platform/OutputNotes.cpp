#include "platform/OutputNotes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/FileFaults.h"
#include "platform/FileSystem.h"
#include "platform/Root.h"
#include "platform/WorkFolders.h"

namespace platform {

namespace {

// A note is far smaller than this (one path).
constexpr off_t kGroessteNotiz = 8192;
constexpr int kOeffnen = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// The folder of the notes, with a trailing '/'; made when `machen` (private to the user). ""
// when it is not there (or cannot be made).
std::string NotizOrdner(bool machen)
{
    const std::string ordner = ConfigFolder() + "outputs/";
    std::error_code fehler;
    const std::filesystem::path aufDisk = PathOnDisk(ordner);
    if (machen && std::filesystem::create_directories(aufDisk, fehler))
        std::filesystem::permissions(aufDisk, std::filesystem::perms::owner_all, fehler);
    return std::filesystem::is_directory(aufDisk, fehler) ? ordner : std::string();
}

std::string NotizName(dev_t geraet, ino_t inode)
{
    return std::to_string(static_cast<unsigned long long>(geraet)) + "-" +
           std::to_string(static_cast<unsigned long long>(inode)) + ".note";
}

// The device and inode a note's name gives; false for a name not of that form.
bool AusName(const std::string& name, unsigned long long& geraet, unsigned long long& inode)
{
    int gelesen = 0;
    return std::sscanf(name.c_str(), "%llu-%llu.note%n", &geraet, &inode, &gelesen) == 2 &&
           static_cast<std::size_t>(gelesen) == name.size() &&
           name == NotizName(static_cast<dev_t>(geraet), static_cast<ino_t>(inode));
}

bool Eigen(const struct stat& info)
{
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

// The temporary file a note names, if it is still the one its writer made and no live process
// claims it, is removed. False when the note must stay: the file's folder cannot be reached now,
// or the file is claimed, or its removal failed.
bool TempEntfernen(const std::string& temp, unsigned long long geraet, unsigned long long inode,
                   std::vector<std::string>& entfernt)
{
    const std::size_t schnitt = temp.find_last_of('/');
    if (!IsTempName(schnitt == std::string::npos ? temp : temp.substr(schnitt + 1)))
        return true;  // no file of the program's: never touched
    const BelowWorkFolder at(temp);
    if (!at.Ok())
        return errno == ENOENT || errno == ENOTDIR;
    struct stat info {};
    if (!at.Stat(info, false))
        return errno == ENOENT;
    const auto dieselbe = [&](const struct stat& s) {
        return Eigen(s) && static_cast<unsigned long long>(s.st_dev) == geraet &&
               static_cast<unsigned long long>(s.st_ino) == inode;
    };
    if (!dieselbe(info))
        return true;  // another file stands at the name now
    const int fd = at.Open(kOeffnen);
    if (fd < 0)
        return errno == ENOENT;
    struct stat offen {};
    if (::fstat(fd, &offen) != 0 || !dieselbe(offen)) {
        ::close(fd);
        return true;
    }
    FileClaim claim;
    if (!claim.Adopt(fd))
        return false;  // a live process holds it
    struct stat jetzt {};
    if (!at.Stat(jetzt, false) || !dieselbe(jetzt))
        return true;
    if (!claim.Change(temp, [&](std::string&) { return at.Unlink(); }))
        return false;
    entfernt.push_back(temp);
    return true;
}

}  // namespace

OutputTempNote::~OutputTempNote()
{
    Forget();
}

void OutputTempNote::Record(const std::string& temp, int fd)
{
    Forget();
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0)
        return;
    const std::string ordner = NotizOrdner(true);
    if (ordner.empty())
        return;
    const std::string note = ordner + NotizName(info.st_dev, info.st_ino);
    const BelowWorkFolder at(note);
    // A note of an earlier file at the same inode (its removal missed) is no writer's now.
    at.Unlink();
    const int nfd = at.Open(O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (nfd < 0)
        return;
    const std::string inhalt = temp + "\n";
    if (calls::Write(nfd, inhalt.data(), inhalt.size()) != static_cast<ssize_t>(inhalt.size())) {
        ::close(nfd);
        at.Unlink();
        return;
    }
    if (!claim_.Adopt(nfd)) {
        at.Unlink();
        return;
    }
    note_ = note;
}

void OutputTempNote::Forget()
{
    if (note_.empty())
        return;
    // Removed while still claimed: a program starting meanwhile never takes the file for left.
    BelowWorkFolder(note_).Unlink();
    claim_.Release();
    note_.clear();
}

std::vector<std::string> RemoveLeftOutputTemps()
{
    std::vector<std::string> entfernt;
    const std::string ordner = NotizOrdner(false);
    if (ordner.empty())
        return entfernt;
    for (const DirEntry& eintrag : FindEntries(ordner, "*.note")) {
        unsigned long long geraet = 0, inode = 0;
        if (eintrag.isFolder || !AusName(eintrag.name, geraet, inode))
            continue;
        const std::string note = ordner + eintrag.name;
        const BelowWorkFolder at(note);
        const int fd = at.Open(kOeffnen);
        if (fd < 0)
            continue;
        struct stat info {};
        std::string inhalt;
        if (::fstat(fd, &info) != 0 || !Eigen(info) || info.st_size > kGroessteNotiz) {
            ::close(fd);
            continue;
        }
        inhalt.resize(static_cast<std::size_t>(info.st_size));
        const ssize_t gelesen = inhalt.empty() ? 0 : calls::Pread(fd, inhalt.data(), inhalt.size(), 0);
        FileClaim claim;
        if (gelesen != static_cast<ssize_t>(inhalt.size()) || !claim.Adopt(fd)) {
            if (gelesen != static_cast<ssize_t>(inhalt.size()))
                ::close(fd);
            continue;  // cannot be read now, or its writer lives
        }
        const std::size_t ende = inhalt.find('\n');
        const std::string temp = ende == std::string::npos ? std::string() : inhalt.substr(0, ende);
        if (!temp.empty() && !TempEntfernen(temp, geraet, inode, entfernt))
            continue;
        claim.Change(note, [&](std::string&) { return at.Unlink(); });
    }
    return entfernt;
}

}  // namespace platform
