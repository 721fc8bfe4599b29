#pragma once
// The exam as the displays and the calculations see it.
//
// GF_klasse is the common base of the exam data object and of the picture data: it carries the
// eye code of the object (0 none, 1 left, 2 right, 3 both).
//
// GFDaten_klasse is a typed copy of one structured raw exam (visualfield/RawExam.h) with room
// for the exam's normal values. A display builds one per exam it shows, lets it compute its
// normal values from the same raw exam (NormwerteBerechnen), and then fills a calculation
// record from it. It is built once and not rebuilt; the caller owns it.
//
// Until the normal values are computed, the curve limits hold the empty band (-9.9 each) and
// every point normal value holds 105.0 ("no value"); consumers look at NormwerteVorhanden and
// NormwerteBerechenbar of the test parameter part before they use them.
//
// Failures are reported through Velmorin_klasse::FehlerMelden (".\Source\GfDaten"); the object
// stays usable. Used by one thread at a time.
#include <array>
#include <cstdint>
#include <memory>

#include "core/StringClass.h"
#include "core/Velmorin.h"
#include "visualfield/ExamParts.h"
#include "visualfield/RawExam.h"

class GFNorm_klasse;

class GF_klasse : public Kollektion_klasse {
public:
    GF_klasse() = default;
    ~GF_klasse() override;

    // Neither the exam data object nor the picture data override it.
    virtual int Abfrage() { return 0; }

    // The eye code of the object, for reading and writing.
    int32_t* Auge() { return &auge_; }

private:
    int32_t auge_ = 0;
};

// Per-point normal values: the first word is the point's normal value in decibels; the other
// two are kept free.
struct GFPunktNormwert {
    float Normwert = 105.0f;
    int32_t Reserve1 = 0;
    int32_t Reserve2 = 0;
};

class GFDaten_klasse : public GF_klasse {
public:
    // Number of rank steps of the cumulative curve: 0 %, 5 %, ... 100 %.
    static constexpr int kKurvenStufen = 21;
    static constexpr int kMaxPunkte = rohblock::kMaxPunkte;

    // A copy of the structured form of `roh`, which must be structured (FormatSetzen(2)); an
    // object that is not keeps the initial values and is reported. The eye: the letters 'D',
    // 'S', 'B', 'N' become the codes 2, 1, 3, 0 (in Auge and in the exam identification), a code
    // 0..3 is taken as it stands, anything else is reported and leaves Auge 0. A point count
    // above 400 is reported and cut to 400; a negative count copies no point.
    explicit GFDaten_klasse(GFRohdaten_klasse& roh);
    ~GFDaten_klasse() override;
    GFDaten_klasse(const GFDaten_klasse&) = delete;
    GFDaten_klasse& operator=(const GFDaten_klasse&) = delete;

    // --- Accessors: the address of the member, for reading and writing -----------------------
    float* KurveUntergrenze() { return kurveUntergrenze_.data(); }  // 21 values
    float* KurveObergrenze() { return kurveObergrenze_.data(); }    // 21 values
    int32_t* SatzNummer() { return &satzNummer_; }
    int32_t* Status() { return &status_; }
    GFPatientTeil_klasse* PatientTeil() { return &patient_; }
    GFTextTeil_klasse* TextTeil() { return &texte_; }
    GFUntersuchungsTeil_klasse* UntersuchungsTeil() { return &kennung_; }
    GFParameterTeil_klasse* ParameterTeil() { return &parameter_; }
    GFErgebnisTeil_klasse* ErgebnisTeil() { return &ergebnis_; }
    int16_t* PunktAnzahl() { return &punktAnzahl_; }
    // Point i; null for an index outside 0..399.
    GFPunktLage* PunktLage(int16_t i);
    GFPunktErgebnis* PunktErgebnis(int16_t i);
    GFPunktNormwert* PunktNormwert(int16_t i);
    // The normal-value object of the exam; null when it could not be made.
    GFNorm_klasse* Normwerte() { return normwerte_.get(); }

    // Recomputes the age at the exam (AlterBerechnen), then lets the normal-value object compute
    // the normal values of the exam from `roh`, the raw exam this object was built from, and
    // returns its code (0 done, 1 no valid age or no fitting grid file, 100 grid file missing).
    // Without a normal-value object: NormwerteVorhanden 0, the empty band, code 1.
    int16_t NormwerteBerechnen(GFRohdaten_klasse& roh);
    // The patient name copy of the exam identification := the patient name; the age reference
    // date := the birth date (the exam date when the birth date is 0.0.0); the age := the exam
    // date and time as a decimal year minus that of the reference date.
    void AlterBerechnen();

    // The name of a display of this exam, used as the document name of its printout, e.g.
    // 1950-03-07_ID_0000004711_TESTFALLAN_SORN_ and then by `art`: 0 (single exam)
    // OD_2024-05-17_1432_30-2; 1 (both eyes) LEFTRIGHT; 2 (series) OS_SERIES for `auge` 1, or
    // SERIES for `auge` 0; 3 (trend) OD_TREND; nothing more for any other art. "" (reported)
    // when Auge is 0. No part of it can add a folder or leave one.
    String_class Report_Name(int32_t art, int32_t auge);

private:
    std::array<float, kKurvenStufen> kurveUntergrenze_;
    std::array<float, kKurvenStufen> kurveObergrenze_;
    int32_t satzNummer_ = 0;
    int32_t status_ = 0;
    GFPatientTeil_klasse patient_;
    GFTextTeil_klasse texte_;
    GFUntersuchungsTeil_klasse kennung_;
    GFParameterTeil_klasse parameter_;
    GFErgebnisTeil_klasse ergebnis_;
    int16_t punktAnzahl_ = -1;
    std::array<GFPunktLage, kMaxPunkte> punktLage_{};
    std::array<GFPunktErgebnis, kMaxPunkte> punktErgebnis_{};
    std::array<GFPunktNormwert, kMaxPunkte> punktNormwert_{};
    std::unique_ptr<GFNorm_klasse> normwerte_;
};
