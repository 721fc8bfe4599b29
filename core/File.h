#pragma once
// Record and line files: every file the system reads or writes goes through File_klasse.
//
// Binary files hold fixed-length records after an optional header of fixed length: record i
// (from 0) occupies the bytes from HeaderLaenge + i * RecordLaenge on, and the record count is
// (file size - HeaderLaenge) / RecordLaenge (a shorter piece at the end is no record). Text
// files are appended to and read line by line; on disk their lines end in CR LF, and the
// bytes are code page 1252 (nothing is converted here; Codepage only tells derived formats).
//
// Use:
//     File_klasse datei;
//     datei.NameSetzen(pfad);
//     datei.RecordLaenge() = 57;  datei.HeaderLaenge() = 4;  datei.Teilen() = 1;
//     if (datei.Oeffnen("r+b") == 0) { datei.RecordLesen(0, puffer); ... }
//     datei.Schliessen();   // or let the destructor close
//
// Opening ("r+b" is the usual mode) makes up to three attempts: the given mode denying others
// writing, then a read-only fall-back ("rb" with NurLesen set for binary modes, "rt" for text
// modes) and finally "rb", both denying nothing. Sharing modes apply between our own
// processes and only while Teilen is set (a plain open shares everything); Exklusiv makes
// every open deny reading and writing. While NurLesen is set every writing operation refuses
// with -1 and changes nothing.
//
// Failures: no operation lets an exception out. Each clears Fehler, stores code, error flag
// and kind there when a step fails, shows the kind's message (55005-55013) while
// FehlerAnzeigen is set, calls FehlerBehandeln, and returns a small integer: 0 for success,
// 32 when the stream's error indicator was set, -1 for refusals (read-only, missing file or
// name, record or line beyond the end), other small negative numbers per operation.
// Unexpected faults give the serious-error report of the operation.
//
// The stream (Datei) is positioned by every record operation itself; opening and the record
// operations leave it at the start of the file, RecordAnzahl and Groesse at its end. Record
// writes, insertions and removals flush after each write, so other processes see them at once.
// One object is used by one thread at a time.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "core/FileError.h"
#include "core/StringClass.h"
#include "core/Table.h"
#include "core/Velmorin.h"
#include "platform/FileShare.h"

class File_klasse : public Velmorin_klasse {
public:
    File_klasse();
    ~File_klasse() override;  // frees the text cache and closes the stream (writing out its buffer)
    File_klasse(const File_klasse&) = delete;
    File_klasse& operator=(const File_klasse&) = delete;

    // --- Settings (between construction and opening) -------------------------------------------
    // Sets the name only; an open stream stays on the old file until Oeffnen or Schliessen.
    void NameSetzen(const String_class& name);
    String_class& DateiName() { return dateiName_; }
    int& Exklusiv() { return exklusiv_; }
    int& Teilen() { return teilen_; }
    int& FehlerAnzeigen() { return fehlerAnzeigen_; }
    int& RecordLaenge() { return recordLaenge_; }  // 1 after construction
    int& HeaderLaenge() { return headerLaenge_; }  // 0 after construction
    int& Codepage() { return codepage_; }          // 1252 after construction

    // --- State ------------------------------------------------------------------------------
    int NurLesen() const { return nurLesen_; }
    // The stream, null while the file is closed (for derived formats that work on it directly).
    platform::SharedFile* Datei() { return datei_.get(); }
    // The failure of the last operation.
    const FileError_klasse& Fehler() const { return fehler_; }
    // Stream mode and sharing value (platform::kDeny...) of the last open.
    const std::string& Modus() const { return modus_; }
    int Freigabe() const { return freigabe_; }
    // The status, read afresh (StatusLesen without reopening).
    DateiStatus& Status();
    // Reads the file's status into Status and, when given, copies it to `ziel`. With `neuOeffnen`
    // an open stream is flushed, committed to the disk and opened again in the same mode.
    void StatusLesen(DateiStatus* ziel, int neuOeffnen);
    // 1 when an open with this mode and exclusivity succeeds now, else 0. Leaves the file as it
    // was (a text cache is dropped) and waits 90 ms.
    int OeffnenTesten(const char* modus, int exklusiv);

    // --- Opening and closing --------------------------------------------------------------
    // Creates the file empty ("w+b" or "w+t"; other modes are kept) and opens it through Oeffnen
    // in the non-truncating form ("r+b", "r+t"). 0 created and open; -1 the file exists and
    // `darfNichtExistieren` is set (the file is not touched); -2 the new stream reports an
    // error; -3 the file cannot be created, or the open afterwards finds another file (a link
    // another user put at the name meanwhile; never written); otherwise the result of
    // Schliessen or Oeffnen. A link at the name is removed, never followed.
    // Meant for a closed object.
    virtual int Neu(const char* modus, int darfNichtExistieren);
    // Opens with a stream mode (null means "rb"). 0 open; -1 no name, or the file cannot be
    // opened (message 55007 unless Exklusiv is set); 32 the new stream reports an error.
    virtual int Oeffnen(const char* modus = nullptr);
    // Oeffnen for a reader of lines: 0 only when the file is open in the text mode `modus`. The
    // last attempt of Oeffnen opens a text file in binary mode, where no line can be read (a
    // serious error); that open is closed again and gives -1.
    int TextOeffnen(const char* modus);
    // Opens, with a stream mode as the first attempt of Oeffnen, the very file the caller holds
    // open as `fd` (which stays the caller's), never the file the name stands for now; the name
    // serves only as its name. 0 open, -1 when it cannot be opened (no message).
    int DeskriptorOeffnen(int fd, const char* modus);
    // 0 closed cleanly or not open; -1 when the stream had an error, or flushing or closing failed.
    virtual int Schliessen();
    // 1 when the file exists under this name (letter case aside), else 0. Trims the name in place.
    virtual int Existiert();
    // Called with the error flag after each caught file failure; returns 1.
    virtual int FehlerBehandeln(int fehlerflag);

