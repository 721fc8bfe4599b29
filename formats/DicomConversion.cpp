// The conversion of a DICOM-OPV file into a raw exam: the head check, the head elements and the
// messages of a failed conversion. The test points: DicomPoints.cpp; pattern and strategy
// codes: DicomCodes.cpp.
#include <algorithm>
#include <cmath>

#include "core/ColourName.h"
#include "core/MessageService.h"
#include "formats/DicomReader.h"
#include "visualfield/RawExam.h"

namespace {
// Language texts of the SOP-class message.
constexpr int kTextFalscheSopKlasse = 55077;
constexpr int kTextAndereSopKlasse = 55078;
constexpr int kTextEpdf = 55079;
constexpr int kTextRohdaten = 55080;

// The class UIDs are compared as whole strings, so one that matches neither of the first two gets
// the general closing text.
const char* const kEpdfKlasse = "1.2.840.10008.5.1.4.1.1.104.1";
const char* const kRohdatenKlasse = "1.2.840.10008.5.1.4.1.1.66";
const char* const kExplizitLittleEndian = "1.2.840.10008.1.2.1";

// The result starts with a blank so that it can be appended straight to the UID. An unlisted UID
// gives an empty text, and the report then shows the bare UID.
String_class TransferSyntaxName(const String_class& uid)
{
    if (uid == "1.2.840.10008.1.2")
        return " (implicit VR little endian)";
    if (uid == "1.2.840.10008.1.2.2")
        return " (explicit VR big endian)";
    if (uid == "1.2.840.10008.1.2.1.99")
        return " (deflated explicit VR little endian)";
    return String_class();
}

// The number in its width (a longer result cut by the formatter's rule), then trimmed when
// asked, and with "+" in front of a value above 0 when asked.
String_class Zahl(float wert, int breite, int stellen, int trimmen, int plus = 0)
{
    String_class text;
    text.FormatFloat(wert, static_cast<int16_t>(breite), static_cast<int16_t>(stellen), 0, 0, 0);
    // Trimming comes before the sign so that "+" ends up next to the digits and not in front of
    // leading blanks.
    if (trimmen)
        text.Trim();
    // The sign depends on the unrounded value, so 0.004 with two decimals still gets a "+". It is
    // also added after formatting and can make the text one character longer than breite: 12.25 in
    // width 5 becomes "+12.25".
    if (plus && wert > 0.0f)
        text.insert(0, 1, '+');
    return text;
}

String_class Sprachtext(int id)
{
    String_class text;
    return text.LoadText(id);
}

// Background luminance snapped to the usual values (bounds exclusive).
float LeuchtdichteEinrasten(float v)
{
    // A slightly negative value such as -0.005 misses this window and is returned unchanged, while
    // 0.005 becomes 0.
    if (v >= 0.0f && v < 0.01f)
        return 0.0f;
    if (v > 0.9f && v < 1.1f)
        return 1.0f;
    if (v > 1.26f && v < 1.28f)
        return 1.27f;
    if (v > 9.9f && v < 10.1f)
        return 10.0f;
    if (v > 99.0f && v < 101.0f)
        return 100.0f;
    if (v > 124.0f && v < 126.0f)
        return 125.0f;
    if (v > 149.0f && v < 151.0f)
        return 150.0f;
    // A value between the windows is kept as read: 1.2 lies above 1.1 and below 1.26, so it stays
    // 1.2.
    return v;
}

// The device type of a model name; `typ` when no key matches (a later key wins).
int GeraeteTypAusModell(String_class modell, const String_class& hersteller, int typ)
{
    // The keys below are written in capitals without blanks, so the model name is brought to that
    // form before the search.
    modell.RemoveChar(' ', -1);
    modell.Trim();
    modell.ToUpper(1);
    struct Schluessel {
        const char* text;
        int typ;
    };
    // Each key is searched for as a part of the name, so "HFA3-860" matches "HFA3" and gives 33.
    // Some codes have two keys, for example 41 for PTS920 and SIMULATORB.
    static const Schluessel kSchluessel[] = {
        {"HFA1", 0},        {"HFA2", 13},       {"HFA3", 33},       {"TWINFIELD", 15}, {"CENTERFIELD", 16},
        {"EASYFIELD", 35},  {"SMARTFIELD", 36}, {"PTS2000", 39},    {"PTS925", 40},    {"PTS920", 41},
        {"SIMULATORB", 41}, {"SIMULATORC", 40}, {"SIMULATORD", 39}, {"SSVR", 38},
    };
    // The loop does not stop at a hit. A name holding both "HFA2" and "CENTERFIELD" ends with 16,
    // so the order of the table matters when a key is added.
    for (const Schluessel& s : kSchluessel)
        if (modell.find(s.text) != std::string::npos)
            typ = s.typ;
    String_class herstellerGross = hersteller;
    herstellerGross.Trim();
    herstellerGross.ToUpper(1);
    // This is the one model that also needs its maker: the trimmed, capitalised manufacturer must
    // equal "FREY" exactly. Like the two checks after it, it overrides a hit from the table.
    if (modell.find("AP-600") != std::string::npos && herstellerGross == "FREY")
        typ = 43;
    // The maker's name is looked for in the model text here; the manufacturer element plays no
    // part.
    if (modell.find("TOMEY") != std::string::npos)
        typ = 44;
    if (modell.find("RODENSTOCK2") != std::string::npos)
        typ = 45;
    return typ;
}
}  // namespace

