/*
 * Reads and writes records that hold one field per line. On reading, the first access loads the
 * whole file into zeilen_; FeldLesen steps through it with Lesezeile, while FeldSuchen scans from
 * the top and LesenStammdaten builds the patient from such searches. On writing, each record
 * writer clears Satzlaenge, FeldSchreiben adds the length of each line to it, and SatzAbschliessen
 * turns the sum into the closing 8100 line. Codepage governs both directions, so it must be set
 * before the first field is decoded or written.
 */
#include "formats/GdtFile.h"

#include <algorithm>
#include <cstring>

#include "core/MessageService.h"
#include "core/Velmorin.h"
#include "core/Zeit.h"
#include "formats/ExamTextRows.h"
#include "formats/ExchangeOptions.h"
#include "visualfield/RawExam.h"

namespace {

constexpr const char* kQuelle = "GdtFil";
constexpr const char* kVersion = "02.10";
constexpr const char* kSender = "VELMORIN";
constexpr int kTextLinks = 543;
constexpr int kTextRechts = 544;
constexpr int kTextBeide = 547;

bool Grossbuchstaben()
{
    return AustauschOptionen().NamesInCapitals() != 0;
}

// Reads the leading number of a date part; 0 when there is none.
int DatumsTeil(const String_class& text, std::size_t von, std::size_t laenge)
{
    // A text that ends before `von` has no such part; substr would throw for a start beyond the
    // end.
    if (text.size() <= von)
        return 0;
    return String_class(text.substr(von, laenge)).ToUShort();
}

// The eye of the exam line: the words for left and right padded to the same length, upper case.
String_class AugenWort(int auge)
{
    String_class links, rechts, wort;
    links.LoadText(kTextLinks);
    rechts.LoadText(kTextRechts);
    const int16_t breite = static_cast<int16_t>(std::max(links.size(), rechts.size()));
    links.PadRight(' ', breite);
    rechts.PadRight(' ', breite);
    switch (auge) {
        case 1:
            wort = links;
            break;
        case 2:
            wort = rechts;
            break;
        case 3:
            wort.LoadText(kTextBeide);
            wort += ":";
            break;
        default:
            wort = "??";
            break;
    }
    wort.ToUpper(0);
    return wort;
}

}  // namespace

GDT_File_klasse::GDT_File_klasse() = default;

GDT_File_klasse::~GDT_File_klasse() = default;

int GDT_File_klasse::Schliessen()
{
    // The split lines belong to the file that was open; dropping them makes the next access after
    // a reopening read afresh.
    zeilen_.clear();
    zeilenGelesen_ = false;
    // A file begun with ZumSchreibenOeffnen is put under its name only now, whole.
    if (ausgabe_.Offen())
        return ausgabe_.Abschliessen(*this);
    return File_klasse::Schliessen();
}

int GDT_File_klasse::ZumLesenOeffnen()
{
    zeilen_.clear();
    zeilenGelesen_ = false;
    File_klasse::Oeffnen("rt");
    Codepage = AustauschCodepage();
    Lesezeile = 0;
    return 0;
}

int GDT_File_klasse::ZumSchreibenOeffnen(int codepage)
{
    zeilen_.clear();
    zeilenGelesen_ = false;
    const int ergebnis = ausgabe_.Beginnen(*this, "a+t");
    Codepage = codepage != 0 ? codepage : AustauschCodepage();
    Lesezeile = 0;
    return ergebnis;
}

const std::vector<std::string>& GDT_File_klasse::Zeilen()
{
    if (zeilenGelesen_)
        return zeilen_;
    // Set before the read, so a file that cannot be read is tried once and then counts as having
    // no lines until it is opened again.
    zeilenGelesen_ = true;
    zeilen_.clear();
    // One read of the whole file (the line cache of the file object), then one pass over it.
    if (ZeileLesen(0, nullptr, 0) != 0 || !textpuffer_ || textlaenge_ <= 0)
        return zeilen_;
    const char* text = textpuffer_.get();
    const char* const ende = text + textlaenge_;
    for (;;) {
        const char* umbruch =
            static_cast<const char*>(std::memchr(text, '\n', static_cast<std::size_t>(ende - text)));
        const char* zeilenende = umbruch ? umbruch : ende;
        // A zero byte ends the line's text, as it ends a line read on its own.
        const char* null =
            static_cast<const char*>(std::memchr(text, '\0', static_cast<std::size_t>(zeilenende - text)));
        const char* textende = null ? null : zeilenende;
        zeilen_.emplace_back(text,
                             std::min<std::size_t>(static_cast<std::size_t>(textende - text), kMaxZeile));
        // The piece after the last line feed is a line too, even when it is empty: "a\nb\n" gives
        // "a", "b" and "".
        if (!umbruch)
            break;
        text = umbruch + 1;
    }
    return zeilen_;
}

