#pragma once
// The pick-up and conversion of HFA device files (".hfa" files).
//
// At every polling tick of the plug-in (Abfragen) Octopus device files that other programs put
// into the default exchange folder are moved into the receive folder (where the Octopus plug-in
// of the same options looks for them), and every ".hfa" file of the receive folder is converted:
// while it is worked on it carries the name "^" + its name (never listed again); its text is
// decoded into a raw exam (formats/HfaRecord.h), which is written as a "gftemp" file beside it
// under its report name for the main program's import. A copy of the device file goes to the
// options' backup folder (when the backup switch is on) and, as "LastRawdata.hfa.bak", to the
// log folder. A file whose conversion fails, or whose exam has no eye, date, name or points
// read, is offered for deletion; deleting it moves it into the import error report's
// "ErrorFiles" first. A device file is deleted only after its copies are safe. When the exam
// file or the backup copy cannot be written, the trouble is the program's: the file is never
// offered for deletion, it gets its name back and is taken up again at a later poll
// (DateiZurueckstellen). A file left under its "^" name gets its own name back at the start-up
// clean-up of the next load (DateienUmbenennen). Every poll ends by renewing the polling stamp.
//
// Everything here runs on the host's GUI thread (the polling tick).
#include <array>
#include <set>
#include <string>

#include "core/StringClass.h"
#include "core/Velmorin.h"

class SerielleSchnittstelle_klasse;

class HfaImport_klasse : public VelmorinLink_klasse {
public:
    static constexpr int kPufferGroesse = 6000;

    // `geraet` gives the received-date format and names the interface in the import error
    // report; it must outlive this object.
    explicit HfaImport_klasse(SerielleSchnittstelle_klasse& geraet);
    ~HfaImport_klasse() override;

    // One poll. Always 1 (keep polling).
    int Abfragen();
    // Moves the files source + "*." + extension into the target folder; nothing when both name
    // the same folder. A file waiting in the target is never replaced (the copy gets "_2" ...);
    // a source file is deleted only after its copy was made; when a deletion fails the user is
    // told once, and from then on files are only copied.
    void DateienVerschieben(const String_class& quelle, const String_class& ziel, const String_class& endung);
    // The start-up clean-up: ".hfa" files of the receive folder whose names begin with "^" get
    // their own names back; a name taken meanwhile is never replaced (the file is then named
    // "x" + its name).
    void DateienUmbenennen();
    // Converts every file of the pattern, then the prompt for the import error report.
    void DateienImportieren(const String_class& muster);

    // The receive folder of the module (the default exchange folder while none is set).
    static String_class Empfangsverzeichnis();

private:
    // Converts one device file, which has its "^" name `inArbeit`; `anzeigeName` is its name as
    // found.
    void DateiUmwandeln(const String_class& inArbeit, const String_class& anzeigeName);

    SerielleSchnittstelle_klasse& geraet_;
    int keinLoeschenMehr_ = 0;
    std::array<char, kPufferGroesse> puffer_{};
    // Device files whose conversion the start-up clean-up found interrupted, until converted.
    std::set<std::string> unterbrochen_;
};
