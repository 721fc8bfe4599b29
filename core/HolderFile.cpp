/*
 * Writes, reads and interprets holder files. Ersetzen builds the new content in a claimed
 * temporary file and renames it over the old one. On the reading side Lesen fetches the text,
 * Zerlegt cuts it into complete lines, Halter takes the first line that parses as an identity, and
 * DiesesProzesses or Zustand judges that identity.
 */
#include "core/HolderFile.h"

#include <cerrno>

#include "platform/AtomicFile.h"
#include "platform/FileClaim.h"
#include "platform/FileFaults.h"
#include "platform/FileSystemKinds.h"
#include "platform/FixedNameFile.h"

namespace halterdatei {
namespace {
// Read and written by the owner and the clinic's group, whatever the umask.
constexpr mode_t kGruppenModus = 0660;

// The '\r' is cut as well, so lines ended by CR LF read like those ended by a line feed.
std::string Getrimmt(const std::string& zeile)
{
    const std::size_t erstes = zeile.find_first_not_of(" \t\r");
    if (erstes == std::string::npos)
        return std::string();
    const std::size_t letztes = zeile.find_last_not_of(" \t\r");
    return zeile.substr(erstes, letztes - erstes + 1);
}
}  // namespace

bool Ersetzen(const std::string& pfad, const std::string& bytes, const std::function<bool()>& giltNoch)
{
    // Written under a temporary name of the program's own (a clean-up of another program leaves
    // it alone while it is claimed) and renamed into place: a reader never meets it half written.
    platform::FileClaim anspruch;
    const std::string temp = platform::CreateTempFileBeside(pfad, anspruch);
    if (temp.empty())
        return false;
    const int fd = anspruch.Descriptor();
    // The order matters: the mode is set before any content exists, and the bytes are synced
    // before the rename, so the final name does not come to stand for content that is still
    // unwritten.
    bool ok = platform::SetModeWhereKept(fd, kGruppenModus, temp) && platform::WriteAllTo(fd, bytes) &&
              platform::calls::Fsync(fd) == 0;
    if (ok && giltNoch && !giltNoch()) {
        ok = false;
        errno = ECANCELED;
    }
    ok = ok && platform::RenameIntoPlace(fd, temp, pfad);
    // Saved here because releasing the claim and removing the temporary may change errno; the
    // caller gets the number of the step that failed, or EIO if that step set none.
    const int fehler = errno;
    anspruch.Release();
    if (!ok) {
        platform::RemoveTempFile(temp);
        errno = fehler != 0 ? fehler : EIO;
    }
    return ok;
}

bool Lesen(const std::string& pfad, Inhalt& inhalt)
{
    inhalt = Inhalt();
    std::string text;
    if (!platform::ReadPlainFile(pfad, kGroessteDatei, text))
        return false;
    inhalt = Zerlegt(text);
    return true;
}

Inhalt Zerlegt(const std::string& text)
{
    Inhalt inhalt;
    std::size_t anfang = 0;
    for (std::size_t ende = text.find('\n'); ende != std::string::npos; ende = text.find('\n', anfang)) {
        inhalt.zeilen.push_back(Getrimmt(text.substr(anfang, ende - anfang)));
        anfang = ende + 1;
    }
    // "a\nb" yields the line "a" and ganz false, as "b" has no line end; "a\nb\n" yields both
    // lines and true. An empty text is not whole.
    inhalt.ganz = !text.empty() && anfang == text.size();
    return inhalt;
}

bool Halter(const Inhalt& inhalt, platform::HolderIdentity& wer)
{
    for (const std::string& zeile : inhalt.zeilen)
        if (platform::ParseHolderLine(zeile, wer))
            return true;
    // Reset so that a caller who ignores the result holds an empty identity.
    wer = platform::HolderIdentity();
    return false;
}

bool DiesesProzesses(const platform::HolderIdentity& wer)
{
    const platform::HolderIdentity& ich = platform::OwnHolder();
    // Without the check for an empty token, a holder that names none could match by mere equality.
    return !wer.token.empty() && wer.token == ich.token;
}

platform::HolderState Zustand(const platform::HolderIdentity& wer)
{
    return DiesesProzesses(wer) ? platform::HolderState::Self : platform::StateOf(wer);
}

bool VonDiesemProzess(const Inhalt& inhalt)
{
    platform::HolderIdentity wer;
    return Halter(inhalt, wer) && DiesesProzesses(wer);
}

}  // namespace halterdatei
