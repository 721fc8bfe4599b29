#pragma once
// The options of the system in memory and in their two stores.
//
// Optionen_klasse holds the options record (core/OptionsRecord.h) and keeps it per user in the
// registry (HKEY_CURRENT_USER "Software\Velmorin\Torvale Shell\Preferences\", binary values
// "Individual settings", "Log Value" and "Language") and per machine in the options file
// "Torvale.opt" of the default exchange folder. Every load merges the two: the registry copy
// gives the per-user fields; the options file gives the machine-wide ones (configured ports,
// special exchange folder, agent flags) unless the marker file
// "Torvale_Opt_Are_User_Specific.txt" in the default exchange folder makes the options per user.
//
// Callers read and change fields of the current record `Daten` directly (by meaning, through
// the OptionsRecord accessors, e.g. Daten.NamesInCapitals()) and save with Setzen.
#include <cstdint>
#include <functional>

#include "core/OptionsRecord.h"
#include "core/StringClass.h"
#include "core/Velmorin.h"

// The language code of the program, 9 or 1031, and its date-format code, 9, 255, 1031 or 1033.
// The application control sets both from the system language before the options exist;
// Optionen_klasse::Laden and the general options page overwrite them.
extern int32_t ProgrammSprache;
extern int32_t ProgrammDatumsformat;

// The parameter text of the program's start; set by the application control (empty at start-up,
// before the options are loaded). The settings report prints it when it is not empty.
extern String_class ProgrammParameter;

// Base name of the options file: the name of the main program's executable.
inline constexpr const char* kOptionenDateiBasisname = "Torvale";
inline constexpr const char* kOptionenDateiEndung = "opt";
inline constexpr const char* kOptionenMarkerDatei = "Torvale_Opt_Are_User_Specific.txt";
inline constexpr const char* kOptionenRegistryKey = "Software\\Velmorin\\Torvale Shell\\Preferences\\";
inline constexpr const char* kEinstellungsberichtDatei = "SettingsReport.txt";

class Optionen_klasse : public Velmorin_klasse {
public:
    // Current record = the defaults; creates the default exchange folder; reads no store.
    Optionen_klasse();
    ~Optionen_klasse() override;
    Optionen_klasse(const Optionen_klasse&) = delete;
    Optionen_klasse& operator=(const Optionen_klasse&) = delete;

    // --- Persistence ---------------------------------------------------------------------------
    // The current record becomes the defaults (language and date format from the system).
    void Standardwerte();
    // Standardwerte, then Setzen.
    void StandardSetzen();
    // The load at program start: Einlesen (defaults saved to both stores when neither could be
    // read), then publishes ProgrammSprache and ProgrammDatumsformat. Unless `leise` is set,
    // a configured perimeter switches the viewing mode off once (saved, message 4248).
    void Laden(int leise);
    // Reads both stores, merges them into the current record and writes the result back;
    // 1 when at least one store could be read, 0 when the defaults were taken (nothing written).
    int Einlesen();
    // The options file as it stands: its record 0 and whether the marker file exists. Shows and
    // changes nothing, so any thread may read it (the import's worker, where a share may hang).
    struct DateiStand {
        int ergebnis = 0;  // 1 read; 0 missing or shorter than a record; -1 there but unreadable
        OptionsRecord record;
        bool marker = false;
    };
    DateiStand DateiHolen() const;
    // Einlesen with the options file as DateiHolen gave it.
    int Einlesen(const DateiStand& datei);
    // Stamps the save date and writes both stores; 1 when at least one was written.
    int Setzen();
    // Saves a change of some fields without undoing what another process saved meanwhile: the
    // stores are read afresh, `aendern` changes its fields of the current record, and the record
    // is saved when a byte changed. The result of Setzen, or 1 when nothing changed.
    int FelderAendern(const std::function<void(OptionsRecord&)>& aendern);
    // The registry values into the registry copy; 0 as soon as one cannot be read, else 1.
    int RegistryLesen();
    // The current record into the registry values; 0 at the first failure, else 1.
    int RegistrySchreiben();
    // Record 0 of the options file into the file copy (user-specific byte set when the marker
    // file exists); 0 when the file is missing or shorter than one record, else 1. The file lies
    // in the shared exchange folder: a read that fails (a failing share, a link or an unreadable
    // copy another account put there) shows nothing, returns 0 and sets DateiUnlesbar.
    int DateiLesen();
    // DateiLesen with the options file as DateiHolen gave it.
    int DateiUebernehmen(const DateiStand& datei);
    // Whether the last DateiLesen met an options file it could not read. Einlesen then takes the
    // options file's record the program read last (else the user's own store), never writes the
    // file back, and tells it once in a standing notice until the file reads again.
    bool DateiUnlesbar() const { return dateiUnlesbar_; }
    // Forgets the options file's record read last (tests).
    static void ZuletztGelesenVergessen();
    // The current record as the whole options file (written beside and renamed into place);
    // 1 when written, 0 when not (also for a write-protected options file).
    int DateiSchreiben();

