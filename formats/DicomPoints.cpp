// The test points of a DICOM-OPV file: the items of the Visual Field Test Point Sequence, the
// normal value of each point from its age-corrected deviation, and the fovea value.
#include <cmath>

#include "formats/DicomReader.h"
#include "visualfield/Instrument.h"
#include "visualfield/RawExam.h"

namespace {
// This limit guards the index into punktLage and punktErgebnis, and the fovea value counts towards
// it.
constexpr int kMaxPunkte = 400;
// Five faulty items are tolerated; the sixth ends the reading.
constexpr int kMaxPunktFehler = 5;

// Width, one decimal, decimal comma, not trimmed.
String_class Komma(float wert, int breite)
{
    String_class text;
    return text.FormatFloat(wert, static_cast<int16_t>(breite), 1, 1, 0, 0);
}

// Degrees become fixed-point numbers in steps of 1/256: 3.5 gives 896 and -27 gives -6912. The
// 16-bit range therefore covers -128 to just under 128 degrees, and values beyond it are clamped.
int16_t Grad256(float grad)
{
    const double wert = std::round(static_cast<double>(grad) * 256.0);  // half away from zero
    // The comparison is negated so that NaN, for which each comparison is false, also ends here
    // and never reaches the cast.
    if (!(wert > -32768.0))
        return -32768;
    if (!(wert < 32767.0))
        return 32767;
    return static_cast<int16_t>(wert);
}

}  // namespace

