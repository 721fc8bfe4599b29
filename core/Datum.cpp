/*
 * Keeps a calendar date as one packed number, with a readable text beside it that Setzen rebuilds
 * on each change. Texts from devices are split into digit groups and ordered by a format code, and
 * the output methods use the same codes. Date arithmetic runs on a calendar without leap years:
 * Normalisieren carries overflowing days and months, Tagnummer counts days for differences.
 * Two-digit years are marked in KurzesJahr when parsed, and AlterBerechnen later uses that mark to
 * settle the century from the patient's age. Pruefen clears an impossible date, so even formatting
 * can change the object.
 */
#include "core/Datum.h"

#include <cstdlib>

#include "core/MessageService.h"
#include "platform/Clock.h"

namespace {
// Three bytes per month with a placeholder at index 0, so month m starts at byte 3 * m: March is
// bytes 9 to 11. The umlaut has to stay a single byte, or all later months would shift.
const char kMonateDeutsch[] = "???JanFebM\xE4rAprMaiJunJulAugSepOktNovDez";
const char kMonateEnglisch[] = "???JanFebMarAprMayJunJulAugSepOctNovDec";

// Decimal digits of a value with leading zeros up to `breite` (more digits when it is larger).
std::string Ziffern(unsigned wert, int breite)
{
    std::string s;
    // Runs at least once, so 0 gives a digit too. With width 2, 7 becomes "07"; with width 4,
    // 12345 keeps its five digits.
    do {
        s.insert(s.begin(), static_cast<char>('0' + wert % 10));
        wert /= 10;
    } while (wert != 0);
    if (static_cast<int>(s.size()) < breite)
        s.insert(0, breite - s.size(), '0');
    return s;
}

// Month length without leap years; month 0 (and anything unknown) counts 31.
int Monatslaenge(int64_t monat)
{
    switch (monat) {
        case 2:
            return 28;
        case 4:
        case 6:
        case 9:
        case 11:
            return 30;
        default:
            return 31;
    }
}

// Brings the month into 1 to 12 and moves whole years over. Month 14 becomes 2 of the next year,
// month 0 becomes 12 of the year before, month -13 becomes 11 two years back. Two formulas are
// needed because integer division rounds toward zero.
void MonateNormalisieren(int64_t& monat, int64_t& jahr)
{
    if (monat > 12 || monat < 1) {
        const int64_t verschiebung = (monat - 1 >= 0) ? (monat - 1) / 12 : -((12 - monat) / 12);
        monat -= verschiebung * 12;
        jahr += verschiebung;
    }
}

// Abbreviation of a month (three characters; "???" for no month).
std::string Monatsname(const char* liste, int monat)
{
    if (monat < 0 || monat > 12)
        monat = 0;
    return std::string(liste + 3 * monat, 3);
}

// Normalised format code: 255, 9 and 1033 stay, everything else is read as 1031.
int CodeNormalisieren(int code)
{
    return (code == 255 || code == 9 || code == 1033) ? code : 1031;
}

// Writes the century letters that AusText reads. Outside 1800 to 2099 the caller's separator is
// used instead.
char Jahrhundertbuchstabe(int jahr, char sonst)
{
    if (jahr >= 1800 && jahr <= 1899)
        return 'M';
    if (jahr >= 1900 && jahr <= 1999)
        return 'P';
    if (jahr >= 2000 && jahr <= 2099)
        return 'X';
    return sonst;
}

// Expects digits only; AusText checks the lengths first, so at most four arrive and the value
// cannot overflow.
unsigned ZahlAus(const std::string& ziffern)
{
    unsigned wert = 0;
    for (char c : ziffern)
        wert = wert * 10 + static_cast<unsigned>(c - '0');
    return wert;
}
}  // namespace

Datum_klasse::Datum_klasse()
{
    TextErneuern();
}

// When the clock reports kClockFailed, the date held so far stays as it was.
void Datum_klasse::Heute()
{
    platform::LocalDateTime jetzt;
    const int ergebnis = platform::LocalNow(jetzt);
    if (ergebnis == platform::kClockFailed)
        return;
    if (ergebnis != platform::kClockOk) {
        Gepackt = 0;
        return;
    }
    Setzen(jetzt.day, jetzt.month, jetzt.year);
}

