#pragma once
// The printer the application prints with (one, AktuellerDrucker): the printer with its own
// print dialog, the status box shown while a document prints, and the page geometry in which
// print scripts place their objects.
//
// Script positions and sizes are thousandths of the page area: 0 is its left or top edge,
// 1000 its right or bottom edge. The page area is the printable page, or in landscape a
// portrait-shaped part of it at the left edge (width = height x 0.7071); landscape pages are
// then printed at their own size, portrait ones stretched to the page. Both are worked out
// afresh by every Einrichten.
#include <QPoint>
#include <QSize>
#include <memory>

#include "drawing/print/PrintDialog.h"
#include "drawing/print/Printer.h"
#include "ui/MessageBox.h"

class QWidget;

// Holds the dialog so that it exists before the printer part that borrows it.
struct PrintDialogHalter_klasse {
    PrintDialog_klasse druckDialog;
};

class Printer_klasse : private PrintDialogHalter_klasse, public Printer_class {
public:
    Printer_klasse();
    ~Printer_klasse() override;

    PrintDialog_klasse& DruckDialog() { return druckDialog; }
    MessageBox_class& StatusBox() { return statusBox_; }
    QWidget*& Besitzer() { return besitzer_; }
    QSize& Seitenbereich() { return seitenbereich_; }

    // Lets the user choose the printer and at least one report (information 573 and the dialog
    // again when none is chosen), then sets the page area. False when the choice was cancelled.
    bool Einrichten(bool automatisch);

    void TausendstelInPixelPunkt(QPoint& punkt) const;
    void TausendstelInPixelGroesse(QSize& groesse) const;
    // Points to device units at the device's resolution; unchanged at 75 dpi or less.
    void PunkteInGeraeteEinheiten(QSize& groesse) const;
    // The status box's text for the current settings.
    String_class StatusText() const;

protected:
    void DruckfehlerMelden(int meldung) override;
    void DruckStatusAnzeigen() override;
    void SeiteBegonnen() override {}
    void SeiteEndet() override {}
    void DokumentBeendet() override;
    // Says where the file went: a notice that does not hold up the program.
    void DateiGeschrieben(const std::string& pfad) override;
    void AlleAuftraegeGedruckt() override {}
    bool BenutzerAbbruch() override { return false; }
    VirtualDeviceView_class* SeiteErzeugen(int seitenNummer) override;
    void SeiteFreigeben(VirtualDeviceView_class* seite) override;

private:
    QSize Bereich() const;
    MessageBox_class statusBox_;
    // Notices posted to the GUI thread touch the status box only while the printer lives.
    std::shared_ptr<bool> lebt_ = std::make_shared<bool>(true);
    QWidget* besitzer_ = nullptr;
    QSize seitenbereich_{0, 0};
};

// The application's printer, created by the first print command; null before.
extern Printer_klasse* AktuellerDrucker;
