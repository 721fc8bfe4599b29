#pragma once
// The print dialog: the platform's print dialog with a page of the program's own above the
// printer choice: a heading, up to eight check boxes (2001-2006 the reports of a display,
// 2007 an option of the display, 2008 "Monochrom") and, for printing into PDF files, the
// folder that takes them.
//
// The eight boxes are kept as the options word: bit k (0 to 7) is box 2001 + k. The display
// print commands keep the word in the registry value "Print options" (4 bytes, little-endian)
// under their printer settings key.
//
// The dialog's "device context" is the settings it last confirmed, ready to print with: the
// printer borrows them, and the printing thread drops them after all jobs are printed
// (DCNeuErzeugen). The dialog lock guards them between the two threads.
//
// Under a DialogScript (tests) the dialog is recorded and answered from the script: 1 OK,
// 2 cancel; the boxes keep the states set before.
#include <array>
#include <cstdint>
#include <mutex>

#include "core/StringClass.h"
#include "core/Velmorin.h"
#include "drawing/print/PrinterSettings.h"

class QPrintDialog;
class QWidget;

// Opens the part of the platform's print dialog that holds the option pages (folded away
// behind its "Options >>" button at first) and puts `seite` in front, so that where the pages
// go (a printer, or the folder of the PDF files) shows without a click.
void EigeneSeiteZeigen(QPrintDialog& dialog, QWidget* seite);

class PrintDialog_class {
public:
    static constexpr int kUeberschrift = 2000;
    static constexpr int kErsteOption = 2001;
    static constexpr int kLetzteOption = 2008;
    static constexpr int kHilfe = 141;
    static constexpr int kOk = 1;
    static constexpr int kAbbruch = 2;

    PrintDialog_class();
    virtual ~PrintDialog_class();
    PrintDialog_class(const PrintDialog_class&) = delete;
    PrintDialog_class& operator=(const PrintDialog_class&) = delete;

    // Runs the dialog with one copy; stores the box states in the options word when it ended
    // with OK or `speichern` is set. 1 OK, 2 cancelled.
    int Ausfuehren(bool speichern);
    // One copy in the given settings (none: nothing).
    static void EinstellungenVorbereiten(DruckerEinstellungen_klasse* einstellungen);
    // For printing without the dialog: one copy, report 1 only, not monochrome.
    void AutomatikVorbereiten();

    void UeberschriftSetzen(const String_class& text);
    // Ids 2001 to 2008; other ids change nothing. An empty label hides its box.
    void OptionsTextSetzen(int id, const String_class& text);
    void OptionsZustandSetzen(int id, int zustand);
    // Clears the heading and every state; with `texteAuch` every label too.
    void OptionenLoeschen(int texteAuch);
    // States from the options word; report 1 when no report bit (0x3F) is set; label 8 "Monochrom".
    void OptionenLaden();
    // Bits of the labelled boxes from their states (unlabelled boxes keep their bits); monochrome
    // from box 8.
    void OptionenSpeichern();
    // A box was clicked: its state toggles, then OptionGeaendert.
    void OptionKlicken(int id);

    // The options word in the registry store; a missing or malformed value leaves it unchanged.
    // Writing: 1 when stored.
    void OptionenAusRegistryLesen(const String_class& schluessel);
    int OptionenInRegistrySchreiben(const String_class& schluessel) const;

    // Drops the confirmed settings ("device context"); with settings given, takes them (one
    // copy) and is ready again. Under the dialog lock.
    void DCNeuErzeugen(const DruckerEinstellungen_klasse* einstellungen);
    // Takes the print service's default printer (PDF when none) as the confirmed settings.
    void StandardHolen();
    // True while confirmed settings are ready; `einstellungen` then gets a copy.
    bool DCHolen(DruckerEinstellungen_klasse* einstellungen) const;

    uint32_t& Optionen() { return optionen_; }
    int Monochrom() const { return monochrom_; }
    const String_class& Ueberschrift() const { return ueberschrift_; }
    String_class OptionsText(int id) const;
    int OptionsZustand(int id) const;
    // The settings the dialog starts from and that it confirmed last (GUI thread).
    DruckerEinstellungen_klasse& Einstellungen() { return einstellungen_; }
    // The folder for PDF files, read under the dialog lock (any thread).
    QString PdfVerzeichnis() const;

protected:
    virtual void NachInitialisierung() {}
    virtual void HilfeAufrufen() {}
    virtual void OptionGeaendert(int /*parameter*/) {}

private:
    int ModalAusfuehren();
    static bool GueltigeId(int id) { return id >= kErsteOption && id <= kLetzteOption; }

    mutable std::recursive_mutex sperre_;
    uint32_t optionen_ = 0;
    int monochrom_ = 0;
    String_class ueberschrift_;
    std::array<String_class, 8> texte_;
    std::array<int, 8> zustaende_{};
    DruckerEinstellungen_klasse einstellungen_;
    bool dcBereit_ = false;
};

// The dialog of the printer object: six print-script names, one per report.
class PrintDialog_klasse : public PrintDialog_class, public VelmorinLink_klasse {
public:
    PrintDialog_klasse();
    ~PrintDialog_klasse() override;

    void SkriptNameSetzen(int bericht, const String_class& name);  // reports 1 to 6
    String_class SkriptName(int bericht) const;

protected:
    void HilfeAufrufen() override;  // the help topic "IDD_" 141

private:
    std::array<String_class, 6> skripte_;
};
