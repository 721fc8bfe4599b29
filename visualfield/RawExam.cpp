/*
 * Holds one exam either as the flat 15328-byte block or as a structured record, and converts
 * between the two. FormatSetzen does the switch: it fills the target form, then releases the
 * source, so pointers into the old form end there. The field accessors and Report_Name need the
 * structured form, copying between objects needs the flat one, and Pruefen takes whichever is
 * present. datenGueltig_ is set once data has arrived through an assignment or a switch, or has
 * passed Pruefen. Blocks come from a process-wide memory manager and go back to it.
 */
#include "visualfield/RawExam.h"

#include <cmath>
#include <cstring>
#include <new>

#include "core/Options.h"
#include "visualfield/Instrument.h"

namespace {
const char* const kQuelle = ".\\Source\\GfRohDat";

MemoryManager_klasse* g_verwalter = nullptr;

using namespace rohblock;

// --- Flatten: structured form -> block -------------------------------------------------------

void FangNachBlock(uint8_t* b, int offset, const FangVersuch_klasse& fang)
{
    SchreibI16(b, offset + kCatchAnswers, fang.Anzahl);
    SchreibI16(b, offset + kCatchTrials, fang.Gesamt);
}

// Whole decibels, truncated toward zero; a value no int32 can hold gives 0 (the low half of
// the "indefinite" integer of the x86 conversion).
int16_t ReferenzNachBlock(float wert)
{
    // Converting a float outside the int32 range is undefined in C++, so the range is tested
    // first; 2147483648 is 2 to the 31st and exact as a float. The outer cast then keeps the low
    // 16 bits: -3.7 gives -3, while 40000.0 gives -25536.
    if (!std::isfinite(wert) || wert >= 2147483648.0f || wert < -2147483648.0f)
        return 0;
    return static_cast<int16_t>(static_cast<int32_t>(wert));
}

// Writes the exam fields only. Block size, head value and handle belong to the memory block and
// must already stand in it, as BlockAnlegen leaves them; bytes without a named field keep what
// they held. Whoever adds a field here has to add it to AusBlockLesen too, or it is lost at the
// next switch.
void FlachSchreiben(const GFRohdatenSatz_klasse& s, uint8_t* b)
{
    SchreibI32(b, kRecordNumber, s.recordNumber);
    SchreibText(b, kFileName, kFileNameWidth, s.fileName);
    // The record holds this as int32 but the block has 16 bits for it, so a value outside
    // -32768..32767 does not survive the round trip: 40000 comes back as -25536.
    SchreibI16(b, kExamKind, static_cast<int16_t>(s.examKind));

    const GFPatientTeil_klasse& p = s.Patient;
    SchreibI32(b, kPatientNumber, p.patientNumber);
    SchreibText(b, kPatientName, kPatientNameWidth, p.patientName);
    SchreibDatum(b, kBirthDate, DatumFelderAus(p.birthDate));
    SchreibText(b, kPatientId, kPatientIdWidth, p.patientId);
    SchreibText(b, kDiagnosis, kDiagnosisWidth, p.diagnosis);

    const GFTextTeil_klasse& t = s.Texte;
    SchreibText(b, kVisualAcuity, kTextWidth, t.visualAcuity);
    SchreibText(b, kSphere, kTextWidth, t.sphere);
    SchreibText(b, kCylinder, kTextWidth, t.cylinder);
    SchreibText(b, kAxis, kTextWidth, t.axis);
    SchreibText(b, kPupil, kTextWidth, t.pupil);

    const GFUntersuchungsTeil_klasse& k = s.Kennung;
    SchreibI32(b, kTestNumber, k.testNumber);
    SchreibDatum(b, kAgeReferenceDate, DatumFelderAus(k.ageReferenceDate));
    SchreibF32(b, kAge, k.age);
    // A code other than 1, 2 or 3 is stored as 'N' and therefore comes back as 0.
    SchreibI16(b, kEye, BuchstabeAusAuge(k.eye));
    SchreibDatum(b, kExamDate, DatumFelderAus(k.examDate));
    SchreibZeit(b, kExamTime, k.examTime);
    SchreibI16(b, kInstrumentType, static_cast<int16_t>(k.instrumentType));
    SchreibI16(b, kIdentShort, k.identShort);
    SchreibI32(b, kProgramCode, k.program.Code);
    SchreibI16(b, kProgramCodeKind, static_cast<int16_t>(k.program.Zahl));
    SchreibText(b, kProgramName, kProgramNameWidth, k.program.Text);

    const GFParameterTeil_klasse& m = s.Parameter;
    SchreibF32(b, kBackgroundLuminance, m.backgroundLuminance);
    SchreibI16(b, kBackgroundColour, static_cast<int16_t>(m.backgroundColour));
    SchreibI16(b, kStimulusSize, m.stimulusSize);
    SchreibI16(b, kStimulusColour, static_cast<int16_t>(m.stimulusColour));
    SchreibF32(b, kStimulusDuration, m.stimulusDuration);
    SchreibI16(b, kDecibelShift, m.decibelShift);
    SchreibI16(b, kStrategyMode, static_cast<int16_t>(m.strategyMode));
    SchreibI32(b, kStrategyCode, m.strategy.strategyCode);
    SchreibI16(b, kStrategyKind, static_cast<int16_t>(m.strategy.strategyKind));
    SchreibI16(b, kStrategyShort, m.strategy.strategyShort);
    SchreibI16(b, kStrategyVariant, static_cast<int16_t>(m.strategy.strategyVariant));
    SchreibText(b, kStrategyName, kStrategyNameWidth, m.strategy.strategyName);
    SchreibDatum(b, kStrategyDate, DatumFelderAus(m.strategy.strategyDate));
    SchreibI16(b, kStrategyValue1, m.strategy.strategyValue1);
    SchreibI16(b, kStrategyValue2, m.strategy.strategyValue2);
    SchreibI16(b, kStrategyValue3, m.strategy.strategyValue3);
    SchreibI16(b, kParameterShort1, m.parameterShort1);
    SchreibI16(b, kFixationTarget, static_cast<int16_t>(m.fixationTarget));
    SchreibI16(b, kMeridianAngle, m.meridianAngle);

    const GFErgebnisTeil_klasse& e = s.Ergebnis;
    SchreibZeit(b, kDuration, e.duration);
    SchreibI16(b, kStimulusCount, e.stimulusCount);
    SchreibI16(b, kResultShort1, e.resultShort1);
    SchreibI16(b, kResultShort2, e.resultShort2);
    SchreibI16(b, kResultShort3, e.resultShort3);
    SchreibI16(b, kResultShort4, e.resultShort4);
    SchreibI16(b, kBlindSpotX, e.blindSpotX);
    SchreibI16(b, kBlindSpotY, e.blindSpotY);
    FangNachBlock(b, kFixationLosses, e.fixationLosses);
    FangNachBlock(b, kFalsePositives, e.falsePositives);
    FangNachBlock(b, kFalseNegatives, e.falseNegatives);
    SchreibI16(b, kReferenceLevel, ReferenzNachBlock(e.referenceLevel));

    SchreibI16(b, kExamFlag, s.examFlag);
    SchreibI16(b, kPointCount, s.pointCount);
    // All 400 slots are written whatever pointCount says, so no point of an earlier exam stays
    // behind in a block that is used again.
    for (int i = 0; i < kMaxPunkte; ++i) {
        SchreibI16(b, PointX(i), s.punktLage[i].x);
        SchreibI16(b, PointY(i), s.punktLage[i].y);
        SchreibI16(b, Value1(i), s.punktErgebnis[i].value1);
        SchreibI16(b, Value2(i), s.punktErgebnis[i].value2);
        SchreibI16(b, Value3(i), s.punktErgebnis[i].value3);
        SchreibF32(b, NormalValue(i), s.punktErgebnis[i].normalValue);
    }
}

// --- Expand: block -> structured form --------------------------------------------------------

void DatumAusBlock(const uint8_t* b, int offset, Datum_klasse& datum)
{
    // The parts are handed to the date object without a range check, so an empty field passes on
    // day 0, month 0, year 0. Plausibility is tested later, by Pruefen.
    const DatumFelder felder = LiesDatum(b, offset);
    datum.Tag(felder.tag);
    datum.Monat(felder.monat);
    datum.Jahr(felder.jahr);
    datum.KurzesJahrSetzen(felder.kurzesJahr);
}

void ZeitAusBlock(const uint8_t* b, int offset, Zeit_klasse& zeit)
{
    // The block has no field for hundredths. Clearing them keeps an old value in `zeit` from
    // surviving, which would matter where packed times are compared, as in GleicheUntersuchung.
    zeit.Hundertstel(0);
    zeit.Sekunde(LiesI16(b, offset + kTimeSecond));
    zeit.Minute(LiesI16(b, offset + kTimeMinute));
    zeit.Stunde(LiesI16(b, offset + kTimeHour));
}

void FangAusBlock(const uint8_t* b, int offset, FangVersuch_klasse& fang)
{
    fang.Anzahl = LiesI16(b, offset + kCatchAnswers);
    fang.Gesamt = LiesI16(b, offset + kCatchTrials);
}

// Counterpart of FlachSchreiben. It overwrites the record field by field and leaves the block
// untouched, so the caller decides when to release it. The block's size, head value and handle are
// not taken over, since the record has no use for them.
void AusBlockLesen(const uint8_t* b, GFRohdatenSatz_klasse& s)
{
    s.recordNumber = LiesI32(b, kRecordNumber);
    s.fileName = LiesText(b, kFileName, kFileNameWidth);
    s.examKind = LiesI16(b, kExamKind);

    GFPatientTeil_klasse& p = s.Patient;
    p.patientNumber = LiesI32(b, kPatientNumber);
    p.patientName = LiesText(b, kPatientName, kPatientNameWidth);
    DatumAusBlock(b, kBirthDate, p.birthDate);
    p.patientId = LiesText(b, kPatientId, kPatientIdWidth);
    p.diagnosis = LiesText(b, kDiagnosis, kDiagnosisWidth);

    GFTextTeil_klasse& t = s.Texte;
    t.visualAcuity = LiesText(b, kVisualAcuity, kTextWidth);
    t.sphere = LiesText(b, kSphere, kTextWidth);
    t.cylinder = LiesText(b, kCylinder, kTextWidth);
    t.axis = LiesText(b, kAxis, kTextWidth);
    t.pupil = LiesText(b, kPupil, kTextWidth);

    GFUntersuchungsTeil_klasse& k = s.Kennung;
    k.testNumber = LiesI32(b, kTestNumber);
    DatumAusBlock(b, kAgeReferenceDate, k.ageReferenceDate);
    k.age = LiesF32(b, kAge);
    k.eye = AugeAusBuchstabe(LiesI16(b, kEye));
    DatumAusBlock(b, kExamDate, k.examDate);
    ZeitAusBlock(b, kExamTime, k.examTime);
    k.instrumentType = LiesI16(b, kInstrumentType);
    k.identShort = LiesI16(b, kIdentShort);
    // Only the low 16 bits of the stored int32 are kept: 65541 is read as 5.
    k.program.Code = static_cast<int16_t>(LiesI32(b, kProgramCode));
    k.program.Zahl = LiesI16(b, kProgramCodeKind);
    k.program.Text = LiesText(b, kProgramName, kProgramNameWidth);

    GFParameterTeil_klasse& m = s.Parameter;
    m.backgroundLuminance = LiesF32(b, kBackgroundLuminance);
    m.backgroundColour = LiesI16(b, kBackgroundColour);
    m.stimulusSize = LiesI16(b, kStimulusSize);
    m.stimulusColour = LiesI16(b, kStimulusColour);
    m.stimulusDuration = LiesF32(b, kStimulusDuration);
    m.decibelShift = LiesI16(b, kDecibelShift);
    m.strategyMode = LiesI16(b, kStrategyMode);
    m.strategy.strategyCode = LiesI32(b, kStrategyCode);
    m.strategy.strategyKind = LiesI16(b, kStrategyKind);
    m.strategy.strategyShort = LiesI16(b, kStrategyShort);
    m.strategy.strategyVariant = LiesI16(b, kStrategyVariant);
    m.strategy.strategyName = LiesText(b, kStrategyName, kStrategyNameWidth);
    DatumAusBlock(b, kStrategyDate, m.strategy.strategyDate);
    m.strategy.strategyValue1 = LiesI16(b, kStrategyValue1);
    m.strategy.strategyValue2 = LiesI16(b, kStrategyValue2);
    m.strategy.strategyValue3 = LiesI16(b, kStrategyValue3);
    m.parameterShort1 = LiesI16(b, kParameterShort1);
    m.fixationTarget = LiesI16(b, kFixationTarget);
    m.meridianAngle = LiesI16(b, kMeridianAngle);

    GFErgebnisTeil_klasse& e = s.Ergebnis;
    ZeitAusBlock(b, kDuration, e.duration);
    e.stimulusCount = LiesI16(b, kStimulusCount);
    e.resultShort1 = LiesI16(b, kResultShort1);
    e.resultShort2 = LiesI16(b, kResultShort2);
    e.resultShort3 = LiesI16(b, kResultShort3);
    e.resultShort4 = LiesI16(b, kResultShort4);
    e.blindSpotX = LiesI16(b, kBlindSpotX);
    e.blindSpotY = LiesI16(b, kBlindSpotY);
    FangAusBlock(b, kFixationLosses, e.fixationLosses);
    FangAusBlock(b, kFalsePositives, e.falsePositives);
    FangAusBlock(b, kFalseNegatives, e.falseNegatives);
    // The fraction was dropped when the block was written, so a level of -3.7 returns as -3.0
    // after one round trip.
    e.referenceLevel = static_cast<float>(LiesI16(b, kReferenceLevel));

    s.examFlag = LiesI16(b, kExamFlag);
    s.pointCount = LiesI16(b, kPointCount);
    for (int i = 0; i < kMaxPunkte; ++i) {
        s.punktLage[i].x = LiesI16(b, PointX(i));
        s.punktLage[i].y = LiesI16(b, PointY(i));
        s.punktErgebnis[i].value1 = LiesI16(b, Value1(i));
        s.punktErgebnis[i].value2 = LiesI16(b, Value2(i));
        s.punktErgebnis[i].value3 = LiesI16(b, Value3(i));
        s.punktErgebnis[i].normalValue = LiesF32(b, NormalValue(i));
    }
}

// Patient names compared as the same person: upper case ('ß' spelled out), letters and digits.
String_class NameNormalisiert(String_class name)
{
    // `name` is a copy, so the stored name keeps its spelling. "Muster, Eva" and "MUSTER EVA" both
    // become "MUSTEREVA" and count as equal.
    name.ToUpper(0);
    name.KeepLettersDigits();
    return name;
}

// Birth date and patient name of either form.
bool PatientLesen(GFRohdaten_klasse& exam, Datum_klasse& geburt, String_class& name)
{
    // Reads from the form that is present instead of calling FormatSetzen, so the exam keeps its
    // form, its pointers and its valid flag. With neither form the result is false and the two
    // outputs stay as they were.
    if (GFRohdatenSatz_klasse* satz = exam.Block()) {
        geburt = satz->Patient.birthDate;
        name = satz->Patient.patientName;
        return true;
    }
    if (GFRohBlock* block = exam.Kopf()) {
        DatumAusBlock(block->data(), kBirthDate, geburt);
        name = LiesText(block->data(), kPatientName, kPatientNameWidth);
        return true;
    }
    return false;
}

bool DatumImBereich(int tag, int monat, int jahr, int ab)
{
    // Each part is tested alone, without regard to the length of the month: 31 February 1990
    // passes. The year has a lower limit only, and an empty date fails because its day is 0.
    return tag >= 1 && tag <= 31 && monat >= 1 && monat <= 12 && jahr >= ab;
}

bool DatumImBereich(Datum_klasse datum, int ab)
{
    return DatumImBereich(datum.Tag(Datum_klasse::kNurLesen), datum.Monat(Datum_klasse::kNurLesen),
                          datum.Jahr(Datum_klasse::kJahrNurLesen), ab);
}

bool DatumImBereich(const DatumFelder& datum, int ab)
{
    return DatumImBereich(datum.tag, datum.monat, datum.jahr, ab);
}

// The eye in Latin form for file names.
const char* AugeLateinisch(int eye)
{
    switch (eye) {
        case 1:
            return "OS";
        case 2:
            return "OD";
        case 3:
            return "OU";
        default:
            return "??";
    }
}
}  // namespace

