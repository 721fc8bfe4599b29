// What the Octopus record conversions share: error text, conversion frame, record image, points
// and the header parts they fill alike.
#include "formats/OctopusConversion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/System.h"
#include "core/Velmorin.h"
#include "platform/ByteOrder.h"
#include "visualfield/Instrument.h"
#include "visualfield/OctopusPrograms.h"
#include "visualfield/RawBlock.h"
#include "visualfield/RawExam.h"

// Turns the image of a device record into the parts of a raw exam that the Octopus conversions
// fill alike. BildFuellen makes the zero-padded image, Umwandlung empties the exam and runs the
// conversion's own steps, and ZuKurz refuses an image with too few bytes before they are read.
// PunkteUmwandeln then takes the points and recodes them, which needs the program code and the
// strategy kind already set in the exam. The error text is one static string shared by all
// conversions, so it holds only what the latest one left.
String_class& OctoUmwandlungsFehlerText()
{
    static String_class text("??");
    return text;
}

namespace octopus {

int16_t ZehntelGradNach256(int16_t zehntel)
{
    // 15 tenths give 384. 1280 tenths give 32768, one too many for int16, so the limits below
    // return 32767 instead of letting the cast wrap.
    const long wert = std::lround(static_cast<double>(zehntel) * 256.0 / 10.0);
    if (wert > INT16_MAX)
        return INT16_MAX;
    if (wert < INT16_MIN)
        return INT16_MIN;
    return static_cast<int16_t>(wert);
}

// The count is also the index of the next free place, so it advances only after both halves of the
// point are written. A full exam, or one without a count, drops the point silently.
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

// Hands f each taken point by reference, so f may change its values. The count is read once at the
// start, and a missing count means no points.
template <typename F>
void FuerJedenPunkt(GFRohdaten_klasse& ziel, F f)
{
    const int16_t* anzahl = ziel.PunktAnzahl();
    const int n = anzahl ? *anzahl : 0;
    for (int16_t i = 0; i < n && i < rohblock::kMaxPunkte; ++i)
        f(*ziel.PunktErgebnis(i));
}

// Moves a code by exactly one step. Calling it twice on the same value would turn 100 into 102.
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

// Must see the values before ErgebnisCodesSetzen, which moves values below 50 between first and
// second and so changes both tests.
String_class PhasenZusatz(GFRohdaten_klasse& ziel)
{
    bool zweiterUnter50 = false;
    bool ersterAb50 = false;
    FuerJedenPunkt(ziel, [&](GFPunktErgebnis& e) {
        zweiterUnter50 = zweiterUnter50 || e.value2 < 50;
        ersterAb50 = ersterAb50 || e.value1 >= 50;
    });
    // Without points both flags stay false, which gives code 8 like an exam whose second values
    // are all 50 or more.
    const int code = zweiterUnter50 ? (ersterAb50 ? 10 : 9) : (ersterAb50 ? 11 : 8);
    String_class phasen;
    phasen.SetPhasesText(code);
    return String_class(" (") + phasen + ")";
}

// Appends to the text already there, so a second call for the same exam would add the phases
// twice.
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

// Traced for strategy kind 2: first 101 and second 18 become 102 and 18, then 18 and 105, and the
// second pass makes them 111 and 18. With another kind the point stays at 18 and 105.
void ErgebnisCodesSetzen(GFRohdaten_klasse& ziel)
{
    FuerJedenPunkt(ziel, [](GFPunktErgebnis& e) {
        if (e.value1 < 50)
            return;
        e.value1 = CodeWeiter(e.value1);
        e.value2 = CodeWeiter(e.value2);
        if (e.value2 < 50) {
            // Only 102 gives way to the second value. A first value of 100, now 101, stays, and
            // the second value is lost to 105.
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
        // Set only when some point has a first value below 50, otherwise the variant from
        // StrategieSetzen stays. The kind is not derived again.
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

// Call it inside the function given to Umwandlung, since Umwandlung resets the error text at its
// start. Exactly the needed number of bytes is enough.
bool ZuKurz(const char* geraet, int32_t vorhanden, int32_t benoetigt)
{
    if (vorhanden >= benoetigt)
        return false;
    OctoUmwandlungsFehlerText() = String_class(geraet) + " record too short: " + String_class(vorhanden) +
                                  " of " + String_class(benoetigt) + " bytes";
    return true;
}

// A refusal returned by umwandeln passes through unreported; only an exception reaches
// FehlerMelden. After an exception the exam may be partly filled.
int16_t Umwandlung(GFRohdaten_klasse& ziel, const char* quelle, int zeile,
                   const std::function<int16_t()>& umwandeln)
{
    OctoUmwandlungsFehlerText() = "??";
    try {
        ziel.FormatSetzen(0);
        ziel.FormatSetzen(2);
        return umwandeln();
    } catch (...) {
    }
    Velmorin_klasse::FehlerMelden(-1, "UmwandlungNachGfRohdaten", quelle, zeile);
    return -1;
}

int32_t BildFuellen(std::span<uint8_t> bild, const uint8_t* puffer, int32_t laenge, int32_t ab)
{
    std::fill(bild.begin(), bild.end(), uint8_t{0});
    // A file that ends before ab gives a negative difference, which is held to 0. With 1000 bytes
    // and ab 38, 962 are taken and the rest of the image stays zero.
    const int32_t genommen = puffer ? std::clamp(laenge - ab, 0, static_cast<int32_t>(bild.size())) : 0;
    if (genommen > 0)
        std::memcpy(bild.data(), puffer + ab, static_cast<size_t>(genommen));
    return genommen;
}

// Checks no bounds: the caller keeps i within the table and the bytes received. With start 712 and
// 36 bytes an entry, entry 2 begins at 784.
MessPunkt PunktLesen(const uint8_t* record, const PunktTabelle& tabelle, int i)
{
    const uint8_t* eintrag = record + tabelle.start + tabelle.groesse * i;
    MessPunkt punkt;
    punkt.x = platform::LiesI16(eintrag, tabelle.x);
    punkt.y = platform::LiesI16(eintrag, tabelle.y);
    punkt.wert1 = platform::LiesI16(eintrag, tabelle.wert1);
    punkt.wert2 = platform::LiesI16(eintrag, tabelle.wert2);
    return punkt;
}

// The count is not held to the table's entries here, so the caller limits it first. Three points
// with start 712, size 36 and wert2 at 10 need 712 + 72 + 10 + 2 = 796 bytes.
int32_t BenoetigteLaenge(const PunktTabelle& tabelle, int32_t kopfFelderEnde, int anzahl)
{
    if (anzahl <= 0)
        return kopfFelderEnde;
    return tabelle.start + tabelle.groesse * (anzahl - 1) + tabelle.wert2 + 2;
}

void PunkteUmwandeln(GFRohdaten_klasse& ziel, const uint8_t* record, const PunktTabelle& tabelle, int anzahl)
{
    *ziel.PunktAnzahl() = 0;
    // anzahl counts entries, not points: an empty entry uses up one of them, so the exam may end
    // with fewer points.
    for (int i = 0; i < anzahl && i < tabelle.eintraege; ++i) {
        if (tabelle.belegt >= 0 &&
            platform::LiesI16(record + tabelle.start + tabelle.groesse * i, tabelle.belegt) == 0)
            continue;  // no point in this entry: it takes no place
        PunktUebernehmen(ziel, PunktLesen(record, tabelle, i));
    }
    // The phase text comes first because it judges the values as measured, before the codes are
    // set.
    PhasenZusatzAnhaengen(ziel);
    ErgebnisCodesSetzen(ziel);
    NullwerteAlsDefekt(ziel);
}

// Belongs before PunkteUmwandeln: the kind set here decides whether ErgebnisCodesSetzen runs its
// second pass, and a later call would overwrite the variant 6 set there.
void StrategieSetzen(GFParameterTeil_klasse& parameter, int32_t modus, int32_t code, int32_t variante)
{
    parameter.strategyMode = modus;
    parameter.strategy.strategyCode = code;
    parameter.strategy.strategyVariant = variante;
    parameter.strategy.strategyKind = StrategieArt(variante);
    parameter.strategy.strategyName.clear();
    parameter.strategy.strategyValue1 = 0;
    parameter.strategy.strategyValue2 = 0;
}

// Reads 12 bytes, each trial count ahead of its error count.
Kontrollen KontrollenLesen(const uint8_t* record, int offset)
{
    Kontrollen k;
    k.fixVersuche = platform::LiesI16(record, offset);
    k.fixVerluste = platform::LiesI16(record, offset + 2);
    k.falschPosVersuche = platform::LiesI16(record, offset + 4);
    k.falschPos = platform::LiesI16(record, offset + 6);
    k.falschNegVersuche = platform::LiesI16(record, offset + 8);
    k.falschNeg = platform::LiesI16(record, offset + 10);
    return k;
}

// Gesamt takes the trials and Anzahl the errors, the reverse of their order in the record.
void ErgebnisseSetzen(GFRohdaten_klasse& ziel, const Zeit_klasse& dauer, const Kontrollen& kontrollen)
{
    GFErgebnisTeil_klasse& ergebnis = *ziel.Ergebnisse();
    ergebnis.duration = dauer;
    ergebnis.blindSpotX = 100;
    ergebnis.blindSpotY = 100;
    ergebnis.stimulusCount = kontrollen.fixVersuche;
    ergebnis.fixationLosses.Anzahl = kontrollen.fixVerluste;
    ergebnis.fixationLosses.Gesamt = kontrollen.fixVersuche;
    ergebnis.falsePositives.Anzahl = kontrollen.falschPos;
    ergebnis.falsePositives.Gesamt = kontrollen.falschPosVersuche;
    ergebnis.falseNegatives.Anzahl = kontrollen.falschNeg;
    ergebnis.falseNegatives.Gesamt = kontrollen.falschNegVersuche;
    ergebnis.Reserviert = 0;
}

// Passes the parts on without checking them, in the order day, month, year.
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
