#include "visualfield/RegionMap.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "core/MessageService.h"
#include "core/System.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "visualfield/Calculation.h"
#include "visualfield/RegionTests.h"
#include "visualfield/Statistics.h"

namespace {

constexpr const char* kPfadDatei = "SornRegionPath.txt";
constexpr int kRasterMax = 40;  // highest row and column index the grid holds
constexpr int kHoechsteRegion = 40;
constexpr std::size_t kZeilenLaenge = 1023;  // characters of a line that are looked at
constexpr int kZellBreite = 4;

using Raster = std::array<std::array<int8_t, kRasterMax + 1>, kRasterMax + 1>;

void KeineKarteMelden()
{
    MessageService_class::ShowWarning(MessageService_class::Build::Normal, 0,
                                      "No region file defined, check 'SornRegionPath.txt'");
}

void SyntaxFehlerMelden(const String_class& dateiName)
{
    MessageService_class::ShowWarning(
        MessageService_class::Build::Normal, 0,
        " Region map file \n\n    " + dateiName + "\n\n cannot be interpreted. Check for syntax errors");
}

// Reads the lines of a text file one after the other.
class ZeilenLeser {
public:
    // The whole file is read at once, through platform (the map may lie in a shared folder).
    explicit ZeilenLeser(const std::string& pfad) { platform::ReadWholeFile(pfad, inhalt_); }

    // The next line without its line end (LF or CR LF), cut to kZeilenLaenge characters; false
    // at the end of the file or when it cannot be read.
    bool Naechste(std::string& zeile)
    {
        zeile.clear();
        bool gelesen = false;
        while (stelle_ < inhalt_.size()) {
            const char c = inhalt_[stelle_++];
            gelesen = true;
            if (c == '\n')
                break;
            if (zeile.size() < kZeilenLaenge)
                zeile.push_back(c);
        }
        if (!zeile.empty() && zeile.back() == '\r')
            zeile.pop_back();
        return gelesen;
    }

private:
    std::string inhalt_;
    std::size_t stelle_ = 0;
};

bool Uebergehen(const std::string& zeile)
{
    if (zeile.compare(0, 2, "//") == 0)
        return true;
    String_class kopie(zeile.c_str());
    return kopie.TrimIsEmpty() != 0;
}

// The next line that is neither blank nor a comment; false at the end of the file.
bool NaechsteRasterzeile(ZeilenLeser& leser, std::string& zeile)
{
    while (leser.Naechste(zeile))
        if (!Uebergehen(zeile))
            return true;
    return false;
}

// The number in the four characters of cell `spalte`, -1 when they hold none.
int ZellWert(const std::string& zeile, int spalte)
{
    const std::size_t start = static_cast<std::size_t>(spalte) * kZellBreite;
    if (start >= zeile.size())
        return -1;
    return String_class(zeile.substr(start, kZellBreite).c_str()).ToIntOr(-1);
}

// Half away from zero: 0.5 added to a quotient above 0, subtracted from any other, truncated.
int64_t Gerundet(double quotient)
{
    return static_cast<int64_t>(quotient > 0.0 ? quotient + 0.5 : quotient - 0.5);
}

}  // namespace

String_class RegionKartenDatei()
{
    String_class zeile = System_klasse::ErsteZeileLesen(System_klasse::ExchangeVerzeichnis() + kPfadDatei);
    return zeile.Trim();
}

