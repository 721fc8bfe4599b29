// Test pattern and test strategy of a DICOM-OPV file: the items of the Performed Protocol Code
// Sequence and the tables that turn their code values into program number and strategy.
#include "formats/DicomReader.h"
#include "visualfield/Instrument.h"
#include "visualfield/RawExam.h"

namespace {
String_class NachSchluessel(const String_class& code, const char* schluessel)
{
    String_class wert;
    return wert.ValueAfterKey(code, schluessel);
}

String_class Zahl(double wert, int breite)
{
    String_class text;
    return text.FormatFloat(static_cast<float>(wert), static_cast<int16_t>(breite), 0, 0, 0, 0);
}

// The value of `n` in a run of codes starting at `erster`, or -1 outside the run.
template <std::size_t N>
int AusReihe(int n, int erster, const int (&werte)[N])
{
    return n >= erster && n < erster + static_cast<int>(N) ? werte[n - erster] : -1;
}
}  // namespace

int DicomRohdaten_klasse::MusterCodeUmsetzen(const String_class& code, int geraeteTyp)
{
    int n = code.ToInt();
    const String_class tp = NachSchluessel(code, "OPVTP");
    if (!tp.empty()) {
        n = 994000 + tp.ToInt();
        LogZeile("***!!! Pattern Code was recoded from " + code + " to" + Zahl(n, 7));
    }
    if (!NachSchluessel(code, "OPVTS").empty())
        return -1;
    const int familie = GeraeteFamilie(geraeteTyp);
    if (familie == 9) {
        const String_class p = NachSchluessel(code, "TP");
        if (!p.empty()) {
            n = 996000 + p.ToInt();
            LogZeile("***!!! Pattern Code was recoded from " + code + " to" + Zahl(n, 7));
        }
        if (!NachSchluessel(code, "TS").empty())
            return -1;
    }

    switch (familie) {
        case 8: {
            if (n == 770000)
                return 200;
            if (n >= 770001 && n <= 770099)
                return n - 770000;
            if (n >= 771000 && n <= 771099)
                return n - 770900;
            static const int kStandard[] = {16, 20, 18, 48, 44, 69, 72, 0, 46, 37, 39, 0, 43, 0, 0};
            if (const int r = AusReihe(n, 111800, kStandard); r >= 0)
                return r;
            switch (n) {
                case 994105:
                    return 49;
                case 994106:
                    return 65;
                case 994107:
                    return 66;
                case 994108:
                    return 71;
                case 994110:
                    return 47;
                case 994112:
                    return 38;
                case 994122:
                    return 70;
                case 994124:
                    return 64;
                case 994128:
                    return 55;
                case 1532111:
                    return 30;
                default:
                    return -1;
            }
        }
        case 0:
        case 7: {
            if (n == 994100)
                return 1;
            static const int kStandard[] = {25, 10, 2, 4, 8, 13, 23, 14, 17, 18, 161, 221, 7, 171, 2};
            if (const int r = AusReihe(n, 111800, kStandard); r >= 0)
                return r;
            static const int kPrivat[] = {3,  5,  6,  7,  9, 11, 12, 15, 16, 19, 20, 21, 22, 24,
                                          26, 27, 28, 29, 0, 0,  33, 33, 0,  0,  0,  0,  0,  25};
            return AusReihe(n, 994101, kPrivat);
        }
        case 2: {
            if (n == 1532111)
                return 136;
            static const int kStandard[] = {250, 47, 251, 0, 0, 0, 251, 0, 0, 0, 0, 0, 0, 0, 251};
            if (const int r = AusReihe(n, 111800, kStandard); r >= 0)
                return r;
            static const int kOculus[] = {62, 222, 252, 253, 52};
            if (const int r = AusReihe(n, 1532112, kOculus); r >= 0)
                return r;
            if (n >= 1532131 && n <= 1532138)
                return n - 1532120;
            return -1;
        }
        case 9:
            if (n == 996001)
                return 1;
            if (n >= 111800 && n <= 111809)
                return n - 111700;
            if (n >= 996002 && n <= 996020)
                return n - 996000;
            return -1;
        default:
            return -1;
    }
}