int16_t DicomRohdaten_klasse::GoldmannGroesse(float groesse)
{
    const float q = groesse / 0.1081f;
    if (q > 0.8f && q < 1.2f)
        return 1;
    if (q > 1.6f && q < 2.4f)
        return 2;
    if (q > 3.2f && q < 4.8f)
        return 3;
    if (q > 6.4f && q < 9.6f)
        return 4;
    if (q > 12.8f && q < 19.2f)
        return 5;
    // The windows do not touch, so a quotient such as 1.4 belongs to no size and gives 0.
    return 0;
}

String_class DicomRohdaten_klasse::TransferSyntax()
{
    // The file-meta group is always explicit VR little endian. Read without a log line.
    const int schalter = logSchalter_;
    // The switch is saved and put back around the search, so the caller's log setting is the same
    // afterwards.
    logSchalter_ = 0;
    String_class syntax;
    // A DICOM file starts with a 128-byte preamble and the four letters "DICM", so nothing can be
    // searched below 132 bytes. The buffer and length tests come first and keep the search from
    // running without data. A missing element leaves the text empty.
    if (puffer_ && dateiLaenge_ >= 132 && ElementSuchenAbAnfang(0x0002, 0x0010, UI, kOptional))
        syntax = TextGetrimmtLesen();
    logSchalter_ = schalter;
    return syntax;
}

