/*
 * Prepares the print dialog for one kind of display, runs it and prints the chosen scripts as one
 * document. DruckAnfrage fills the dialog from the DruckArt and the stored options, lets the
 * printer be set up, copies the choices into the window's print flags and then calls seiteDrucken
 * once per ticked script between DokumentBeginnen and DokumentAbschliessen. The printer object is
 * global: the first call creates it, and later calls reuse it.
 */
#include "displays/printing/PrintRequest.h"

#include <QWidget>
#include <new>

#include "core/System.h"
#include "displays/base/DisplayWindow.h"
#include "drawing/print/PrinterObject.h"
#include "ui/MessageDialog.h"
#include "ui/WindowCall.h"
#include "visualfield/ExamData.h"

namespace {
// "A document is still being printed ..."
constexpr int kTextDruckLaeuft = 572;
constexpr int kMonochromText = 55424;  // the label of box 2008
// Script folders: the module folders of the displays that had their own modules.
const char* const kModul[4] = {"", "ODOS.DLL", "", "TREND.DLL"};
}  // namespace

const char* const kDruckSchluessel[4] = {
    "Software\\Velmorin\\Torvale Display\\Single-OCX\\Printers\\Settings\\",
    "Software\\Velmorin\\Torvale Display\\Od/Os-OCX\\Printers\\Settings\\",
    "Software\\Velmorin\\Torvale Display\\Series-OCX\\Printers\\Settings\\",
    "Software\\Velmorin\\Torvale Display\\Trend-OCX\\Printers\\Settings\\",
};

// Returns 0 only if the printer object cannot be created or the display was closed during the
// setup. A refused setup or a job still running returns 1 as well, so 1 does not mean that
// something was printed.
int DruckAnfrage(DisplayFenster_klasse& fenster, const DruckArt& art, int automatisch,
                 const std::function<void(const String_class&)>& seiteDrucken)
{
    if (!AktuellerDrucker) {
        AktuellerDrucker = new (std::nothrow) Printer_klasse();
        if (!AktuellerDrucker) {
            MessageDialog_class::Warning(0, "The Printer Object is not initialized", 0, "", 0, 0);
            return 0;
        }
        AktuellerDrucker->ThreadStarten();
    }
    // The print dialog runs a loop of its own: a close of the display meanwhile (the link's next
    // patient, the end of the session) is put off until this call has returned, and then nothing
    // of the display is printed.
    const WindowCall_class aufruf(fenster.FensterHolen());
    Printer_klasse& drucker = *AktuellerDrucker;
    PrintDialog_klasse& dialog = drucker.DruckDialog();

    // Each kind starts from its own stored word; a kind never takes over another kind's choice.
    dialog.Optionen() = 0;
    dialog.OptionenAusRegistryLesen(art.schluessel);
    dialog.OptionenLaden();
    drucker.StatusBox().Caption.LoadText(art.hinweisText);
    dialog.OptionenLoeschen(1);
    dialog.UeberschriftSetzen(art.ueberschrift);
    dialog.OptionenLaden();

    bool andereGewaehlt = false;
    for (int n = 1; n <= 5; ++n) {
        const DruckVariante& v = art.varianten[static_cast<std::size_t>(n - 1)];
        // Variants 1 to 5 belong to boxes 2001 to 2005. A variant without text gets an empty label
        // and script name and loses its tick, so a stored choice cannot select it.
        const int id = 2000 + n;
        String_class text;
        if (v.text)
            text.LoadText(v.text);
        dialog.OptionsTextSetzen(id, text);
        dialog.SkriptNameSetzen(n, v.text ? String_class(v.skript) : String_class());
        if (!v.text || (art.nurErste && n > 1))
            dialog.OptionsZustandSetzen(id, 0);
        if (n > 1 && dialog.OptionsZustand(id))
            andereGewaehlt = true;
    }
    // Ticks the first variant when none of the others is chosen, so the dialog does not start
    // without a selection.
    if (art.nurErste || !andereGewaehlt)
        dialog.OptionsZustandSetzen(2001, 1);
    dialog.OptionsTextSetzen(2006, art.kasten2006);
    // A box without a label is also unticked, since its state is read after the dialog and an old
    // stored tick would still count.
    if (art.kasten2006.empty())
        dialog.OptionsZustandSetzen(2006, 0);
    dialog.OptionsTextSetzen(2007, "30\xB0");
    if (art.monochromAnbieten) {
        dialog.OptionsTextSetzen(2008, String_class().LoadText(kMonochromText));
    } else {
        dialog.OptionsTextSetzen(2008, "");
        dialog.OptionsZustandSetzen(2008, 0);
    }

    if (drucker.AuftragOffen() || drucker.Beschaeftigt()) {
        MessageDialog_class::Information(kTextDruckLaeuft, "", 0, "", 0, 0);
    } else if (drucker.Einrichten(automatisch != 0)) {
        // From here on the window may be gone: the document is closed and the options stored
        // without touching fenster.
        if (!aufruf.Besteht()) {
            drucker.DokumentAbschliessen();
            dialog.OptionenInRegistrySchreiben(art.schluessel);
            return 0;
        }
        // A series needs its flags before the name is made, because with both eyes Report_Name
        // gets 0 instead of dokumentAuge.
        if (art.serie) {
            fenster.DruckBeideAugen = dialog.OptionsZustand(2006) ? 1 : 0;
            fenster.Druck30Grad = dialog.OptionsZustand(2007) ? 1 : 0;
            fenster.DruckMonochrom = dialog.Monochrom();
        }
        String_class name = art.ohneExamen;
        if (GFDaten_klasse* erste = fenster.ErsteUntersuchung())
            name = erste->Report_Name(art.dokumentArt,
                                      art.serie && fenster.DruckBeideAugen ? 0 : art.dokumentAuge);
        if (name.empty())
            name = art.ohneExamen;
        if (drucker.DokumentBeginnen(name)) {
            // dokumentArt indexes kModul and must be 0 to 3. Kinds with an empty entry take their
            // scripts from the application's folder.
            const String_class ordner = kModul[art.dokumentArt][0]
                                            ? System_klasse::ModulVerzeichnis(kModul[art.dokumentArt])
                                            : System_klasse::ApplikationVerzeichnis();
            if (!art.serie) {
                fenster.DruckMonochrom = dialog.Monochrom();
                fenster.Druck30Grad = dialog.OptionsZustand(2007) ? 1 : 0;
            }
            // Prints in variant order: with 2001 and 2003 ticked, seiteDrucken runs twice, the
            // first variant first. Ticked boxes without a script are passed over.
            for (int n = 1; n <= 5; ++n)
                if (dialog.OptionsZustand(2000 + n) && !dialog.SkriptName(n).empty())
                    seiteDrucken(ordner + dialog.SkriptName(n));
        }
        drucker.DokumentAbschliessen();
    }
    // Also reached when the setup was refused or a job was still running, so the options are
    // stored then too.
    dialog.OptionenInRegistrySchreiben(art.schluessel);
    return 1;
}
