// Octopus device files: the input is an "OC1" file in the receive folder; one poll of the
// pick-up recognises its kind, converts its record and writes the exam (or reports the file),
// and the exam it wrote is read back.
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/System.h"
#include "receivers/framework/ModuleState.h"
#include "receivers/framework/OctopusLink.h"
#include "receivers/octopus/OctopusImport.h"
#include "tests/fuzz/FuzzEnv.h"
#include "visualfield/RawExam.h"
#include "visualfield/RawExamFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace fs = std::filesystem;
    fuzzenv::Next();
    const std::string receive = fuzzenv::WorkFolder() + "receive/";
    const std::string log = System_klasse::LogVerzeichnis();
    std::error_code ec;
    fs::remove_all(receive, ec);
    fs::create_directories(receive);
    fs::remove_all(log + "ErrorFiles", ec);
    fs::remove(log + "IMPORT-ERROR-REPORT.txt", ec);
    EmpfangsVerzeichnisSetzen(receive);
    ImportFehlerAnzahl() = 0;

    fuzzenv::WriteFile(receive + "0013045.COM1.OC1", data, size);
    static OctoPerimeter_klasse device;
    OctoImport_klasse pickUp(device);
    pickUp.Abfragen();

    for (const auto& entry : fs::directory_iterator(receive, ec)) {
        if (entry.path().extension() != ".gftemp")
            continue;
        GFRohdaten_klasse exam;
        GfRohdatFile_klasse file;
        if (file.Lesen(exam, entry.path().string()) == 0)
            exam.ReportZeile();
    }
    return 0;
}
