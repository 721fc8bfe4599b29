#pragma once
// Date value of the system: birth and exam dates, record dates, dates in file names.
//
// Day, month and year live in one packed word (bits 0-7 day, 8-15 month, 16-31 year), so
// comparing two packed words as signed 32-bit numbers orders dates chronologically. `Text`
// always holds the form DD.MM.YYYY of the current value. Year 1800 means "no date" (the unset
// date 00.00.1800).
//
// All calendar arithmetic here ignores leap years: February has 28 days, a year 365 days.
#include <cstdint>
#include <string>

#include "core/StringClass.h"

class Datum_klasse {
public:
    // Arguments of the accessors that only read.
    static constexpr int kNurLesen = 255;
    static constexpr int kJahrNurLesen = 3333;
    static constexpr int kKeinJahr = 1800;

    Datum_klasse();
    Datum_klasse(const Datum_klasse& other) = default;
    Datum_klasse& operator=(const Datum_klasse& other) = default;
    ~Datum_klasse() = default;

    // Today's local date. Unchanged when the clock cannot be read; Gepackt 0 (Text unchanged)
    // when the local-time conversion fails.
    void Heute();
    // The unset date 00.00.1800.
    void Loeschen();
    void AusGepackt(uint32_t gepackt);

    // Each accessor reads and writes. Tag and Monat: 255 only reads; a day of 32 or more and a
    // month of 13 or more store 0. Both return the value before the call. Jahr: 3333 only reads
    // and returns the year; any other value is stored and returned.
    int Tag(int tag);
    int Monat(int monat);
    int Jahr(int jahr);
    void KurzesJahrSetzen(int flag) { KurzesJahr = flag; }

    // 1 when the year lies within the bounds (a negative bound is no limit), the day fits its
    // month (February up to 29), the month is 1-12 and the year is not 1800. Changes nothing.
    int IstGueltig(int niedrigstesJahr, int hoechstesJahr) const;
    // Turns an invalid date into the unset date; returns 1 for valid. With the month flag a
    // month of 0 or above 12 also fails (without resetting the date).
    int Pruefen(int monatPruefen);

    void TageAddieren(int anzahl);
    void MonateAddieren(int anzahl);
    void JahreAddieren(int anzahl);
    // Running day number: year * 365 + day of the year counted from 0.
    int32_t Tagnummer() const;
    // This date's day number minus the other's; with the flag the absolute value.
    int32_t Differenz(const Datum_klasse& andere, int absolut) const;
    double AlsDezimaljahr() const;
    // Sets `ende` to the first day of the next month (next year) and returns the days to it.
    int32_t TageBisMonatsende(Datum_klasse& ende) const;
    int32_t TageBisJahresende(Datum_klasse& ende) const;

    // Reads a received date whose order follows the date-format code (1033 month/day/year,
    // 255 year/month/day, any other day/month/year). A text that cannot be read gives the unset
    // date. With `warnen`, a month above 12 that could be the day is reported in a standing warning
    // (the caller does not wait for it).
    Datum_klasse& AusText(const std::string& text, int formatCode, int jahrhundertKorrektur, int warnen);
    // The date in the order and separators of a format code (1031, 1033, 9, 255); runs Pruefen
    // first, so an invalid date becomes the unset date.
    String_class AlsText(int formatCode, int jahresStellen, int monatsnamen, int fragezeichen,
                         int trennzeichen);
    // Compact form with the century as a letter between month and year: 05.03P62, 03/05P62.
    String_class AlsTextMitJahrhundert(int formatCode);

    uint32_t Gepackt = 0;
    String_class Text;
    int KurzesJahr = 0;  // 1 when the century of the year was assumed (received without one)

private:
    int TagWert() const { return static_cast<int>(Gepackt & 0xFF); }
    int MonatWert() const { return static_cast<int>((Gepackt >> 8) & 0xFF); }
    int JahrWert() const { return static_cast<int>(Gepackt >> 16); }
    void Setzen(int tag, int monat, int jahr);
    void TextErneuern();
    void Normalisieren(int64_t tag, int64_t monat, int64_t jahr);
};

// 1 when an age in years lies from 4 to 103 inclusive.
int IstAlterGueltig(float alter);

// Findings of AlterBerechnen, as bits.
enum : int {
    kAlterJahrhundertKorrigiert = 0x0001,  // exam year out of 1970-2070, or a century corrected
    kAlterGeburtVor1870 = 0x0010,
    kAlterUnplausibel = 0x0100,  // exam year minus birth year outside 4-103
    kAlterKeinDatum = 0x1000,    // a date is missing or lies after today
};
// Checks the years of a birth and exam date for plausibility; with `korrigieren` (and only when
// one of them came with a two-digit year) moves centuries into the plausible window. Stores the
// years back and clears KurzesJahr in both. Returns the findings, 0 when plausible.
int AlterBerechnen(Datum_klasse& geburt, Datum_klasse& untersuchung, int korrigieren);

// 1 when both dates are valid, neither lies after today, and they are more than `tage` days apart.
int DatumImZeitfenster(Datum_klasse erstes, Datum_klasse zweites, int tage);