// "No date" is day 0, month 0 and the year kKeinJahr, the state that IstGueltig and Pruefen
// recognise.
void Datum_klasse::Loeschen()
{
    Setzen(0, 0, kKeinJahr);
}

// Takes the number as it is, without a check, so values that Tag and Monat would refuse can get in
// this way.
void Datum_klasse::AusGepackt(uint32_t gepackt)
{
    Gepackt = gepackt;
    TextErneuern();
}

// Year in the upper 16 bits, then month, then day in 8 bits each: 24.12.2003 is 0x07D30C18. This
// order lets AlterBerechnen and DatumImZeitfenster compare dates as plain numbers. Larger values
// are cut by the masks, not reported.
void Datum_klasse::Setzen(int tag, int monat, int jahr)
{
    Gepackt = (static_cast<uint32_t>(jahr & 0xFFFF) << 16) | (static_cast<uint32_t>(monat & 0xFF) << 8) |
              static_cast<uint32_t>(tag & 0xFF);
    TextErneuern();
}

void Datum_klasse::TextErneuern()
{
    Text.assign(Ziffern(TagWert(), 2) + "." + Ziffern(MonatWert(), 2) + "." + Ziffern(JahrWert(), 4));
}

// Reads and writes in one: kNurLesen leaves the date alone, and the previous day is returned
// either way. Only the low 8 bits count, and a day of 32 or more is stored as 0.
int Datum_klasse::Tag(int tag)
{
    const int vorher = TagWert();
    const int wert = tag & 0xFF;
    if (wert == kNurLesen)
        return vorher;
    Setzen(wert >= 32 ? 0 : wert, MonatWert(), JahrWert());
    return vorher;
}

// Works like Tag; a month of 13 or more becomes 0, which means unknown.
int Datum_klasse::Monat(int monat)
{
    const int vorher = MonatWert();
    const int wert = monat & 0xFF;
    if (wert == kNurLesen)
        return vorher;
    Setzen(TagWert(), wert >= 13 ? 0 : wert, JahrWert());
    return vorher;
}

// Unlike Tag and Monat, this returns the new year after writing, not the previous one.
int Datum_klasse::Jahr(int jahr)
{
    if (jahr == kJahrNurLesen)
        return JahrWert();
    Setzen(TagWert(), MonatWert(), jahr);
    return jahr;
}

// The strict test, which changes nothing: it wants a real month and a day within it. A negative
// limit switches that year bound off. 29 February passes in every year.
int Datum_klasse::IstGueltig(int niedrigstesJahr, int hoechstesJahr) const
{
    const int tag = TagWert(), monat = MonatWert(), jahr = JahrWert();
    if (niedrigstesJahr >= 0 && jahr < niedrigstesJahr)
        return 0;
    if (hoechstesJahr >= 0 && jahr > hoechstesJahr)
        return 0;
    if (monat < 1 || monat > 12 || jahr == kKeinJahr)
        return 0;
    const int laenge = (monat == 2) ? 29 : Monatslaenge(monat);
    return (tag >= 1 && tag <= laenge) ? 1 : 0;
}

// The lenient test, with a side effect: an impossible day or a missing year clears the whole date.
// Month 0 passes, since a date may lack its month; with monatPruefen set such a date gives 0 but
// is not cleared.
int Datum_klasse::Pruefen(int monatPruefen)
{
    const int tag = TagWert(), monat = MonatWert(), jahr = JahrWert();
    bool ungueltig = tag == 0 || tag > 31 || monat > 31 || jahr == kKeinJahr;
    if (monat == 2 && tag > 29)
        ungueltig = true;
    if ((monat == 4 || monat == 6 || monat == 9 || monat == 11) && tag > 30)
        ungueltig = true;
    if (ungueltig) {
        Loeschen();
        return 0;
    }
    if (monatPruefen && (monat == 0 || monat > 12))
        return 0;
    return 1;
}