// Runs the steps in a fixed order: head check, head elements, test points. Each step runs only if
// the one before returned 0. The steps report problems through sopFlag_, integritaetsFlag_ and
// pflichtFlag_, and the part after the try block turns the flags into one message. The result is 0
// on success and otherwise the code of the failed step, or -1 once a message is built.
int DicomRohdaten_klasse::UmwandlungNachGfRohdaten(GFRohdaten_klasse& roh, const String_class& quelle)
{
    // This placeholder stays in place when a step fails or throws without setting one of the three
    // flags, since only the flag branches below replace it.
    ImportFehlerText() = "??";
    int ergebnis = 0;
    Zuruecksetzen();
    LogOeffnen(quelle, punkteLogSchalter_ ? quelle : String_class());

    try {
        if (dateiLaenge_ < 128 || !puffer_) {
            integritaetsFlag_ = 1;
            fehlerText_ = "File too short";
            ergebnis = -1;
        } else {
            int r = KopfPruefen();
            if (r == 0) {
                // The format is set before the block is asked for. A null block ends the
                // conversion with -1 and no message; KopfElementeLesen and TestpunkteLesen both
                // dereference the block without a test of their own and rely on this check.
                roh.FormatSetzen(2);
                r = roh.Block() ? KopfElementeLesen(roh) : -1;
            }
            LogSchliessen();
            // The points need a complete head: TestpunkteLesen takes the strategy and the
            // instrument type from the fields filled there.
            if (r == 0) {
                PunkteLogOeffnen(quelle, quelle);
                r = TestpunkteLesen(roh);
                PunkteLogSchliessen();
            }
            ergebnis = r;
        }
    } catch (...) {
        // An exception from any step ends here as -1. Flags set before the throw are kept, so the
        // user can still get the matching message below.
        Velmorin_klasse::FehlerMelden(-1, "UmwandlungNachGfRohdaten", "DicomDat", 332);
        ergebnis = -1;
    }

    String_class meldung;
    // Copies the error text over the placeholder and adds the place after " -- " when one is
    // known. It must run before meldung is put together, because both callers read
    // ImportFehlerText() right afterwards.
    auto ortAnhaengen = [this]() {
        ImportFehlerText() = fehlerText_;
        if (!fehlerOrt_.empty())
            ImportFehlerText() += " -- " + fehlerOrt_;
    };
    // The order of the branches is a ranking. A wrong SOP class explains missing elements as well,
    // so it is reported alone even when the other flags are set too.
    if (sopFlag_) {
        String_class zeile = "Wrong data format (SOP-Class): " + sopKlasse_;
        int schluss = kTextAndereSopKlasse;
        if (sopKlasse_ == kEpdfKlasse) {
            zeile += " (EPDF)";
            schluss = kTextEpdf;
        } else if (sopKlasse_ == kRohdatenKlasse) {
            zeile += " (RAWDATA)";
            schluss = kTextRohdaten;
        }
        meldung = Sprachtext(kTextFalscheSopKlasse) + "\n\n" + zeile + "\n\n" + Sprachtext(schluss);
        // The import error text gets only the line with the UID, while the shown message also
        // carries the two language texts.
        ImportFehlerText() = zeile;
    } else if (integritaetsFlag_) {
        ortAnhaengen();
        meldung = String_class("DICOM DATA IMPORT ERROR\n\n") +
                  "The DICOM data set shows missing integrity. Data may be corrupted.\n\n" +
                  ImportFehlerText();
    } else if (pflichtFlag_) {
        ortAnhaengen();
        meldung = String_class("DICOM DATA IMPORT ERROR\n\n") +
                  "Mandatory elements are missing or wrongly defined in the DICOM data set" + "\n\n" +
                  ImportFehlerText();
    }
    if (!meldung.empty()) {
        // A message means failure, whatever code the steps have returned.
        ergebnis = -1;
        // Only explicit VR little endian is read; the report names another transfer syntax.
        const String_class syntax = TransferSyntax();
        // The transfer syntax is added after meldung was built, so it appears in the import error
        // text but not in the shown warning. For an implicit file the addition reads " -- transfer
        // syntax 1.2.840.10008.1.2 (implicit VR little endian)".
        if (!syntax.empty() && syntax != kExplizitLittleEndian)
            ImportFehlerText() += " -- transfer syntax " + syntax + TransferSyntaxName(syntax);
        MessageService_class::ShowWarningStanding(MessageService_class::Build::Small, 0, meldung);
        LogZeile("***\n" + meldung);
    }
    LogZeile(String_class());
    LogZeile("****** END OF LOG ******");
    return ergebnis;
}

