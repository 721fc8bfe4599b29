/*
 * Runs a print script line by line and turns each line into output on the printer's current page.
 * SkriptDrucken opens the script and hands it to a Lauf, which reads it once per exam in
 * art.examen and passes each line to ZeileAusfuehren. From there objects go through Objekt, which
 * sizes the shared surface, has the window's callback compute it, draws it and outputs it, while
 * texts go straight to the printer. The field number, fields per page, shifts and text font live
 * in the Lauf and carry over from line to line and exam to exam, so the order of script lines
 * matters.
 */
#include "displays/printing/PagePrinter.h"

#include <QFontMetrics>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "displays/base/DisplayWindow.h"
#include "displays/base/ProgramPalette.h"
#include "drawing/Surface.h"
#include "drawing/print/PrintScriptFile.h"
#include "drawing/print/PrinterObject.h"
#include "ui/FormTexts.h"
#include "ui/MessageDialog.h"

namespace {

// "The print file was not found ..."
constexpr int kTextSkriptFehlt = 608;

// The objects whose texts go on the page as text: the global indices, the index trend and the
// probability legend.
constexpr int kIndizes = 28;
constexpr int kIndexTrend = 29;
constexpr int kLegende = 38;
// The letter size (the em) of those lines in points, legible on paper.
constexpr int kSeitenPunkte = 8;

// A missing size in a script line: reported as a warning naming the script, its line and the
// window printing it, so that the slip can be found in the text file; a layout slip never ends
// the program.
void GroesseFehlt(int code, const SeitenDruckArt& art, PrintSkriptFile_klasse& skript)
{
    // Code 1 means DY: could not be determined, code 2 the same for DX:; a line with neither size
    // is reported twice, once with each code.
    const std::string text = "FILE: " + std::string(skript.DateiName().c_str()) +
                             "\nLINE: " + std::to_string(skript.ZeilenNummer()) +
                             "\nMESSAGE: PrintEineSeite (" + std::string(art.quelle) +
                             ")\nCODE: " + std::to_string(code);
    MessageDialog_class::Warning(0, text, 0, "", 0, 0);
}

// Key lookup on the line its script has just read. It holds only a reference to the script, so it
// must be used before the next ZeileLesen.
struct Zeile {
    PrintSkriptFile_klasse& skript;
    // Tells whether the key is on the line and, if wert is given, hands over the value in the same
    // search. Keys without a value, such as FRAME or NOINFO, are asked for by the result alone.
    bool hat(const char* key, String_class* wert = nullptr) const
    {
        String_class k(key), w;
        const bool da = skript.WertSuchen(k, w);
        if (wert)
            *wert = w;
        return da;
    }
    // The result does not show whether the key was there, so callers for whom a missing key
    // differs from a number ask hat() first, as Objekt does for DX:, DY:, PROP: and ALIGN:.
    int zahl(const char* key) const
    {
        String_class w;
        hat(key, &w);
        return PrintSkriptFile_klasse::Zahl(w);
    }
    // A position, size or shift: thousandths of the page, kept within a few page sizes, so that
    // the arithmetic in device pixels after it has room at any resolution.
    int lage(const char* key) const { return std::clamp(zahl(key), -kGrenze, kGrenze); }
    // In thousandths, so 8000 is eight page sizes to either side.
    static constexpr int kGrenze = 8000;
};

// A pixel figure computed in double, kept within a few page sizes before it becomes an int.
int Pixel(double wert, const QSize& seite)
{
    // The limit is eight times the longer page side: a page of 2480 x 3508 pixels gives ±28064.
    // The 1 keeps the limit above zero for a page without size, and a value that is not finite
    // becomes 0 because casting it to int would be undefined.
    const double grenze = 8.0 * std::max({seite.width(), seite.height(), 1});
    if (!std::isfinite(wert))
        return 0;
    return static_cast<int>(std::clamp(wert, -grenze, grenze));
}

// A text line's value: "@" and a text id stands for the language text of that id (the reports'
// footers speak the program's language); any other value, or an id without a text, as written.
String_class SeitenText(const String_class& wert)
{
    const std::string w = String_class(wert).Trim().c_str();
    // At most seven characters leave six digits, so std::stoi below cannot overflow; requiring
    // digits only also keeps it from throwing. "@608" is looked up, while a lone "@" or "@12a"
    // prints as written.
    if (w.size() < 2 || w.size() > 7 || w[0] != '@' ||
        w.find_first_not_of("0123456789", 1) != std::string::npos)
        return wert;
    String_class text;
    text.LoadText(std::stoi(w.substr(1)));
    return text.empty() ? wert : text;
}

// The state of one run. SkriptDrucken builds a new one for each script, so fields per page, shifts
// and fonts start from their defaults every time.
class Lauf {
public:
    Lauf(Printer_klasse& drucker, SeitenDruckArt& art)
        : drucker_(drucker), art_(art), flaeche_(drucker, ProgrammPalette(), 4), schrift_("Arial")
    {
    }

