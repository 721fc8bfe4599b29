#include "displays/printing/PagePrinter.h"

#include <QPoint>
#include <QSize>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "displays/base/DisplayWindow.h"
#include "displays/base/ProgramPalette.h"
#include "drawing/Surface.h"
#include "drawing/print/PrintScriptFile.h"
#include "drawing/print/PrinterObject.h"
#include "ui/MessageDialog.h"

namespace {

// "The print file was not found ..."
constexpr int kTextSkriptFehlt = 608;

// A missing size in a script line: reported with what the serious-error report names (source,
// line, function, code), but as a warning: a layout slip in a text file never ends the program.
void GroesseFehlt(int code, const SeitenDruckArt& art, int zeile)
{
    const std::string text = "FILE: " + std::string(art.quelle) + "\nLINE: " + std::to_string(zeile) +
                             "\nMESSAGE: PrintEineSeite\nCODE: " + std::to_string(code);
    MessageDialog_class::Warning(0, text, 0, "", 0, 0);
}

struct Zeile {
    PrintSkriptFile_klasse& skript;
    bool hat(const char* key, String_class* wert = nullptr) const
    {
        String_class k(key), w;
        const bool da = skript.WertSuchen(k, w);
        if (wert)
            *wert = w;
        return da;
    }
    int zahl(const char* key) const
    {
        String_class w;
        hat(key, &w);
        return PrintSkriptFile_klasse::Zahl(w);
    }
};

class Lauf {
public:
    Lauf(Printer_klasse& drucker, SeitenDruckArt& art)
        : drucker_(drucker), art_(art), flaeche_(drucker, ProgrammPalette(), 4), schrift_("Arial")
    {
    }

    void Ausfuehren(PrintSkriptFile_klasse& skript)
    {
        drucker_.SeiteAnlegen(nullptr);
        const bool felder = art_.art == SeitenDruckArt::kRechtsLinks || art_.art == SeitenDruckArt::kSerie;
        PrintSkriptFile_klasse ersatz;
        for (int32_t exam : art_.examen) {
            PrintSkriptFile_klasse* aktuell = &skript;
            ++feld_;
            if (felder && feld_ % felderProSeite_ == 0 && feld_ != 0)
                Vorschub();
            int start = 0;
            if (art_.art == SeitenDruckArt::kSerie)
                start = SerienAnfang(skript, ersatz, exam, aktuell);
            for (int gelesen = aktuell->ZeileLesen(nullptr, start); gelesen == 0;
                 gelesen = aktuell->ZeileLesen(nullptr, -1)) {
                if (aktuell->DateiEnde())
                    continue;
                ZeileAusfuehren(Zeile{*aktuell}, felder, exam);
            }
        }
        drucker_.Seitenvorschub();
        ersatz.Schliessen();
    }

private:
    void Vorschub()
    {
        drucker_.Seitenvorschub();
        drucker_.SeiteAnlegen(nullptr);
    }

    // Series: the fields per page come from the script's FIELDSPERPAGE: line, rendering starts
    // after it; a script without one is rendered whole, or replaced for a screening exam.
    int SerienAnfang(PrintSkriptFile_klasse& skript, PrintSkriptFile_klasse& ersatz, int32_t exam,
                     PrintSkriptFile_klasse*& aktuell)
    {
        for (int gelesen = skript.ZeileLesen(nullptr, 0); gelesen == 0;
             gelesen = skript.ZeileLesen(nullptr, -1)) {
            Zeile z{skript};
            if (z.hat("FIELDSPERPAGE:")) {
                felderProSeite_ = std::max(1, z.zahl("FIELDSPERPAGE:"));
                return skript.ZeilenNummer();
            }
        }
        if (felderProSeite_ == 1 && art_.ersatzSkript) {
            const String_class pfad = art_.ersatzSkript(exam);
            if (!pfad.empty()) {
                ersatz.Schliessen();
                ersatz.NameSetzen(pfad);
                if (ersatz.Existiert() && ersatz.Oeffnen() == 0)
                    aktuell = &ersatz;
            }
        }
        return 0;
    }