String_class DatumFuerNamen(Datum_klasse datum)
{
    return datum.AlsText(255, 4, 0, 0, 1);
}

// --- Memory --------------------------------------------------------------------------------------

void GFRohdaten_klasse::SpeicherVerwalterSetzen(MemoryManager_klasse* manager)
{
    // The manager is kept as a plain pointer and must outlive the blocks taken from it. Set it
    // before the first block is made: BlockFreigeben returns a block to the manager that is
    // current at that moment, not to the one that supplied it. Null brings back the fallback of
    // SpeicherVerwalter.
    g_verwalter = manager;
}

MemoryManager_klasse& GFRohdaten_klasse::SpeicherVerwalter()
{
    // The fallback is created at the first request that finds no manager set and is then shared by
    // all exams.
    if (!g_verwalter) {
        // Kept to the end of the process: blocks may be given back during static destruction.
        static MemoryManager_klasse* eigener = new MemoryManager_klasse("TORVALE");
        return *eigener;
    }
    return *g_verwalter;
}

GFRohBlock* GFRohdaten_klasse::BlockAnlegen()
{
    MemoryManager_klasse& verwalter = SpeicherVerwalter();
    auto* block = static_cast<GFRohBlock*>(verwalter.Alloc(rohblock::kGroesse, 1));
    // No error is reported here; the callers do that with their own code and clear the valid flag.
    if (!block)
        return nullptr;
    SchreibI32(block->data(), kBlockSize, kGroesse);
    SchreibI32(block->data(), kHeadValue, kKopfWert);
    // The handle is derived from this block's own address, so it is right for this block alone and
    // must not be carried over to a copy.
    SchreibI32(block->data(), kBlockHandle, verwalter.MemoryHandleAusPointer(block));
    return block;
}

