// Operations of a File_klasse object on the whole file it names: copy, rename, delete, and the
// folder and extension tests.
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <new>
#include <thread>
#include <vector>

#include "core/File.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/FileSystemKinds.h"
#include "platform/FreeName.h"

namespace {
const char* const kQuelle = ".\\Source\\FileKlas";

bool GleicherName(const String_class& a, const String_class& b)
{
    String_class x = a, y = b;
    return x.ToUpper(1) == y.ToUpper(1);
}
}  // namespace

int File_klasse::Kopieren(const String_class& ziel, int darfNichtExistieren)
{
    fehler_.Leeren();
    if (GleicherName(dateiName_, ziel))
        return 0;
    const bool warOffen = datei_ != nullptr;
    const int freigabe = platform::kDenyNone;  // the test opens and the target share everything
    const std::string zielPfad = platform::PathOnDisk(ziel);
    // The copy is written under a temporary name beside the target and only renamed to the
    // target's name once it is complete, so that a half copy never carries that name.
    std::string temp;
    // Claimed while the copy is written: another program's clean-up leaves it alone.
    platform::FileClaim tempClaim;
    std::unique_ptr<platform::SharedFile> kopie;
    int fehlerflag = 0;

    // A caught failure: stored, shown with the name of the file concerned, handed to the hook.
    auto fehlschlag = [&](int code, int flag, int art, const String_class& name) {
        fehler_.Setzen(code, flag, art);
        if (fehlerAnzeigen_) {
            if (art == kFileErrorRead)  // no row of its own in this operation
                Velmorin_klasse::FehlerMelden(-2, "Kopieren", kQuelle, 1139);
            else
                Velmorin_klasse::MeldungAnzeigen(FileError_klasse::MeldungsId(art), String_class(), name,
                                                 String_class(flag), String_class(), 0);
        }
        FehlerBehandeln(flag);
    };

    try {
        do {
            if (!warOffen) {
                auto test = platform::SharedFile::Open(PfadAufDisk(), "rb", platform::kDenyNone);
                if (!test) {
                    fehlschlag(-1, 0, kFileErrorCopy, dateiName_);
                    break;
                }
                fehlerflag = test->Close();
            }
            if (darfNichtExistieren) {
                auto test = platform::SharedFile::Open(zielPfad, "rb", platform::kDenyNone);
                if (test) {
                    fehlerflag = test->Close();
                    fehlschlag(-1, fehlerflag, kFileErrorExists, ziel);
                    break;
                }
            }

            // A write-protected file or a folder cannot be written over, as on Windows.
            if (platform::ReadOnlyState(zielPfad) == 1 || platform::IsFolder(zielPfad)) {
                fehlschlag(-3, 0, kFileErrorNewFileUnusable, ziel);
                break;
            }
            temp = platform::CreateTempFileBeside(zielPfad, tempClaim);
            if (!temp.empty())
                kopie = platform::SharedFile::OpenDescriptor(tempClaim.Descriptor(), temp, "w+b", freigabe);
            if (!kopie) {
                fehlschlag(-3, 0, kFileErrorNewFileUnusable, ziel);
                break;
            }
            if (kopie->ErrorIndicator()) {
                fehlschlag(-2, platform::SharedFile::kErrorIndicator, kFileErrorNewFileUnusable, ziel);
                break;
            }

            if (!datei_) {
                datei_ = StreamOeffnen("rb", platform::kDenyNone);
                if (!datei_) {
                    fehlschlag(-7, 0, kFileErrorRead, String_class());
                    break;
                }
            }
            // The copy is open to nobody else more than the file copied: a private file copied
            // into a shared folder stays private there.
            struct stat quelle {};
            struct stat neu {};
            if (::fstat(datei_->Descriptor(), &quelle) != 0 || ::fstat(tempClaim.Descriptor(), &neu) != 0 ||
                !platform::SetModeWhereKept(tempClaim.Descriptor(),
                                            (neu.st_mode & 0700) | (neu.st_mode & quelle.st_mode & 0077),
                                            zielPfad)) {
                fehlschlag(-3, 0, kFileErrorNewFileUnusable, ziel);
                break;
            }
            int suche = datei_->Seek(0, SEEK_END);
            if (suche != 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                suche = datei_->Seek(0, SEEK_END);
            }
            if (suche != 0) {
                fehlschlag(-4, suche, kFileErrorSize, dateiName_);
                break;
            }
            const int64_t groesse = datei_->Tell();

            std::vector<char> block;
            try {
                block.resize(static_cast<std::size_t>(groesse));
            } catch (const std::bad_alloc&) {
                Velmorin_klasse::FehlerMelden(-1, "Kopieren", kQuelle, 1071);
                // Nothing was copied: that is no success.
                fehler_.Setzen(-6, 0, kFileErrorCopy);
                break;
            }
            datei_->Seek(0, SEEK_SET);
            const std::size_t gelesen = datei_->Read(block.data(), block.size());
            const std::size_t geschrieben =
                gelesen == block.size() ? kopie->Write(block.data(), block.size()) : 0;

            fehlerflag = datei_->ErrorIndicator() | kopie->ErrorIndicator();
            datei_->Seek(0, SEEK_SET);
            kopie->Seek(0, SEEK_SET);
            if (fehlerflag != 0) {
                fehlschlag(-5, fehlerflag, kFileErrorWholeFile, dateiName_ + " / " + ziel);
                break;
            }
            fehlerflag = datei_->Close();
            datei_.reset();
            textpuffer_.reset();
            textlaenge_ = 0;
            fehlerflag |= kopie->Commit() | kopie->Close();
            kopie.reset();
            if (fehlerflag != 0 || gelesen != block.size() || geschrieben != block.size()) {
                fehlschlag(-6, fehlerflag, kFileErrorCopy, ziel);
                break;
            }
            // Only the file written here goes into place, never what another user of a shared
            // folder put under its name meanwhile.
            if (!platform::RenameIntoPlace(tempClaim.Descriptor(), temp, zielPfad)) {
                fehlschlag(-6, errno, kFileErrorCopy, ziel);
                break;
            }
            temp.clear();
            tempClaim.Release();
            NameSetzen(ziel);
        } while (false);
    } catch (...) {
        Velmorin_klasse::FehlerMelden(-3, "Kopieren", kQuelle, 1147);
        Velmorin_klasse::MeldungAnzeigen(55005, String_class(), dateiName_,
                                         String_class(fehler_.Fehlerflag()), String_class(), 0);
        if (fehler_.Art == 0)
            fehler_.Setzen(-3, fehler_.Fehlerflag(), kFileErrorWholeFile);
    }

    // A failed copy leaves nothing under a temporary name.
    if (kopie)
        kopie->Close();
    if (!temp.empty())
        platform::RemoveTempFile(temp);
    if (warOffen)
        Oeffnen();
    return fehler_.Art == 0 ? 1 : 0;
}