// Accepts day and month far out of range and carries them over, in 64 bits so that adding an int
// cannot overflow. 30 February becomes 2 March, because February has 28 days here.
void Datum_klasse::Normalisieren(int64_t tag, int64_t monat, int64_t jahr)
{
    MonateNormalisieren(monat, jahr);
    // Whole years first: without leap years 365 days are always exactly one year.
    if (tag > 365 || tag < -365) {
        const int64_t jahre = tag / 365;
        tag -= jahre * 365;
        jahr += jahre;
    }
    // At most 365 days are left after the step above, so both loops end after about a year of
    // months.
    while (tag > Monatslaenge(monat)) {
        tag -= Monatslaenge(monat);
        ++monat;
        MonateNormalisieren(monat, jahr);
    }
    while (tag < 1) {
        // The month is lowered first because the days are borrowed from the earlier month: day 0
        // of March becomes 28 February.
        --monat;
        MonateNormalisieren(monat, jahr);
        tag += Monatslaenge(monat);
    }
    Tag(static_cast<int>(tag));
    Monat(static_cast<int>(monat));
    Jahr(static_cast<int>(jahr));
    // Day and month are in range by now; what this can still catch is a year equal to kKeinJahr.
    Pruefen(0);
}

void Datum_klasse::TageAddieren(int anzahl)
{
    Normalisieren(static_cast<int64_t>(TagWert()) + anzahl, MonatWert(), JahrWert());
}

// A day that the target month lacks runs on into the next one: 31 January plus one month is 3
// March.
void Datum_klasse::MonateAddieren(int anzahl)
{
    Normalisieren(TagWert(), static_cast<int64_t>(MonatWert()) + anzahl, JahrWert());
}

// 29 February goes through Normalisieren as well and ends on 1 March of the target year.
void Datum_klasse::JahreAddieren(int anzahl)
{
    Normalisieren(TagWert(), MonatWert(), static_cast<int64_t>(JahrWert()) + anzahl);
}

// Counts every month as 31 days and subtracts what the earlier months fall short. For March that
// is 2 * 31 - 3 = 59, the days of January and February. 29 February and 1 March get the same
// number.
int32_t Datum_klasse::Tagnummer() const
{
    const int monat = MonatWert();
    int korrektur = 0;
    if (monat == 3 || monat == 4)
        korrektur = 3;
    else if (monat == 5 || monat == 6)
        korrektur = 4;
    else if (monat >= 7 && monat <= 9)
        korrektur = 5;
    else if (monat == 10 || monat == 11)
        korrektur = 6;
    else if (monat == 12)
        korrektur = 7;
    return JahrWert() * 365 + (monat - 1) * 31 + (TagWert() - 1) - korrektur;
}

// Positive when this date is the later one, unless absolut is set.
int32_t Datum_klasse::Differenz(const Datum_klasse& andere, int absolut) const
{
    if (Gepackt == andere.Gepackt)
        return 0;
    const int32_t d = Tagnummer() - andere.Tagnummer();
    return absolut ? std::abs(d) : d;
}

// Month and day are added without subtracting one, so 1.1.2000 gives about 2000.086. A day counts
// 1/31 of a month, which keeps the value rising from each month into the next.
double Datum_klasse::AlsDezimaljahr() const
{
    return JahrWert() + MonatWert() / 12.0 + (TagWert() / 31.0) / 12.0;
}

// ende receives the first day of the following month, not the last day of this one: 30 January
// gives 2 days and 1 February. The day is set to 1 first so that adding a month cannot spill over.
int32_t Datum_klasse::TageBisMonatsende(Datum_klasse& ende) const
{
    Datum_klasse ziel(*this);
    ziel.Tag(1);
    ziel.MonateAddieren(1);
    const int32_t tage = Differenz(ziel, 1);
    ende = ziel;
    return tage;
}

// The target is 1 January of the next year, so 31 December gives 1.
int32_t Datum_klasse::TageBisJahresende(Datum_klasse& ende) const
{
    Datum_klasse ziel(*this);
    ziel.Tag(1);
    ziel.Monat(1);
    ziel.JahreAddieren(1);
    const int32_t tage = Differenz(ziel, 1);
    ende = ziel;
    return tage;
}