    void ZeileAusfuehren(const Zeile& z, bool felder, int32_t exam)
    {
        if (felder) {
            if (z.hat("FIELDSPERPAGE:")) {
                felderProSeite_ = std::max(1, z.zahl("FIELDSPERPAGE:"));
                return;
            }
            if (z.hat("SHIFTX:")) {
                verschiebungX_ = z.zahl("SHIFTX:");
                return;
            }
            if (z.hat("SHIFTY:")) {
                verschiebungY_ = z.zahl("SHIFTY:");
                return;
            }
            if (z.hat("FORMFEED")) {
                Vorschub();
                return;
            }
            if (z.hat("ONCEPERPAGE") && feld_ % felderProSeite_ != 0)
                return;
        } else if (z.hat("FORMFEED")) {
            Vorschub();
        }
        if (z.hat("BMP:"))
            Objekt(z, felder, exam);
        else if (z.hat("TXT:"))
            Text(z);
    }

    QPoint FeldVersatz(bool felder) const
    {
        if (!felder)
            return {};
        const int f = feld_ % felderProSeite_;
        QPoint p(f * verschiebungX_, f * verschiebungY_);
        drucker_.TausendstelInPixelPunkt(p);
        return p;
    }

    void Objekt(const Zeile& z, bool felder, int32_t exam)
    {
        String_class name;
        z.hat("BMP:", &name);
        int typ = 0;
        PrintSkriptFile_klasse::ObjektTypErmitteln(name, typ);
        QPoint lage(z.zahl("X:"), z.zahl("Y:"));
        drucker_.TausendstelInPixelPunkt(lage);
        QSize groesse(z.zahl("DX:"), z.zahl("DY:"));
        drucker_.TausendstelInPixelGroesse(groesse);
        const bool hatDx = z.hat("DX:"), hatDy = z.hat("DY:");
        // A ratio of 0 or below is no ratio.
        const double prop = z.zahl("PROP:") / 1000.0;
        const bool hatProp = z.hat("PROP:") && prop > 0.0;
        int dx = groesse.width(), dy = groesse.height();
        if (!hatDy) {
            if (hatProp && hatDx)
                dy = static_cast<int>(dx / prop);
            else
                GroesseFehlt(1, art_, art_.zeileOhneHoehe);
        }
        if (!hatDx) {
            if (hatProp && hatDy)
                dx = static_cast<int>(dy * prop);
            else
                GroesseFehlt(2, art_, art_.zeileOhneBreite);
        }
        const QSize seite = drucker_.SeitenGroesse();
        dx = std::clamp(dx, 0, std::max(seite.width(), 0));
        dy = std::clamp(dy, 0, std::max(seite.height(), 0));
        int x = lage.x(), y = lage.y();
        switch (z.hat("ALIGN:") ? z.zahl("ALIGN:") : 1) {
            case 0:
                x -= dx / 2;
                y -= dy / 2;
                break;
            case 2:
                x -= dx;
                break;
            case 3:
                y -= dy;
                break;
            case 4:
                x -= dx;
                y -= dy;
                break;
            default:
                break;
        }
        const QPoint versatz = FeldVersatz(felder);
        x += versatz.x();
        y += versatz.y();
        if (dx <= 0 || dy <= 0)
            return;

        VirtuelleFlaeche_klasse& f = flaeche_;
        f.fillColor = 0xFFFFFF;
        if (art_.art == SeitenDruckArt::kEinzel)
            f.AusgabeMedium = 2;
        f.GroesseAnpassen(QSize(dx, dy));
        DisplayFenster_klasse& fenster = *art_.fenster;
        if (typ != 0) {
            if (art_.art == SeitenDruckArt::kSerie)
                fenster.KopfMitAuge = typ == 35 && felderProSeite_ > 1 && fenster.DruckBeideAugen ? 0 : 1;
            art_.berechnen(f, typ, exam, feld_);
            f.MassStabAktuell = Massstab(f);
            String_class sz;
            if (art_.art == SeitenDruckArt::kTrend && z.hat("SZ:", &sz))
                f.Bild().TextAusgabe()->Schrifthoehe = static_cast<float>(std::atof(sz.c_str()));
        }
        f.AusgabeMedium = 2;
        f.UeberschriftZeigen = z.hat("NOINFO") ? 0 : 1;
        f.AugeZeigen = z.hat("NOEYE") ? 0 : 1;
        f.ZuverlaessigkeitZeigen = z.hat("NOQUALINDEX") ? 0 : 1;
        f.NeuZeichnenFlag = 1;
        f.Zeichnen();
        if (z.hat("FRAME")) {
            Pen_class stift(kPenSolid, 1, 0x000000);
            f.pen = &stift;
            f.brush = nullptr;
            const QPoint punkte[5] = {{0, 0}, {dx - 1, 0}, {dx - 1, dy - 1}, {0, dy - 1}, {0, 0}};
            f.Polylinie(5, punkte);
            f.pen = nullptr;
        }
        if (drucker_.AktuelleSeite())
            drucker_.FlaecheAusgeben(x, y, &f);
    }

