/*
 * Gives access to one file, either as fixed-length records behind an optional header or as lines
 * of text. Oeffnen, Neu or DeskriptorOeffnen set up the stream datei_; the record and line methods
 * work on it, and Schliessen releases it together with the cached text. Record and header length
 * must be set before records are used, because they determine each position. Operations empty
 * fehler_ at their start and leave their failure there, and DateiFehlerMelden turns it into a
 * message. The record and line writers ask AenderungFreigeben before they change the file and give
 * up when it refuses.
 */
#include "core/File.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/FixedNameFile.h"

namespace {

const char* const kQuelle = ".\\Source\\FileKlas";

// Blocks the calling thread for the whole time.
void Warten(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Used on mode strings: a 'b' marks a binary stream and an 'a' an appending one.
bool Enthaelt(const std::string& text, char c)
{
    return text.find(c) != std::string::npos;
}

// The status of a file that cannot be read: nothing exists, 01.01.1900 00:00:00.
void StatusZuruecksetzen(DateiStatus& status)
{
    status.Vorhanden = 0;
    status.Offen = 0;
    status.Schreibgeschuetzt = 0;
    status.Text1 = String_class();
    status.Text2 = String_class();
    status.ErstellDatum.AusText("01.01.1900", 1031, 0, 0);
    status.AenderDatum.AusText("01.01.1900", 1031, 0, 0);
    status.ErstellZeit.AusText("00.00.00.00");
    status.AenderZeit.AusText("00.00.00.00");
}

// Replaces all parts of both values. The file time is used down to the second, so the hundredths
// are set to 0 rather than left from an earlier value.
void ZeitstempelSetzen(const platform::FileTime& zeit, Datum_klasse& datum, Zeit_klasse& uhrzeit)
{
    datum.Jahr(zeit.year);
    datum.Monat(zeit.month);
    datum.Tag(zeit.day);
    uhrzeit.Stunde(zeit.hour);
    uhrzeit.Minute(zeit.minute);
    uhrzeit.Sekunde(zeit.second);
    uhrzeit.Hundertstel(0);
}

}  // namespace

File_klasse::File_klasse() = default;

File_klasse::~File_klasse()
{
    // Closes directly instead of through Schliessen: no status is read and a failing close is not
    // reported. Code that needs to know whether the last data arrived has to call Schliessen
    // itself.
    textpuffer_.reset();
    if (datei_)
        datei_->Close();
}

void File_klasse::NameSetzen(const String_class& name)
{
    // Changes only the name. A stream that is already open stays on its file until it is closed or
    // opened again.
    dateiName_ = name;
}

DateiStatus& File_klasse::Status()
{
    // Reads the status anew on each call. The returned reference is to the member, so the next
    // reading overwrites what the caller sees.
    StatusLesen(nullptr, 0);
    return status_;
}

std::string File_klasse::PfadAufDisk() const
{
    const std::string pfad = dateiName_;
    // An exact hit needs no search, and an empty name is passed back as it is.
    if (pfad.empty() || platform::Exists(pfad))
        return pfad;
    const String_class name = dateiName_.FileNameOfPath();
    // A wildcard would let the search below pick some matching file, so such a name is returned
    // unchanged.
    if (name.empty() || platform::HasWildcard(name))
        return pfad;
    const String_class ordner = dateiName_.FolderOfPath();
    // Takes the spelling of the first entry that is not a folder. Without a hit the given path is
    // returned, which lets Neu create the file under exactly that name.
    for (const platform::DirEntry& eintrag : platform::FindEntries(ordner, name)) {
        if (!eintrag.isFolder)
            return ordner + eintrag.name;
    }
    return pfad;
}

std::unique_ptr<platform::SharedFile> File_klasse::StreamOeffnen(const std::string& modus, int freigabe) const
{
    // The requested sharing counts only while teilen_ is set; otherwise nothing is denied to
    // others, even when exklusiv_ is set.
    return platform::SharedFile::Open(PfadAufDisk(), modus, teilen_ ? freigabe : platform::kDenyNone);
}

void File_klasse::Zurueckspulen()
{
    if (!datei_)
        return;
    // Clears the stream's error state as well, so callers must read ErrorIndicator or Eof before
    // they rewind.
    datei_->Seek(0, SEEK_SET);
    datei_->ClearError();
}

int64_t File_klasse::RecordPosition(int64_t index) const
{
    // With a header of 100 bytes and records of 50, index 3 starts at 100 + 3 * 50 = 250. The sum
    // is formed in 64 bits so that large files do not overflow an int.
    return static_cast<int64_t>(headerLaenge_) + index * static_cast<int64_t>(recordLaenge_);
}

bool File_klasse::EndeSuchen(std::initializer_list<int> wartezeitenMs)
{
    // Tries at once and then again after each wait; {20, 100, 100} means up to four tries within
    // 220 ms. The stream must be open. After success Tell gives the file size.
    if (datei_->Seek(0, SEEK_END) == 0)
        return true;
    for (int ms : wartezeitenMs) {
        Warten(ms);
        if (datei_->Seek(0, SEEK_END) == 0)
            return true;
    }
    return false;
}

void File_klasse::DateiFehlerMelden(std::initializer_list<int> arten, const char* funktion, int code,
                                    int16_t zeile, const String_class& viertesText)
{
    // fehler_ must be filled before the call, because its kind decides the message. A kind listed
    // in `arten` is shown to the user with the file name, and another one is reported as a program
    // fault. With fehlerAnzeigen_ off both are silent, but FehlerBehandeln still runs.
    const int fehlerflag = fehler_.Fehlerflag();
    if (fehlerAnzeigen_) {
        if (std::find(arten.begin(), arten.end(), fehler_.Art) != arten.end()) {
            Velmorin_klasse::MeldungAnzeigen(FileError_klasse::MeldungsId(fehler_.Art), String_class(),
                                             dateiName_, String_class(fehlerflag), viertesText, 0);
        } else {
            Velmorin_klasse::FehlerMelden(code, funktion, kQuelle, zeile);
        }
    }
    FehlerBehandeln(fehlerflag);
}

int File_klasse::UnlesbarMelden(int art, int code, const char* funktion, int16_t zeile)
{
    // A file that cannot be opened or read (another account's, one whose share went) is told in
    // the file's plain words with its name, never as an internal fault.
    fehler_.Setzen(code, -1, art);
    // The list holds just this kind, so the search for it succeeds. The code is handed back for
    // the caller to use as its result.
    DateiFehlerMelden({art}, funktion, code, zeile);
    return code;
}

int File_klasse::FehlerBehandeln(int /*fehlerflag*/)
{
    // Does nothing with the flag. DateiFehlerMelden calls it after each failure and ignores the
    // result.
    return 1;
}

// --- Status ------------------------------------------------------------------------------------

void File_klasse::StatusLesen(DateiStatus* ziel, int neuOeffnen)
{
    // Reset first, so a failure further down cannot leave values of an earlier reading.
    StatusZuruecksetzen(status_);
    try {
        // Commits and closes the stream, then opens it again with the same mode and sharing. If
        // that fails, datei_ is empty and the status comes from the path.
        if (datei_ && neuOeffnen) {
            datei_->Commit();
            datei_->Close();
            datei_ = StreamOeffnen(modus_, freigabe_);
        }
        platform::FileInfo info;
        // The open stream is asked first, so the answer concerns the file really in use even if
        // the name was changed since. The path serves only when there is no stream or it gives
        // nothing.
        bool gelesen = datei_ && datei_->Info(info);
        if (!gelesen)
            gelesen = platform::ReadFileInfo(PfadAufDisk(), info);
        if (gelesen) {
            status_.Offen = datei_ ? 1 : 0;
            status_.Schreibgeschuetzt = info.readOnly ? 1 : 0;
            ZeitstempelSetzen(info.created, status_.ErstellDatum, status_.ErstellZeit);
            ZeitstempelSetzen(info.modified, status_.AenderDatum, status_.AenderZeit);
            // Set last: when an exception interrupts the steps above, the file does not count as
            // present.
            status_.Vorhanden = 1;
        }
    } catch (...) {
        // A status that cannot be read is left as far as it got.
    }
    // The copy is made after a failure too; the caller then gets the reset values or the part that
    // was read.
    if (ziel)
        *ziel = status_;
}

int File_klasse::OeffnenTesten(const char* modus, int exklusiv)
{
    const bool warOffen = datei_ != nullptr;
    // Saved because the trial open overwrites modus_. It is the mode that really took effect,
    // which may be the read-only fallback of Oeffnen.
    const std::string alterModus = modus_;
    const int alteExklusivitaet = exklusiv_;

    File_klasse::Schliessen();
    exklusiv_ = exklusiv;
    // Returns 1 as soon as any of Oeffnen's attempts succeeds, also one that only reads. With
    // `exklusiv` set a failure shows no message, since Oeffnen stays silent then.
    Oeffnen(modus);
    const int ergebnis = datei_ ? 1 : 0;
    File_klasse::Schliessen();

    Warten(90);
    exklusiv_ = alteExklusivitaet;
    // Only a file that was open before is opened again. It starts at its beginning and without
    // cached text.
    if (warOffen)
        Oeffnen(alterModus.c_str());
    return ergebnis;
}

// --- Opening and closing -----------------------------------------------------------------------

int File_klasse::Neu(const char* modus, int darfNichtExistieren)
{
    // Works in two steps: the file is created or emptied through a descriptor and closed, then
    // opened for use through Oeffnen. Results from here are 0 for success, -1 for a file that
    // already exists, -2 for a stream with an error and -3 for one that could not be made.
    try {
        fehler_.Leeren();
        StatusLesen(nullptr, 0);

        // The mode is the one for the final open. A w mode there would empty the file a second
        // time, so "w+t" becomes "r+t" and "w+b" becomes "r+b"; a null mode means "r+b".
        std::string art = modus ? modus : "r+b";
        if (art == "w+t")
            art = "r+t";
        else if (art == "w+b")
            art = "r+b";

        bool existiert = false;
        // Existence is tested by opening for reading. A hit stores code -1 and skips the creation
        // below, and the check of fehler_.Code then ends the method.
        if (darfNichtExistieren) {
            if (auto test = StreamOeffnen("rb", platform::kDenyNone)) {
                existiert = true;
                fehler_.Setzen(-1, test->Close(), kFileErrorExists);
                DateiFehlerMelden({kFileErrorNewFileUnusable, kFileErrorCreate, kFileErrorExists}, "File-Neu",
                                  -1, 614);
            }
        }
        // The file made or emptied here: the folder may be shared with other accounts, so the
        // name is opened never through a link (a link put there goes, platform/FixedNameFile.h),
        // emptied through that open, and the reopen below must find that very file.
        int geoeffnet = -1;
        if (!existiert) {
            freigabe_ = platform::kDenyWrite;
            // Resolved once, so the descriptor and the stream made from it belong to the same
            // path.
            const std::string pfad = PfadAufDisk();
            if (!AenderungFreigeben())
                return -3;
            geoeffnet = platform::OpenFixedName(pfad);
            if (geoeffnet >= 0)
                datei_ = platform::SharedFile::OpenDescriptor(geoeffnet, pfad, art == "r+t" ? "w+t" : "w+b",
                                                              teilen_ ? freigabe_ : platform::kDenyNone);
            if (!datei_) {
                fehler_.Setzen(-3, 0, kFileErrorCreate);
                DateiFehlerMelden({kFileErrorNewFileUnusable, kFileErrorCreate, kFileErrorExists}, "File-Neu",
                                  -1, 614);
            } else if (datei_->ErrorIndicator()) {
                fehler_.Setzen(-2, datei_->ErrorIndicator(), kFileErrorNewFileUnusable);
                DateiFehlerMelden({kFileErrorNewFileUnusable, kFileErrorCreate, kFileErrorExists}, "File-Neu",
                                  -1, 614);
            }
        }

        Zurueckspulen();
        struct stat gemacht {};
        // Device and inode are noted while the descriptor is still open; they identify the file
        // for the comparison after the second open.
        const bool bekannt = geoeffnet >= 0 && ::fstat(geoeffnet, &gemacht) == 0;
        if (geoeffnet >= 0)
            ::close(geoeffnet);
        // Must come before Schliessen, which empties fehler_ and would lose the code.
        if (fehler_.Code != 0)
            return fehler_.Code;
        const int geschlossen = File_klasse::Schliessen();
        if (geschlossen != 0)
            return geschlossen;
        const int ergebnis = Oeffnen(art.c_str());
        if (ergebnis != 0 || !datei_)
            return ergebnis;
        // Another user may have put a link or another file at the name meanwhile: what was
        // opened is used only when it is the file made here.
        struct stat offen {};
        // A file whose identity could not be read in the first place is refused as well, not only
        // one that differs.
        if (!bekannt || ::fstat(datei_->Descriptor(), &offen) != 0 || offen.st_dev != gemacht.st_dev ||
            offen.st_ino != gemacht.st_ino) {
            File_klasse::Schliessen();
            fehler_.Setzen(-3, 0, kFileErrorCreate);
            DateiFehlerMelden({kFileErrorNewFileUnusable, kFileErrorCreate, kFileErrorExists}, "File-Neu", -1,
                              614);
            return -3;
        }
        return 0;
    } catch (...) {
        return Velmorin_klasse::FehlerMelden(-1, "Neu", kQuelle, 623);
    }
}

int File_klasse::Oeffnen(const char* modus)
{
    try {
        // The attempts count down. 3 uses the given mode and denies others writing, 2 only reads
        // and denies nothing, 1 is a last try with "rb". A caller asking for "r+b" can therefore
        // get result 0 with a stream that only reads; nurLesen_ is then 1 and the record writers
        // refuse.
        int versuch = 3;
        if (dateiName_.empty())
            return -1;
        // A null mode means "rb" too, but it starts with attempt 3 because the shortcut below
        // requires a given mode.
        const std::string gegeben = modus ? std::string(modus).substr(0, 7) : "rb";
        // A shared read-only open starts with the read-only attempt that denies nothing.
        const bool nurLesenGewuenscht = teilen_ && modus && gegeben == "rb";
        if (nurLesenGewuenscht)
            versuch = 2;

        if (datei_)
            File_klasse::Schliessen();
        StatusLesen(nullptr, 0);
        fehler_.Leeren();

        int fehlerflag = -1;
        bool streamFehler = false;
        while (!datei_ && versuch > 0) {
            if (versuch == 3) {
                modus_ = gegeben;
                nurLesen_ = 0;
                freigabe_ = platform::kDenyWrite;
            } else if (versuch == 2) {
                // When the loop starts here, modus_ still belongs to the previous open, so the
                // given mode has to be used. "r+t" turns into "rt" and "r+b" into "rb".
                const std::string& bisher = nurLesenGewuenscht ? gegeben : modus_;
                if (!Enthaelt(bisher, 'b')) {
                    modus_ = "rt";
                    nurLesen_ = 0;
                } else {
                    modus_ = "rb";
                    nurLesen_ = 1;
                }
                freigabe_ = platform::kDenyNone;
            } else {
                // Also reached by a text mode whose earlier attempts failed, so modus_ can end up
                // binary; TextOeffnen checks for that.
                modus_ = "rb";
                nurLesen_ = 0;
                freigabe_ = platform::kDenyNone;
            }
            // Overrides the sharing of whichever attempt is running.
            if (exklusiv_)
                freigabe_ = platform::kDenyReadWrite;

            datei_ = StreamOeffnen(modus_, freigabe_);
            if (datei_) {
                // An opened stream ends the loop even if it already carries an error. streamFehler
                // keeps that failure from being reported a second time below.
                fehlerflag = datei_->ErrorIndicator();
                if (fehlerflag != 0) {
                    streamFehler = true;
                    fehler_.Setzen(-1, fehlerflag, kFileErrorOpen);
                    DateiFehlerMelden({kFileErrorOpen}, "Oeffnen", -1, 774);
                }
                break;
            }
            fehlerflag = -1;
            --versuch;
        }

        if (!streamFehler) {
            if (datei_) {
                // Room for ten records: 200 bytes each give a buffer of 2000. The lower limit of 1
                // keeps the size above 0 when no record length is set.
                datei_->SetBufferSize(static_cast<std::size_t>(std::max(recordLaenge_, 1)) * 10);
            } else if (!exklusiv_) {
                // A failed exclusive open is not stored or shown; the caller learns of it from the
                // result -1 alone.
                fehler_.Setzen(-2, fehlerflag, kFileErrorOpen);
                DateiFehlerMelden({kFileErrorOpen}, "Oeffnen", -1, 774);
            }
        }
        // The Windows attribute pair that also made a file read-only here has no counterpart.
        Zurueckspulen();
        return fehlerflag;
    } catch (...) {
        return Velmorin_klasse::FehlerMelden(-2, "Oeffnen", kQuelle, 783);
    }
}

int File_klasse::TextOeffnen(const char* modus)
{
    const int ergebnis = Oeffnen(modus);
    // ZeileLesen refuses a stream whose mode has a 'b', so one opened that way, by request or by
    // the last fallback, is closed again and counts as a failure.
    if (ergebnis != 0 || !Enthaelt(modus_, 'b'))
        return ergebnis;
    Schliessen();
    return -1;
}

int File_klasse::DeskriptorOeffnen(int fd, const char* modus)
{
    // Makes one attempt without the fallbacks of Oeffnen, so the mode has to suit the descriptor.
    // dateiName_ is passed along as its name.
    if (datei_)
        File_klasse::Schliessen();
    StatusLesen(nullptr, 0);
    fehler_.Leeren();
    modus_ = modus ? std::string(modus).substr(0, 7) : "rb";
    nurLesen_ = 0;
    freigabe_ = exklusiv_ ? platform::kDenyReadWrite : platform::kDenyWrite;
    datei_ = platform::SharedFile::OpenDescriptor(fd, dateiName_, modus_,
                                                  teilen_ ? freigabe_ : platform::kDenyNone);
    if (!datei_) {
        // The failure is stored but not shown; telling the user is left to the caller.
        fehler_.Setzen(-2, -1, kFileErrorOpen);
        return -1;
    }
    datei_->SetBufferSize(static_cast<std::size_t>(std::max(recordLaenge_, 1)) * 10);
    Zurueckspulen();
    return 0;
}

int File_klasse::Schliessen()
{
    if (!datei_)
        return 0;
    try {
        // Read while the stream still exists, so status_ keeps the last state of the open file.
        StatusLesen(nullptr, 0);
        fehler_.Leeren();
        // Fetched before ClearError wipes it, then combined with the results of Flush and Close.
        // Data still in the buffer may fail only there, for instance on a full disk, and any of
        // the three makes the result -1.
        int fehlerflag = datei_->ErrorIndicator();
        datei_->ClearError();
        fehlerflag |= datei_->Flush();
        fehlerflag |= datei_->Close();
        datei_.reset();
        textpuffer_.reset();
        textlaenge_ = 0;
        // fehler_ was emptied above, so a failed close is visible in its flag. A caller that needs
        // an earlier error must save it before closing.
        fehler_.Fehlerflag() = fehlerflag;
        return fehlerflag == 0 ? 0 : -1;
    } catch (...) {
        // Stream and cached text are dropped here too, so the object counts as closed even after
        // an exception.
        datei_.reset();
        textpuffer_.reset();
        textlaenge_ = 0;
        Velmorin_klasse::FehlerMelden(-2, "Schliessen", kQuelle, 844);
        return -1;
    }
}

int File_klasse::Existiert()
{
    // Trims the stored name itself, so later opens use the trimmed form.
    dateiName_.Trim();
    if (dateiName_.empty())
        return 0;
    const String_class name = dateiName_.FileNameOfPath();
    if (name.empty())
        return 0;
    const String_class ordner = dateiName_.FolderOfPath();
    const std::vector<platform::DirEntry> treffer = platform::FindEntries(ordner, name);
    // Only the first hit is looked at; a folder of that name is not a file.
    if (treffer.empty() || treffer.front().isFolder)
        return 0;
    String_class gefunden = ordner + treffer.front().name;
    String_class gesucht = dateiName_;
    // Compared without regard to case, so "EXAM.DAT" finds "exam.dat". A name with a wildcard does
    // not equal the entry it found and gives 0.
    return gefunden.ToUpper(1) == gesucht.ToUpper(1) ? 1 : 0;
}

// --- Records -----------------------------------------------------------------------------------

int File_klasse::HeaderSchreiben(const void* header)
{
    if (headerLaenge_ <= 0)
        return -1;
    // The header is handled as record 0 of a file without a header: with the header's length as
    // record length and a header length of 0, RecordPosition gives 0. Both lengths must be
    // restored afterwards, or later record positions would be wrong.
    const int recordLaenge = recordLaenge_;
    const int headerLaenge = headerLaenge_;
    recordLaenge_ = headerLaenge;
    headerLaenge_ = 0;
    const int ergebnis = RecordSchreiben(0, header);
    recordLaenge_ = recordLaenge;
    headerLaenge_ = headerLaenge;
    return ergebnis;
}

int File_klasse::HeaderLesen(void* puffer)
{
    if (headerLaenge_ <= 0)
        return -1;
    // Same exchange of lengths as in HeaderSchreiben. The buffer must have room for headerLaenge_
    // bytes.
    const int recordLaenge = recordLaenge_;
    const int headerLaenge = headerLaenge_;
    recordLaenge_ = headerLaenge;
    headerLaenge_ = 0;
    const int ergebnis = RecordLesen(0, puffer);
    recordLaenge_ = recordLaenge;
    headerLaenge_ = headerLaenge;
    return ergebnis;
}

int File_klasse::RecordSchreiben(int index, const void* record)
{
    try {
        fehler_.Leeren();
        if (nurLesen_)
            return -1;
        if (!datei_) {
            // Nothing is written: a closed file is a refusal, reported when the file exists.
            if (Existiert())
                Velmorin_klasse::FehlerMelden(-1, "RecordSchreiben", kQuelle, 1461);
            return -1;
        }
        // The index is not compared with the record count; an index equal to the count appends a
        // record.
        if (index < 0 || recordLaenge_ <= 0 || !record)
            return -1;

        const auto laenge = static_cast<std::size_t>(recordLaenge_);
        if (!AenderungFreigeben())
            return -1;
        std::size_t geschrieben = 0;
        // A failed seek leaves the count at 0, which is then handled like an incomplete write.
        if (datei_->Seek(RecordPosition(index), SEEK_SET) == 0)
            geschrieben = datei_->Write(record, laenge);
        // The record counts as written once it has left the stream's buffer.
        if (geschrieben == laenge)
            datei_->Flush();
        // Read after the flush, where a buffered write may first fail, and before Zurueckspulen
        // clears it.
        const int fehlerflag = datei_->ErrorIndicator();
        if (geschrieben != laenge || fehlerflag != 0) {
            fehler_.Setzen(-2, fehlerflag, kFileErrorWrite);
            DateiFehlerMelden({kFileErrorWrite}, "RecordSchreiben", -2, 1474);
        }
        Zurueckspulen();
        // The stream's own flag goes first. A short write without a flag gives -2, and success
        // gives 0.
        return fehlerflag != 0 ? fehlerflag : fehler_.Code;
    } catch (...) {
        Zurueckspulen();
        return Velmorin_klasse::FehlerMelden(-3, "RecordSchreiben", kQuelle, 1482);
    }
}

int File_klasse::RecordEinfuegen(int index, const void* record)
{
    try {
        fehler_.Leeren();
        if (nurLesen_)
            return -1;
        if (!datei_) {
            if (Existiert())
                Velmorin_klasse::FehlerMelden(-1, "RecordEinfuegen", kQuelle, 1599);
            return -1;
        }
        if (index < 0 || recordLaenge_ <= 0 || !record)
            return -1;

        const int64_t laenge = recordLaenge_;
        // A failed seek and a failed Tell both end up below 0 and stop the insertion before
        // anything has changed.
        const int64_t groesse = EndeSuchen({100}) ? datei_->Tell() : -1;
        if (groesse < 0) {
            fehler_.Setzen(-3, datei_->ErrorIndicator(), kFileErrorRead);
            DateiFehlerMelden({kFileErrorRead, kFileErrorWrite}, "RecordEinfuegen", -2, 1615);
            Zurueckspulen();
            return fehler_.Fehlerflag() != 0 ? fehler_.Fehlerflag() : fehler_.Code;
        }
        // n: the records from the index to the end, which move one place on.
        int64_t n = 0;
        if (groesse != 0) {
            // Header 100, records of 50 and size 400 make 6 records. Index 2 leaves 4 to move,
            // index 6 none, so the record is appended, and index 8 gives -2 and is refused.
            n = (groesse - headerLaenge_) / laenge;
            if (n > 0)
                n -= index;
        }
        if (n < 0) {
            // An index beyond the record count: nothing is written.
            Zurueckspulen();
            return -1;
        }

        bool fehler = false;
        if (n > 0) {
            // The old and the new place of these records overlap, so all of them are held in
            // memory before the first write. In the example that is 4 * 50 = 200 bytes.
            std::vector<unsigned char> folgende(static_cast<std::size_t>(n * laenge));
            std::size_t gelesen = 0;
            if (datei_->Seek(RecordPosition(index), SEEK_SET) == 0)
                gelesen = datei_->Read(folgende.data(), folgende.size());
            if (gelesen != folgende.size()) {
                fehler_.Setzen(-3, datei_->ErrorIndicator(), kFileErrorRead);
                DateiFehlerMelden({kFileErrorRead, kFileErrorWrite}, "RecordEinfuegen", -2, 1615);
                fehler = true;
            }
            // The file grows first (the last record to its new place); only when that worked are
            // the others moved, inside the file's present length, so a full disk loses nothing.
            if (!fehler) {
                // In the example this is position 6, byte 400, the old end of the file. The record
                // written there is the last in the buffer, from byte 150.
                const int64_t letzterPlatz = RecordPosition(index + n);
                std::size_t geschrieben = 0;
                if (AenderungFreigeben() && datei_->Seek(letzterPlatz, SEEK_SET) == 0)
                    geschrieben =
                        datei_->Write(folgende.data() + (n - 1) * laenge, static_cast<std::size_t>(laenge));
                datei_->Flush();
                bool ok = geschrieben == static_cast<std::size_t>(laenge) && datei_->ErrorIndicator() == 0;
                if (!ok) {
                    // Taken before ClearError. The file is then cut back to its old size, which
                    // removes a partly written last record; the others have not been moved yet.
                    const int fehlerflag = datei_->ErrorIndicator();
                    datei_->ClearError();
                    if (AenderungFreigeben())
                        datei_->SetLength(groesse);
                    fehler_.Setzen(-2, fehlerflag, kFileErrorWrite);
                } else if (n > 1) {
                    // The remaining n - 1 records go one place on in a single block: in the
                    // example 150 bytes at position 3. With n equal to 1 nothing is left to move.
                    geschrieben = 0;
                    if (AenderungFreigeben() && datei_->Seek(RecordPosition(index + 1), SEEK_SET) == 0)
                        geschrieben =
                            datei_->Write(folgende.data(), static_cast<std::size_t>((n - 1) * laenge));
                    datei_->Flush();
                    ok = geschrieben == static_cast<std::size_t>((n - 1) * laenge) &&
                         datei_->ErrorIndicator() == 0;
                    if (!ok)
                        fehler_.Setzen(-2, datei_->ErrorIndicator(), kFileErrorWrite);
                }
                if (!ok) {
                    DateiFehlerMelden({kFileErrorRead, kFileErrorWrite}, "RecordEinfuegen", -2, 1615);
                    fehler = true;
                }
            }
        }
        if (!fehler) {
            std::size_t geschrieben = 0;
            // Up to here the place still holds the old record, which by now also stands one
            // position further on, so overwriting it loses nothing.
            if (AenderungFreigeben() && datei_->Seek(RecordPosition(index), SEEK_SET) == 0)
                geschrieben = datei_->Write(record, static_cast<std::size_t>(laenge));
            datei_->Flush();
            if (geschrieben != static_cast<std::size_t>(laenge) || datei_->ErrorIndicator() != 0) {
                // The codes tell the steps apart: -1 for the new record, -2 for moving the others,
                // -3 for size or reading.
                fehler_.Setzen(-1, datei_->ErrorIndicator(), kFileErrorWrite);
                DateiFehlerMelden({kFileErrorRead, kFileErrorWrite}, "RecordEinfuegen", -2, 1615);
            }
        }
        datei_->Flush();
        int fehlerflag = datei_->ErrorIndicator();
        if (fehlerflag == 0)
            fehlerflag = fehler_.Fehlerflag();
        Zurueckspulen();
        return fehlerflag != 0 ? fehlerflag : fehler_.Code;
    } catch (...) {
        Zurueckspulen();
        return Velmorin_klasse::FehlerMelden(-3, "RecordEinfuegen", kQuelle, 1623);
    }
}

int File_klasse::RecordLesen(int index, void* puffer)
{
    try {
        fehler_.Leeren();
        if (!datei_)
            return -1;
        if (index < 0 || recordLaenge_ <= 0 || !puffer)
            return -1;
        // The buffer must hold recordLaenge_ bytes. After a short read it may be partly filled, so
        // its content counts only with result 0.
        const auto laenge = static_cast<std::size_t>(recordLaenge_);
        const bool positioniert = datei_->Seek(RecordPosition(index), SEEK_SET) == 0;
        const std::size_t gelesen = positioniert ? datei_->Read(puffer, laenge) : 0;
        if (gelesen != laenge) {
            // Reading past the last record is a normal end: -1 without a message and with fehler_
            // empty. A caller can read until -1, while -2 means a real read failure.
            if (datei_->Eof()) {
                Zurueckspulen();
                return -1;
            }
            fehler_.Setzen(-2, datei_->ErrorIndicator(), kFileErrorRead);
            DateiFehlerMelden({kFileErrorRead}, "RecordLesen", -1, 1719);
            Zurueckspulen();
            return -2;
        }
        Zurueckspulen();
        return 0;
    } catch (...) {
        Zurueckspulen();
        return Velmorin_klasse::FehlerMelden(-2, "RecordLesen", kQuelle, 1728);
    }
}

int File_klasse::RecordLoeschen(const Table_class& indizes)
{
    try {
        fehler_.Leeren();
        if (nurLesen_)
            return -1;
        if (!Existiert())
            return -1;
        if (!datei_ || recordLaenge_ <= 0)
            return -1;

        const std::initializer_list<int> arten = {kFileErrorRead, kFileErrorWrite, kFileErrorWholeFile};
        const int64_t laenge = recordLaenge_;
        const int64_t groesse = EndeSuchen({100}) ? datei_->Tell() : -1;
        if (groesse < 0) {
            // Without the size nothing is moved and nothing is cut.
            fehler_.Setzen(-1, datei_->ErrorIndicator(), kFileErrorRead);
            DateiFehlerMelden(arten, "RecordLoeschen", -1, 1886, fehler_.Meldung());
            Zurueckspulen();
            return fehler_.Fehlerflag() != 0 ? fehler_.Fehlerflag() : fehler_.Code;
        }
        const int64_t n = (groesse - headerLaenge_) / laenge;

        // The table's keys are the record indexes; its values are not used. The set drops repeated
        // keys and the condition drops those outside the file, so its size is exactly the number
        // of records that go.
        std::set<int64_t> entfernt;
        Table_class::Pos pos = indizes.GetStartPosition();
        while (pos) {
            int32_t schluessel = 0;
            void* wert = nullptr;
            indizes.GetNextAssoc(pos, schluessel, wert);
            if (schluessel >= 0 && schluessel < n)
                entfernt.insert(schluessel);
        }

        bool fehler = false;
        // w is the next free place and i the record being looked at. With 5 records and 1 and 3
        // removed, record 2 goes to place 1 and record 4 to place 2. w never passes i, so no
        // unread record is overwritten.
        int64_t w = 0;
        if (n > 0) {
            std::vector<unsigned char> record(static_cast<std::size_t>(laenge));
            for (int64_t i = 0; i < n && !fehler; ++i) {
                if (entfernt.count(i))
                    continue;
                // Records before the first removed one already stand in their place and are not
                // touched.
                if (w != i) {
                    std::size_t gelesen = 0;
                    if (datei_->Seek(RecordPosition(i), SEEK_SET) == 0)
                        gelesen = datei_->Read(record.data(), record.size());
                    if (gelesen != record.size()) {
                        fehler_.Setzen(-1, datei_->ErrorIndicator(), kFileErrorRead);
                        DateiFehlerMelden(arten, "RecordLoeschen", -1, 1886, fehler_.Meldung());
                        fehler = true;
                        break;
                    }
                    std::size_t geschrieben = 0;
                    if (AenderungFreigeben() && datei_->Seek(RecordPosition(w), SEEK_SET) == 0)
                        geschrieben = datei_->Write(record.data(), record.size());
                    datei_->Flush();
                    if (geschrieben != record.size() || datei_->ErrorIndicator() != 0) {
                        fehler_.Setzen(-2, datei_->ErrorIndicator(), kFileErrorWrite);
                        DateiFehlerMelden(arten, "RecordLoeschen", -1, 1886, fehler_.Meldung());
                        fehler = true;
                        break;
                    }
                }
                ++w;
            }
        }
        // The file is cut only after every kept record has reached its place, and only by the
        // records that really went.
        if (!fehler) {
            // In the example with header 100 and records of 50 the size falls from 350 to 100 + 3
            // * 50 = 250. A file shorter than its header has a negative n, taken as 0, and is not
            // cut.
            const int64_t neueGroesse =
                RecordPosition(std::max<int64_t>(n, 0) - static_cast<int64_t>(entfernt.size()));
            if (neueGroesse < groesse && (!AenderungFreigeben() || datei_->SetLength(neueGroesse) != 0)) {
                fehler_.Setzen(-3, 0, kFileErrorWholeFile);
                DateiFehlerMelden(arten, "RecordLoeschen", -1, 1886, fehler_.Meldung());
            }
        }
        int fehlerflag = fehler_.Fehlerflag();
        Zurueckspulen();
        return fehlerflag != 0 ? fehlerflag : fehler_.Code;
    } catch (...) {
        Zurueckspulen();
        return Velmorin_klasse::FehlerMelden(-2, "RecordLoeschen", kQuelle, 1895);
    }
}

int File_klasse::RecordAnzahl()
{
    fehler_.Leeren();
    bool selbstGeoeffnet = false;
    int ergebnis = 0;
    try {
        // A closed file is opened just for the count, without Oeffnen, so modus_ and freigabe_
        // keep their values. Others are denied nothing meanwhile.
        if (!datei_ && !dateiName_.empty()) {
            datei_ = platform::SharedFile::Open(PfadAufDisk(), "rb", platform::kDenyNone);
            selbstGeoeffnet = datei_ != nullptr;
        }
        if (datei_) {
            int64_t groesse = -1;
            if (!EndeSuchen({20, 100, 100})) {
                ergebnis = UnlesbarMelden(kFileErrorRead, -2, "RecordAnzahl", 1970);
            } else if ((groesse = datei_->Tell()) < 0) {
                ergebnis = UnlesbarMelden(kFileErrorRead, -1, "RecordAnzahl", 1986);
            } else if (recordLaenge_ <= 0) {
                ergebnis = 0;
            } else {
                // Only whole records count: 370 bytes with header 100 and records of 50 give 5. A
                // file shorter than its header gives 0.
                ergebnis = static_cast<int>(std::max<int64_t>((groesse - headerLaenge_) / recordLaenge_, 0));
            }
        } else if (Existiert()) {
            ergebnis = UnlesbarMelden(kFileErrorOpen, -3, "RecordAnzahl", 1997);
        }
    } catch (...) {
        ergebnis = -1;
    }
    // A stream the caller had open stays open, positioned at the end. Schliessen empties fehler_,
    // so after a temporary open only the result still tells of a failure.
    if (selbstGeoeffnet)
        Schliessen();
    return ergebnis;
}

int64_t File_klasse::Groesse()
{
    fehler_.Leeren();
    bool selbstGeoeffnet = false;
    int64_t ergebnis = 0;
    try {
        // Same temporary open as in RecordAnzahl. The size is in bytes and includes the header; a
        // missing file gives 0 like an empty one, and negative values are failures.
        if (!datei_ && !dateiName_.empty()) {
            datei_ = platform::SharedFile::Open(PfadAufDisk(), "rb", platform::kDenyNone);
            selbstGeoeffnet = datei_ != nullptr;
        }
        if (datei_) {
            int64_t groesse = -1;
            if (!EndeSuchen({100}))
                ergebnis = UnlesbarMelden(kFileErrorRead, -2, "Groesse", 2066);
            else if ((groesse = datei_->Tell()) < 0)
                ergebnis = UnlesbarMelden(kFileErrorRead, -1, "Groesse", 2059);
            else
                ergebnis = groesse;
        } else if (Existiert()) {
            ergebnis = UnlesbarMelden(kFileErrorOpen, -3, "Groesse", 2077);
        }
    } catch (...) {
        ergebnis = -1;
    }
    if (selbstGeoeffnet)
        Schliessen();
    return ergebnis;
}

// --- Lines -------------------------------------------------------------------------------------

int File_klasse::ZeileAnhaengen(const char* text)
{
    try {
        if (nurLesen_)
            return -1;
        fehler_.Leeren();
        if (!datei_ || !Enthaelt(modus_, 'a'))
            return Existiert() ? 0 : -1;
        if (datei_->ErrorIndicator())
            return 0;

        // A null text gives an empty line. The line end is added here, so a text that brings its
        // own would be followed by a blank line.
        std::string zeile = text ? text : "";
        zeile += '\n';
        if (!AenderungFreigeben())
            return -1;
        datei_->Write(zeile.data(), zeile.size());
        datei_->Flush();
        const int fehlerflag = datei_->ErrorIndicator();
        if (fehlerflag != 0) {
            // Kept for a caller that tells the failure itself (FehlerAnzeigen off): a full disk is
            // no fault of the program.
            fehler_.Setzen(-2, fehlerflag, kFileErrorWrite);
            fehler_.Systemfehler = errno;
            if (fehlerAnzeigen_)
                Velmorin_klasse::FehlerMelden(-2, "ZeileAnhaengen", kQuelle, 2142);
        }
        // The next line still lands at the end, because a stream in append mode writes there
        // whatever its position.
        datei_->Seek(0, SEEK_SET);
        datei_->ClearError();
        return fehlerflag;
    } catch (...) {
        return Velmorin_klasse::FehlerMelden(-2, "ZeileAnhaengen", kQuelle, 2142);
    }
}

int File_klasse::ZeileLesen(int n, char* puffer, int puffergroesse)
{
    if (!datei_)
        return -1;
    fehler_.Leeren();
    if (Enthaelt(modus_, 'b')) {
        Velmorin_klasse::FehlerMelden(-3, "ZeileLesen", kQuelle, 2256);
        return 0;
    }
    if (datei_->ErrorIndicator())
        return 0;

    // The first call loads the whole file and later calls work from memory. Changes made to the
    // file after that are not seen until Schliessen drops the buffer.
    if (!textpuffer_) {
        try {
            const int64_t dateilaenge = datei_->Length();
            if (dateilaenge < 0)
                return -1;
            textpuffer_ = std::make_unique<char[]>(static_cast<std::size_t>(dateilaenge) + 1);
            std::size_t gelesen = 0;
            if (datei_->Seek(0, SEEK_SET) == 0)
                gelesen = datei_->Read(textpuffer_.get(), static_cast<std::size_t>(dateilaenge));
            // Fewer bytes than the file length may arrive, so the search for lines is bounded by
            // what was really read.
            textlaenge_ = static_cast<int64_t>(gelesen);
            // A failed read (a share that fails it) is the read's error: told only while
            // FehlerAnzeigen is set, as every other read of the file tells it.
            if (datei_->ErrorIndicator()) {
                fehler_.Setzen(-1, datei_->ErrorIndicator(), kFileErrorRead);
                DateiFehlerMelden({kFileErrorRead}, "ZeileLesen", -1, 2224);
            }
            datei_->Seek(0, SEEK_SET);
            datei_->ClearError();
            textpuffer_[static_cast<std::size_t>(dateilaenge)] = '\0';
        } catch (...) {
            textpuffer_.reset();
            textlaenge_ = 0;
            Velmorin_klasse::FehlerMelden(-1, "ZeileLesen", kQuelle, 2224);
            return -1;
        }
    }

    try {
        const char* text = textpuffer_.get();
        int64_t p = 0;
        for (int gezaehlt = 0; gezaehlt < n; ++p) {
            if (p >= textlaenge_)
                return -1;
            if (text[p] == '\n')
                ++gezaehlt;
        }
        // A negative n does not enter the loop and is refused here.
        if (n < 0)
            return -1;
        int64_t ende = p;
        while (ende < textlaenge_ && text[ende] != '\n' && text[ende] != '\0')
            ++ende;
        if (puffer && puffergroesse > 0) {
            // A longer line is cut to leave room for the terminator: with a buffer of 4, "abcdef"
            // arrives as "abc". Without a buffer the call only tells whether the line exists.
            const auto kopiert = static_cast<std::size_t>(std::min<int64_t>(ende - p, puffergroesse - 1));
            std::memcpy(puffer, text + p, kopiert);
            puffer[kopiert] = '\0';
        }
        return fehler_.Fehlerflag();
    } catch (...) {
        Velmorin_klasse::FehlerMelden(-2, "ZeileLesen", kQuelle, 2253);
        return fehler_.Fehlerflag();
    }
}

int File_klasse::ZeilenAnzahl()
{
    try {
        if (!Existiert())
            return -1;
        fehler_.Leeren();
        if (!datei_ || Enthaelt(modus_, 'b'))
            return 0;
        if (datei_->ErrorIndicator())
            return 1;
        // Counts line ends plus one, matching the numbering of ZeileLesen: an empty file has 1
        // line and "a\nb\n" has 3.
        int zeilen = 1;
        if (datei_->Seek(0, SEEK_SET) == 0) {
            char stueck[4096];
            std::size_t gelesen;
            // Reads the file itself in blocks and not the cached text, so the count follows its
            // present content.
            while ((gelesen = datei_->Read(stueck, sizeof stueck)) > 0)
                zeilen += static_cast<int>(std::count(stueck, stueck + gelesen, '\n'));
        }
        datei_->Seek(0, SEEK_SET);
        datei_->ClearError();
        return zeilen;
    } catch (...) {
        return 0;
    }
}
