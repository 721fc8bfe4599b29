#pragma once
// The settings of one printer: what the print dialog hands to the printer and what the printer
// keeps between jobs. An empty printer name means no installed printer: documents then go into
// PDF files in the folder the print dialog names.
#include <QPageLayout>
#include <QString>
#include <string>

struct DruckerEinstellungen_klasse {
    QString druckerName;  // the print service's queue name; empty: PDF files
    QString treiber;      // make and model, as the print service tells it
    QString port;         // where the printer stands (the queue's location)
    QString pdfVerzeichnis;
    int farbe = 1;  // 1 colour asked, 0 grey scale
    int kopien = 1;
    // The device's real resolution in dots per inch (300 for PDF files).
    int aufloesungX = 300;
    int aufloesungY = 300;
    QPageLayout layout{QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)};
};

// The resolution of PDF files.
inline constexpr int kPdfAufloesung = 300;

// The folder PDF files are written into (file-system bytes, ending in "/"): the one the print
// dialog names, else the user's documents folder.
std::string PdfOrdner(const DruckerEinstellungen_klasse& einstellungen);

// The print service's default printer; PDF settings (with the folder kept) when it has none.
// False when there is no installed printer.
bool StandardDruckerEinstellungen(DruckerEinstellungen_klasse& einstellungen);

// The installed printer of that name (compared exactly); false and nothing changed when there
// is none.
bool DruckerEinstellungenNachNamen(const QString& name, DruckerEinstellungen_klasse& einstellungen);