void GFRohdaten_klasse::BlockFreigeben()
{
    // Resetting the pointer makes a second call harmless, for instance when the destructor follows
    // FormatSetzen(0).
    if (block_) {
        SpeicherVerwalter().Free(block_);
        block_ = nullptr;
    }
}

void GFRohdaten_klasse::KopfSchreiben()
{
    // Needs an existing block. After a whole block has been copied in, the head still carries the
    // handle of the source, so it has to be written again for the memory that now holds the data.
    SchreibI32(block_->data(), kBlockSize, kGroesse);
    SchreibI32(block_->data(), kHeadValue, kKopfWert);
    SchreibI32(block_->data(), kBlockHandle, SpeicherVerwalter().MemoryHandleAusPointer(block_));
}

// --- Construction and assignment -----------------------------------------------------------------

GFRohdaten_klasse::GFRohdaten_klasse() = default;

// The assignment tests block_ before anything else, so the members need their empty starting
// values before this body runs.
GFRohdaten_klasse::GFRohdaten_klasse(const GFRohBlock& block)
{
    *this = block;
}

// The base class is built fresh rather than copied. The data goes through the assignment operator
// and follows its limits: a source in block form, and only the part from the exam kind on.
GFRohdaten_klasse::GFRohdaten_klasse(const GFRohdaten_klasse& other) : Kollektion_klasse()
{
    *this = other;
}

