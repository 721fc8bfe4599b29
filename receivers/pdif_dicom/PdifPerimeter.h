#pragma once
// The device object of the PDIF/DICOM receiver plug-in (Semtiva): the pick-up of exam files that
// perimeter software leaves in folders.
//
// At every polling tick (Abfragen) PDIF files (".pdi") are moved from the Windows data folder
// and the default exchange folder, and DICOM-OPV files (".dcm") from the default exchange folder,
// into the module's receive folder. There every ".pdi" file is converted, then every ".dcm"
// file: while worked on a file carries the name "^" + its name (never listed again), the exam
// is written beside it as a "gftemp" file under its report name for the main program's import,
// and copies go to the options' backup folder (when the backup switch is on) and, as
// "LastRawdata.pdi.bak" or "LastRawdata.dcm.bak", to the log folder. A file that cannot be
// converted, or whose exam has no eye, date, name or points read, goes to the import error
// report (its copy kept in "ErrorFiles"). A device file is deleted only after its copies are
// safe. When the exam file or the backup copy cannot be written, the trouble is the program's:
// the file gets its name back and is taken up again at a later poll (DateiZurueckstellen). A
// file left under its "^" name gets its own name back at the start-up clean-up of the next load
// (DateienUmbenennen). Every poll ends by renewing the polling stamp of the receive folder.
//
// The object has no line: it derives from the serial interface only to be a receiver control's
// device. Everything here runs on the host's GUI thread (the polling tick).
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "core/StringClass.h"
#include "formats/SerialPort.h"

class PdifPerimeter_klasse : public SerielleSchnittstelle_klasse {
public:
    static constexpr int kPufferGroesse = 5000001;  // every device file is read whole into it

    // Looks for data files wrongly placed in the default exchange folder (once a day).
    PdifPerimeter_klasse();
    ~PdifPerimeter_klasse() override;

    // One poll; always 1 (keep polling).
    int Abfragen();
    // The start-up clean-up: ".pdi" and ".dcm" files of the receive folder whose names begin
    // with "^" get their own names back. A name taken meanwhile is never replaced: the file is
    // then named "x" + its name.
    void DateienUmbenennen();
    // Moves the files source + "*." + extension into the target folder; nothing when both name
    // the same folder. A file waiting in the target under the same name is never replaced (the
    // copy gets "_2", "_3" ...). A source is deleted only after its copy was made; when a
    // deletion fails the user is told once, and from then on files are only copied.
    void DateienSammeln(const String_class& quelle, const String_class& ziel, const String_class& endung);
    // Converts the ".pdi" files of the folder, then its ".dcm" files.
    void DateienImportieren(const String_class& verzeichnis);
    void PdifDateiImportieren(const String_class& muster);
    void DicomDateiImportieren(const String_class& muster);

    int LoeschFehlerGemeldet() const { return loeschFehlerGemeldet_; }
    // The receive folder of the module (the default exchange folder while none is set).
    static String_class Empfangsverzeichnis();

private:
    enum class Art { Pdif, Dicom };
    void DateiImportieren(const String_class& muster, Art art);
    // Reads the file into the buffer; the number of bytes read, or -1 when it could not be read.
    int64_t DateiLesen(const String_class& pfad, int64_t& groesse);

    int loeschFehlerGemeldet_ = 0;
    std::unique_ptr<uint8_t[]> lesepuffer_;
    // Device files whose conversion the start-up clean-up found interrupted, until converted.
    std::set<std::string> unterbrochen_;
};

// Device files whose conversion failed since the last error-report prompt, PDIF and DICOM.
int& PdifFehlerAnzahl();
int& DicomFehlerAnzahl();
