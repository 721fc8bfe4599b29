#pragma once
// The frame every benchmark program's main shares: the command line, a temporary root for
// everything the program would write, dialogs only recorded, and the tidy-up at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/Locale.h"
#include "tests/support/ProjectFonts.h"
#include "ui/DialogScript.h"

namespace benchrahmen {

// A smoke run ($VELMORIN_BENCH_SMOKE set, not "0"; the test command's, with
// --benchmark_min_time=0): every benchmark runs once, to show that it runs (a program may make
// smaller data for it); it measures nothing.
inline bool Probelauf()
{
    const char* wert = std::getenv("VELMORIN_BENCH_SMOKE");
    return wert && *wert && std::strcmp(wert, "0") != 0;
}

// The iterations a benchmark fixes for its figures: `n`, one in a smoke run.
inline benchmark::IterationCount Durchlaeufe(benchmark::IterationCount n)
{
    return Probelauf() ? 1 : n;
}

// Reads the benchmark options of the command line and makes a new temporary root that
// VELMORIN_ROOT, HOME and XDG_CONFIG_HOME name; the root, or "" when an argument is unknown or
// no root could be made.
inline std::string Beginnen(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return "";
    std::string vorlage = (std::filesystem::temp_directory_path() / "velmorin-bench-XXXXXX").string();
    if (!mkdtemp(vorlage.data()))
        return "";
    setenv("VELMORIN_ROOT", vorlage.c_str(), 1);
    setenv("HOME", vorlage.c_str(), 1);
    setenv("XDG_CONFIG_HOME", vorlage.c_str(), 1);
    testenv::UseProjectFonts();
    return vorlage;
}

// Prints every dialog the script recorded; 1 when there was one (a benchmark must not ask).
inline int DialogeMelden(const DialogScript& dialoge)
{
    int ergebnis = 0;
    for (const DialogRequest& r : dialoge.Shown()) {
        std::fprintf(stderr, "dialog: %s %s %s %s\n", r.text.c_str(), r.file.c_str(), r.message.c_str(),
                     r.code.c_str());
        ergebnis = 1;
    }
    return ergebnis;
}

// Takes the dialog script out and removes the temporary root.
inline void Beenden(const std::string& wurzel)
{
    DialogScript::Install(nullptr);
    std::error_code fehler;
    std::filesystem::remove_all(wurzel, fehler);
}

// One benchmark program's run: the temporary root of Beginnen and the script that records every
// dialog, installed while the run lasts.
class Lauf {
public:
    Lauf(int& argc, char** argv) : wurzel(Beginnen(argc, argv))
    {
        if (Bereit())
            DialogScript::Install(&dialoge);
    }
    Lauf(const Lauf&) = delete;
    Lauf& operator=(const Lauf&) = delete;

    // False when the command line was wrong or no root could be made: the program ends with 1.
    bool Bereit() const { return !wurzel.empty(); }

    // Runs the benchmarks when `laufen`, then reports the recorded dialogs and tidies up; 0, or 1
    // when the benchmarks did not run or a dialog was shown.
    int Abschliessen(bool laufen = true)
    {
        if (laufen)
            benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        int ergebnis = laufen ? 0 : 1;
        if (DialogeMelden(dialoge))
            ergebnis = 1;
        Beenden(wurzel);
        return ergebnis;
    }

    const std::string wurzel;
    DialogScript dialoge;
};

// The run of a program that draws: the Qt application of kind Anwendung (QGuiApplication or
// QApplication) on the offscreen platform unless the environment names another, numbers in
// the C form.
template <class Anwendung>
class QtLauf : public Lauf {
public:
    QtLauf(int& argc, char** argv)
        : Lauf(argc, argv), anwendung((setenv("QT_QPA_PLATFORM", "offscreen", 0), argc), argv)
    {
        platform::UseCNumericLocale();
    }

    Anwendung anwendung;
};

}  // namespace benchrahmen