GFRohdaten_klasse::~GFRohdaten_klasse()
{
    BlockFreigeben();
}

GFRohdaten_klasse& GFRohdaten_klasse::operator=(const GFRohBlock& block)
{
    // The block is obtained before the structured record is released. If memory runs out, the
    // record is still there, though the valid flag says 0. A block that already exists is used
    // again.
    if (!block_) {
        block_ = BlockAnlegen();
        if (!block_) {
            Velmorin_klasse::FehlerMelden(-1, "operator=", kQuelle, __LINE__);
            datenGueltig_ = 0;
            return *this;
        }
    }
    SatzFreigeben();
    // memmove allows the source to be this object's own block, where memcpy would be undefined
    // because the ranges overlap.
    std::memmove(block_->data(), block.data(), rohblock::kGroesse);
    datenGueltig_ = 1;
    KopfSchreiben();
    return *this;
}

GFRohdaten_klasse& GFRohdaten_klasse::operator=(const GFRohdaten_klasse& other)
{
    // Without this test, assigning an exam to itself would release its structured record.
    if (&other == this)
        return *this;
    if (!block_) {
        block_ = BlockAnlegen();
        if (!block_) {
            Velmorin_klasse::FehlerMelden(-3, "operator=", kQuelle, __LINE__);
            datenGueltig_ = 0;
            return *this;
        }
    }
    SatzFreigeben();
    datenGueltig_ = 0;
    // Copies bytes 176 to 15327, 15152 in all. The target keeps its own head, record number and
    // file name. A source in structured form is reported with -4 and not copied, so it has to be
    // switched with FormatSetzen(1) first. An empty source gives no message; in both cases the
    // flag stays 0, and the block must not be taken for a copy.
    if (other.block_) {
        std::memcpy(block_->data() + kExamPartStart, other.block_->data() + kExamPartStart,
                    rohblock::kGroesse - kExamPartStart);
        datenGueltig_ = 1;
    } else if (other.satz_) {
        Velmorin_klasse::FehlerMelden(-4, "operator =", kQuelle, __LINE__);
    }
    return *this;
}