// Turns each item of the sequence into one entry of the two parallel point arrays.
// KopfElementeLesen must have run before, since the strategy and the instrument type decide how
// the values are read. Points stored before an error stay in the record even when the result is
// -1.
int DicomRohdaten_klasse::TestpunkteLesen(GFRohdaten_klasse& roh)
{
    GFRohdatenSatz_klasse& satz = *roh.Block();
    // Kind 2 stores categories such as seen or not seen; all other kinds store sensitivities in
    // dB.
    const int bereichsArt = satz.Parameter.strategy.strategyKind;
    const int strategie = satz.Parameter.strategy.strategyVariant;
    int anzahl = 0;
    int fehlerZaehler = 0;
    satz.pointCount = 0;

    beschreibung_ = "Minimum Sensitivity Value";
    if (ElementSuchenAbAnfang(0x0024, 0x0105, FL, kOptional))
        FloatLesen();

    beschreibung_ = "Visual Field Test Point Sequence";
    if (ElementSuchenAbAnfang(0x0024, 0x0089, SQ, kPflicht)) {
        SequenzLesen();
        if (SequenzBetreten(2)) {
            while (IstItem() && position_ < FensterEnde()) {
                LogZeile("------------------------------------------------");
                if (!ItemBetreten(3))
                    break;
                // The slot is the number of good points so far. A faulty item does not raise it,
                // so the next item overwrites its slot: if the fourth item fails, the fifth goes
                // into index 3 and the arrays have no gaps.
                const int i = anzahl;
                int fehler = 0;
                int nichtGesehen = 0;
                float normal = 105.0f;
                GFPunktLage& lage = satz.punktLage[static_cast<std::size_t>(i)];
                GFPunktErgebnis& wert = satz.punktErgebnis[static_cast<std::size_t>(i)];
                // 105 means "no value" in the value fields and the normal value. Later checks
                // compare against it, and the log prints blanks for it.
                wert.value1 = wert.value2 = wert.value3 = 105;
                wert.normalValue = 105.0f;
                String_class zeile;

                beschreibung_ = "X coordinate";
                if (ElementSuchenAb(EbenenAnfang(3), 0x0024, 0x0090, FL, kPflicht)) {
                    const float x = FloatLesen();
                    lage.x = Grad256(x);
                    zeile += "X; " + Komma(x, 5) + "; ";
                } else {
                    // The item is now faulty and will not be counted, but reading goes on so that
                    // its log line shows the remaining values.
                    fehler = 1;
                }
                beschreibung_ = "Y coordinate";
                if (ElementSuchenAb(EbenenAnfang(3), 0x0024, 0x0091, FL, kPflicht)) {
                    const float y = FloatLesen();
                    lage.y = Grad256(y);
                    zeile += "Y; " + Komma(y, 5) + "; ";
                } else {
                    fehler = 1;
                }

                beschreibung_ = "stimulus 1 seen";
                const int gesehenGefunden = ElementSuchenAb(EbenenAnfang(3), 0x0024, 0x0093, CS, kPflicht);
                if (!gesehenGefunden) {
                    fehler = 1;
                } else {
                    const String_class gesehen = TextGetrimmtLesen();
                    // The answers become the codes 103, 101 and 102. An unknown text leaves 105,
                    // which is logged as an empty column.
                    if (bereichsArt == 2) {
                        if (gesehen == "SEEN")
                            wert.value1 = 103;
                        else if (gesehen == "NOT SEEN")
                            wert.value1 = 101;
                        else if (gesehen == "SEEN AT MAX")
                            wert.value1 = 102;
                        float defekt = 0.0f;
                        if (strategie == 6) {
                            beschreibung_ = "quantified defect";
                            if (ElementSuchenAb(EbenenAnfang(3), 0x0024, 0x0098, FL, kOptional)) {
                                defekt = FloatLesen();
                                // A quantified defect replaces the category. The measured value is
                                // fixed at 5 and the normal value set to defect plus 5, so their
                                // difference gives the defect again: 12 is stored as 5 and 17.
                                wert.value1 = 111;
                                wert.value2 = 5;
                                wert.normalValue = defekt + 5.0f;
                            }
                        }
                        switch (wert.value1) {
                            case 103:
                                zeile += "NORMAL; ";
                                break;
                            case 101:
                                zeile += "ABSOLUTDEFECT; ";
                                break;
                            case 102:
                                zeile += "RELATIVEDEFECT; ";
                                break;
                            case 111:
                                zeile += "DEFECTDEPTH ; " + Komma(defekt, 5) + "; ";
                                break;
                            default:
                                zeile += "; ";
                                break;
                        }
                    } else {
                        zeile += "DB1; ";
                        if (gesehen == "SEEN") {
                            beschreibung_ = "stimulus 1 value";
                            if (ElementSuchenAb(EbenenAnfang(3), 0x0024, 0x0094, FL, kPflicht)) {
                                const float v = FloatLesen();
                                wert.value1 = GanzzahlAusFloat(v);
                                zeile += Komma(v, 4) + "; ";
                            } else {
                                fehler = 1;
                                zeile += "    ; ";
                            }
                        } else if (gesehen == "NOT SEEN") {
                            nichtGesehen = 1;
                            // -2 marks an unseen stimulus. It lies below 0 dB, so it cannot be
                            // mistaken for the 0 of "SEEN AT MAX".
                            wert.value1 = -2;
                            zeile += " NOT; ";
                        } else if (gesehen == "SEEN AT MAX") {
                            // The stimulus value element is not read in this case; 0 dB is stored
                            // directly.
                            wert.value1 = 0;
                            zeile += Komma(0.0f, 4) + "; ";
                            LogZeile("***!!! stimulus 1 value was recoded to 0.0 dB");
                        }

                        zeile += "DB2; ";
                        beschreibung_ = "stimulus 2 seen (retest)";
                        bool zweiter = false;
                        // The retest is optional. Without it, or without its value, value2 stays
                        // 105 and the point still counts.
                        if (JaNeinSuchenAb(EbenenAnfang(3), 0x0024, 0x0095, kOptional)) {
                            beschreibung_ = "stimulus 2 value (retest)";
                            if (ElementSuchenAb(EbenenAnfang(3), 0x0024, 0x0096, FL, kPflicht)) {
                                const float v = FloatLesen();
                                wert.value2 = GanzzahlAusFloat(v);
                                zeile += Komma(v, 4) + "; ";
                                zweiter = true;
                            }
                        }
                        if (!zweiter)
                            zeile += "    ; ";

                        float abweichung = 105.0f;
                        beschreibung_ = "Visual Field Test Point Normals Sequence";
                        if (ElementSuchenAb(EbenenAnfang(3), 0x0024, 0x0097, SQ, kOptional)) {
                            SequenzLesen();
                            // This leaves the item loop before the point is counted or logged, so
                            // the points stored so far remain and this one is dropped.
                            if (!SequenzBetreten(4))
                                break;
                            beschreibung_ = "Age Corrected Sensitivity Deviation Value";
                            if (ElementSuchenAb(EbenenAnfang(4), 0x0024, 0x0092, FL, kOptional)) {
                                // The normal value is not in the file as such; it is the measured
                                // value minus the deviation. With a retest the mean is used: 28
                                // and 30 give 29, and a deviation of -3 then gives a normal value
                                // of 32.
                                float t = static_cast<float>(wert.value1);
                                if (wert.value2 != 105)
                                    t = (t + static_cast<float>(wert.value2)) / 2.0f;
                                // A mean of -2 is the marker for unseen and not a sensitivity, so
                                // the device's default defect value takes its place. A mixed pair
                                // such as -2 and 10 gives 4 and is used as it is.
                                if (t == -2.0f) {
                                    nichtGesehen = 1;
                                    t = static_cast<float>(StandardDefektwert(satz.Kennung.instrumentType));
                                }
                                abweichung = FloatLesen();
                                // A deviation beyond 62 dB either way is not used, and the normal
                                // value stays 105.
                                if (abweichung >= -62.0f && abweichung <= 62.0f)
                                    normal = t - abweichung;
                                // For an unseen point a deviation of exactly 0 is taken as no
                                // statement, so the normal value computed just before is
                                // withdrawn.
                                if (nichtGesehen && abweichung == 0.0f)
                                    normal = 105.0f;
                            }
                            zeile += "PROB; ";
                            beschreibung_ = "Age Corrected Sensitivity Deviation Probability Value";
                            if (ElementSuchenAb(EbenenAnfang(4), 0x0024, 0x0100, FL, kOptional))
                                zeile += Komma(FloatLesen(), 4) + "; ";
                            else
                                zeile += "    ; ";
                            ebene_ = 2;
                        }
                        wert.normalValue = normal;
                        zeile += "DEV; ";
                        // Blanks of the same width stand in for a missing number and keep the
                        // columns aligned.
                        zeile += GanzzahlAusFloat(abweichung) == 105 ? String_class("     ")
                                                                     : Komma(abweichung, 5);
                        zeile += "; NORMCALC; ";
                        zeile += GanzzahlAusFloat(normal) == 105 ? String_class("    ") : Komma(normal, 4);
                        zeile += "; ";
                    }
                }
                // Without the seen element there are no result columns, so such an item writes no
                // line to the point log.
                if (gesehenGefunden)
                    PunkteLogZeile(zeile);
                if (fehler)
                    ++fehlerZaehler;
                else
                    ++anzahl;
                if (fehlerZaehler > kMaxPunktFehler) {
                    PunkteLogZeile("\n***!!! Too many point data errors - import was aborted\n");
                    break;
                }
                // Leaving at 400 keeps the next round from using index 400.
                if (anzahl >= kMaxPunkte)
                    break;
                ebene_ = 2;
                // The next item is located from the level's start and not from the current
                // position, because the searches within an item leave the reader at varying
                // places. The new offset is then stored as the start, and the reader moves there
                // for the loop condition.
                int64_t naechstes = EbenenAnfang(2);
                NaechstesItem(naechstes);
                anfang_[0] = naechstes;
                Gehe(naechstes);
            }
        }
    }
    // The count is stored before the fovea is read, so it is right even when there is no fovea
    // value.
    satz.pointCount = static_cast<int16_t>(anzahl);

    beschreibung_ = "Fovea Flag";
    if (JaNeinSuchenAbAnfang(0x0024, 0x0086, kPflicht)) {
        SequenzLesen();
        beschreibung_ = "Fovea Value";
        if (ElementSuchenAbAnfang(0x0024, 0x0087, FL, kPflicht)) {
            const float fovea = FloatLesen();
            if (anzahl < kMaxPunkte) {
                // The fovea is appended behind the last point at position 0/0, without retest or
                // normal value: after 54 points it takes index 54 and the count becomes 55.
                GFPunktLage& lage = satz.punktLage[static_cast<std::size_t>(anzahl)];
                GFPunktErgebnis& wert = satz.punktErgebnis[static_cast<std::size_t>(anzahl)];
                wert.value1 = GanzzahlAusFloat(fovea);
                lage.x = lage.y = 0;
                wert.value2 = wert.value3 = 105;
                wert.normalValue = 105.0f;
                ++anzahl;
                satz.pointCount = static_cast<int16_t>(anzahl);
            } else {
                LogZeile("***!!! Fovea value dropped: 400 test points are stored already");
            }
        }
    }
    return pflichtFlag_ || integritaetsFlag_ || sopFlag_ ? -1 : 0;
}