void GDT_File_klasse::Zerlegen(const std::string& roh, String_class& feld, String_class& inhalt,
                               bool gross) const
{
    String_class text{roh};
    int ersetzt = 0;
    text.DecodeUtf8Latin1(ersetzt);
    // Text in which UTF-8 was replaced is already in the program's character set; converting it
    // from Codepage as well would spoil the umlauts.
    if (!ersetzt)
        text.ConvertCodePage(Codepage, 1252);
    if (gross)
        text.ToUpper(0);
    // In "0143101Meier" the id "3101" starts at 3 and the content "Meier" at 7. The three length
    // digits are skipped and not compared with the line; a line too short for a part leaves that
    // part empty.
    feld = text.size() > 3 ? String_class(text.substr(3, 4)) : String_class();
    inhalt = text.size() > 7 ? String_class(text.substr(7)) : String_class();
}

int GDT_File_klasse::FeldLesen(String_class& feld, String_class& inhalt, int zeile)
{
    if (zeile >= 0)
        Lesezeile = zeile;
    const std::vector<std::string>& zeilen = Zeilen();
    // The index moves on even when there is no such line, so repeated calls with a negative
    // `zeile` walk through the file and then keep giving -1.
    const int nummer = Lesezeile++;
    if (nummer < 0 || static_cast<std::size_t>(nummer) >= zeilen.size())
        return -1;
    Zerlegen(zeilen[static_cast<std::size_t>(nummer)], feld, inhalt, Grossbuchstaben());
    return 0;
}

int GDT_File_klasse::FeldSchreiben(const String_class& feld, const String_class& inhalt)
{
    // Line ends inside the content become blanks, as they would otherwise split the field into two
    // lines.
    String_class text = feld + AlsEineZeile(inhalt);
    if (Grossbuchstaben())
        text.ToUpper(0);
    text.ConvertCodePage(1252, Codepage);
    // The length field has three digits: a longer content is cut so that the line stays valid.
    if (text.size() > feld.size() + kMaxInhalt)
        text.resize(feld.size() + kMaxInhalt);
    // The 5 stands for the three length digits and the CR LF: id "3000" with content "123" has 7
    // bytes, so the length is 12 and the line reads "0123000123". The longest content gives 4 +
    // 990 + 5 = 999.
    const int laenge = static_cast<int>(text.size()) + 5;
    // The sum over the record's lines, from which SatzAbschliessen computes field 8100; a line
    // appended without FeldSchreiben would be missing from it.
    Satzlaenge += laenge;
    String_class zeile(laenge);
    zeile.PadLeft('0', 3);
    zeile += text;
    return ZeileAnhaengen(zeile.c_str());
}

String_class GDT_File_klasse::FeldSuchen(const String_class& feld)
{
    if (feld.IsBlank())
        return String_class();
    const std::vector<std::string>& zeilen = Zeilen();
    const bool gross = Grossbuchstaben();
    String_class id, inhalt;
    for (std::size_t i = 0; i < zeilen.size(); ++i) {
        const std::string& roh = zeilen[i];
        // A line whose length and id are plain ASCII has the same id decoded: only such a line
        // with another id is passed over without decoding it.
        const std::size_t kopf = std::min<std::size_t>(roh.size(), 7);
        bool ascii = true;
        for (std::size_t k = 0; k < kopf && ascii; ++k)
            ascii = static_cast<unsigned char>(roh[k]) < 0x80;
        if (ascii) {
            std::string schnell = roh.size() > 3 ? roh.substr(3, 4) : std::string();
            // Zerlegen upper-cases the whole line, id included. The quick comparison has to do the
            // same, or a line whose id matches only in capitals would be passed over.
            if (gross)
                for (char& c : schnell)
                    if (c >= 'a' && c <= 'z')
                        c = static_cast<char>(c - 'a' + 'A');
            if (schnell != feld)
                continue;
        }
        Zerlegen(roh, id, inhalt, gross);
        if (id == feld) {
            Lesezeile = static_cast<int>(i) + 1;
            return inhalt.Trim();
        }
    }
    // Past the last line: a following read of the next line gives -1.
    Lesezeile = static_cast<int>(zeilen.size()) + 1;
    return String_class();
}

