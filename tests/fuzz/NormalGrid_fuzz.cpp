// ".NOR" grid files: the first input byte picks the exam (HFA, Octopus, Octopus 1-2-3; eye) and
// the second the age; the rest is the grid file the exam's normal values are read from. The
// exam's points cover both grids and lie on and beside their nodes.
#include <cmath>
#include <cstdint>
#include <string>

#include "tests/fuzz/FuzzEnv.h"
#include "visualfield/ExamData.h"
#include "visualfield/Normals.h"
#include "visualfield/RawExam.h"

namespace {

struct Exam {
    const char* file;
    int instrumentType;
    float duration;
    float background;
};

constexpr Exam kExams[] = {
    {"HFA3.NOR", 0, 0.2f, 10.0f},
    {"OCTOP3.NOR", 1, 0.1f, 1.0f},
    {"OCTO123.NOR", 2, 0.1f, 1.0f},
};

int16_t Degrees256(double degrees)
{
    return static_cast<int16_t>(std::lround(degrees * 256.0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzenv::Next();
    if (size < 2)
        return 0;
    const Exam& exam = kExams[data[0] % 3];
    const int eye = 1 + (data[0] / 3) % 2;
    const float age = static_cast<float>(data[1]);
    const std::string folder = fuzzenv::WorkFolder();
    fuzzenv::WriteFile(folder + exam.file, data + 2, size - 2);

    GFRohdaten_klasse roh;
    roh.FormatSetzen(0);
    roh.FormatSetzen(2);
    GFUntersuchungsTeil_klasse& kennung = *roh.UntersuchungDaten();
    kennung.eye = eye;
    kennung.instrumentType = exam.instrumentType;
    GFParameterTeil_klasse& parameter = *roh.Parameter();
    parameter.stimulusSize = 3;
    parameter.stimulusColour = 15;
    parameter.stimulusDuration = exam.duration;
    parameter.backgroundLuminance = exam.background;
    int16_t n = 0;
    for (double y = -93; y <= 93; y += 12)
        for (double x = -93; x <= 93; x += 12) {
            *roh.PunktLage(n) = {Degrees256(x), Degrees256(y)};
            roh.PunktErgebnis(n)->normalValue = 105.0f;
            ++n;
        }
    for (double y = -31; y <= 31; y += 3.25) {
        *roh.PunktLage(n) = {Degrees256(y), Degrees256(-y)};
        roh.PunktErgebnis(n)->normalValue = 105.0f;
        ++n;
    }
    *roh.PunktAnzahl() = n;

    GFDaten_klasse daten(roh);
    daten.UntersuchungsTeil()->age = age;
    daten.Normwerte()->NormdateiOrdner = folder;
    daten.Normwerte()->Berechnen(daten, roh);
    return 0;
}