// Fills the record element by element, so fields read before a failure keep their new values.
// Elements that later steps depend on return at once when missing. Others, such as the test
// duration, let the reading go on, and the last line then reports the flags. The block must not be
// null.
int DicomRohdaten_klasse::KopfElementeLesen(GFRohdaten_klasse& roh)
{
    GFRohdatenSatz_klasse& satz = *roh.Block();
    GFPatientTeil_klasse& patient = satz.Patient;
    GFTextTeil_klasse& texte = satz.Texte;
    GFUntersuchungsTeil_klasse& kennung = satz.Kennung;
    GFParameterTeil_klasse& parameter = satz.Parameter;
    GFErgebnisTeil_klasse& ergebnis = satz.Ergebnis;
    // The flags are evaluated anew at each call, so the same expression serves the early returns
    // and the normal end.
    auto fehler = [this]() { return pflichtFlag_ || integritaetsFlag_ || sopFlag_ ? -1 : 0; };

    // Instrument.
    geraeteTyp_ = 4;
    String_class hersteller;
    beschreibung_ = "Manufacturer";
    if (ElementSuchenAbAnfang(0x0008, 0x0070, LO, kPflicht)) {
        hersteller = TextLesen();
        String_class gross = hersteller;
        gross.ToUpper(1);
        // A Zeiss device starts with 33, the code that the key HFA3 also gives. It holds if the
        // model name matches no key.
        if (gross.find("ZEISS") != std::string::npos)
            geraeteTyp_ = 33;
    }
    beschreibung_ = "ManufacturerModelName";
    // The current type goes in as the fallback: a Zeiss "HFA2" becomes 13, a Zeiss device of
    // unknown model stays 33, and an unknown model of another maker stays 4.
    if (ElementSuchenAbAnfang(0x0008, 0x1090, LO, kPflicht))
        geraeteTyp_ = GeraeteTypAusModell(TextLesen(), hersteller, geraeteTyp_);
    kennung.instrumentType = geraeteTyp_;
    // A 4 at this point means that neither maker nor model was recognised. The import stops,
    // because the fixation target below and the default defect value of the test points depend on
    // the type.
    if (geraeteTyp_ == 4) {
        pflichtFlag_ = 1;
        FehlerEintragen("Mandatory element has unknown value");
        return fehler();
    }
    satz.examKind = 0;

    // Patient.
    beschreibung_ = "Patient name";
    if (!ElementSuchenAbAnfang(0x0010, 0x0010, PN, kPflicht))
        return fehler();
    // DICOM separates the parts of a person name with "^", so "SURNAME^GIVEN" is stored as
    // "SURNAME,GIVEN".
    patient.patientName = TextGetrimmtLesen().ReplaceChar('^', ',');
    beschreibung_ = "Patient birthdate";
    if (!ElementSuchenAbAnfang(0x0010, 0x0030, DA, kPflicht))
        return fehler();
    patient.birthDate.AusText(TextLesen(), 255, 0, 0);
    beschreibung_ = "Patient ID";
    if (ElementSuchenAbAnfang(0x0010, 0x0020, LO, kOptional))
        patient.patientId = TextGetrimmtLesen();
    patient.diagnosis.clear();

    // Eye, refraction and pupil.
    beschreibung_ = "Eye";
    if (!ElementSuchenAbAnfang(0x0024, 0x0113, CS, kPflicht))
        return fehler();
    const String_class auge = TextGetrimmtLesen();
    // Laterality letters become the record's codes: R is 2, L is 1 and B is 3. Other text counts
    // as a wrong mandatory element.
    if (auge == "R") {
        kennung.eye = 2;
    } else if (auge == "L") {
        kennung.eye = 1;
    } else if (auge == "B") {
        kennung.eye = 3;
    } else {
        pflichtFlag_ = 1;
        FehlerEintragen("Mandatory element has unknown value");
        return fehler();
    }
    // The clinical data sit in one sequence for each eye. For a test with both eyes neither is
    // read, and the refraction, pupil and acuity fields are left untouched.
    if (kennung.eye != 3) {
        beschreibung_ = "Ophthalmic Patient Clinical Information";
        // Tag 0114 is the left eye's sequence and 0115 the right eye's. The return value is not
        // used; the flag tested next shows whether the search failed.
        ElementSuchenAbAnfang(0x0024, kennung.eye == 1 ? 0x0114 : 0x0115, SQ, kPflicht);
        if (pflichtFlag_)
            return fehler();
        // Sequences are opened in two steps throughout: SequenzLesen reads the element just found,
        // then SequenzBetreten enters the given level. The searches that follow start from that
        // level's beginning.
        SequenzLesen();
        if (!SequenzBetreten(2))
            return fehler();
        beschreibung_ = "Refractive Parameters Used on Patient";
        // All three start as "-", and each is replaced only if its element exists, so a missing
        // axis does not disturb the sphere.
        texte.sphere = texte.cylinder = texte.axis = "-";
        if (ElementSuchenAb(EbenenAnfang(2), 0x0024, 0x0112, SQ, kOptional)) {
            SequenzLesen();
            if (!SequenzBetreten(3))
                return fehler();
            beschreibung_ = "sphere";
            // Only the sphere gets a plus sign: 1.5 becomes "+1.50" here, but "1.50" as a
            // cylinder.
            if (ElementSuchenAb(EbenenAnfang(3), 0x0022, 0x0007, FL, kOptional))
                texte.sphere = Zahl(FloatLesen(), 5, 2, 1, 1);
            beschreibung_ = "cylinder";
            if (ElementSuchenAb(EbenenAnfang(3), 0x0022, 0x0008, FL, kOptional))
                texte.cylinder = Zahl(FloatLesen(), 5, 2, 1);
            beschreibung_ = "axis";
            if (ElementSuchenAb(EbenenAnfang(3), 0x0022, 0x0009, FL, kOptional))
                texte.axis = Zahl(FloatLesen(), 3, 0, 1);
            // The refraction level is left before the pupil size is searched one level higher.
            EbeneZurueck(3);
        }
        beschreibung_ = "pupil size";
        if (ElementSuchenAb(EbenenAnfang(2), 0x0046, 0x0044, FD, kVrPflicht)) {
            const double pupille = DoubleLesen();
            // A pupil size of zero or less is taken as not measured and shown as "-".
            texte.pupil = pupille <= 0.0 ? String_class("-") : Zahl(static_cast<float>(pupille), 3, 1, 0);
        }
        texte.visualAcuity.clear();
    }

    // Test date and time.
    beschreibung_ = "Performed Protocol Step Start Date = Test date";
    kennung.testNumber = 0;
    if (!ElementSuchenAbAnfang(0x0040, 0x0244, DA, kPflicht))
        return fehler();
    kennung.examDate.AusText(TextLesen(), 255, 0, 0);
    beschreibung_ = "Performed Protocol Step Start Time = Test time";
    if (!ElementSuchenAbAnfang(0x0040, 0x0245, TM, kPflicht))
        return fehler();
    kennung.examTime.AusText(TextLesen());

    // Background and stimulus.
    beschreibung_ = "Background luminance";
    if (!ElementSuchenAbAnfang(0x0024, 0x0020, FL, kPflicht))
        return fehler();
    parameter.backgroundLuminance = LeuchtdichteEinrasten(FloatLesen());
    beschreibung_ = "Background Color";
    if (!ElementSuchenAbAnfang(0x0024, 0x0024, SQ, kPflicht))
        return fehler();
    SequenzLesen();
    if (!SequenzBetreten(2))
        return fehler();
    // The colour comes from the code meaning, a readable name, and not from the code value. The
    // sequence is mandatory but this name is not; without it the colour field keeps its value.
    if (ElementSuchenAb(EbenenAnfang(2), 0x0008, 0x0104, LO, kOptional))
        parameter.backgroundColour = FarbeAusName(TextGetrimmtLesen());
    beschreibung_ = "Stimulus Size - square degree";
    if (!ElementSuchenAbAnfang(0x0024, 0x0025, FL, kPflicht))
        return fehler();
    // The element holds an area, while GoldmannGroesse expects a length, hence the square root:
    // 0.1849 becomes 0.43 and so size 3.
    parameter.stimulusSize = GoldmannGroesse(std::sqrt(FloatLesen()));
    LogZeile("***!!! Goldmann size =" + Zahl(parameter.stimulusSize, 2, 0, 0));
    beschreibung_ = "Stimulus Color";
    if (!ElementSuchenAbAnfang(0x0024, 0x0021, SQ, kPflicht))
        return fehler();
    SequenzLesen();
    if (!SequenzBetreten(2))
        return fehler();
    if (ElementSuchenAb(EbenenAnfang(2), 0x0008, 0x0104, LO, kOptional))
        parameter.stimulusColour = FarbeAusName(TextGetrimmtLesen());
    beschreibung_ = "Stimulus Duration";
    if (!ElementSuchenAbAnfang(0x0024, 0x0028, FL, kPflicht))
        return fehler();
    // The element is in milliseconds and is stored in seconds: 200 becomes 0.2.
    parameter.stimulusDuration = FloatLesen() / 1000.0f;
    // Types 38, 43, 44 and 45 are the ones set for SSVR, AP-600, TOMEY and RODENSTOCK2 in
    // GeraeteTypAusModell. A new type gets 0 unless it is added here.
    parameter.fixationTarget =
        (geraeteTyp_ == 38 || geraeteTyp_ == 43 || geraeteTyp_ == 44 || geraeteTyp_ == 45) ? 1 : 0;

    // Pattern and strategy.
    if (ProtokollCodesLesen(roh) != 0)
        return fehler();
    beschreibung_ = "Performed Protocol Step Description = User's Program Name";
    if (ElementSuchenAbAnfang(0x0040, 0x0254, LO, kOptional)) {
        const String_class name = TextLesen();
        // The user's program name is appended to the text already present, and an empty name adds
        // no dangling " - ".
        if (!name.empty())
            kennung.program.Text += " - " + name;
    }

    // Test duration and stimulus count.
    beschreibung_ = "test duration in seconds";
    if (ElementSuchenAbAnfang(0x0024, 0x0088, FL, kPflicht)) {
        // A negative duration is raised to 0 before it is split. 754 seconds give 12 minutes and
        // 34 seconds.
        const int16_t sekunden = std::max<int16_t>(0, GanzzahlAusFloat(FloatLesen()));
        const int minuten = sekunden / 60;
        ergebnis.duration.Minute(minuten >= 60 ? 0 : minuten);
        ergebnis.duration.Sekunde(sekunden % 60);
    }
    beschreibung_ = "flag - number of stimulus presentations";
    // The count is mandatory only when this flag says yes; with a no it is not searched for and
    // the field keeps its value.
    if (JaNeinSuchenAbAnfang(0x0024, 0x0037, kPflicht)) {
        beschreibung_ = "number of stimulus presentations";
        if (ElementSuchenAbAnfang(0x0024, 0x0038, US, kPflicht))
            ergebnis.stimulusCount = WortLesen();
    }

    // Blind spot.
    beschreibung_ = "flag - blind spot";
    if (JaNeinSuchenAbAnfang(0x0024, 0x0106, kPflicht)) {
        beschreibung_ = "blind spot X coordinate";
        // The blind spot is kept as whole numbers, unlike the test points, which are stored in
        // 256ths of a degree.
        if (ElementSuchenAbAnfang(0x0024, 0x0107, FL, kPflicht))
            ergebnis.blindSpotX = GanzzahlAusFloat(FloatLesen());
        beschreibung_ = "blind spot y coordinate";
        if (ElementSuchenAbAnfang(0x0024, 0x0108, FL, kPflicht))
            ergebnis.blindSpotY = GanzzahlAusFloat(FloatLesen());
    }

    // Catch trials.
    beschreibung_ = "Catch Trial Sequence";
    if (!ElementSuchenAbAnfang(0x0024, 0x0034, SQ, kPflicht))
        return fehler();
    SequenzLesen();
    if (!SequenzBetreten(2))
        return fehler();
    beschreibung_ = "Catch Trials Data Flag";
    // The flag does not decide whether trials are imported. It only leads to a log line when
    // counts are found although it says no.
    const int fangFlag = JaNeinSuchenAb(EbenenAnfang(2), 0x0024, 0x0055, kPflicht);
    auto fangVersuche = [&](uint16_t versucheTag, uint16_t anzahlTag, const char* versucheText,
                            const char* anzahlText, FangVersuch_klasse& ziel, const char* art) {
        // Both start at -1 to tell "not found" from a real 0.
        int versuche = -1;
        int anzahl = -1;
        beschreibung_ = versucheText;
        if (ElementSuchenAb(EbenenAnfang(2), 0x0024, versucheTag, US, kOptional))
            versuche = WortLesen();
        beschreibung_ = anzahlText;
        if (ElementSuchenAb(EbenenAnfang(2), 0x0024, anzahlTag, US, kOptional))
            anzahl = WortLesen();
        // Ten trials with 0 errors are a valid result and are stored, but zero trials or a missing
        // count leave the target unchanged.
        if (versuche > 0 && anzahl >= 0) {
            if (!fangFlag)
                LogZeile(String_class("***!!! wrong value in -Catch Trials Data Flag- ") + art +
                         " Trials found and imported");
            ziel.Gesamt = static_cast<int16_t>(versuche);
            ziel.Anzahl = static_cast<int16_t>(anzahl);
        }
    };
    fangVersuche(0x0048, 0x0050, "False negative trials", "False negative count", ergebnis.falseNegatives,
                 "FalseNegative");
    fangVersuche(0x0056, 0x0060, "False positive trials", "False positive count", ergebnis.falsePositives,
                 "FalsePositive");
    auto schaetzung = [&](uint16_t flagTag, uint16_t wertTag, const char* flagText, const char* wertText,
                          FangVersuch_klasse& ziel, const char* art) {
        beschreibung_ = flagText;
        if (!JaNeinSuchenAb(EbenenAnfang(2), 0x0024, flagTag, kPflicht))
            return;
        beschreibung_ = wertText;
        if (!ElementSuchenAb(EbenenAnfang(2), 0x0024, wertTag, FL, kPflicht))
            return;
        const float wert = FloatLesen();
        // Real trial counts take precedence over an estimate. This works only because both
        // fangVersuche calls run before the estimates and have already filled Gesamt.
        if (ziel.Gesamt > 0) {
            LogZeile(String_class("***!!! wrong value in -") + art +
                     " Estimate Flag- real trial count is greater than 0");
            return;
        }
        // An estimate is a percentage, so it is stored as a count out of 100: 7 percent becomes 7
        // of 100.
        ziel.Anzahl = GanzzahlAusFloat(wert);
        ziel.Gesamt = 100;
    };
    schaetzung(0x0045, 0x0046, "Flag - False negative estimate", "False negative estimate",
               ergebnis.falseNegatives, "False Negative");
    schaetzung(0x0053, 0x0054, "Flag - False positive estimate", "False positive estimate",
               ergebnis.falsePositives, "False Positive");

    // Fixation.
    beschreibung_ = "Fixation sequence";
    if (!ElementSuchenAbAnfang(0x0024, 0x0032, SQ, kPflicht))
        return fehler();
    SequenzLesen();
    if (!SequenzBetreten(2))
        return fehler();
    beschreibung_ = "Fixation Monitoring Code Sequence";
    if (!ElementSuchenAb(EbenenAnfang(2), 0x0024, 0x0033, SQ, kPflicht))
        return fehler();
    SequenzLesen();
    if (!SequenzBetreten(3))
        return fehler();
    beschreibung_ = "Fixation Code 1";
    if (ElementSuchenAb(EbenenAnfang(3), 0x0008, 0x0100, SH, kPflicht))
        TextLesen();
    beschreibung_ = "Fixation Code 2";
    // The search for the second code continues from the current position, so the reader must first
    // step past the code just found. Starting again from the level's beginning would find code 1
    // again. The codes are read but not stored.
    NaechstesElement();
    if (ElementSuchen(0x0008, 0x0100, SH, kOptional))
        TextLesen();
    beschreibung_ = "Fixation Code 3";
    NaechstesElement();
    if (ElementSuchen(0x0008, 0x0100, SH, kOptional))
        TextLesen();
    beschreibung_ = "Fixation Code Meaning 1";
    if (ElementSuchenAb(EbenenAnfang(3), 0x0008, 0x0104, LO, kOptional))
        TextLesen();
    // The trial and loss counts stand beside the monitoring sequence, not in it, so its level is
    // left first.
    EbeneZurueck(3);
    beschreibung_ = "Fixation Trial";
    if (ElementSuchenAb(EbenenAnfang(2), 0x0024, 0x0035, US, kOptional))
        ergebnis.fixationLosses.Gesamt = WortLesen();
    beschreibung_ = "Fixation Loss";
    if (ElementSuchenAb(EbenenAnfang(2), 0x0024, 0x0036, US, kOptional))
        ergebnis.fixationLosses.Anzahl = WortLesen();

    // This catches the mandatory elements whose absence did not stop the reading, such as the
    // duration, the stimulus count or an estimate.
    return fehler();
}