    // --- The whole file (core/SystemFiles.cpp) ------------------------------------------------
    // 1 copied (the object then names the copy), 0 not copied.
    virtual int Kopieren(const String_class& ziel, int darfNichtExistieren);
    // 1 when the file now has the new name (or already had it), 0 otherwise.
    virtual int Umbenennen(const String_class& neuerName, int darfNichtExistieren);
    // Non-zero when the file is deleted or did not exist, 0 when the deletion failed.
    virtual int Loeschen(int melden);
    // 1 when the file's folder exists; with `anlegen` non-zero when it was created; else 0.
    int VerzeichnisPruefen(int anlegen);
    // 1 when the file name ends in "." + the three-letter extension, else 0.
    int EndungPruefen(const String_class& endung);

    // --- Records ---------------------------------------------------------------------------
    // Header: -1 when HeaderLaenge is 0 or less; otherwise as RecordSchreiben/RecordLesen.
    virtual int HeaderSchreiben(const void* header);
    virtual int HeaderLesen(void* puffer);
    // Writes RecordLaenge bytes as record `index`; a file ending before it grows up to it.
    // 0 written; -1 read-only, negative index or stream not open; 32 or -2 write failure.
    virtual int RecordSchreiben(int index, const void* record);
    // Inserts a record at `index`, moving the following ones one place on. An index equal to
    // the record count appends; in a file without records the record is written at its index.
    // 0 inserted; -1 read-only, stream not open, or an index outside 0..count (nothing written);
    // else the error flag, or -1/-2/-3 when a step failed without one.
    virtual int RecordEinfuegen(int index, const void* record);
    // Reads record `index` into RecordLaenge bytes. 0 read; -1 not open, or the record lies
    // wholly or partly beyond the end; -2 read failure.
    virtual int RecordLesen(int index, void* puffer);
    // Removes the records whose indices are keys of the table (keys outside the records are
    // passed over), moving the kept ones forward, and cuts the file. 0 done; -1 read-only, file
    // missing or not open; else the error flag, or -1/-2/-3 when a step failed without one.
    virtual int RecordLoeschen(const Table_class& indizes);
    // Number of records; 0 for a missing file; -1, -2 or -3 on failure. Works on a closed file
    // too (opens and closes it for the call).
    virtual int RecordAnzahl();
    // Size in bytes; 0 for a missing file; -1, -2 or -3 on failure. Works on a closed file too.
    virtual int64_t Groesse();

    // --- Lines -------------------------------------------------------------------------------
    // Appends the text and a line end; writes only in an append mode ("a+t"). 0 written (or
    // nothing to do in another mode); -1 read-only, or not open and the file missing; 32 on a
    // stream error.
    virtual int ZeileAnhaengen(const char* text);
    // Copies line n (from 0, without its line end) into `puffer` of `puffergroesse` bytes,
    // cut to puffergroesse - 1 bytes and always terminated; `puffer` may be null. The file is
    // read once per opening; later changes are seen only after reopening. Text modes only.
    // 0 read; -1 not open, or fewer than n + 1 lines.
    virtual int ZeileLesen(int n, char* puffer, int puffergroesse);
    // 1 + the number of line ends of a text-mode file (an empty file has 1 line); 0 when the
    // file is not open or binary; -1 when it does not exist.
    virtual int ZeilenAnzahl();

protected:
    // The gate of a file whose changes another part decides (the files of a database pair:
    // formats/PairGate.h): asked right before every call that changes the file (each write, each
    // cut, the create, the removal, the rename); false refuses that change, which then fails as
    // a refusal does (nothing written, -1; 0 for the whole-file operations). True for every
    // other file.
    virtual bool AenderungFreigeben() { return true; }
    // Opens the stream on the file (the name, or the same name in another letter case) with the
    // mode; with `freigabe` while Teilen is set, sharing everything otherwise.
    std::unique_ptr<platform::SharedFile> StreamOeffnen(const std::string& modus, int freigabe) const;
    // Seek to the start and clear the stream's indicators.
    void Zurueckspulen();

    FileError_klasse fehler_;
    int fehlerAnzeigen_ = 1;
    String_class dateiName_;
    DateiStatus status_;
    int recordLaenge_ = 1;
    int headerLaenge_ = 0;
    int codepage_ = 1252;
    std::unique_ptr<char[]> textpuffer_;  // whole-file text cache of ZeileLesen
    int64_t textlaenge_ = 0;
    std::unique_ptr<platform::SharedFile> datei_;
    std::string modus_ = "r+b";  // at most 7 characters
    int freigabe_ = 0;
    int exklusiv_ = 0;
    int nurLesen_ = 0;
    int teilen_ = 0;

private:
    // Shows the message of a caught file failure when the handler has a row for its kind (or
    // the serious-error report when it has none), then calls FehlerBehandeln.
    void DateiFehlerMelden(std::initializer_list<int> arten, const char* funktion, int code, int16_t zeile,
                           const String_class& viertesText = String_class());
    // A file that cannot be opened or read where it was counted or measured: stores the failure
    // of kind `art`, shows its message, and returns `code`.
    int UnlesbarMelden(int art, int code, const char* funktion, int16_t zeile);
    // Offset of record `index`.
    int64_t RecordPosition(int64_t index) const;
    // Seeks to the end, trying again after each wait; false when every seek failed.
    bool EndeSuchen(std::initializer_list<int> wartezeitenMs);
    // The path to open: DateiName, or the entry of that name in another letter case.
    std::string PfadAufDisk() const;
};
