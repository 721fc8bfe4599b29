// Error text and point steps shared by the Octopus record conversions.
#include "formats/OctopusConversion.h"

#include <cmath>

#include "core/System.h"
#include "visualfield/OctopusPrograms.h"
#include "visualfield/RawBlock.h"
#include "visualfield/RawExam.h"

String_class& OctoUmwandlungsFehlerText()
{
    static String_class text("??");
    return text;
}

namespace octopus {

int16_t ZehntelGradNach256(int16_t zehntel)
{
    const long wert = std::lround(static_cast<double>(zehntel) * 256.0 / 10.0);
    if (wert > INT16_MAX)
        return INT16_MAX;
    if (wert < INT16_MIN)
        return INT16_MIN;
    return static_cast<int16_t>(wert);
}

void PunktUebernehmen(GFRohdaten_klasse& ziel, const MessPunkt& punkt)
{
    int16_t* anzahl = ziel.PunktAnzahl();
    if (!anzahl || *anzahl < 0 || *anzahl >= rohblock::kMaxPunkte)
        return;
    const int16_t wert1 = ZehntelRunden(punkt.wert1);
    if (wert1 == 105)
        return;  // no value: the next point takes this place
    GFPunktLage* lage = ziel.PunktLage(*anzahl);
    GFPunktErgebnis* ergebnis = ziel.PunktErgebnis(*anzahl);
    lage->x = ZehntelGradNach256(punkt.x);
    lage->y = ZehntelGradNach256(punkt.y);
    ergebnis->value1 = wert1;
    ergebnis->value2 = ZehntelRunden(punkt.wert2);
    ergebnis->value3 = 105;
    ++*anzahl;
}

namespace {

template <typename F>
void FuerJedenPunkt(GFRohdaten_klasse& ziel, F f)
{
    const int16_t* anzahl = ziel.PunktAnzahl();
    const int n = anzahl ? *anzahl : 0;
    for (int16_t i = 0; i < n && i < rohblock::kMaxPunkte; ++i)
        f(*ziel.PunktErgebnis(i));
}

int16_t CodeWeiter(int16_t wert)
{
    switch (wert) {
        case 100:
            return 101;
        case 101:
            return 102;
        case 102:
            return 103;
        default:
            return wert;
    }
}

}  // namespace

String_class PhasenZusatz(GFRohdaten_klasse& ziel)
{
    bool zweiterUnter50 = false;
    bool ersterAb50 = false;
    FuerJedenPunkt(ziel, [&](GFPunktErgebnis& e) {
        zweiterUnter50 = zweiterUnter50 || e.value2 < 50;
        ersterAb50 = ersterAb50 || e.value1 >= 50;
    });
    const int code = zweiterUnter50 ? (ersterAb50 ? 10 : 9) : (ersterAb50 ? 11 : 8);
    String_class phasen;
    phasen.SetPhasesText(code);
    return String_class(" (") + phasen + ")";
}

void PhasenZusatzAnhaengen(GFRohdaten_klasse& ziel)
{
    GFUntersuchungsTeil_klasse& kennung = *ziel.UntersuchungDaten();
    switch (kennung.program.Code) {
        case 161:
        case 200:
        case 201:
        case 202:
        case 221:
            kennung.program.Text += PhasenZusatz(ziel);
            break;
        default:
            break;
    }
}

void ErgebnisCodesSetzen(GFRohdaten_klasse& ziel)
{
    FuerJedenPunkt(ziel, [](GFPunktErgebnis& e) {
        if (e.value1 < 50)
            return;
        e.value1 = CodeWeiter(e.value1);
        e.value2 = CodeWeiter(e.value2);
        if (e.value2 < 50) {
            if (e.value1 == 102)
                e.value1 = e.value2;
            e.value2 = 105;
        }
    });
    GFStrategieTeil_klasse& strategie = ziel.Parameter()->strategy;
    if (strategie.strategyKind != 2)
        return;
    FuerJedenPunkt(ziel, [&](GFPunktErgebnis& e) {
        if (e.value1 >= 50)
            return;
        strategie.strategyVariant = 6;
        e.value2 = e.value1;
        e.value1 = 111;
    });
}

void NullwerteAlsDefekt(GFRohdaten_klasse& ziel)
{
    FuerJedenPunkt(ziel, [](GFPunktErgebnis& e) {
        if (e.value1 == 0)
            e.value1 = -2;
        if (e.value2 == 0)
            e.value2 = -2;
    });
}

void KuerzungNotieren(const char* geraet, int anzahl, int platz)
{
    if (anzahl <= platz)
        return;
    Datum_klasse heute;
    heute.Heute();
    Zeit_klasse jetzt;
    jetzt.Jetzt();
    const String_class notiz = heute.AlsText(255, 4, 0, 0, 1) + " " + jetzt.AlsText(1, ":") + "  " +
                               String_class(geraet) + " record counts " + String_class(anzahl) +
                               " points but holds " + String_class(platz) + ": " + String_class(platz) +
                               " converted";
    System_klasse::ZeileVoranstellen(System_klasse::LogVerzeichnis() + kPunktzahlNotiz, notiz, 199);
}

void FehlerZuKurz(const char* geraet, int32_t vorhanden, int32_t benoetigt)
{
    OctoUmwandlungsFehlerText() = String_class(geraet) + " record too short: " + String_class(vorhanden) +
                                  " of " + String_class(benoetigt) + " bytes";
}

Datum_klasse DatumAusTeilen(int tag, int monat, int jahr)
{
    Datum_klasse datum;
    datum.Tag(tag);
    datum.Monat(monat);
    datum.Jahr(jahr);
    return datum;
}

Zeit_klasse ZeitAusTeilen(int stunde, int minute, int sekunde)
{
    Zeit_klasse zeit;
    zeit.Stunde(stunde);
    zeit.Minute(minute);
    zeit.Sekunde(sekunde);
    return zeit;
}

}  // namespace octopus