int DicomRohdaten_klasse::StrategieCodeUmsetzen(const String_class& code, int geraeteTyp)
{
    const int erste = code.ToInt();
    int n = erste;
    if (!NachSchluessel(code, "OPVTP").empty())
        return 99;
    const String_class ts = NachSchluessel(code, "OPVTS");
    if (!ts.empty()) {
        n = 995000 + ts.ToInt();
        LogZeile("***!!! Strategy Code was recoded from " + code + " to" + Zahl(n, 7));
    }
    const int familie = GeraeteFamilie(geraeteTyp);
    if (familie == 9) {
        if (!NachSchluessel(code, "TP").empty())
            return 99;
        const String_class s = NachSchluessel(code, "TS");
        if (!s.empty()) {
            n = 997000 + s.ToInt();
            LogZeile("***!!! Strategy Code was recoded from " + code + " to" + Zahl(n, 7));
        }
    }
    if (familie == 8) {
        switch (n) {
            case 780014:
                n = 111816;
                break;
            case 780015:
                n = 111817;
                break;
            case 780016:
                n = 111818;
                break;
            case 780017:
                n = 111819;
                break;
            case 780018:
            case 780019:
                n = 111825;
                break;
            case 780021:
                n = 111826;
                break;
            case 780025:
                n = 111816;
                break;
            case 780026:
                n = 995101;
                break;
            default:
                break;
        }
        if (n != erste)
            LogZeile("***!!! Strategy Code was recoded from " + Zahl(erste, 6) + " to " + Zahl(n, 6));
    }

    int ergebnis = 99;
    static const int kStandard[] = {17, 18, 0, 14, 1, 16, 3, 4, 6,  22, 20,
                                    0,  3,  4, 21, 0, 0,  3, 3, 23, 25, 24};
    if (n == 111815) {
        ergebnis = geraeteTyp == 38 ? 58 : 17;
    } else if (const int r = AusReihe(n, 111816, kStandard); r >= 0) {
        ergebnis = r;
    } else if (n == 111840) {
        ergebnis = 7;
    } else if (n >= 1532140 && n <= 1532145) {
        ergebnis = 31 + (n - 1532140);
    } else {
        switch (n) {
            case 780000:
                ergebnis = 0;
                break;
            case 780001:
                ergebnis = 6;
                break;
            case 780004:
                ergebnis = 65;
                break;
            case 780008:
                ergebnis = 7;
                break;
            case 780010:
                ergebnis = 64;
                break;
            case 780019:
                ergebnis = 63;
                break;
            case 780020:
                ergebnis = 60;
                break;
            case 780022:
                ergebnis = 61;
                break;
            case 780024:
                ergebnis = 62;
                break;
            case 780026:
                ergebnis = 42;
                break;
            case 995100:
                ergebnis = 23;
                break;
            case 995101:
                ergebnis = 42;
                break;
            case 997001:
                ergebnis = 66;
                break;
            case 997002:
                ergebnis = 67;
                break;
            case 997003:
                ergebnis = 68;
                break;
            default:
                break;
        }
    }
    if (familie == 8 && ergebnis == 99 && n >= 780000 && n < 780099) {
        ergebnis = 100;
        LogZeile("***!!! Strategy Code unknown: " + Zahl(n, 6));
    }
    return ergebnis;
}

int DicomRohdaten_klasse::ProtokollCodesLesen(GFRohdaten_klasse& roh)
{
    GFRohdatenSatz_klasse& satz = *roh.Block();
    String_class musterCode, musterText, strategieCode, strategieText;

    beschreibung_ = "Performed Protocol Code Sequence = pattern and strategy";
    if (!ElementSuchenAbAnfang(0x0040, 0x0260, SQ, kPflicht))
        return -1;
    SequenzLesen();
    if (!SequenzBetreten(2))
        return -1;
    // The items the sequence holds, at most three.
    for (int item = 0; item < 3; ++item) {
        Gehe(EbenenAnfang(2));
        if (!IstItem() || position_ >= FensterEnde())
            break;
        if (ItemBetreten(3)) {
            if (ElementSuchenAb(EbenenAnfang(3), 0x0008, 0x0100, SH, kOptional)) {
                const String_class c = TextLesen();
                if (ElementSuchenAb(EbenenAnfang(3), 0x0008, 0x0104, LO, kOptional)) {
                    const String_class bedeutung = TextGetrimmtLesen();
                    if (MusterCodeUmsetzen(c, geraeteTyp_) != -1) {
                        musterCode = c;
                        musterText = bedeutung;
                    }
                    if (StrategieCodeUmsetzen(c, geraeteTyp_) != 99) {
                        strategieCode = c;
                        strategieText = bedeutung;
                    }
                }
            }
            EbeneZurueck(3);
        }
        int64_t naechstes = EbenenAnfang(2);
        NaechstesItem(naechstes);
        anfang_[0] = naechstes;
    }
    EbeneZurueck(2);

    int programm = MusterCodeUmsetzen(musterCode, geraeteTyp_);
    if (programm < 0)
        programm = 0;
    satz.Kennung.program.Code = static_cast<int16_t>(programm);
    int strategie = StrategieCodeUmsetzen(strategieCode, geraeteTyp_);
    if (strategie == 100) {
        musterText.Trim();
        if (musterText.empty())
            strategie = 99;
    }
    if (strategie == 99) {
        pflichtFlag_ = 1;
        FehlerEintragen("Mandatory element has unknown value");
        return -1;
    }
    GFStrategieTeil_klasse& s = satz.Parameter.strategy;
    s.strategyVariant = strategie;
    s.strategyKind = StrategieArt(strategie);
    satz.Parameter.strategyMode = s.strategyKind == 2 ? 2 : 1;

    const struct {
        const char* suche;
        const char* ersatz;
    } kMusterErsatz[] = {{"Visual Field", ""},
                         {"Test Pattern", ""},
                         {"Central ", "C-"},
                         {"Full Field ", "FF-"},
                         {"Peripheral ", "P-"},
                         {"Blindengutachten", "Blinden-GA"},
                         {"Fuehrerscheingutachten", "F\xFChrerschein-GA"}};
    for (const auto& e : kMusterErsatz)
        musterText.Replace(e.suche, e.ersatz, 1, 0);
    musterText.Trim();
    if (musterText.empty()) {
        musterText = ProgrammAnzeigeName(String_class(), geraeteTyp_, static_cast<uint8_t>(programm), 0);
    }
    strategieText.Replace("Visual Field", "", 1, 0);
    strategieText.Replace("Test Strategy", "", 1, 0);
    strategieText.Trim();
    satz.Kennung.program.Text = !musterText.empty() && !strategieText.empty()
                                    ? musterText + " / " + strategieText
                                    : musterText + strategieText;
    return 0;
}
