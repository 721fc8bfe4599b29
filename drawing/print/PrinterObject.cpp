#include "drawing/print/PrinterObject.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "drawing/print/PrintPage.h"
#include "platform/GuiThread.h"
#include "platform/QtPath.h"
#include "ui/FormTexts.h"
#include "ui/MessageDialog.h"

Printer_klasse* AktuellerDrucker = nullptr;

namespace {

constexpr int kKeinBerichtText = 573;    // text id
constexpr int kStatusTitelText = 570;    // text id
constexpr int kStatusVorlageText = 574;  // text id
constexpr int kSchwarzWeissText = 575;   // text id
constexpr int kFarbeText = 576;          // text id
constexpr int kDruckfehlerText = 55014;  // text id
constexpr int kDateiGeschriebenText = 33151;

// Half away from zero; values beyond the int range stop at its limits.
int Runden(double wert)
{
    const double gerundet = wert > 0 ? wert + 0.5 : wert - 0.5;
    return static_cast<int>(
        std::clamp(gerundet, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

}  // namespace

Printer_klasse::Printer_klasse() : Printer_class(&druckDialog), statusBox_(nullptr, 1) {}

Printer_klasse::~Printer_klasse()
{
    AllesVerwerfen();
}

bool Printer_klasse::Einrichten(bool automatisch)
{
    for (;;) {
        if (!DruckerAuswaehlen(automatisch))
            return false;
        bool bericht = false;
        for (int id = 2001; id <= 2006; ++id)
            bericht = bericht || druckDialog.OptionsZustand(id) != 0;
        if (bericht)
            break;
        MessageDialog_class::Information(kKeinBerichtText, "", 0, "", 0, 0);
    }
    seitenbereich_ = SeitenGroesse();
    StreckenAufSeite() = 1;
    if (seitenbereich_.height() < seitenbereich_.width()) {
        seitenbereich_.setWidth(static_cast<int>(seitenbereich_.height() * 0.7071));
        StreckenAufSeite() = 0;
    }
    return true;
}

QSize Printer_klasse::Bereich() const
{
    if (seitenbereich_.width() > 0 && seitenbereich_.height() > 0)
        return seitenbereich_;
    return SeitenGroesse();
}

void Printer_klasse::TausendstelInPixelPunkt(QPoint& punkt) const
{
    const QSize b = Bereich();
    punkt = QPoint(Runden(punkt.x() / 1000.0 * b.width()), Runden(punkt.y() / 1000.0 * b.height()));
}

void Printer_klasse::TausendstelInPixelGroesse(QSize& groesse) const
{
    const QSize b = Bereich();
    groesse =
        QSize(Runden(groesse.width() / 1000.0 * b.width()), Runden(groesse.height() / 1000.0 * b.height()));
}

void Printer_klasse::PunkteInGeraeteEinheiten(QSize& groesse) const
{
    const DruckerEinstellungen_klasse e = Einstellungen();
    if (e.aufloesungY <= 75)
        return;
    groesse = QSize(static_cast<int>(int64_t{groesse.width()} * e.aufloesungX / 72),
                    static_cast<int>(int64_t{groesse.height()} * e.aufloesungY / 72));
}

String_class Printer_klasse::StatusText() const
{
    const DruckerEinstellungen_klasse e = Einstellungen();
    String_class titel, vorlage, farbe;
    titel.LoadText(kStatusTitelText);
    vorlage.LoadText(kStatusVorlageText);
    String_class port = String_class(TextOfWindow(e.port));
    port.KeepLettersDigits();
    const bool mitFarbe = e.farbe != 0 && !const_cast<PrintDialog_klasse&>(druckDialog).Monochrom();
    farbe.LoadText(mitFarbe ? kFarbeText : kSchwarzWeissText);
    String_class geraet =
        e.druckerName.isEmpty() ? String_class("PDF") : String_class(TextOfWindow(e.druckerName));
    vorlage.Replace("%1", geraet, 1, 1);
    vorlage.Replace("%2", port, 1, 1);
    vorlage.Replace("%3", farbe, 1, 1);
    return titel + vorlage;
}

void Printer_klasse::DruckfehlerMelden(int meldung)
{
    const int id = meldung >= 55015 && meldung <= 55017 ? meldung : kDruckfehlerText;
    std::weak_ptr<bool> lebt = lebt_;
    auto melden = [this, lebt, id] {
        if (!lebt.expired())
            statusBox_.Hide(0);
        MessageDialog_class::Warning(id, "", 0, "", 0, 0);
    };
    if (platform::IsGuiThread())
        melden();
    else
        platform::PostToGuiThread(melden);
}

void Printer_klasse::DruckStatusAnzeigen()
{
    statusBox_.SetText(StatusText());
    statusBox_.PositionOverWindow(nullptr);
    statusBox_.Show(0);
}

void Printer_klasse::DokumentBeendet()
{
    if (platform::IsGuiThread())
        statusBox_.Hide(0);
    else
        platform::PostToGuiThread([this, lebt = std::weak_ptr<bool>(lebt_)] {
            if (!lebt.expired())
                statusBox_.Hide(0);
        });
}

void Printer_klasse::DateiGeschrieben(const std::string& pfad)
{
    const std::string text = "\n\n" + TextOfWindow(platform::QtPath(pfad));
    auto melden = [text] { MessageDialog_class::InformationStanding(kDateiGeschriebenText, text); };
    if (platform::IsGuiThread())
        melden();
    else
        platform::PostToGuiThread(melden);
}

VirtualDeviceView_class* Printer_klasse::SeiteErzeugen(int /*seitenNummer*/)
{
    return new PrintPage_class(SeitenGroesse());
}

void Printer_klasse::SeiteFreigeben(VirtualDeviceView_class* seite)
{
    delete seite;
}