// --- Form switching ------------------------------------------------------------------------------

void GFRohdaten_klasse::FormatSetzen(int16_t modus)
{
    // Mode 0 drops both forms, 1 leads to the block, 2 to the structured record; other modes just
    // clear the flag. The flag returns to 1 only after a real conversion, so asking for the form
    // already held keeps the data but leaves the flag at 0.
    datenGueltig_ = 0;
    switch (modus) {
        case 0:
            BlockFreigeben();
            SatzFreigeben();
            return;
        case 1:
            if (!block_) {
                block_ = BlockAnlegen();
                if (!block_) {
                    Velmorin_klasse::FehlerMelden(-1, "FormatSetzen=", kQuelle, __LINE__);
                    return;
                }
            }
            // With no record to flatten, the block stays as it is: either the one already held or
            // a new one with its head written.
            if (!satz_)
                return;
            FlachSchreiben(*satz_, block_->data());
            // The record goes only after it has been written out completely. The failing exit
            // above leaves it in place, so a lack of memory does not lose the exam.
            SatzFreigeben();
            datenGueltig_ = 1;
            return;
        case 2:
            if (!satz_) {
                try {
                    satz_ = std::make_unique<GFRohdatenSatz_klasse>();
                } catch (const std::bad_alloc&) {
                    Velmorin_klasse::FehlerMelden(-1, "FormatSetzen=", kQuelle, __LINE__);
                    return;
                }
            }
            // Without a block the record stays available, so an exam can be built from nothing
            // through the accessors below. It is not marked valid by this.
            if (!block_)
                return;
            AusBlockLesen(block_->data(), *satz_);
            BlockFreigeben();
            datenGueltig_ = 1;
            return;
        default:
            return;
    }
}

