/*
 * Writes an output file through a temporary file beside the target, so that the target is replaced
 * only once the new content is complete. Beginnen creates the temporary file and opens the
 * caller's file object on it, Abschliessen syncs and renames it, and Verwerfen, also run by the
 * destructor, removes it. A non-empty temp_ marks a write in progress.
 */
#include "core/OutputFile.h"

#include <cerrno>

#include "core/File.h"
#include "platform/AtomicFile.h"
#include "platform/FileFaults.h"

Ausgabedatei_klasse::~Ausgabedatei_klasse()
{
    Verwerfen();
}

int Ausgabedatei_klasse::Beginnen(File_klasse& datei, const char* modus)
{
    datei.File_klasse::Schliessen();
    Verwerfen();
    fehler_ = 0;
    ziel_ = std::string(datei.DateiName());
    if (ziel_.empty())
        return -1;
    temp_ = platform::CreateTempFileBeside(ziel_, claim_);
    if (temp_.empty()) {
        fehler_ = errno;
        return -1;
    }
    notiz_.Record(temp_, claim_.Descriptor());
    // Written through the file made here, whatever its name stands for meanwhile.
    if (datei.DeskriptorOeffnen(claim_.Descriptor(), modus) != 0) {
        Verwerfen();
        return -1;
    }
    return 0;
}

int Ausgabedatei_klasse::Abschliessen(File_klasse& datei)
{
    if (temp_.empty()) {
        datei.File_klasse::Schliessen();
        return -1;
    }
    const int fd = claim_.Descriptor();
    errno = 0;
    // The chain stops at the first failure, so the rename happens only after closing and syncing
    // succeeded.
    bool ok = datei.File_klasse::Schliessen() == 0 && platform::calls::Fsync(fd) == 0 &&
              platform::RenameIntoPlace(fd, temp_, ziel_);
    if (!ok) {
        // Saved before Verwerfen, whose calls may change errno.
        fehler_ = errno;
        Verwerfen();
        return -1;
    }
    platform::SyncFolderOf(ziel_);
    notiz_.Forget();
    claim_.Release();
    temp_.clear();
    return 0;
}

void Ausgabedatei_klasse::Verwerfen()
{
    if (temp_.empty())
        return;
    claim_.Release();
    platform::RemoveTempFile(temp_);
    notiz_.Forget();
    temp_.clear();
}