int GDT_File_klasse::LesenStammdaten(PatientenAnfrage& anfrage)
{
    anfrage.Codepage = 0;
    // Searched before the other fields, because Zerlegen decodes them with the Codepage set here.
    // Without a 9206 line the page chosen on opening stays in force and the request's Codepage
    // remains 0.
    const String_class zeichensatz = FeldSuchen("9206");
    if (zeichensatz.HasText()) {
        // "2" selects 850 and "3" selects 1252; any other content gives 0, which means no
        // conversion.
        const int seite = zeichensatz == "2" ? 850 : (zeichensatz == "3" ? 1252 : 0);
        anfrage.Codepage = seite;
        Codepage = seite;
    }

    anfrage.PatientenNummer = FeldSuchen("3000");
    if (anfrage.PatientenNummer.empty())
        anfrage.PatientenNummer = "UNDEFINED";

    String_class name = FeldSuchen("3101");
    String_class vorname = FeldSuchen("3102");
    // Both names as read, kept for the warning, since the removal below changes the strings
    // themselves.
    const String_class gelesen = name + "\n" + vorname;
    int entfernt = name.RemoveInvalidNameChars(0);
    entfernt += vorname.RemoveInvalidNameChars(0);
    if (entfernt > 0)
        MessageService_class::ShowWarning(
            MessageService_class::Build::Normal, 0,
            gelesen +
                "\n\nEs gab UNLESBARE Zeichen im Patienten-Namen. Das k\xF6nnte ein Codepage Fehler sein! "
                "Versuche die Option 'Umlaut' zu \xE4ndern!\n\nThere were UNREADABLE characters in the "
                "patient "
                "name. This may be a Codepage error! Try to change the 'Umlaut' option!");
    anfrage.Name = name;
    anfrage.Vorname = vorname;

    // "17051960" is split into 17, 5 and 1960. A missing or too short content gives 0 for the
    // absent parts, which the range check below turns into a cleared date and a warning.
    const String_class geburt = FeldSuchen("3103");
    const int tag = DatumsTeil(geburt, 0, 2);
    const int monat = DatumsTeil(geburt, 2, 2);
    const int jahr = DatumsTeil(geburt, 4, 4);
    Datum_klasse& datum = anfrage.Geburtsdatum;
    datum.Tag(tag);
    datum.Monat(monat);
    datum.Jahr(jahr);
    if (tag < 1 || tag > 31 || monat < 1 || monat > 12 || jahr < 1875 || jahr > 2050) {
        datum.Loeschen();
        auto teil = [&geburt](std::size_t von, std::size_t laenge) {
            return geburt.size() > von ? String_class(geburt.substr(von, laenge)) : String_class();
        };
        MessageService_class::ShowWarning(MessageService_class::Build::Normal, 0,
                                          teil(0, 2) + "   " + teil(2, 2) + "   " + teil(4, 4) +
                                              "\nDD MM YYYY\n\nGeburtstag unlesbar\n\nBirthdate unreadable");
    }

    Datum_klasse heute;
    heute.Heute();
    // The fields stay filled in `anfrage` even when the answer is 0. The comparison with today
    // works on the packed dates as signed numbers, so a birth date in the future makes the request
    // implausible.
    if (anfrage.PatientenNummer == "UNDEFINED" || anfrage.Name.empty() || anfrage.Vorname.empty() ||
        datum.Jahr(Datum_klasse::kJahrNurLesen) < 1870 ||
        static_cast<int32_t>(datum.Gepackt) > static_cast<int32_t>(heute.Gepackt))
        return 0;
    return 1;
}

int GDT_File_klasse::SatzlaengenWert(int laenge)
{
    // The 8100 line takes 9 bytes besides its value: 3 length digits, 4 id digits and CR LF.
    const int l = laenge + 9;
    // The value counts its own digits, so the limits lie where adding them would reach the next
    // power of ten. For 88 bytes before it, l is 97 and the value 97 + 2 = 99; for 89 bytes, l is
    // 98 and two digits would give 100, so three are counted and the value is 101.
    const int stellen = l <= 8 ? 1 : (l <= 97 ? 2 : (l <= 996 ? 3 : (l <= 9995 ? 4 : 5)));
    return l + stellen;
}

String_class GDT_File_klasse::DatumFeld(Datum_klasse datum)
{
    String_class tag(datum.Tag(Datum_klasse::kNurLesen));
    String_class monat(datum.Monat(Datum_klasse::kNurLesen));
    String_class jahr(datum.Jahr(Datum_klasse::kJahrNurLesen));
    return tag.PadLeft('0', 2) + monat.PadLeft('0', 2) + jahr.PadLeft('0', 4);
}

int GDT_File_klasse::SatzAbschliessen(const char* funktion, int16_t zeile)
{
    // Computed before the 8100 line is written, because FeldSchreiben adds that line to Satzlaenge
    // and it would then be counted twice.
    const int wert = SatzlaengenWert(Satzlaenge);
    const int ergebnis = Satzlaenge + 9 > kMaxSatz ? -1 : 0;
    FeldSchreiben("8100", String_class(wert));
    if (ergebnis == -1)
        Velmorin_klasse::FehlerMelden(-1, funktion, kQuelle, zeile);
    return ergebnis;
}

