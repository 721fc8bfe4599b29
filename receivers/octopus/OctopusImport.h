#pragma once
// The pick-up and conversion of Octopus device files ("OC1" files).
//
// At every polling tick of the plug-in (Abfragen) the device files that users or other programs
// put into the Windows data folder or the default exchange folder are moved into the module's
// receive folder, where the link stores the files it receives. Every "OC1" file there is then
// converted: while it is worked on it carries the name "^" + its name (never listed again);
// its record kind is found in its first bytes ("O123" Octopus 1-2-3, "PER" Octopus 101, "O30"
// Octopus 301), the record is converted into a raw exam, and the exam is written as a "gftemp"
// file beside it under its report name for the main program's import. A copy of the device
// file goes to the options' backup folder (when the backup switch is on) and, as
// "LastRawdata.OC1.bak", to the log folder. A file of unknown kind, or whose record cannot be
// converted or read (no eye, date, name or points), goes to the import error report (its copy
// kept in "ErrorFiles"). A device file is deleted only after its copies are safe. When the exam
// file or the backup copy cannot be written, the trouble is the program's: the file gets its
// name back and is taken up again at a later poll (DateiZurueckstellen). A file left under its
// "^" name by a stop gets its own name back at the start-up clean-up of the next load
// (DateienUmbenennen); its exam may have been delivered before, so it is not delivered a second
// time (RohdateiAblegen). Every poll ends by renewing the polling stamp of the receive folder.
//
// Everything here runs on the host's GUI thread (the polling tick).
#include <array>
#include <cstdint>
#include <set>
#include <string>

#include "core/StringClass.h"
#include "core/Velmorin.h"

class SerielleSchnittstelle_klasse;

class OctoImport_klasse : public VelmorinLink_klasse {
public:
    static constexpr int kPufferGroesse = 10000;  // the record buffer
    static constexpr int kKennungsBereich = 35;   // bytes searched for the kind text
    static constexpr const char* kEndung = "OC1";

    // Record kinds of a device file.
    enum class Art { O123, PER, O301, Unbekannt };

    // `geraet` names the interface in the import error report; it must outlive this object.
    explicit OctoImport_klasse(const SerielleSchnittstelle_klasse& geraet);
    ~OctoImport_klasse() override;

    // One poll: moves the device files of the Windows data folder and of the default exchange
    // folder into the receive folder, converts every device file of the receive folder and
    // renews the polling stamp. Always 1 (keep polling).
    int Abfragen();
    // Moves the files source + "*." + extension into the target folder; nothing when both name
    // the same folder. A file is deleted at its source only after its copy was made; when a
    // deletion fails the user is told once, and from then on files are only copied.
    void DateienVerschieben(const String_class& quelle, const String_class& ziel, const String_class& endung);
    // The start-up clean-up: device files of the receive folder whose names begin with "^"
    // (their conversion was interrupted) get their own names back. A name taken meanwhile is
    // never replaced: the file is then named "x" + its name.
    void DateienUmbenennen();
    // Converts every device file of the folder.
    void DateienImportieren(const String_class& verzeichnis);
    // The conversion loop over the files of the pattern, then the prompt for the import error
    // report when conversions failed.
    void DateiImportieren(const String_class& muster);

    // The kind of a device file from its first bytes (`laenge` of them came from the file):
    // the first of "O123", "PER", "O30" found in the first 35 bytes read as a text that ends at
    // its first zero byte; a zero among the two length bytes does not end it.
    static Art ArtErkennen(const uint8_t* daten, int laenge);
    // 1 once a source file could not be deleted while files were moved.
    int KeinLoeschenMehr() const { return keinLoeschenMehr_; }

    // The receive folder of the module (the default exchange folder while none is set).
    static String_class Empfangsverzeichnis();

private:
    // Converts one device file, which has its "^" name `inArbeit`; `anzeigeName` is its name as
    // found.
    void DateiUmwandeln(const String_class& inArbeit, const String_class& anzeigeName);

    const SerielleSchnittstelle_klasse& geraet_;
    int keinLoeschenMehr_ = 0;
    // Device files whose conversion the start-up clean-up found interrupted, until converted.
    std::set<std::string> unterbrochen_;
    std::array<uint8_t, kPufferGroesse> puffer_{};
};