    // --- Field services ------------------------------------------------------------------------
    String_class Zusatzzeile1() const;
    String_class Zusatzzeile2() const;
    String_class Zusatzzeile3() const;
    String_class Zusatzzeile4() const;
    String_class Schriftart() const;
    // At most 29 characters, zero terminated, in the 30-byte font field.
    void SchriftartSetzen(const String_class& schriftart);
    // All nine configured devices become 4 (no device).
    void PortWerteZuruecksetzen();
    // Ports 1 to 7: a configured device code outside 0..46 becomes 4; ports 0 and 8 are kept.
    void PortWertePruefen();
    // 1 when any of the nine configured devices is not 4.
    int PerimeterKonfiguriert() const;
    // The exchange folder to use: the special folder (with a trailing separator) when it is
    // switched on, not cut (it fills its whole field) and can be written to, else the default
    // exchange folder.
    String_class AustauschVerzeichnis() const;
    // 1 when the marker file exists.
    int IstBenutzerspezifisch() const;
    // User-specific byte := 1 and writes the (read-only) marker file; does not save the record.
    void BenutzerspezifischSetzen();
    // The backup folder with a trailing separator ("" when none is set, or when the stored one
    // fills its whole field: it was cut and is not used).
    String_class BackupVerzeichnis() const;
    // The 50-byte backup folder field and the 40-byte special folder field themselves.
    char* BackupVerzeichnisText();
    char* SonderVerzeichnisText();
    String_class SonderVerzeichnis() const;
    // This month's backup import database: backup folder + "VelmorinBackup-Import-YYYY-MM.phf";
    // last month's without the extension. Empty when no backup folder is set (or it was cut).
    String_class BackupImportDateiname() const;
    String_class BackupImportDateinameVormonat() const;

    // --- Settings report (SettingsReport.cpp) ---------------------------------------------------
    // Writes "SettingsReport.txt" in the default exchange folder from the current record;
    // 1 when written, 0 when the file could not be written.
    int EinstellungsberichtSchreiben();
    // Opens the report with the desktop's program for text files (does not write it first);
    // false when no such program could be started.
    bool EinstellungsberichtOeffnen();

    // Full paths of the options file and the marker file.
    const String_class& OptionenDateiName() const { return optionenDatei_; }
    const String_class& MarkerPfad() const { return markerPfad_; }

    OptionsRecord Daten;          // the current record every reader uses
    OptionsRecord DateiKopie;     // the record last read from the options file
    OptionsRecord RegistryKopie;  // the record last read from the registry

private:
    String_class optionenDatei_;
    String_class markerPfad_;
    // What the two stores held when last read (before the merge), to write back only changes.
    OptionsRecord dateiGelesen_;
    OptionsRecord registryGelesen_;
    bool dateiUnlesbar_ = false;
};
