#pragma once
// The reader of DICOM ophthalmic visual-field files (OPV, static perimetry) and their conversion
// into a raw exam.
//
// The whole file lies in one buffer that the caller owns. The reader walks the data elements of
// the explicit-VR little-endian encoding in file order (the file-meta group and the data set
// alike; the transfer syntax is not looked at), finds an element by its tag inside a window
// (level 1 the whole data set, level 2 a sequence, level 3 an item, level 4 a sequence inside
// that item), reads the element's value by its value representation (VR), writes one line per
// value read into the import log, and records failures as three flags (wrong SOP class, broken
// structure, mandatory element missing or wrong) with an error text and the element concerned.
//
// Bounds: every length is an unsigned 32-bit number checked against the bytes present,
// positions are 64-bit, and ends of undefined length are looked for at most 16 levels deep
// (deeper nesting counts as a broken structure). A damaged file is a failed conversion with its
// error text, never a read outside the buffer or a walk without end.
//
// Conversion (DicomConversion.cpp, DicomPoints.cpp, DicomCodes.cpp): UmwandlungNachGfRohdaten
// checks the head, reads the head elements (instrument, patient, eye, refraction, date, stimulus
// and background, pattern and strategy, duration, reliability, fixation) and the test points,
// and on failure shows one warning and leaves ImportFehlerText (formats/ImportLog.h) for the
// import error report.
//
// Logs: with "MakeImportLog.dat" in the default exchange folder every conversion rewrites
// "DICOM_Import.log" in its log folder; with "MakeImportLogPlus.dat" each file gets its own log
// "<title>_DCM.log" and points log "<title>_DCM_Points.log".
//
// One object serves a batch of files one after another, on one thread (the receiver's tick).
#include <array>
#include <cstdint>

#include "core/StringClass.h"
#include "core/Velmorin.h"
#include "formats/ImportLog.h"

class GFRohdaten_klasse;

// A float of the file as a 16-bit whole number: cut towards zero, saturated at the type's limits,
// and a value that is not a number at all reads as the lowest one.
inline int16_t GanzzahlAusFloat(float wert)
{
    if (!(wert > -32768.0f))
        return -32768;
    if (!(wert < 32767.0f))
        return 32767;
    return static_cast<int16_t>(wert);
}

class DicomRohdaten_klasse : public Kollektion_klasse {
public:
    static constexpr int64_t kMaxDateiLaenge = 5000000;
    static constexpr int kAnsichtGroesse = 1024;  // bytes of a found element kept in the view
    static constexpr int kMaxTiefe = 16;          // nesting searched for an undefined end
    static constexpr const char* kOpvSopKlasse = "1.2.840.10008.5.1.4.1.1.80.1";

    // Indexes into the VR names (VrName).
    enum Vr : int {
        AE,
        AS,
        AT,
        CS,
        DA,
        DS,
        DT,
        FL,
        FD,
        IS,
        LO,
        LT,
        OB,
        OD,
        OF,
        OL,
        OW,
        PN,
        SH,
        SL,
        SQ,
        SS,
        ST,
        TM,
        UC,
        UI,
        UL,
        UN,
        UR,
        US,
        UT
    };
    // Search modes.
    static constexpr int kPflicht = 1;    // missing, unreadable, empty or wrong VR: an error
    static constexpr int kVrPflicht = 2;  // optional, a wrong VR is an error
    static constexpr int kOptional = 3;   // optional, a wrong VR counts as missing

    // The header of the current element as it lies in the file.
    struct Kopf {
        uint16_t gruppe = 0xFFFF;
        uint16_t element = 0xFFFF;
        char vr[2] = {0, 0};
        uint16_t laenge2 = 0;  // value length of a short-form element
        uint32_t laenge4 = 0;  // value length of a long-form element
    };

    // Reads the log switches from the marker files of the default exchange folder.
    DicomRohdaten_klasse();
    ~DicomRohdaten_klasse() override;

    static const char* VrName(int index);  // "AE" ... "UT"; "" outside 0..30

    // --- Hand-over and head ------------------------------------------------------------------
    int64_t& DateiLaenge() { return dateiLaenge_; }
    // Takes the buffer holding DateiLaenge bytes. A file above 5,000,000 bytes is refused with
    // a warning (-1); else 0.
    int DateiLesen(const uint8_t* puffer);
    // "DICM" at 128 and the OPV SOP class; 0 when no flag is set, else -1.
    int KopfPruefen();

    // --- Search (1 found, 0 not) -------------------------------------------------------------
    int ElementSuchen(uint16_t gruppe, uint16_t element, int vr, int modus);
    int ElementSuchenAbAnfang(uint16_t gruppe, uint16_t element, int vr, int modus);
    int ElementSuchenAb(int64_t position, uint16_t gruppe, uint16_t element, int vr, int modus);
    int JaNeinSuchenAbAnfang(uint16_t gruppe, uint16_t element, int modus);
    int JaNeinSuchenAb(int64_t position, uint16_t gruppe, uint16_t element, int modus);