int GDT_File_klasse::Schreiben(GFRohdaten_klasse exam, const PatientenAnfrage& anfrage)
{
    // Starts the sum for this record; bytes left from an earlier record would make field 8100 too
    // large.
    Satzlaenge = 0;
    exam.FormatSetzen(2);
    // After ZumSchreibenOeffnen the output is already open and the record goes there; otherwise
    // the named file itself is opened for appending.
    if (!ausgabe_.Offen())
        Oeffnen("a+t");
    const GFUntersuchungsTeil_klasse& kennung = *exam.UntersuchungDaten();
    const GFParameterTeil_klasse& parameter = *exam.Parameter();

    FeldSchreiben("8000", "6310");
    FeldSchreiben("9218", kVersion);
    // The same codes that LesenStammdaten reads; a page other than 850 and 1252 is written as an
    // empty field.
    FeldSchreiben("9206", Codepage == 850 ? "2" : (Codepage == 1252 ? "3" : ""));
    FeldSchreiben("8315", anfrage.Klient.substr(0, 8));
    FeldSchreiben("8316", kSender);
    FeldSchreiben("3000", anfrage.PatientenNummer);
    FeldSchreiben("3101", anfrage.Name);
    FeldSchreiben("3102", anfrage.Vorname);
    FeldSchreiben("3103", DatumFeld(anfrage.Geburtsdatum));
    FeldSchreiben("8402", "OPTO05");
    FeldSchreiben("8410", kSender);

    const String_class datum = DatumTTMMJJJJ(kennung.examDate);
    // ZeitHHMM gives no seconds, so "00" fills them up: 09:30 becomes "093000".
    const String_class zeit = ZeitHHMM(kennung.examTime) + "00";
    FeldSchreiben("8432", datum);
    FeldSchreiben("8439", zeit);
    FeldSchreiben("6200", datum);
    FeldSchreiben("6201", zeit);

    String_class geraet;
    geraet.SetDeviceKey(kennung.instrumentType);
    // The stimulus note is either empty or ends with its own blank, so the program name follows it
    // without a further separator.
    const String_class zeile =
        AugenWort(kennung.eye) + ": " + geraet + " " +
        ExportStimulusNotiz(kennung.instrumentType, parameter.stimulusSize, parameter.stimulusColour) +
        kennung.program.Text.substr(0, 30);
    String_class zuverlaessigkeit, indizes;
    // With the option off both texts stay empty, and the loop below writes the exam line as the
    // only comment.
    if (AustauschOptionen().AdditionalLinesOn()) {
        // The last two arguments ask for labelled values and, for program kind 2, for the counts
        // of defect classes; the heading "DEFECTS: " below is chosen by the same kind.
        zuverlaessigkeit = ExportZuverlaessigkeitText(exam, " / ", 0, 1);
        if (zuverlaessigkeit.HasText())
            zuverlaessigkeit = "RELIABILITY: " + zuverlaessigkeit;
        indizes = ExportIndizesText(exam, " / ", 0, 1);
        if (indizes.HasText())
            indizes = (ExportProgrammArt(exam) == 2 ? "DEFECTS: " : "INDICES: ") + indizes;
    }
    for (const String_class& kommentar : {zeile, zuverlaessigkeit, indizes})
        if (kommentar.HasText())
            FeldSchreiben("6227", kommentar);
    return SatzAbschliessen("Schreiben", 650);
}

int GDT_File_klasse::SchreibenStammdaten(String_class name, String_class vorname, String_class patientenId,
                                         Datum_klasse geburtsdatum)
{
    Satzlaenge = 0;
    // Must agree with the "3" written in field 9206 and be set before the first field, since
    // FeldSchreiben converts to Codepage.
    Codepage = 1252;
    if (!ausgabe_.Offen())
        Oeffnen("a+t");
    const OptionsRecord& optionen = AustauschOptionen();
    FeldSchreiben("8000", "6301");
    FeldSchreiben("9218", kVersion);
    FeldSchreiben("9206", "3");
    FeldSchreiben("8315", "Perimeter");
    FeldSchreiben("8316", "Velmorin");
    String_class nummer;
    // The id "00123" is written as "0000000123", or as "123" with the unpadded option. Without
    // permission to write the id, field 3000 is still written, with empty content.
    if (optionen.GdtPatientIdWritten()) {
        nummer = patientenId;
        nummer.StripLeadingZeros();
        if (!optionen.GdtPatientIdUnpadded())
            nummer.PadLeft('0', 10);
    }
    FeldSchreiben("3000", nummer);
    FeldSchreiben("3101", name);
    FeldSchreiben("3102", vorname);
    FeldSchreiben("3103", DatumFeld(geburtsdatum));
    return SatzAbschliessen("SchreibenStammdaten", 776);
}
