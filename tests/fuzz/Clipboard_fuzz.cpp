// The clipboard's private format: the input is the clipboard's data under the private MIME type,
// as another program may have put it there; it is pasted into a fresh, empty product database.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cstdint>
#include <string>

#include "core/Options.h"
#include "database/Clipboard.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "formats/PhdFile.h"
#include "formats/PhfFile.h"
#include "tests/fuzz/FuzzEnv.h"
#include "tests/support/PairSetUp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzenv::Next();
    static Optionen_klasse* options = [] {
        auto* made = new Optionen_klasse;  // lives as long as the process
        // Without the duplicate check: its notice box would set the desktop's fonts up, whose
        // memory the sanitizer takes for a leak of the input (the check has its own target).
        made->Daten.SetNoDoubleExams(0);
        Laufmodi::Programm().Optionen = made;
        Laufmodi::Programm().NurLesen = 0;
        return made;
    }();
    (void)options;
    static ZwischenAblage_klasse clipboard;

    const std::string base = fuzzenv::WorkFolder() + "paste";
    {
        const testenv::PaarAnlegen anlegen(base);
        PHF_File_klasse phf(nullptr);
        phf.Neu(base + ".phf", 0);
        phf.Schliessen();
        PHD_File_klasse phd(nullptr);
        phd.Neu(base + ".phd", 0, 0, 0);
        phd.Schliessen();
    }
    auto* mime = new QMimeData;
    mime->setData(ZwischenAblage_klasse::kMimeTyp,
                  QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    QGuiApplication::clipboard()->setMimeData(mime);

    VelmorinDatenbank_klasse database;
    if (database.Oeffnen(base + ".phf") == 1) {
        clipboard.Einfuegen(&database);
        database.Schliessen();
    }
    return 0;
}