// --- Accessors of the structured form ------------------------------------------------------------

int32_t* GFRohdaten_klasse::Untersuchungsart()
{
    // Like the accessors that follow, this gives a pointer straight into the record, or null while
    // the exam is in block form. The pointer ends with the next switch to mode 0 or 1 and with any
    // assignment that releases the record, so fetch it anew afterwards.
    return satz_ ? &satz_->examKind : nullptr;
}
GFPatientTeil_klasse* GFRohdaten_klasse::PatientDaten()
{
    return satz_ ? &satz_->Patient : nullptr;
}
GFTextTeil_klasse* GFRohdaten_klasse::TextDaten()
{
    return satz_ ? &satz_->Texte : nullptr;
}
GFUntersuchungsTeil_klasse* GFRohdaten_klasse::UntersuchungDaten()
{
    return satz_ ? &satz_->Kennung : nullptr;
}
GFParameterTeil_klasse* GFRohdaten_klasse::Parameter()
{
    return satz_ ? &satz_->Parameter : nullptr;
}
GFErgebnisTeil_klasse* GFRohdaten_klasse::Ergebnisse()
{
    return satz_ ? &satz_->Ergebnis : nullptr;
}
int16_t* GFRohdaten_klasse::ZusatzFlag()
{
    return satz_ ? &satz_->examFlag : nullptr;
}
int16_t* GFRohdaten_klasse::PunktAnzahl()
{
    return satz_ ? &satz_->pointCount : nullptr;
}

GFPunktLage* GFRohdaten_klasse::PunktLage(int16_t i)
{
    // The limit is the capacity of the record, 0 to 399, not pointCount. An index past the last
    // measured point still gives a slot, which lets a caller fill points before raising the count.
    if (!satz_ || i < 0 || i >= rohblock::kMaxPunkte)
        return nullptr;
    return &satz_->punktLage[static_cast<std::size_t>(i)];
}

