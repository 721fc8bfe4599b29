#include "visualfield/RawExamFile.h"

#include <string>

#include "platform/FileClaim.h"
#include "platform/FreeName.h"
#include "platform/StaleFiles.h"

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
    // Claimed until it has its name: the start-up clean-up of another program leaves it alone.
    platform::FileClaim inArbeit;
    if (ergebnis == 0)
        inArbeit.Take(teil);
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
        if (platform::MoveToFreeName(teil, name, vergeben)) {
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

std::vector<std::string> GfRohdatFile_klasse::VerwaisteTeileEntfernen(const std::string& ordner)
{
    static const std::string kEnde = ".gftemp.part";
    return platform::RemoveStaleFiles(ordner, [](const std::string& name) {
        return name.size() > kEnde.size() &&
               name.compare(name.size() - kEnde.size(), kEnde.size(), kEnde) == 0;
    });
}