int File_klasse::Umbenennen(const String_class& neuerName, int darfNichtExistieren)
{
    fehler_.Leeren();
    if (GleicherName(dateiName_, neuerName))
        return 1;
    const bool warOffen = datei_ != nullptr;
    const String_class alterName = dateiName_;
    int fehlerflag = 0;
    try {
        const std::string zielPfad = platform::PathOnDisk(neuerName);
        if (darfNichtExistieren) {
            auto test = platform::SharedFile::Open(zielPfad, "rb", platform::kDenyNone);
            if (test) {
                fehler_.Setzen(-1, test->Close(), kFileErrorExists);
                Velmorin_klasse::MeldungAnzeigen(55005, "\nRENAME - FILE DOES ALREADY EXIST\n", neuerName,
                                                 String_class(), String_class(), 0);
                return 0;
            }
        }
        if (datei_) {
            datei_->Close();
            datei_.reset();
            textpuffer_.reset();
            textlaenge_ = 0;
        }
        // The rename replaces a file of the new name in one step (no deletion beforehand, so a
        // failing rename loses nothing). A write-protected file of that name stays, as it would
        // not have been deleted.
        if (platform::ReadOnlyState(zielPfad) == 1 && !platform::IsFolder(zielPfad))
            fehlerflag = EACCES;
        else if (!AenderungFreigeben())
            fehlerflag = errno != 0 ? errno : ENOLCK;
        else if (!platform::RenameOver(PfadAufDisk(), zielPfad))
            fehlerflag = errno != 0 ? errno : -1;
        fehler_.Fehlerflag() = fehlerflag;
        if (fehlerflag == 0) {
            dateiName_ = neuerName;
            if (warOffen)
                Oeffnen();
        }
    } catch (...) {
        Velmorin_klasse::MeldungAnzeigen(33011, "RENAME - OLD", alterName, "NEW", neuerName, 0);
        return 0;
    }
    return fehlerflag == 0 ? 1 : 0;
}

int File_klasse::Loeschen(int melden)
{
    if (!Existiert()) {
        if (datei_) {
            datei_->Close();
            datei_.reset();
            textpuffer_.reset();
            textlaenge_ = 0;
        }
        return 1;
    }
    try {
        fehler_.Leeren();
        if (datei_) {
            datei_->Seek(0, SEEK_SET);
            datei_->Close();
            datei_.reset();
            textpuffer_.reset();
            textlaenge_ = 0;
        }
        // A file whose removal its gate refuses (a database's, without the claim) stays.
        if (!AenderungFreigeben())
            return 0;
        int fehler = 0;
        const bool geloescht = platform::RemoveFile(PfadAufDisk(), fehler);
        if (!geloescht && melden)
            Velmorin_klasse::MeldungAnzeigen(55005, "DELETE - FILE IS WRITE PROTECTED ", dateiName_,
                                             String_class(), String_class(), 0);
        return geloescht ? 1 : 0;
    } catch (...) {
        Velmorin_klasse::FehlerMelden(-1, "Loeschen", kQuelle, 1315);
        return 0;
    }
}

int File_klasse::VerzeichnisPruefen(int anlegen)
{
    String_class ordner = dateiName_.FolderOfPath();
    if (ordner.empty())
        return 0;
    if (ordner.size() > 1 && (ordner.back() == '/' || ordner.back() == '\\'))
        ordner.pop_back();
    if (platform::IsFolder(ordner))
        return 1;
    if (!anlegen)
        return 0;
    const bool angelegt = platform::CreateFolder(ordner);
    if (angelegt)
        StatusLesen(nullptr, 0);
    return angelegt ? 1 : 0;
}

int File_klasse::EndungPruefen(const String_class& endung)
{
    if (endung.size() != 3)
        return 0;
    String_class name = dateiName_.FileNameOfPath();
    String_class punktEndung = "." + endung;
    name.ToUpper(1);
    punktEndung.ToUpper(1);
    if (name.size() < 4 || name.compare(name.size() - 4, 4, punktEndung) != 0)
        return 0;
    return name.size() < 5 ? 0 : 1;
}