Datum_klasse& Datum_klasse::AusText(const std::string& text, int formatCode, int jahrhundertKorrektur,
                                    int warnen)
{
    // The object starts as "no date", so each early return below leaves exactly that for a text
    // that cannot be read.
    Gepackt = 0;
    KurzesJahr = 0;
    Loeschen();

    // A received text ends at its first zero byte.
    const std::string empfangen(text.c_str());

    // Digit groups: at most three of at most eight digits; the character after the second
    // group may carry the century.
    std::string gruppen[3];
    int anzahl = 0;
    int jahrhundert = 0;
    bool inGruppe = false;
    // Runs one step past the end, where the zero character closes a group that reaches the end of
    // the text. After three groups it stops, so a time behind the date is ignored.
    for (std::size_t i = 0; i <= empfangen.size() && anzahl < 3; ++i) {
        const char c = i < empfangen.size() ? empfangen[i] : '\0';
        if (c >= '0' && c <= '9') {
            if (gruppen[anzahl].size() == 8)
                return *this;
            gruppen[anzahl] += c;
            inGruppe = true;
        } else if (inGruppe) {
            inGruppe = false;
            ++anzahl;
            // The letter stands in place of the second separator: in "24.12P65" it puts the year
            // into the 1900s.
            if (anzahl == 2) {
                if (c == 'M')
                    jahrhundert = 1800;
                else if (c == 'P')
                    jahrhundert = 1900;
                else if (c == 'X')
                    jahrhundert = 2000;
            }
        }
    }

    std::string teile[3];
    // A single group is cut by its length: "241203" into three pairs, "20031224" with the year
    // first for code 255, and "24122003" with the year last otherwise. Two groups, or none, are
    // not a date.
    if (anzahl == 1) {
        const std::string& g = gruppen[0];
        if (g.size() == 6) {
            teile[0] = g.substr(0, 2), teile[1] = g.substr(2, 2), teile[2] = g.substr(4, 2);
        } else if (g.size() == 8 && formatCode == 255) {
            teile[0] = g.substr(0, 4), teile[1] = g.substr(4, 2), teile[2] = g.substr(6, 2);
        } else if (g.size() == 8) {
            teile[0] = g.substr(0, 2), teile[1] = g.substr(2, 2), teile[2] = g.substr(4, 4);
        } else {
            return *this;
        }
    } else if (anzahl == 3) {
        teile[0] = gruppen[0], teile[1] = gruppen[1], teile[2] = gruppen[2];
    } else {
        return *this;
    }

    const std::string *tagTeil, *monatTeil, *jahrTeil;
    const char* reihenfolge;
    if (formatCode == 1033) {
        monatTeil = &teile[0], tagTeil = &teile[1], jahrTeil = &teile[2];
        reihenfolge = "Month / Day / Year";
    } else if (formatCode == 255) {
        jahrTeil = &teile[0], monatTeil = &teile[1], tagTeil = &teile[2];
        reihenfolge = "Year - Month - Day";
    } else {
        tagTeil = &teile[0], monatTeil = &teile[1], jahrTeil = &teile[2];
        reihenfolge = "Day - Month - Year";
    }
    if (tagTeil->size() > 2 || monatTeil->size() > 2 || jahrTeil->size() > 4)
        return *this;

    const unsigned tag = ZahlAus(*tagTeil), monat = ZahlAus(*monatTeil);
    unsigned jahr = ZahlAus(*jahrTeil);
    // Warns only where swapping day and month would make sense, and reading goes on. Monat then
    // turns the value above 12 into 0, so day and year are kept with the month unknown.
    if (warnen && monat > 12 && monat <= 31 && tag <= 12) {
        // Told while a device file is converted: a notice that stands, so the receiving goes on.
        MessageService_class::ShowWarningStanding(
            MessageService_class::Build::Normal, 0,
            "Date received: < " + empfangen + " >    Reading date format : " + reihenfolge +
                "\n\nThe month is greater than 12, the date is not logical. MONTH and DAY may be SWITCHED "
                "(exchanged).\n\nCheck the DATE FORMAT in the Menu Options > Perimeter Tab > COM.. > "
                "Parameter.\n\nThe visual field is now stored with the wrong date. To get the right date, "
                "send the data again.");
    }

    Tag(static_cast<int>(tag));
    Monat(static_cast<int>(monat));
    // A short year takes its century from the letter if there was one. Otherwise it is marked in
    // KurzesJahr and two digits are put into the 1900s for now: "65" becomes 1965.
    if (jahrTeil->size() < 4) {
        if (jahrhundert != 0) {
            jahr += jahrhundert;
        } else {
            KurzesJahr = 1;
            if (jahr < 100)
                jahr += 1900;
        }
        Jahr(static_cast<int>(jahr));
        Pruefen(0);
    } else {
        Jahr(static_cast<int>(jahr));
    }

    if (TagWert() == 0 || JahrWert() == kKeinJahr) {
        KurzesJahr = 0;
        Loeschen();
        return *this;
    }
    // Lifts an assumed century to 1970 or later: "03", held as 1903, becomes 2003, while 1975
    // stays. KurzesJahr remains set, so AlterBerechnen may still move the year.
    if (jahrhundertKorrektur && KurzesJahr) {
        int j = JahrWert();
        while (j < 1970)
            j += 100;
        Jahr(j);
    }
    TextErneuern();
    return *this;
}