    void Ausfuehren(PrintSkriptFile_klasse& skript)
    {
        // A page must be open before the first line outputs anything; the feed after the loop
        // closes the last one.
        drucker_.SeiteAnlegen(nullptr);
        const bool felder = art_.art == SeitenDruckArt::kRechtsLinks || art_.art == SeitenDruckArt::kSerie;
        // One replacement script object serves the whole run: SerienAnfang closes and renames it
        // for each exam that needs one, and it is closed once after the last page.
        PrintSkriptFile_klasse ersatz;
        for (int32_t exam : art_.examen) {
            PrintSkriptFile_klasse* aktuell = &skript;
            ++feld_;
            // Feeds before the first field of each further page: with 4 fields per page that is
            // before fields 4 and 8, not before field 0, whose page is already open. The count
            // used here is the one left by the previous exam's pass.
            if (felder && feld_ % felderProSeite_ == 0 && feld_ != 0)
                Vorschub();
            int start = 0;
            if (art_.art == SeitenDruckArt::kSerie)
                start = SerienAnfang(skript, ersatz, exam, aktuell);
            for (int gelesen = aktuell->ZeileLesen(nullptr, start); gelesen == 0;
                 gelesen = aktuell->ZeileLesen(nullptr, -1)) {
                // A read can succeed and still leave the script at its end; such a line is not
                // executed, and the loop stops once a read returns something other than 0.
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
        // Reached when no line has FIELDSPERPAGE:. If the callback gives no path, or the
        // replacement does not exist or open, aktuell keeps pointing at the given script, and the
        // 0 returned below renders whichever was chosen from its beginning.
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
        // With fields, a setting or FORMFEED uses up its line, and anything else on that line is
        // ignored. Without fields the settings are not looked at, and a FORMFEED line can still
        // place an object or text on the new page.
        if (felder) {
            if (z.hat("FIELDSPERPAGE:")) {
                // Both places that set the count keep it at 1 or more, because it is the divisor
                // of every field calculation.
                felderProSeite_ = std::max(1, z.zahl("FIELDSPERPAGE:"));
                return;
            }
            if (z.hat("SHIFTX:")) {
                verschiebungX_ = z.lage("SHIFTX:");
                return;
            }
            if (z.hat("SHIFTY:")) {
                verschiebungY_ = z.lage("SHIFTY:");
                return;
            }
            if (z.hat("FORMFEED")) {
                Vorschub();
                return;
            }
            // Lets the line through only for the first field of a page: with 4 fields per page,
            // for fields 0, 4, 8 and so on.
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
        // The shift of the field on its page, in thousandths (kept within a few page sizes).
        const double f = feld_ % felderProSeite_;
        // The product needs its own limit: each shift may be up to 8000, and multiplied by the
        // field index it can go far beyond that. With 4 fields per page and SHIFTX: 250, field 6
        // has index 2 and moves by 500, half a page width.
        const auto tausendstel = [](double wert) {
            return static_cast<int>(std::clamp(wert, double{-Zeile::kGrenze}, double{Zeile::kGrenze}));
        };
        QPoint p(tausendstel(f * verschiebungX_), tausendstel(f * verschiebungY_));
        drucker_.TausendstelInPixelPunkt(p);
        return p;
    }

    void Objekt(const Zeile& z, bool felder, int32_t exam)
    {
        String_class name;
        z.hat("BMP:", &name);
        int typ = 0;
        PrintSkriptFile_klasse::ObjektTypErmitteln(name, typ);
        QPoint lage(z.lage("X:"), z.lage("Y:"));
        drucker_.TausendstelInPixelPunkt(lage);
        QSize groesse(z.lage("DX:"), z.lage("DY:"));
        drucker_.TausendstelInPixelGroesse(groesse);
        const bool hatDx = z.hat("DX:"), hatDy = z.hat("DY:");
        // A ratio of 0 or below is no ratio.
        const double prop = z.zahl("PROP:") / 1000.0;
        const bool hatProp = z.hat("PROP:") && prop > 0.0;
        const QSize seite = drucker_.SeitenGroesse();
        double b = groesse.width(), h = groesse.height();
        // PROP: is width over height in thousandths and is used only for the side that is missing.
        // A width of 400 pixels with PROP: 1500 gives 400 / 1.5 = 266.7, cut to 266 below; with
        // both sides given it has no effect.
        if (!hatDy) {
            if (hatProp && hatDx)
                h = b / prop;
            else
                GroesseFehlt(1, art_, z.skript);
        }
        if (!hatDx) {
            if (hatProp && hatDy)
                b = h * prop;
            else
                GroesseFehlt(2, art_, z.skript);
        }
        // The size is cut to the page before the alignment, so an object too large for the page is
        // aligned by the size it is really drawn with.
        const int breite =
            static_cast<int>(std::clamp(b, 0.0, static_cast<double>(std::max(seite.width(), 0))));
        const int hoehe =
            static_cast<int>(std::clamp(h, 0.0, static_cast<double>(std::max(seite.height(), 0))));
        double px = lage.x(), py = lage.y();
        // ALIGN: says which point of the object X: and Y: name: 0 the centre, 1 or anything else
        // the top left, 2 the top right, 3 the bottom left, 4 the bottom right. With ALIGN: 4, an
        // X: of 1000 pixels and a width of 300, the left edge lies at 700.
        switch (z.hat("ALIGN:") ? z.zahl("ALIGN:") : 1) {
            case 0:
                px -= breite / 2;
                py -= hoehe / 2;
                break;
            case 2:
                px -= breite;
                break;
            case 3:
                py -= hoehe;
                break;
            case 4:
                px -= breite;
                py -= hoehe;
                break;
            default:
                break;
        }
        const QPoint versatz = FeldVersatz(felder);
        const int x = Pixel(px + versatz.x(), seite), y = Pixel(py + versatz.y(), seite);
        // Leaves before the surface is resized, so an object without size costs no computing
        // either.
        if (breite <= 0 || hoehe <= 0)
            return;
        const int dx = breite, dy = hoehe;

        if (typ == kLegende) {
            Legende(x, y, dx);
            return;
        }
        VirtuelleFlaeche_klasse& f = flaeche_;
        String_class indexZeilen;
        f.fillColor = 0xFFFFFF;
        f.AusgabeMedium = 2;
        f.GroesseAnpassen(QSize(dx, dy));
        // art_.fenster must be set for every object drawn from here on, and art_.berechnen for
        // every type other than 0; neither is tested.
        DisplayFenster_klasse& fenster = *art_.fenster;
        if (typ != 0) {
            // Written for every series object, so the 0 set for one object does not stay in the
            // window for the next.
            if (art_.art == SeitenDruckArt::kSerie)
                fenster.KopfMitAuge = typ == 35 && felderProSeite_ > 1 && fenster.DruckBeideAugen ? 0 : 1;
            art_.berechnen(f, typ, exam, feld_);
            if (typ == kIndizes || typ == kIndexTrend) {
                // The numbers read first go on the page as text; the surface keeps its caption.
                indexZeilen = f.Bild().TextAusgabe()->Text;
                f.Bild().TextAusgabe()->Text.clear();
            }
            // Has to follow the callback, because Massstab may read the radius from the picture
            // just computed.
            f.MassStabAktuell = Massstab(f);
            String_class sz;
            // Only trend objects take a letter size from SZ:. It is read as a float here, so 7.5
            // keeps its fraction, unlike the whole numbers Text() reads.
            if (art_.art == SeitenDruckArt::kTrend && z.hat("SZ:", &sz))
                f.Bild().TextAusgabe()->Schrifthoehe = static_cast<float>(std::atof(sz.c_str()));
        }
        f.AusgabeMedium = 2;
        // All three flags are set again for each object because the surface is shared; otherwise a
        // NOINFO on one line would also hide the caption of the objects after it.
        f.UeberschriftZeigen = z.hat("NOINFO") ? 0 : 1;
        f.AugeZeigen = z.hat("NOEYE") ? 0 : 1;
        f.ZuverlaessigkeitZeigen = z.hat("NOQUALINDEX") ? 0 : 1;
        f.NeuZeichnenFlag = 1;
        f.Zeichnen();
        if (z.hat("FRAME")) {
            // The pen lives only in this block while the surface outlives it, so f.pen is cleared
            // before the block ends. Five points close the rectangle, and the -1 keeps its right
            // and bottom edges on the surface.
            Pen_class stift(kPenSolid, 1, 0x000000);
            f.pen = &stift;
            f.brush = nullptr;
            const QPoint punkte[5] = {{0, 0}, {dx - 1, 0}, {dx - 1, dy - 1}, {0, dy - 1}, {0, 0}};
            f.Polylinie(5, punkte);
            f.pen = nullptr;
        }
        if (drucker_.AktuelleSeite())
            drucker_.FlaecheAusgeben(x, y, &f);
        // Printed after the surface so that the text lies over it, indented by a fiftieth of the
        // object's width.
        if (!indexZeilen.empty())
            Spalten(x + dx / 50, y, indexZeilen);
    }

    // The font of the page's own texts: Arial with letters of kSeitenPunkte points (rounded up to
    // whole device pixels; a negative height sizes the em, not the cell).
    Font_class& SeitenSchrift()
    {
        const int dpi = drucker_.Einstellungen().aufloesungY;
        // At 300 dpi this gives 8 * 300 / 72 = 33.3, so 34 pixels. At 75 dpi or less the em stays
        // at 8 pixels.
        const int em = dpi > 75 ? static_cast<int>(std::ceil(kSeitenPunkte * dpi / 72.0)) : kSeitenPunkte;
        seitenSchrift_.SetFaceName("Arial");
        seitenSchrift_.SetSize(QSize(0, -std::max(1, em)));
        return seitenSchrift_;
    }

    // Lines of tab-separated fields as text at the page's text size, each field in its column
    // (the widest field of the column and a blank before the next), top-left at (x, y).
    void Spalten(int x, int y, const String_class& text)
    {
        Font_class& schrift = SeitenSchrift();
        const QFontMetrics masse(schrift.QtFont());
        std::vector<std::vector<String_class>> zeilen;
        std::vector<int> breiten;
        // The first pass measures every field before anything is printed, since a column's width
        // depends on all lines. Lines may differ in their number of fields; breiten grows to the
        // longest.
        for (const std::string& zeile : Teile(text.c_str(), '\n')) {
            zeilen.emplace_back();
            for (std::string feld : Teile(zeile, '\t')) {
                const String_class f = String_class(feld).Trim();
                const std::size_t spalte = zeilen.back().size();
                if (breiten.size() <= spalte)
                    breiten.push_back(0);
                breiten[spalte] = std::max(breiten[spalte], masse.horizontalAdvance(WindowText(f)));
                zeilen.back().push_back(f);
            }
        }
        const int abstand = masse.horizontalAdvance(QLatin1Char(' '));
        for (const auto& zeile : zeilen) {
            int spaltenX = x;
            for (std::size_t i = 0; i < zeile.size(); ++i) {
                if (!zeile[i].empty() && drucker_.AktuelleSeite())
                    drucker_.TextAusgeben(QPoint(spaltenX, y), zeile[i], &schrift);
                // Empty fields print nothing but still advance, so later columns stay aligned.
                // With column widths 40 and 25, a blank of 5 and x = 100, the columns start at
                // 100, 145 and 175.
                spaltenX += breiten[i] + abstand;
            }
            y += masse.height();
        }
    }

    // Splits at each separator and keeps empty parts, so "a", tab, tab, "b" gives three fields.
    // The result always has at least one part, and a trailing separator adds an empty one.
    static std::vector<std::string> Teile(const std::string& text, char trenner)
    {
        std::vector<std::string> teile;
        std::size_t anfang = 0;
        for (;;) {
            const std::size_t ende = text.find(trenner, anfang);
            teile.push_back(
                text.substr(anfang, ende == std::string::npos ? std::string::npos : ende - anfang));
            if (ende == std::string::npos)
                return teile;
            anfang = ende + 1;
        }
    }

    // The probability legend: each symbol of the printer's set beside its level as text at the
    // page's text size, from P < 5 % at the top down to P < 0.5 %.
    void Legende(int x, int y, int breite)
    {
        static const char* const kStufen[4] = {"P < 0.5 %", "P < 1 %", "P < 2 %", "P < 5 %"};
        Font_class& schrift = SeitenSchrift();
        const QFontMetrics masse(schrift.QtFont());
        const int zeile = masse.height() * 5 / 4;
        // A surface of its own, so the size and content of flaeche_ stay untouched. Its resources
        // must be initialised before LegendenSymbole is read and released only after the last
        // symbol.
        VirtuelleFlaeche_klasse symbol(drucker_, ProgrammPalette(), 4);
        symbol.AusgabeMedium = 2;
        symbol.ResourcenInitialisieren();
        for (int r = 0; r < 4; ++r) {
            // The symbols are stored from the lowest level up but printed from the top down, so
            // row 0 shows symbol 3, "P < 5 %".
            const int k = 3 - r;
            const QImage& bild = symbol.LegendenSymbole[k].Image();
            int seite = masse.height();
            if (!bild.isNull() && bild.height() > 0) {
                // Whole-number enlargement only, at least 1: a 16 pixel symbol beside 40 pixel
                // text is doubled to 32 and then centred with an offset of 4. Without a usable
                // image the row still gets its text.
                const int zoom = std::max(1, masse.height() / bild.height());
                seite = bild.height() * zoom;
                symbol.GroesseAnpassen(QSize(bild.width() * zoom, seite));
                {
                    VirtualDevice_class::Block block(symbol);
                    symbol.HintergrundFuellen();
                    symbol.BitmapZeichnen(QPoint(0, 0), symbol.LegendenSymbole[k], static_cast<float>(zoom));
                }
                if (drucker_.AktuelleSeite())
                    drucker_.FlaecheAusgeben(x, y + r * zeile + (masse.height() - seite) / 2, &symbol);
            }
            const int textX = x + std::min(seite + masse.horizontalAdvance(QLatin1Char(' ')) * 2, breite);
            if (drucker_.AktuelleSeite())
                drucker_.TextAusgeben(QPoint(textX, y + r * zeile), kStufen[k], &schrift);
        }
        symbol.ResourcenFreigeben();
    }

    // Chooses the radius for the object's scale: a figure from the window or from this picture by
    // kind, with the picture as fallback when the window gives 0 or less. Druck30Grad overrides
    // any of them, and a series left without a radius uses 90.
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

    // Face and size stay in schrift_ for the following lines: a line without SZ: prints in the
    // last size set, and one without FONT: in the last face, except in kEinzel, which returns to
    // Arial. The field shift is not applied to texts, so each field prints them at the same place.
    void Text(const Zeile& z)
    {
        String_class text, gesicht, sz;
        z.hat("TXT:", &text);
        text = SeitenText(text);
        QPoint lage(z.lage("X:"), z.lage("Y:"));
        drucker_.TausendstelInPixelPunkt(lage);
        z.hat("FONT:", &gesicht);
        if (!gesicht.TrimIsEmpty())
            schrift_.SetFaceName(gesicht);
        else if (art_.art == SeitenDruckArt::kEinzel)
            schrift_.SetFaceName("Arial");
        if (z.hat("SZ:", &sz)) {
            const std::string s = sz.c_str();
            // "12,8" gives width 12 and height 8, and "12" alone width 12 and height 0. If neither
            // is above 0 the size in force stays.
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
    // Kept apart from schrift_, so printing indices or the legend does not change the font that
    // TXT: lines carry over.
    Font_class seitenSchrift_;
    int felderProSeite_ = 1;
    int verschiebungX_ = 0;
    int verschiebungY_ = 0;
    // Starts at -1 because Ausfuehren counts up before using it, which makes the first exam field
    // 0.
    int feld_ = -1;
};

}  // namespace

// Works inside a job the caller has opened and does not close that job. If the script cannot be
// opened it returns before a Lauf exists, so not even an empty page is started.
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