GFPunktErgebnis* GFRohdaten_klasse::PunktErgebnis(int16_t i)
{
    if (!satz_ || i < 0 || i >= rohblock::kMaxPunkte)
        return nullptr;
    return &satz_->punktErgebnis[static_cast<std::size_t>(i)];
}

// --- Queries and edits ---------------------------------------------------------------------------

int GFRohdaten_klasse::GleicheUntersuchung(GFRohdaten_klasse& other)
{
    // The forms are noted before the switch because afterwards both exams are structured and their
    // origin can no longer be seen.
    const bool ichFlach = block_ != nullptr;
    const bool andererFlach = other.block_ != nullptr;
    FormatSetzen(2);
    other.FormatSetzen(2);

    int gleich = 0;
    if (satz_ && other.satz_) {
        const GFUntersuchungsTeil_klasse& a = satz_->Kennung;
        const GFUntersuchungsTeil_klasse& b = other.satz_->Kennung;
        // Dates and times are compared in packed form, hence as wholes. Birth date and patient id
        // play no part, so two exams that differ only there count as the same.
        gleich = NameNormalisiert(satz_->Patient.patientName) ==
                             NameNormalisiert(other.satz_->Patient.patientName) &&
                         a.eye == b.eye && a.examDate.Gepackt == b.examDate.Gepackt &&
                         a.examTime.Gepackt == b.examTime.Gepackt && a.program.Code == b.program.Code
                     ? 1
                     : 0;
    }

    // An exam that came as a block gets a newly allocated one, filled from the record; pointers
    // into the old block are no longer valid. If the two are the same object, a second switch to
    // mode 1 would find no record and leave the flag at 0, which the test below avoids.
    FormatSetzen(ichFlach ? 1 : 2);
    if (&other != this)
        other.FormatSetzen(andererFlach ? 1 : 2);
    return gleich;
}

int GFRohdaten_klasse::GleicherPatient(GFRohdaten_klasse& other)
{
    Datum_klasse geburtA, geburtB;
    String_class nameA, nameB;
    // An exam without any data matches nobody, not even another empty one.
    if (!PatientLesen(*this, geburtA, nameA) || !PatientLesen(other, geburtB, nameB))
        return 0;
    if (geburtA.Gepackt != geburtB.Gepackt)
        return 0;
    // The patient id is not consulted. Two names with no letter or digit are equal after
    // normalising, so the birth date alone then decides.
    return NameNormalisiert(nameA) == NameNormalisiert(nameB) ? 1 : 0;
}

int GFRohdaten_klasse::Pruefen(int16_t level, const GFRohBlock* block)
{
    // A block passed in takes precedence over the exam's own data. The levels build on each other:
    // 0 asks for any byte that is not zero, 1 adds a known eye letter, 2 adds name, birth date and
    // exam date.
    const GFRohBlock* geprueft = block ? block : block_;
    int ergebnis = 0;
    if (geprueft) {
        const uint8_t* b = geprueft->data();
        bool leer = true;
        for (uint8_t byte : *geprueft) {
            if (byte != 0) {
                leer = false;
                break;
            }
        }
        // A block from BlockAnlegen already carries its size in the head, so it passes level 0
        // before any exam has been written into it.
        ergebnis = leer ? 0 : 1;
        if (ergebnis && level >= 1) {
            const int16_t auge = LiesI16(b, kEye);
            if (auge != kEyeLeft && auge != kEyeRight && auge != kEyeBoth)
                ergebnis = 0;
        }
        // The name counts when its first character is set; the block itself is not touched.
        if (ergebnis && level >= 2) {
            // The birth year must be 1860 or later, the exam year 1970 or later. A missing date is
            // stored as zeros and fails on its day.
            if (b[kPatientName] == 0 || !DatumImBereich(LiesDatum(b, kBirthDate), 1860) ||
                !DatumImBereich(LiesDatum(b, kExamDate), 1970))
                ergebnis = 0;
        }
    } else if (satz_) {
        const int auge = satz_->Kennung.eye;
        // The structured form has no counterpart to the all-zero test, so the eye is checked at
        // every level, 0 included.
        ergebnis = (auge == 1 || auge == 2 || auge == 3) ? 1 : 0;
        if (ergebnis && level >= 2) {
            if (!satz_->Patient.patientName.HasText() || !DatumImBereich(satz_->Patient.birthDate, 1860) ||
                !DatumImBereich(satz_->Kennung.examDate, 1970))
                ergebnis = 0;
        }
    }
    // A passed check can raise the flag, but a failed one does not lower it. The result for a
    // foreign block says nothing about this exam, so it leaves the flag alone.
    if (!block && ergebnis != 0)
        datenGueltig_ = 1;
    return ergebnis;
}

