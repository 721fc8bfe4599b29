// Timing of everything a single-exam page takes from a computed calculation record: the picture
// data (full copy, ranks, grey classes), one grey-scale map entered and computed at the page's
// scale, and every text of the page (legend, point counts, exam data block, indices, header
// table, patient and exam headers, page header, footer and line). The exam is a made-up 76-point
// 30-2 of a right eye with a smooth field of deviations.
//
// Run a Release build: bench_picture
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "bench/BenchMain.h"
#include "core/Options.h"
#include "platform/Locale.h"
#include "ui/DialogScript.h"
#include "visualfield/Calculation.h"
#include "visualfield/PictureData.h"
#include "visualfield/PictureFill.h"
#include "visualfield/TextOutput.h"

namespace {

// The 76 points of a 6-degree grid within 30 degrees, without the two in the blind spot.
std::unique_ptr<GFBerechnung_klasse> Exam()
{
    auto rec = std::make_unique<GFBerechnung_klasse>();
    *rec->BerechnetFlag() = 1;
    *rec->GueltigFlag() = 1;
    *rec->Fehlercode() = 0;
    *rec->DatenArt() = 2;
    int16_t n = 0;
    for (int x = -27; x <= 27; x += 6)
        for (int y = -27; y <= 27; y += 6) {
            if (x * x + y * y > 30 * 30 || (x == 15 && (y == 3 || y == -3)))
                continue;
            GFBerechnungsPunkt& p = *rec->Punkt(n++);
            p.X = static_cast<int16_t>(x * 256);
            p.Y = static_cast<int16_t>(y * 256);
            p.Gemessen = 1;
            p.Wert = static_cast<float>(-0.3 * std::sqrt(x * x + y * y) - (y > 0 ? 4.0 : 0.0));
            p.Messwerte = {30.0f + p.Wert, 105.0f, 105.0f};
        }
    *rec->PunktAnzahl() = n;
    GFKopfdaten_klasse& u = *rec->Untersuchung();
    u.Auge = 2;
    u.Kennung.eye = 2;
    u.Kennung.instrumentType = 13;
    u.Kennung.program.Code = 5;
    u.Kennung.program.Text = "30-2";
    u.Kennung.age = 64.0f;
    u.Kennung.examDate.Jahr(2024);
    u.Kennung.examDate.Monat(5);
    u.Kennung.examDate.Tag(17);
    u.Patient.patientName = "Testfall, Anna";
    u.Parameter.stimulusSize = 3;
    u.Parameter.stimulusColour = 0;
    u.Parameter.stimulusDuration = 0.2f;
    u.Parameter.backgroundLuminance = 10.0f;
    u.Parameter.strategy.strategyName = "SITA Standard";
    GFIndizes& ind = *rec->Indizes();
    ind.N = 74;
    ind.MD = -3.1f;
    ind.PSD = 2.4f;
    ind.CPSD = 2.0f;
    ind.SF = 1.5f;
    ind.FD = 20.0f;
    return rec;
}

void Seite(benchmark::State& state)
{
    auto rec = Exam();
    auto bild = std::make_unique<BildDaten>();
    for (auto _ : state) {
        bild->Zuruecksetzen();
        BildDatenAusBerechnungKopieren(*rec, *bild);
        bild->RangWerteBerechnen(nullptr);
        bild->AbweichungsStufenSetzen();
        const int16_t skala = bild->RadiusMax(1);
        Grau_klasse& karte = bild->Graufelder[0];
        karte.RasterInitialisieren(skala, skala, 2, bild->Auge_);
        bild->GraufeldWerteEintragen(0, 0);
        karte.GraufeldBerechnen();
        *karte.Status() = 1;

        text_probability_legend(*rec);
        text_point_counts(*rec, 1, "");
        text_exam_header(*rec, 0);
        text_indices_line(*rec, 0, 0, "", 0);
        text_exam_header_table(*rec);
        text_patient_id(*rec);
        text_program_stimulus_strategy(*rec);
        text_page_header(*rec, "Right eye");
        text_footer_maker(*rec);
        text_horizontal_line(*rec);
        BildDatenKopfFuellen(*rec, *bild);
        benchmark::DoNotOptimize(karte.WertAusGraufeld(0, 0));
    }
}
BENCHMARK(Seite)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    benchrahmen::QtLauf<QGuiApplication> lauf(argc, argv);  // the picture data hold a font
    if (!lauf.Bereit())
        return 1;
    ProgrammDatumsformat = 1031;

    return lauf.Abschliessen();
}