String_class Datum_klasse::AlsText(int formatCode, int jahresStellen, int monatsnamen, int fragezeichen,
                                   int trennzeichen)
{
    const int code = CodeNormalisieren(formatCode);
    const bool gueltig = Pruefen(0) == 1;
    const int monat = MonatWert();

    std::string tag, mon, jahr;
    if (!gueltig) {
        const std::string zwei = fragezeichen ? "??" : "00";
        tag = mon = zwei;
        jahr = jahresStellen == 2 ? zwei : (fragezeichen ? "????" : "0000");
    } else {
        tag = Ziffern(TagWert(), 2);
        // In a valid date just the month can be unknown; it alone is replaced, while day and year
        // are still shown.
        mon = (monat == 0 || monat > 12) ? (fragezeichen ? "??" : "00") : Ziffern(monat, 2);
        jahr = jahresStellen == 2 ? Ziffern(JahrWert() % 100, 2) : Ziffern(JahrWert(), 4);
    }
    if (monatsnamen) {
        // Code 255 is purely numeric and has no month name, so the month part stays empty.
        if (code == 255)
            mon.clear();
        else
            mon = Monatsname(code == 1031 ? kMonateDeutsch : kMonateEnglisch, monat);
    }

    std::string trenner;
    if (trennzeichen)
        trenner = code == 1031 ? "." : (code == 1033 ? "/" : "-");

    if (code == 1033)
        return String_class(mon + trenner + tag + trenner + jahr);
    if (code == 255)
        return String_class(jahr + trenner + mon + trenner + tag);
    return String_class(tag + trenner + mon + trenner + jahr);
}

// The century letter takes the place of the second separator, so a two-digit year stays
// unambiguous and AusText can read it back. Only 1033 puts the month first; any other code, 255
// included, writes the day first.
String_class Datum_klasse::AlsTextMitJahrhundert(int formatCode)
{
    const char trenner = formatCode == 1033 ? '/' : '.';
    const bool gueltig = Pruefen(0) == 1;
    const int monat = MonatWert();
    std::string tag = "??", mon = "??", jahr = "??";
    if (gueltig) {
        tag = Ziffern(TagWert(), 2);
        jahr = Ziffern(JahrWert() % 100, 2);
        if (monat >= 1 && monat <= 12)
            mon = Ziffern(monat, 2);
    }
    const char buchstabe = Jahrhundertbuchstabe(JahrWert(), trenner);
    if (formatCode == 1033)
        return String_class(mon + trenner + tag + buchstabe + jahr);
    return String_class(tag + trenner + mon + buchstabe + jahr);
}

