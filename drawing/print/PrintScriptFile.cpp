/*
 * Reads a print script line by line out of the text cache of the base class and picks values out
 * of the line read last. ZeileLesen has to come first: it makes a line the current one, and
 * WertSuchen looks at nothing else. ObjektTypErmitteln and Zahl then turn a found value into a
 * type code or a number. The start of the following line is remembered between reads; it is only a
 * shortcut, and with -1 in nachsteZeile_ the search starts from the top.
 */
#include "drawing/print/PrintScriptFile.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>

namespace {

struct ObjektName {
    const char* name;
    int typ;
};

// The output objects a script can place; codes 5, 6, 9, 10, 19 and 30 have no name.
constexpr ObjektName kObjekte[] = {
    {"NUMABS", 1},
    {"NUMREL", 2},
    {"NUMRELMONO", 3},
    {"NUMRELALLE", 4},
    {"NUMIND", 7},
    {"NUMNRM", 8},
    {"NATT", 11},
    {"CHANGE", 12},
    {"GREYABS", 13},
    {"GREYREL", 14},
    {"GREYREL+", 15},
    {"GATT", 16},
    {"GATT+", 17},
    {"SUPERTREND", 18},
    {"3DIMREL", 20},
    {"CONGRUENCE", 21},
    {"CONGRUENCE_MIRROR", 22},
    {"BINOCULAR", 23},
    {"PROBREL", 24},
    {"PROBIND", 25},
    {"COMMONDATA", 26},
    {"INTELLITX", 27},
    {"INDICES", 28},
    {"INDICESTREND", 29},
    {"CUMULATIVE", 31},
    {"BOXPLOT", 32},
    {"FDPLOT", 33},
    {"PERCYPLOT", 34},
    {"HEADER_PAGE", 35},
    {"FOOTER_PAGE", 36},
    {"ADRESSE", 37},
    {"PROBLEGEND", 38},
    {"VELMORIN_SYMBOL", 39},
    {"HEADER_HU", 40},
    {"PATIENTHEADER_PE", 41},
    {"LISTFIELDHEADER_PE", 42},
    {"HEADER_PE", 43},
    {"LINE_HOR", 44},
};

// Compares the characters directly, so that neither the locale nor a negative char value plays a
// part, as they would with isspace.
bool IstLeerraum(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

PrintSkriptFile_klasse::PrintSkriptFile_klasse() = default;

PrintSkriptFile_klasse::~PrintSkriptFile_klasse() = default;

int PrintSkriptFile_klasse::Oeffnen(const char* /*modus*/)
{
    // The remembered position belongs to the text read before, so it is dropped before another
    // file is opened.
    zeile_.clear();
    zeilenNummer_ = 0;
    nachsteZeile_ = -1;
    nachsterAnfang_ = 0;
    return File_klasse::Oeffnen("rt");
}

int PrintSkriptFile_klasse::Schliessen()
{
    nachsteZeile_ = -1;
    nachsterAnfang_ = 0;
    return File_klasse::Schliessen();
}

int PrintSkriptFile_klasse::ZeileLesen(String_class* text, int zeilenNummer)
{
    if (zeilenNummer >= 0)
        zeilenNummer_ = zeilenNummer;
    // The number can also be negative without an argument, since ZeilenNummer hands out a
    // reference to it.
    if (!Datei() || zeilenNummer_ < 0)
        return -1;
    if (!textpuffer_) {
        // The base reads the whole file into its text cache on its first line access and
        // reports its own failures.
        const int ergebnis = File_klasse::ZeileLesen(0, nullptr, 0);
        if (ergebnis != 0)
            return ergebnis;
        if (!textpuffer_)
            return -1;
        nachsteZeile_ = 0;
        nachsterAnfang_ = 0;
    }

    // Find the start of the line: on from the last line read, or from the top.
    const char* textanfang = textpuffer_.get();
    int64_t p = 0;
    int zeile = 0;
    if (nachsteZeile_ >= 0 && nachsteZeile_ <= zeilenNummer_) {
        p = nachsterAnfang_;
        zeile = nachsteZeile_;
    }
    while (zeile < zeilenNummer_) {
        const void* lf = p < textlaenge_
                             ? std::memchr(textanfang + p, '\n', static_cast<std::size_t>(textlaenge_ - p))
                             : nullptr;
        if (!lf)
            return -1;
        p = static_cast<const char*>(lf) - textanfang + 1;
        ++zeile;
    }
    int64_t ende = p;
    while (ende < textlaenge_ && textanfang[ende] != '\n' && textanfang[ende] != '\0')
        ++ende;
    const int64_t laenge = std::min<int64_t>(ende - p, kMaxZeilenLaenge);

    zeile_.assign(textanfang + p, static_cast<std::size_t>(laenge));
    const auto stern = zeile_.find('*');
    if (stern != std::string::npos)
        zeile_.resize(stern);
    // Trimmed after the comment is cut, so that the blanks before the '*' go too: "BMP:NATT  *
    // note" becomes "BMP:NATT".
    zeile_.Trim();

    // Remember where the following line starts, for reading on.
    while (ende < textlaenge_ && textanfang[ende] != '\n')
        ++ende;
    ++zeilenNummer_;
    if (ende < textlaenge_) {
        nachsteZeile_ = zeilenNummer_;
        nachsterAnfang_ = ende + 1;
    } else {
        nachsteZeile_ = -1;  // the last line: a further read looks from the top and finds none
    }
    if (text)
        *text = zeile_;
    return 0;
}

bool PrintSkriptFile_klasse::WertSuchen(String_class& key, String_class& wert) const
{
    key.ToUpper(1);
    wert.clear();
    bool gefunden = false;
    std::size_t anfang = 0;
    for (;;) {
        const std::size_t trenner = zeile_.find('/', anfang);
        String_class token(
            zeile_.substr(anfang, trenner == std::string::npos ? std::string::npos : trenner - anfang));
        token.Trim();
        String_class gross(token);
        gross.ToUpper(1);
        // The search goes on after a match, so a later one replaces the value: in "X:10 / Y:20 /
        // x:30" the key "X:" gives "30". The comparison uses the upper-case copy, the value comes
        // from the token as written.
        if (gross.size() >= key.size() && gross.compare(0, key.size(), key) == 0) {
            wert = token.substr(key.size());
            gefunden = true;
        }
        if (trenner == std::string::npos)
            break;
        anfang = trenner + 1;
    }
    return gefunden;
}

bool PrintSkriptFile_klasse::ObjektTypErmitteln(String_class name, int& typ)
{
    // Whole names are compared, so "GREYREL" and "GREYREL+" do not get in each other's way,
    // whatever their order in the table.
    for (const auto& objekt : kObjekte) {
        if (name == objekt.name) {
            typ = objekt.typ;
            return true;
        }
    }
    typ = 0;
    return false;
}

int32_t PrintSkriptFile_klasse::Zahl(const String_class& wert)
{
    std::size_t i = 0;
    while (i < wert.size() && IstLeerraum(wert[i]))
        ++i;
    bool negativ = false;
    if (i < wert.size() && (wert[i] == '-' || wert[i] == '+')) {
        negativ = wert[i] == '-';
        ++i;
    }
    int64_t betrag = 0;
    for (; i < wert.size() && wert[i] >= '0' && wert[i] <= '9'; ++i) {
        betrag = betrag * 10 + (wert[i] - '0');
        // The limit is one above INT32_MAX so that -2147483648 can still be reached; for a
        // positive number the last line takes that one off again. "-3000000000" stops at
        // 2147483648 and becomes -2147483648. The next multiplication by 10 still fits into 64
        // bits.
        if (betrag > static_cast<int64_t>(INT32_MAX) + 1)
            betrag = static_cast<int64_t>(INT32_MAX) + 1;  // saturated; the digits still run on
    }
    if (negativ)
        return static_cast<int32_t>(-betrag);
    return static_cast<int32_t>(std::min<int64_t>(betrag, INT32_MAX));
}