void read_region_map(GFBerechnung_klasse& rec, const String_class& dateiName, int nurKarte)
{
    *rec.RegionKarteName() = "";
    *rec.RegionAnzahl() = 0;
    Raster raster{};

    String_class name = dateiName;
    if (name.TrimIsEmpty()) {
        KeineKarteMelden();
        return;
    }

    ZeilenLeser leser(platform::PathOnDisk(name));
    std::string zeile;
    if (!leser.Naechste(zeile)) {
        SyntaxFehlerMelden(name);
        return;
    }

    String_class kopf(zeile.c_str());
    kopf.ToUpper(0);
    String_class wert;
    *rec.RegionKarteName() = wert.ValueAfterKey(kopf, "/MAPNAME:");
    // 64-bit, so that no value of the file can overflow the grid size.
    const int64_t grad = wert.ValueAfterKey(kopf, "/DEGREEMAX:").ToIntOr(0);
    const int64_t proZelle = wert.ValueAfterKey(kopf, "/DEGREEPERINDEX:").ToIntOr(0);
    const int32_t zentral = wert.ValueAfterKey(kopf, "/CENTRALPOINT:").ToIntOr(0);
    if (grad < 1 || proZelle < 1) {
        SyntaxFehlerMelden(name);
        return;
    }
    const int64_t m = (proZelle + 2 * grad) / proZelle - 1;
    // A grid larger than 41 x 41 does not fit.
    if (m < 1 || m > kRasterMax) {
        SyntaxFehlerMelden(name);
        return;
    }
    const int groesse = static_cast<int>(m);

    for (int r = 0; r <= groesse; ++r) {
        if (!NaechsteRasterzeile(leser, zeile)) {
            SyntaxFehlerMelden(name);
            return;
        }
        for (int c = 0; c <= groesse; ++c) {
            const int v = ZellWert(zeile, c);
            // Region numbers end at 40: the region means and the region texts hold no more.
            if (v > kHoechsteRegion) {
                SyntaxFehlerMelden(name);
                return;
            }
            raster[r][c] = static_cast<int8_t>(std::max(v, -128));
            if (v > *rec.RegionAnzahl())
                *rec.RegionAnzahl() = static_cast<int16_t>(v);
        }
    }
    if (nurKarte != 0)
        return;

    const int16_t zentralRegion = static_cast<int16_t>(std::clamp<int32_t>(zentral, INT16_MIN, INT16_MAX));
    const bool linkesAuge = rec.Untersuchung()->Kennung.eye == 1;
    const double d = static_cast<double>(grad);
    const double p = static_cast<double>(proZelle);
    const int anzahl = std::clamp<int>(*rec.PunktAnzahl(), 0, GFBerechnung_klasse::kMaxPunkte);
    for (int i = 0; i < anzahl; ++i) {
        GFBerechnungsPunkt& punkt = *rec.Punkt(static_cast<int16_t>(i));
        float x = static_cast<float>(punkt.X) / 256.0f;
        float y = static_cast<float>(punkt.Y) / 256.0f;
        if (x == 0.0f && y == 0.0f) {
            punkt.Region = zentralRegion;
            continue;
        }
        // The four squares next to the centre at 4 degrees are looked up at (6, 6).
        const int16_t gx = GanzeGrade(punkt.X);
        const int16_t gy = GanzeGrade(punkt.Y);
        if ((gx == 4 || gx == -4) && (gy == 4 || gy == -4)) {
            x = 6.0f;
            y = 6.0f;
        }
        y = -y;
        if (linkesAuge)
            x = -x;
        const int64_t spalte = Gerundet((d + x) / p);
        const int64_t reihe = Gerundet((d + y) / p);
        if (spalte < 0 || spalte > groesse || reihe < 0 || reihe > groesse || punkt.ImBlindfleck != 0)
            punkt.Region = 0;
        else
            punkt.Region = raster[static_cast<std::size_t>(reihe)][static_cast<std::size_t>(spalte)];
    }
}

void calculate_region_means(GFBerechnung_klasse& rec, int leer)
{
    const bool verfuegbar = leer == 0 && *rec.GueltigFlag() != 0 && *rec.Fehlercode() == 0;
    const auto anzahl =
        static_cast<int16_t>(std::clamp<int>(*rec.PunktAnzahl(), 0, GFBerechnung_klasse::kMaxPunkte));
    for (int16_t b = 1; b <= kHoechsteRegion; ++b) {
        float mittel = GFBerechnung_klasse::kNichtVerfuegbar;
        float streuung = 0.0f;
        int16_t zahl = 0;
        MittelwertStreuungNachSchluesselBerechnen(rec.Punkt(0), anzahl, b, mittel, streuung, zahl);
        *rec.RegionMittel(b) = verfuegbar ? mittel : GFBerechnung_klasse::kNichtVerfuegbar;
    }
}
