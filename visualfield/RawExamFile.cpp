#include "visualfield/RawExamFile.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/FileClaim.h"
#include "platform/FixedNameFile.h"
#include "platform/FreeName.h"
#include "platform/StaleFiles.h"

namespace {
// The block as a file without a name in the folder of `name` (where the file system has such
// files), given the first free name of `name` once it is complete.
bool OhneNamenSchreiben(const std::string& block, const std::string& name, std::string& vergeben)
{
    const int fd = platform::CreateUnnamedFile(name);
    if (fd < 0)
        return false;
    const bool geschrieben = platform::WriteAllTo(fd, block) && ::fsync(fd) == 0 &&
                             platform::LinkUnnamedToFreeName(fd, name, vergeben);
    ::close(fd);
    return geschrieben;
}
}  // namespace

GfRohdatFile_klasse::~GfRohdatFile_klasse()
{
    Schliessen();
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
    const std::string block(reinterpret_cast<const char*>(puffer_.data()), puffer_.size());

    const std::string teil = name + ".part";
    // Made new and written only through its descriptor: the exchange folder is shared, and
    // another user may put a link at the name or swap the part file for one meanwhile.
    int ergebnis = 0;
    int fd = platform::CreateNewFile(teil);
    if (fd < 0 && errno == EEXIST) {
        // Left by a write of the same name (or put there by someone else): taken away, unless a
        // living writer still claims it.
        // A claim that cannot be read (another account's file, which it may be writing) keeps
        // it; a link or socket there is taken away without being looked through.
        const int beansprucht = platform::FileClaimed(teil);
        const bool keinDateiInhalt = errno == ELOOP || errno == ENXIO || errno == ENOENT;
        if (beansprucht == 1 || (beansprucht < 0 && !keinDateiInhalt)) {
            ergebnis = -3;
        } else {
            platform::RemoveTempFile(teil);
            fd = platform::CreateNewFile(teil);
        }
    }
    if (ergebnis == 0 && fd < 0)
        ergebnis = -3;
    // Claimed until it has its name: the start-up clean-up of another program leaves it alone.
    platform::FileClaim inArbeit;
    if (ergebnis == 0 && !inArbeit.Adopt(fd))
        ergebnis = -3;
    if (ergebnis == 0) {
        if (!platform::WriteAllTo(inArbeit.Descriptor(), block) || ::fsync(inArbeit.Descriptor()) != 0)
            ergebnis = -2;
    }

    bool ohneNamen = false;
    if (ergebnis == 0) {
        std::string vergeben;
        if (platform::MoveWrittenToFreeName(inArbeit.Descriptor(), teil, name, vergeben)) {
            if (geschriebenerName)
                *geschriebenerName = vergeben;
        } else if (errno == EEXIST && OhneNamenSchreiben(block, name, vergeben)) {
            // Another user swapped the part file for a link: the exam is written again as a file
            // without a name, which nothing in the shared folder reaches, and named when complete.
            ohneNamen = true;
            if (geschriebenerName)
                *geschriebenerName = vergeben;
        } else {
            ergebnis = kUmbenennenFehlgeschlagen;
        }
    }
    // A part file that did not get its name goes (a link put in its place too, never followed).
    if ((ergebnis != 0 || ohneNamen) && fd >= 0)
        platform::RemoveTempFile(teil);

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