    int16_t Massstab(VirtuelleFlaeche_klasse& f) const
    {
        DisplayFenster_klasse& fenster = *art_.fenster;
        int r = 0;
        switch (art_.art) {
            case SeitenDruckArt::kEinzel:
                r = f.Bild().RadiusMax(0);
                break;
            case SeitenDruckArt::kRechtsLinks:
                r = fenster.RadiusMaxInAllenFlaechen(0);
                if (r <= 0)
                    r = f.Bild().RadiusMax(0);
                break;
            case SeitenDruckArt::kSerie:
                if (felderProSeite_ > 1)
                    r = fenster.RadiusMaxInAllenFlaechen(1);
                if (r <= 0)
                    r = f.Bild().RadiusMax(0);
                break;
            case SeitenDruckArt::kTrend:
                r = fenster.RadiusMaxInAllenFlaechen(0);
                if (r <= 0)
                    r = f.Bild().RadiusMax(1);
                break;
        }
        if (fenster.Druck30Grad)
            r = 30;
        if (art_.art == SeitenDruckArt::kSerie && r <= 0)
            r = 90;
        return static_cast<int16_t>(r);
    }

    void Text(const Zeile& z)
    {
        String_class text, gesicht, sz;
        z.hat("TXT:", &text);
        QPoint lage(z.zahl("X:"), z.zahl("Y:"));
        drucker_.TausendstelInPixelPunkt(lage);
        z.hat("FONT:", &gesicht);
        if (!gesicht.TrimIsEmpty())
            schrift_.SetFaceName(gesicht);
        else if (art_.art == SeitenDruckArt::kEinzel)
            schrift_.SetFaceName("Arial");
        if (z.hat("SZ:", &sz)) {
            const std::string s = sz.c_str();
            const auto komma = s.find(',');
            const int w = PrintSkriptFile_klasse::Zahl(String_class(s.substr(0, komma)));
            const int h = komma == std::string::npos
                              ? 0
                              : PrintSkriptFile_klasse::Zahl(String_class(s.substr(komma + 1)));
            if (w > 0 || h > 0) {
                QSize groesse(std::clamp(w, 0, 1000), std::clamp(h, 0, 1000));
                drucker_.PunkteInGeraeteEinheiten(groesse);
                schrift_.SetSize(groesse);
            }
        }
        if (drucker_.AktuelleSeite())
            drucker_.TextAusgeben(lage, text, &schrift_);
    }

    Printer_klasse& drucker_;
    SeitenDruckArt& art_;
    VirtuelleFlaeche_klasse flaeche_;
    Font_class schrift_;
    int felderProSeite_ = 1;
    int verschiebungX_ = 0;
    int verschiebungY_ = 0;
    int feld_ = -1;
};

}  // namespace

void SkriptDrucken(const String_class& pfad, SeitenDruckArt& art)
{
    if (!AktuellerDrucker)
        return;
    Printer_klasse& drucker = *AktuellerDrucker;
    PrintSkriptFile_klasse skript;
    skript.NameSetzen(pfad);
    if (!skript.Existiert() || skript.Oeffnen() != 0) {
        MessageDialog_class::Warning(kTextSkriptFehlt, "\n\n(PrintFile)  " + std::string(pfad.c_str()), 0, "",
                                     0, 0);
        return;
    }
    Lauf lauf(drucker, art);
    lauf.Ausfuehren(skript);
    skript.Schliessen();
}