void GFRohdaten_klasse::ZeitSekundenLoeschen()
{
    // Acts on the block form alone; kExamSecond is the third slot of the exam time, 504 + 8 = 512.
    // In structured form the seconds stay.
    if (block_)
        SchreibI16(block_->data(), kExamSecond, 0);
}

String_class ReportNameAnfang(const GFPatientTeil_klasse& patient)
{
    String_class name = DatumFuerNamen(patient.birthDate) + "_";

    // The id comes from outside: whatever could name a folder or leave one goes first.
    String_class id = patient.patientId;
    id.RemoveInvalidNameChars(0);
    // Filtering comes before padding, so dropped characters cannot shorten the finished part.
    // "4711" becomes "0000004711" and an empty id becomes ten zeros.
    id.Trim().PadLeft('0', 10).SetLength(10, 0);
    name += "ID_" + id + "_";

    String_class patientName = patient.patientName;
    // Keeping letters and digits only also removes underscores, which separate the parts of the
    // report name.
    patientName.ToUpperAscii().KeepLettersDigits().SetLength(10, 0);
    name += patientName + "_";

    name += "SORN_";
    return name;
}

String_class ReportNameProgramm(const GFUntersuchungsTeil_klasse& kennung)
{
    // Only the low byte of the programme code is passed on: 261 arrives as 5.
    String_class programm = ProgrammAnzeigeName(kennung.program.Text, kennung.instrumentType,
                                                static_cast<uint8_t>(kennung.program.Code), 0);
    programm.ToUpperAscii();
    programm.RemoveInvalidNameChars(0);
    programm.SetLength(20, 0);
    return programm;
}

String_class GFRohdaten_klasse::Report_Name()
{
    // This method does not switch forms by itself: an exam in block form gives the error and an
    // empty text, so call FormatSetzen(2) first. An exam without a known eye is refused as well.
    if (!satz_ || satz_->Kennung.eye == 0) {
        Velmorin_klasse::FehlerMelden(-1, "Report_Name", kQuelle, __LINE__);
        return String_class();
    }
    const GFUntersuchungsTeil_klasse& kennung = satz_->Kennung;

    String_class name = ReportNameAnfang(satz_->Patient);
    name += String_class(AugeLateinisch(kennung.eye)) + "_";
    name += DatumFuerNamen(kennung.examDate) + "_";
    Zeit_klasse zeit = kennung.examTime;
    name += zeit.AlsText(0, "-") + "h_";

    // The blanks are replaced here and not in ReportNameProgramm, whose result therefore still has
    // them for other callers.
    name += ReportNameProgramm(kennung).ReplaceChar(' ', '_');
    return name;
}

String_class GFRohdaten_klasse::ReportZeile()
{
    // Unlike Report_Name, this brings the exam into structured form itself and leaves it there, so
    // a block held before the call is released.
    FormatSetzen(2);
    if (!satz_ || satz_->Kennung.eye == 0) {
        Velmorin_klasse::FehlerMelden(-1, "Report_Name", kQuelle, __LINE__);
        return String_class();
    }
    const GFUntersuchungsTeil_klasse& kennung = satz_->Kennung;

    String_class zeile = satz_->Patient.patientName;
    zeile.SetLength(20, 1);
    zeile += " \t-- ";

    String_class auge;
    zeile += auge.SetEyeText(kennung.eye, 0, 1, 0) + "  ";

    Datum_klasse datum = kennung.examDate;
    zeile += datum.AlsText(ProgrammDatumsformat, 2, 0, 0, 1) + "  ";
    zeile += kennung.examTime.AlsTextKurz(ProgrammDatumsformat) + "  ";

    String_class geraet;
    zeile += geraet.SetDeviceKey(kennung.instrumentType) + "  ";
    return zeile;
}
