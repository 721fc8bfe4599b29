#include "visualfield/RawExamFile.h"

#include <filesystem>
#include <system_error>

#include "platform/FileSystem.h"

namespace {
namespace fs = std::filesystem;

constexpr int kMaxNamensVersuche = 10000;

// `name` with "_<n>" put before its extension (the last '.' of the file name), or appended
// when the file name has none.
std::string NameMitNummer(const std::string& name, int n)
{
    const std::size_t trenner = name.find_last_of('/');
    const std::size_t anfang = trenner == std::string::npos ? 0 : trenner + 1;
    std::size_t punkt = name.find_last_of('.');
    if (punkt == std::string::npos || punkt <= anfang)
        punkt = name.size();
    return name.substr(0, punkt) + "_" + std::to_string(n) + name.substr(punkt);
}

// Gives the finished part file the first free name of `ziel`, `ziel` with _2, _3 ...; an
// existing file is never replaced. True when it is in place; `vergeben` gets the name.
bool UnterFreiemNamenAblegen(const std::string& teil, const std::string& ziel, std::string& vergeben)
{
    for (int n = 1; n <= kMaxNamensVersuche; ++n) {
        const std::string kandidat = n == 1 ? ziel : NameMitNummer(ziel, n);
        std::error_code fehler;
        // A hard link is made only when the name is free, in one step, so two writers cannot
        // take the same name.
        fs::create_hard_link(teil, kandidat, fehler);
        if (!fehler) {
            fs::remove(teil, fehler);
            vergeben = kandidat;
            return true;
        }
        if (fehler == std::errc::file_exists)
            continue;
        // A file system without hard links: test the name, then rename.
        if (platform::Exists(kandidat))
            continue;
        fs::rename(teil, kandidat, fehler);
        if (fehler)
            return false;
        vergeben = kandidat;
        return true;
    }
    return false;
}
}  // namespace

GfRohdatFile_klasse::~GfRohdatFile_klasse()
{
    Schliessen();
}

int GfRohdatFile_klasse::ZumSchreibenOeffnen(const String_class& name)
{
    NameSetzen(name);
    const int ergebnis = Neu("w+b", 0);
    RecordLaenge() = rohblock::kGroesse;
    return ergebnis;
}

int GfRohdatFile_klasse::ZumLesenOeffnen(const String_class& name)
{
    NameSetzen(name);
    const int ergebnis = Oeffnen("r+b");
    RecordLaenge() = rohblock::kGroesse;
    return ergebnis;
}

int GfRohdatFile_klasse::Schreiben(GFRohdaten_klasse& exam, const String_class& name,
                                   String_class* geschriebenerName)
{
    if (exam.Block())
        exam.FormatSetzen(1);
    if (!exam.Kopf())
        return -1;
    puffer_ = *exam.Kopf();

    const std::string teil = name + ".part";
    int ergebnis = ZumSchreibenOeffnen(teil);
    if (ergebnis == 0)
        ergebnis = RecordSchreiben(0, puffer_.data());
    const int geschlossen = Schliessen();
    if (ergebnis == 0 && geschlossen != 0)
        ergebnis = geschlossen;

    // The object still names the part file.
    if (ergebnis != 0) {
        Loeschen(0);
    } else {
        std::string vergeben;
        if (UnterFreiemNamenAblegen(teil, name, vergeben)) {
            if (geschriebenerName)
                *geschriebenerName = vergeben;
        } else {
            Loeschen(0);
            ergebnis = kUmbenennenFehlgeschlagen;
        }
    }

    if (exam.Kopf())
        exam.FormatSetzen(2);
    return ergebnis;
}

int GfRohdatFile_klasse::Lesen(GFRohdaten_klasse& exam, const String_class& name)
{
    int ergebnis = ZumLesenOeffnen(name);
    if (ergebnis == 0 && Groesse() != rohblock::kGroesse)
        ergebnis = -1;
    if (ergebnis == 0)
        ergebnis = RecordLesen(0, puffer_.data());
    Schliessen();
    if (ergebnis != 0)
        return ergebnis;

    // The exam starts afresh from the block: nothing of a former exam stays in the object.
    exam = puffer_;
    if (!exam.Kopf())
        return -1;
    exam.FormatSetzen(2);
    if (!exam.Block())
        return -1;
    return 0;
}