// Both limits are included; they match the age range that AlterBerechnen works with.
int IstAlterGueltig(float alter)
{
    return (alter >= 4.0f && alter <= 103.0f) ? 1 : 0;
}

// Checks the age as a plain difference of years and returns findings as combined flags. Both dates
// can change: an impossible birth date is cleared, years may move by centuries, and KurzesJahr is
// reset once both years are known.
int AlterBerechnen(Datum_klasse& geburt, Datum_klasse& untersuchung, int korrigieren)
{
    geburt.Pruefen(0);
    // Centuries are shifted only if at least one year was given short; full years are judged but
    // never altered.
    if (!geburt.KurzesJahr && !untersuchung.KurzesJahr)
        korrigieren = 0;
    int geburtsjahr = geburt.Jahr(Datum_klasse::kJahrNurLesen);
    int untersuchungsjahr = untersuchung.Jahr(Datum_klasse::kJahrNurLesen);
    if (geburtsjahr == Datum_klasse::kKeinJahr || untersuchungsjahr == Datum_klasse::kKeinJahr)
        return kAlterKeinDatum;

    int befund = 0;
    if (!korrigieren) {
        if (untersuchungsjahr < 1970 || untersuchungsjahr > 2070)
            befund |= kAlterJahrhundertKorrigiert;
        if (geburtsjahr < 1870)
            befund |= kAlterGeburtVor1870;
        const int alter = untersuchungsjahr - geburtsjahr;
        if (alter > 103 || alter < 4)
            befund |= kAlterUnplausibel;
    } else {
        // The exam year is settled first because the birth year is then measured against it. With
        // birth 1903 and exam 1910, the exam moves to 2010, the age of 107 is too high, and the
        // birth moves to 2003, giving 7.
        while (untersuchungsjahr < 1970) {
            untersuchungsjahr += 100;
            befund |= kAlterJahrhundertKorrigiert;
        }
        while (untersuchungsjahr > 2070) {
            untersuchungsjahr -= 100;
            befund |= kAlterJahrhundertKorrigiert;
        }
        while (geburtsjahr < 1870) {
            geburtsjahr += 100;
            befund |= kAlterGeburtVor1870;
        }
        while (untersuchungsjahr - geburtsjahr > 103) {
            geburtsjahr += 100;
            befund |= kAlterJahrhundertKorrigiert;
        }
        // The ages 4 to 103 span exactly one hundred years, so one century always fits and this
        // loop cannot undo the one before: 104 turns into 4, and 3 turns into 103.
        while (untersuchungsjahr - geburtsjahr < 4) {
            geburtsjahr -= 100;
            befund |= kAlterJahrhundertKorrigiert;
        }
    }
    geburt.Jahr(geburtsjahr);
    untersuchung.Jahr(untersuchungsjahr);
    geburt.KurzesJahr = 0;
    untersuchung.KurzesJahr = 0;

    Datum_klasse heute;
    heute.Heute();
    const int32_t heutePacked = static_cast<int32_t>(heute.Gepackt);
    // A date after today replaces all findings by kAlterKeinDatum, though the years written above
    // remain.
    if (static_cast<int32_t>(geburt.Gepackt) > heutePacked ||
        static_cast<int32_t>(untersuchung.Gepackt) > heutePacked)
        return kAlterKeinDatum;
    return befund;
}

// Gives 1 when the dates lie more than tage days apart, in either order; a gap of exactly tage
// gives 0, as do a date without a month and one in the future. The dates are passed by value, so
// clearing by Pruefen does not reach the caller's objects.
int DatumImZeitfenster(Datum_klasse erstes, Datum_klasse zweites, int tage)
{
    if (!erstes.Pruefen(1) || !zweites.Pruefen(1))
        return 0;
    Datum_klasse heute;
    heute.Heute();
    const int32_t heutePacked = static_cast<int32_t>(heute.Gepackt);
    if (static_cast<int32_t>(erstes.Gepackt) > heutePacked ||
        static_cast<int32_t>(zweites.Gepackt) > heutePacked)
        return 0;
    return erstes.Differenz(zweites, 1) > tage ? 1 : 0;
}
