#include "drawing/print/PrinterSettings.h"

#include <QPrinter>
#include <QPrinterInfo>

#include "core/System.h"
#include "platform/QtPath.h"

namespace {

void VomDrucker(const QPrinterInfo& info, DruckerEinstellungen_klasse& einstellungen)
{
    QPrinter drucker(info, QPrinter::HighResolution);
    einstellungen.druckerName = info.printerName();
    einstellungen.treiber = info.makeAndModel();
    einstellungen.port = info.location();
    einstellungen.farbe = drucker.colorMode() == QPrinter::Color ? 1 : 0;
    einstellungen.aufloesungX = drucker.resolution();
    einstellungen.aufloesungY = drucker.resolution();
    einstellungen.layout = drucker.pageLayout();
}

}  // namespace

std::string PdfOrdner(const DruckerEinstellungen_klasse& einstellungen)
{
    std::string ordner = platform::PathFromQt(einstellungen.pdfVerzeichnis.trimmed());
    if (ordner.empty())
        ordner = System_klasse::DokumenteVerzeichnis().c_str();
    if (!ordner.empty() && ordner.back() != '/')
        ordner += '/';
    return ordner;
}

bool StandardDruckerEinstellungen(DruckerEinstellungen_klasse& einstellungen)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (!info.isNull()) {
        VomDrucker(info, einstellungen);
        return true;
    }
    DruckerEinstellungen_klasse pdf;
    pdf.pdfVerzeichnis = einstellungen.pdfVerzeichnis;
    pdf.kopien = einstellungen.kopien;
    einstellungen = pdf;
    return false;
}

bool DruckerEinstellungenNachNamen(const QString& name, DruckerEinstellungen_klasse& einstellungen)
{
    if (name.isEmpty())
        return false;
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull() || info.printerName() != name)
        return false;
    VomDrucker(info, einstellungen);
    return true;
}
