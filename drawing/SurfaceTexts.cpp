// Text objects of the drawing surface: page texts and the caption under a numeric map.
#include <QFontInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cctype>
#include <cmath>

#include "drawing/Surface.h"
#include "drawing/print/PrinterObject.h"

String_class VirtuelleFlaeche_klasse::TextUmbrechen(const std::string& text, int laenge)
{
    if (laenge < 1)
        return String_class();
    std::string ergebnis;
    std::size_t pos = 0;
    auto trimmen = [](std::string s) {
        const auto a = s.find_first_not_of(' ');
        if (a == std::string::npos)
            return std::string();
        const auto b = s.find_last_not_of(' ');
        return s.substr(a, b - a + 1);
    };
    bool erste = true;
    while (pos < text.size()) {
        std::string zeile;
        const std::size_t ende = std::min(text.size(), pos + std::size_t(laenge));
        const std::size_t lf = text.find('\n', pos);
        if (lf != std::string::npos && lf < ende) {
            zeile = text.substr(pos, lf - pos);
            pos = lf + 1;
        } else if (ende == text.size()) {
            zeile = text.substr(pos);
            pos = text.size();
        } else {
            const std::size_t blank = text.rfind(' ', ende - 1);
            if (blank != std::string::npos && blank >= pos && blank > pos) {
                zeile = trimmen(text.substr(pos, blank - pos));
                pos = blank + 1;
                while (pos < text.size() && text[pos] == ' ')
                    ++pos;
            } else {
                zeile = text.substr(pos, ende - pos);
                pos = ende;
            }
        }
        if (!erste)
            ergebnis += '\n';
        ergebnis += zeile;
        erste = false;
    }
    return ergebnis;
}

