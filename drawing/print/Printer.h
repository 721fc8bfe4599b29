#pragma once
// The printer of the system and its printing thread.
//
// The GUI thread renders every page of a print job into a page device (the printable area at
// the device's resolution); the printing thread sends each completed page to the printer while
// the GUI thread renders the next. Pages reach the print service through Qt's printing
// (QPrinter; CUPS on Linux); with no printer installed a document becomes a PDF file in the
// folder the print dialog names, written under a temporary name and moved to
// "<document>.pdf" (or "<document>_2.pdf" ...) only when complete.
//
// Use by a display's print command:
//
//     if (drucker.AuftragOffen() || drucker.Beschaeftigt()) -> busy
//     drucker.DokumentBeginnen("Report");
//     drucker.SeiteAnlegen(nullptr);  drucker.FlaecheAusgeben(x, y, &flaeche);  drucker.Seitenvorschub();
//     ...
//     drucker.DokumentAbschliessen();
//
// Threads: the job and page tables are shared under one lock; a completed page belongs to the
// printing thread, which a condition variable wakes (no wake-up is lost). At most
// kMaxWartendeSeiten completed pages wait for the printer: a new page waits (running the GUI's
// events) until the thread has taken one, so memory stays bounded. A document whose start
// failed is reported once and records no pages. A stop wakes the thread and joins it; the
// thread stops between pages, and documents it did not finish are abandoned (their PDF file
// never appears under the final name). Notices of the thread go to the GUI thread.
#include <QImage>
#include <QPoint>
#include <QSize>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/StringClass.h"
#include "core/Velmorin.h"
#include "drawing/print/PrinterSettings.h"

class Font_class;
class PrintDialog_class;
class VirtualDeviceView_class;
struct DruckAuftrag;

class Printer_class : public VelmorinLink_klasse {
public:
    static constexpr int kMaxWartendeSeiten = 3;

    explicit Printer_class(PrintDialog_class* dialog);
    // Stops and joins the thread first; jobs not printed are abandoned.
    ~Printer_class() override;
    Printer_class(const Printer_class&) = delete;
    Printer_class& operator=(const Printer_class&) = delete;

    // Takes the settings of the default printer (false) or of the dialog's confirmed choice (true).
    bool EinstellungenUebernehmen(bool ausDialog);
    // The dialog, or without it the printer named in "AutomaticPrint.txt" of the exchange folder
    // (the default printer when it is missing, empty or unknown). True when settings are ready.
    bool DruckerAuswaehlen(bool automatisch);
    bool DruckerNachNamenWaehlen(const String_class& name);
    // The printable area in device pixels; (0, 0) when nothing is chosen.
    QSize SeitenGroesse() const;
    bool Farbdruck() const;
    const DruckerEinstellungen_klasse Einstellungen() const;

    bool DokumentBeginnen(const String_class& name);
    bool SeiteAnlegen(VirtualDeviceView_class* seite);
    // ANDs the surface's picture into the current page at device pixel (x, y). The page is the
    // printer's own or one the caller handed to SeiteAnlegen (an off-screen device, which the
    // printer gives back through SeiteFreigeben once printed); another kind of page is reported.
    void FlaecheAusgeben(int x, int y, const VirtualDeviceView_class* flaeche);
    // Draws one line of text on the current page, top-left corner at device pixel `at`, in the
    // font given (null: the default font). Nothing without a page.
    void TextAusgeben(QPoint at, const String_class& text, Font_class* schrift);
    // The page being drawn, null after a form feed (GUI thread).
    VirtualDeviceView_class* AktuelleSeite() const { return aktuelleSeite_; }
    bool Seitenvorschub();
    bool DokumentAbschliessen();
    bool AuftragOffen() const;
    bool Beschaeftigt() const;

    virtual bool ThreadStarten();
    virtual void ThreadBeenden();
    // Requests the stop; with `warten` returns once the thread has ended.
    void ThreadStoppen(bool warten);

    // Each page as it goes into the document, the program's own page picture (tests freeze
    // pages with it, free of a PDF renderer's drawing); called on the printing thread.
    static inline std::function<void(const QImage&)> SeitenBeobachter;

    // 1: pages are printed stretched to the job's page size; 0: at their own size.
    int& StreckenAufSeite() { return streckenAufSeite_; }
    // Completed pages not yet printed (for tests and the page limit).
    int WartendeSeiten() const;

protected:
    virtual void DruckfehlerMelden(int meldung) = 0;
    virtual void DruckStatusAnzeigen() = 0;
    virtual void SeiteBegonnen() = 0;
    virtual void SeiteEndet() = 0;
    virtual void DokumentBeendet() = 0;
    virtual void AlleAuftraegeGedruckt() = 0;
    virtual bool BenutzerAbbruch() = 0;
    // A document became the PDF file `pfad` (its final name); called on the printing thread.
    virtual void DateiGeschrieben(const std::string& /*pfad*/) {}
    virtual VirtualDeviceView_class* SeiteErzeugen(int seitenNummer);
    virtual void SeiteFreigeben(VirtualDeviceView_class* seite);

    // Stops and joins the thread and abandons the jobs not printed, their pages given back
    // through SeiteFreigeben; the destructor of the class that supplies pages calls it.
    void AllesVerwerfen();
    // A message box with one of the printer's fixed texts, shown on the GUI thread.
    static void FehlerZeigen(const char* text);
    PrintDialog_class* Dialog() const { return dialog_; }

private:
    void DruckThread();
    void AuftraegeDrucken();
    bool ArbeitVorhanden() const;        // under lock_
    int WartendeSeitenGesperrt() const;  // under lock_
    bool DokumentStarten(DruckAuftrag& auftrag);
    void SeiteDrucken(DruckAuftrag& auftrag, int nummer, VirtualDeviceView_class* seite);
    void DokumentEnde(DruckAuftrag& auftrag);
    void DokumentAbbrechen(DruckAuftrag& auftrag);
    void FehlerEinmal(DruckAuftrag& auftrag, int meldung);

    PrintDialog_class* dialog_;
    mutable std::mutex einstellungenSperre_;
    DruckerEinstellungen_klasse einstellungen_;
    bool eingestellt_ = false;

    mutable std::mutex lock_;  // jobs, pages, thread state
    std::condition_variable wecker_;
    std::deque<std::unique_ptr<DruckAuftrag>> auftraege_;
    DruckAuftrag* aktuellerAuftrag_ = nullptr;
    VirtualDeviceView_class* aktuelleSeite_ = nullptr;
    int laufendeDokumente_ = 0;
    std::thread thread_;
    bool aktiv_ = false;
    bool stopp_ = false;
    int streckenAufSeite_ = 1;
};
