/*
 * Builds a typed copy of one structured raw exam and derives its age, its normal values and its
 * printout name. The constructor sets the empty state first and copies afterwards, so an early
 * exit still leaves a readable object with Auge 0. That code later decides whether Report_Name
 * gives a name at all. NormwerteBerechnen refreshes the age, then hands this object and the raw
 * exam to the normal-value object.
 */
#include "visualfield/ExamData.h"

#include <new>

#include "visualfield/Instrument.h"
#include "visualfield/Normals.h"

namespace {
const char* const kQuelle = ".\\Source\\GfDaten";

// The empty band of the cumulative curve: no normal limits.
constexpr float kBandLeer = -9.9f;
// Point normal value that stands for "no value".
constexpr float kKeinWert = 105.0f;

String_class AugeLateinisch(int eye)
{
    String_class text;
    return text.SetEyeText(eye, 0, 0, 1);
}
}  // namespace

GF_klasse::~GF_klasse() = default;

GFDaten_klasse::GFDaten_klasse(GFRohdaten_klasse& roh)
{
    kurveUntergrenze_.fill(kBandLeer);
    kurveObergrenze_.fill(kBandLeer);
    *Auge() = 0;
    // With nothrow a failed allocation gives a null pointer, which NormwerteBerechnen answers with
    // code 1.
    normwerte_.reset(new (std::nothrow) GFNorm_klasse());

    const GFRohdatenSatz_klasse* satz = roh.Block();
    // Without a block punktAnzahl_ stays -1, so a loop up to it does not run.
    if (!satz) {
        Velmorin_klasse::FehlerMelden(-1, "GFDaten_klasse", kQuelle, __LINE__);
        return;
    }

    satzNummer_ = satz->recordNumber;
    patient_ = satz->Patient;
    texte_ = satz->Texte;
    kennung_ = satz->Kennung;
    parameter_ = satz->Parameter;
    ergebnis_ = satz->Ergebnis;

    // The arrays hold 400 points: a larger count is damaged data and is cut back to what fits.
    punktAnzahl_ = satz->pointCount;
    // Only the upper side is cut: 450 becomes 400, while -1 stays and the copy loop runs zero
    // times.
    if (punktAnzahl_ > kMaxPunkte) {
        Velmorin_klasse::FehlerMelden(-1, "GFDaten_klasse", kQuelle, __LINE__);
        punktAnzahl_ = kMaxPunkte;
    }
    for (int i = 0; i < punktAnzahl_; ++i) {
        punktLage_[static_cast<std::size_t>(i)] = satz->punktLage[static_cast<std::size_t>(i)];
        punktErgebnis_[static_cast<std::size_t>(i)] = satz->punktErgebnis[static_cast<std::size_t>(i)];
    }

    // A converter may have left the block's letter in place of the code.
    switch (kennung_.eye) {
        case 'D':
            kennung_.eye = 2;
            break;
        case 'S':
            kennung_.eye = 1;
            break;
        case 'B':
            kennung_.eye = 3;
            break;
        case 'N':
            kennung_.eye = 0;
            break;
        case 0:
        case 1:
        case 2:
        case 3:
            break;
        default:
            // The unknown value stays in kennung_.eye; Auge keeps the 0 set at the start.
            Velmorin_klasse::FehlerMelden(-1, "GFDaten_klasse", kQuelle, __LINE__);
            return;
    }
    *Auge() = kennung_.eye;
}

// The header only declares GFNorm_klasse, so its deletion has to be compiled here, where the type
// is complete.
GFDaten_klasse::~GFDaten_klasse()
{
    normwerte_.reset();
}

GFPunktLage* GFDaten_klasse::PunktLage(int16_t i)
{
    // The limit is the array size, not punktAnzahl_: with 50 points, index 60 still gives an
    // address, that of a record with initial values.
    if (i < 0 || i >= kMaxPunkte)
        return nullptr;
    return &punktLage_[static_cast<std::size_t>(i)];
}

GFPunktErgebnis* GFDaten_klasse::PunktErgebnis(int16_t i)
{
    if (i < 0 || i >= kMaxPunkte)
        return nullptr;
    return &punktErgebnis_[static_cast<std::size_t>(i)];
}

GFPunktNormwert* GFDaten_klasse::PunktNormwert(int16_t i)
{
    if (i < 0 || i >= kMaxPunkte)
        return nullptr;
    return &punktNormwert_[static_cast<std::size_t>(i)];
}

// --- Normal values -------------------------------------------------------------------------------

void GFDaten_klasse::AlterBerechnen()
{
    kennung_.patientNameCopy = patient_.patientName;
    kennung_.ageReferenceDate = patient_.birthDate;
    // Without a birth date the exam date stands in, and the age shrinks to the time of day, a
    // small fraction of a year.
    if (patient_.birthDate.Gepackt == 0)
        kennung_.ageReferenceDate = kennung_.examDate;

    Zeit_klasse zeit = kennung_.examTime;
    const double stunde = zeit.Stunde(-1);
    const double minute = zeit.Minute(-1);
    // The time of day counts as part of a year of twelve 31-day months: 12:00 adds 12 / 24 / 31 /
    // 12, about 0.0013.
    const float t = static_cast<float>(kennung_.examDate.AlsDezimaljahr() + stunde / 24.0 / 31.0 / 12.0 +
                                       minute / 60.0 / 24.0 / 31.0 / 12.0);
    kennung_.age = static_cast<float>(t - kennung_.ageReferenceDate.AlsDezimaljahr());
}

int16_t GFDaten_klasse::NormwerteBerechnen(GFRohdaten_klasse& roh)
{
    // The age has to be current before Berechnen, which receives this object.
    AlterBerechnen();
    if (!normwerte_) {
        parameter_.NormwerteVorhanden = 0;
        kurveUntergrenze_.fill(kBandLeer);
        kurveObergrenze_.fill(kBandLeer);
        return 1;
    }
    return normwerte_->Berechnen(*this, roh);
}

// --- Names ---------------------------------------------------------------------------------------

String_class GFDaten_klasse::Report_Name(int32_t art, int32_t auge)
{
    if (*Auge() == 0) {
        Velmorin_klasse::FehlerMelden(-1, "Report_Name", kQuelle, __LINE__);
        return String_class();
    }
    String_class name = ReportNameAnfang(patient_);
    switch (art) {
        case 0: {
            name += AugeLateinisch(kennung_.eye) + "_";
            name += DatumFuerNamen(kennung_.examDate) + "_";
            Zeit_klasse zeit = kennung_.examTime;
            name += zeit.AlsText(0, "") + "_";
            name += ReportNameProgramm(kennung_);
            break;
        }
        case 1:
            name += "LEFTRIGHT";
            break;
        case 2:
            // The eye comes from the argument here, not from the exam.
            if (auge != 0)
                name += AugeLateinisch(auge) + "_";
            name += "SERIES";
            break;
        case 3:
            name += AugeLateinisch(kennung_.eye) + "_TREND";
            break;
        default:
            break;
    }
    return name;
}