void VirtuelleFlaeche_klasse::TextObjektZeichnen(int xProzent, int yProzent, int kleinWeglassen)
{
    BildTextAusgabe& block = *bild_.TextAusgabe();
    String_class text = block.Text;
    String_class pruefen = text;
    if (pruefen.TrimIsEmpty())
        return;
    const float groesse = block.Schrifthoehe;
    if (!(groesse > 0.0f && groesse <= 100.0f))
        return;
    const QSize bild = Groesse();
    const int h = static_cast<int>(groesse / 100.0f * float(bild.height()));
    if (kleinWeglassen && h < 9)
        return;
    // Drawn with a copy: the sizes of one drawing (bold up to 20 pixels) must not stay with the
    // block's own font for the next, larger drawing.
    Font_class schrift(block.Schrift);
    std::string gross = text;
    std::transform(gross.begin(), gross.end(), gross.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    const bool rot = gross.find("#RED#") != std::string::npos;
    if (rot) {
        const std::size_t at = text.find("#RED#");
        if (at != std::string::npos)
            text.erase(at, 5);
    }
    xProzent = std::clamp(xProzent, 0, 99);
    yProzent = std::clamp(yProzent, 0, 99);
    const QPoint ort(bild.width() * xProzent / 100, bild.height() * yProzent / 100);
    std::vector<int> tabs;
    int fett = -1;
    auto schriftSetzen = [&](int hoehe) {
        schrift.SetTextAlign(0);
        schrift.SetTextColor(rot ? 0x0000B8 : 0x000000);
        SchriftWaehlen(schrift, hoehe);
        if (fett < 0)
            fett = schrift.Logical().weight > 499 ? 1 : 0;
        else
            schrift.SetBold(fett);
        tabs.clear();
        if (!block.Tabulatoren)
            return;
        const int u = TextAusdehnung("M").width() * 9 / 10;
        for (int i = 0; i < 20; ++i) {
            const int t = block.Tabstopps[i];
            tabs.push_back(block.TabInProzent ? static_cast<int>(std::lround(t / 100.0 * bild.width()))
                                              : t * u);
        }
        // Stops in letter widths are the columns of a table (label, colon, value): a label longer
        // than its column moves that column and the ones after it right for every row, at this
        // size, with a quarter letter width to spare, so colons and values stay one below the other.
        if (!block.TabInProzent)
            tabs = TabsAusrichten(ort.x(), text, tabs.data(), int(tabs.size()), std::max(1, u / 4));
    };
    schriftSetzen(h);
    if (AusgabeMedium == 2) {
        SeitenTextZeichnen(ort, text, h, tabs, schriftSetzen);
        font = nullptr;
        return;
    }
    if (block.Tabulatoren) {
        // Lines too long for the area (long words of a language, a long diagnosis) make the whole
        // block smaller, in the weight of its own size, at most down to three quarters of its
        // height and never below 10 pixels; the tab stops in letter widths shrink with it and are
        // widened anew. When no such size lets every line fit, the block keeps its own size. What
        // does not fit is cut at the right edge with an ellipsis, never drawn into the
        // neighbouring picture.
        auto passt = [&] {
            return TextZeilenEnde(ort.x(), text, tabs.data(), int(tabs.size())) <= bild.width();
        };
        if (!passt()) {
            const int kleinste = std::min(h, std::max(10, (3 * h + 3) / 4));
            bool gefunden = false;
            for (int hoehe = h - 1; hoehe >= kleinste && !gefunden; --hoehe) {
                schriftSetzen(hoehe);
                gefunden = passt();
            }
            if (!gefunden)
                schriftSetzen(h);
        }
        TextZeilenAusgeben(ort, text, tabs.data(), int(tabs.size()), bild.width());
    } else {
        const int wn = std::max(1, TextAusdehnung("n").width());
        const int laenge = ((bild.width() - ort.x()) / wn) * 110 / 100;
        if (laenge >= 2)
            TextZeilenAusgeben(ort, TextUmbrechen(text, laenge), nullptr, 0);
    }
    font = nullptr;
}

int VirtuelleFlaeche_klasse::SeitenAufloesung() const
{
    const Printer_class* drucker = drucker_ ? drucker_ : AktuellerDrucker;
    return std::max(1, drucker ? drucker->Einstellungen().aufloesungY : 100);
}

int VirtuelleFlaeche_klasse::KleinsteSeitenZeile() const
{
    // Lines whose letters (the em) are at least 7 points, in whole device pixels: the line of
    // the faces in use is about 1.15 em, and the em is rounded to whole pixels.
    return std::max(8, static_cast<int>(std::ceil(7.0 * 1.15 * SeitenAufloesung() / 72.0)) + 1);
}

void VirtuelleFlaeche_klasse::TextGezeichnet(const QRect& box, const QString& text, const QFont& schrift)
{
    if (AusgabeMedium != 2)
        return;
    if (textVermerken_)
        SeitenZeilen.push_back({box.topLeft(), text, schrift});
    // A rule drawn with letters is no text to read.
    if (!text.contains(QRegularExpression("[\\p{L}\\p{N}]")))
        return;
    const double punkte = QFontInfo(schrift).pixelSize() * 72.0 / SeitenAufloesung();
    if (punkte < 7.0 - 1e-6)
        ++SeitenTextZuKlein;
}

String_class VirtuelleFlaeche_klasse::ZeilenUmbrechen(int x, const String_class& text, bool inTeilen) const
{
    const int breite = Groesse().width();
    std::string ergebnis;
    std::string rest = text.c_str();
    bool erste = true;
    const auto anhaengen = [&](const std::string& zeile) {
        if (!erste)
            ergebnis += '\n';
        ergebnis += zeile;
        erste = false;
    };
    const auto passt = [&](const std::string& zeile) {
        return x + TextAusdehnung(String_class(zeile)).width() <= breite;
    };
    std::size_t anfang = 0;
    while (anfang <= rest.size()) {
        const std::size_t lf = rest.find('\n', anfang);
        std::string zeile = rest.substr(anfang, lf == std::string::npos ? std::string::npos : lf - anfang);
        anfang = lf == std::string::npos ? rest.size() + 1 : lf + 1;
        // A tabbed line is a table row: it is never broken.
        if (zeile.find('\t') != std::string::npos || passt(zeile)) {
            anhaengen(zeile);
            continue;
        }
        // Word by word, or item by item where the line's items stand apart by two blanks or
        // more (an item, such as "Stim: III White (200ms)", is never broken then); a
        // continuation line is indented by two blanks.
        const bool teile = inTeilen && zeile.find("  ") != std::string::npos;
        std::string aktuell, abstand;
        std::size_t pos = 0;
        while (pos < zeile.size()) {
            std::size_t ende = zeile.find(teile ? "  " : " ", pos);
            if (ende == std::string::npos)
                ende = zeile.size();
            const std::string wort = zeile.substr(pos, ende - pos);
            std::size_t weiter = ende;
            while (weiter < zeile.size() && zeile[weiter] == ' ')
                ++weiter;
            pos = weiter;
            if (wort.empty()) {
                abstand = zeile.substr(ende, weiter - ende);
                continue;
            }
            // The blanks before the word as they stood.
            const std::string versuch = aktuell.empty() ? wort : aktuell + abstand + wort;
            abstand = zeile.substr(ende, weiter - ende);
            if (aktuell.empty() || passt(versuch)) {
                aktuell = versuch;
                continue;
            }
            anhaengen(aktuell);
            aktuell = "  " + wort;
        }
        anhaengen(aktuell);
    }
    return ergebnis;
}

void VirtuelleFlaeche_klasse::SeitenTextZeichnen(QPoint ort, const String_class& text, int h,
                                                 std::vector<int>& tabs,
                                                 const std::function<void(int)>& schriftSetzen)
{
    // On paper nothing is cut or wrapped out of sight: the largest size from the object's own
    // (never below the smallest legible one) down to the smallest legible one at which the lines
    // fit the area, whole; lines too wide for it at every such size are broken between their
    // items, or between words where they have no items (a table row never is), again at the
    // largest size whose lines fit. Failing both, the smallest size with lines broken between
    // words.
    const QSize bild = Groesse();
    const auto zeilen = [](const String_class& t) {
        std::string s = t.c_str();
        while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
            s.pop_back();
        return static_cast<int>(std::count(s.begin(), s.end(), '\n')) + 1;
    };
    const auto passt = [&](const String_class& t) {
        const int zeile = TextAusdehnung("Xg").height();
        return TextZeilenEnde(ort.x(), t, tabs.data(), int(tabs.size())) <= bild.width() &&
               ort.y() + zeilen(t) * zeile + zeile / 8 <= bild.height();
    };
    // A rule drawn with letters (no letter or digit in it) keeps its own size.
    const std::string zeichen = text.c_str();
    const bool lesbar =
        std::any_of(zeichen.begin(), zeichen.end(), [](unsigned char c) { return std::isalnum(c); });
    const int kleinste = lesbar ? KleinsteSeitenZeile() : std::min(h, KleinsteSeitenZeile());
    h = std::max(h, kleinste);
    for (int umbrechen = 0; umbrechen < 2; ++umbrechen)
        for (int hoehe = h; hoehe >= kleinste; --hoehe) {
            schriftSetzen(hoehe);
            const String_class t = umbrechen ? ZeilenUmbrechen(ort.x(), text, true) : text;
            if (passt(t)) {
                TextZeilenAusgeben(ort, t, tabs.data(), int(tabs.size()));
                ZeilenVermerken(ort, t, tabs);
                return;
            }
        }
    schriftSetzen(kleinste);
    const String_class t = ZeilenUmbrechen(ort.x(), text, false);
    ++SeitenTextUeberstand;
    TextZeilenAusgeben(ort, t, tabs.data(), int(tabs.size()));
    ZeilenVermerken(ort, t, tabs);
}

void VirtuelleFlaeche_klasse::ZeilenVermerken(QPoint ort, const String_class& text,
                                              const std::vector<int>& tabs)
{
    const QFont schrift = TextSchrift();
    for (const auto& [lage, feld] : TextZeilenFelder(ort, text, tabs.data(), int(tabs.size())))
        SeitenZeilen.push_back({lage, feld, schrift});
}