    // --- Navigation --------------------------------------------------------------------------
    int SequenzBetreten(int ebene);
    int ItemBetreten(int ebene);
    int EbeneZurueck(int ebene);
    void NaechstesItem(int64_t& position);
    void NaechstesElement();
    int IstItem() const;

    // --- Values of the current element -------------------------------------------------------
    int16_t WortLesen();
    float FloatLesen();
    double DoubleLesen();
    String_class TextLesen();
    String_class TextGetrimmtLesen();
    int JaNeinLesen();
    String_class SequenzLesen();

    // --- Errors and logs ---------------------------------------------------------------------
    void FehlerEintragen(const String_class& text);
    void LogOeffnen(const String_class& quelle, const String_class& name);
    void LogZeile(const String_class& text);
    void LogSchliessen();
    void PunkteLogOeffnen(const String_class& quelle, const String_class& name);
    void PunkteLogZeile(const String_class& text);
    void PunkteLogSchliessen();
    void WertProtokollieren(const String_class& text);

    // --- Conversion --------------------------------------------------------------------------
    // 0 converted, -1 not (a warning was shown and ImportFehlerText names the failure).
    int UmwandlungNachGfRohdaten(GFRohdaten_klasse& roh, const String_class& quelle);
    int KopfElementeLesen(GFRohdaten_klasse& roh);
    int TestpunkteLesen(GFRohdaten_klasse& roh);
    // The pattern and strategy of the Performed Protocol Code Sequence into the raw exam; 0, or
    // -1 when the head reading ends.
    int ProtokollCodesLesen(GFRohdaten_klasse& roh);
    // Goldmann size class 0..5 of a stimulus diameter in degrees (q = size / 0.1081 in float:
    // I 0.8..1.2, II 1.6..2.4, III 3.2..4.8, IV 6.4..9.6, V 12.8..19.2, bounds exclusive).
    static int16_t GoldmannGroesse(float groesse);
    // Program number of a test-pattern code, -1 when it is none for the device.
    int MusterCodeUmsetzen(const String_class& code, int geraeteTyp);
    // Strategy code of a test-strategy code, 99 when it is none, 100 for an unknown PTS code.
    int StrategieCodeUmsetzen(const String_class& code, int geraeteTyp);

    // --- State, for the caller and the tests -------------------------------------------------
    const Kopf& AktuellerKopf() const { return kopf_; }
    int64_t Position() const { return position_; }
    int Ebene() const { return ebene_; }
    int64_t EbenenAnfang(int ebene) const;
    int SopFlag() const { return sopFlag_; }
    int IntegritaetsFlag() const { return integritaetsFlag_; }
    int PflichtFlag() const { return pflichtFlag_; }
    const String_class& FehlerText() const { return fehlerText_; }
    const String_class& FehlerOrt() const { return fehlerOrt_; }
    const String_class& SopKlasse() const { return sopKlasse_; }
    String_class& ElementBeschreibung() { return beschreibung_; }
    int LogSchalter() const { return logSchalter_; }
    int PunkteLogSchalter() const { return punkteLogSchalter_; }
    int GeraeteTyp() const { return geraeteTyp_; }
    // The transfer syntax UID of the file-meta group; empty when there is none.
    String_class TransferSyntax();
    // Resets position, level, flags and texts as a new conversion does.
    void Zuruecksetzen();

private:
    void KopfLesen(int64_t position);
    void Gehe(int64_t position) { KopfLesen(position); }
    static bool LangForm(const char vr[2]);
    bool LangForm() const { return LangForm(kopf_.vr); }
    bool VrPasst(int vr) const;
    int64_t ElementGroesse() const;
    int64_t ElementEnde(int tiefe = 0);
    int64_t ItemEnde(int tiefe = 0);
    uint32_t ItemLaenge() const;
    void ItemUeberspringen(int tiefe = 0);
    int64_t FensterEnde() const;
    // The value bytes of a found short-form element in the view, and how many of them came
    // from the file.
    const uint8_t* Wert() const { return ansicht_.data() + 8; }
    int WertVorhanden() const;
    bool KurzwertLesbar() const;
    String_class Tag(const char* trenner) const;

    int64_t dateiLaenge_ = 0;
    const uint8_t* puffer_ = nullptr;
    Kopf kopf_;
    std::array<uint8_t, kAnsichtGroesse> ansicht_{};
    int ansichtLaenge_ = 0;
    int64_t position_ = 0;
    std::array<int64_t, 3> anfang_{};
    std::array<int64_t, 3> ende_{};
    int ebene_ = 1;
    uint16_t suchGruppe_ = 0;
    uint16_t suchElement_ = 0;
    String_class beschreibung_;
    String_class sopKlasse_;
    int sopFlag_ = 0;
    int integritaetsFlag_ = 0;
    int pflichtFlag_ = 0;
    String_class fehlerText_;
    String_class fehlerOrt_;
    int logSchalter_ = 0;
    int punkteLogSchalter_ = 0;
    ImportLog_klasse log_;
    ImportLog_klasse punkteLog_;
    int geraeteTyp_ = 4;
};
