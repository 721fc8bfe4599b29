// The start-up clean-up of the import's folders, and of the outputs' temporary files: what
// processes killed in the middle of a write left behind.
#include <QtGlobal>
#include <set>
#include <string>

#include "app/ScriptHandler.h"
#include "core/Options.h"
#include "core/System.h"
#include "platform/OutputNotes.h"
#include "visualfield/RawExamFile.h"

int SkriptHandler_klasse::VerwaisteResteEntfernen()
{
    Optionen_klasse optionen;
    optionen.Einlesen();
    // The exchange folder of the options, the default one (the options file and the stamp of a
    // receiver without a folder of its own) and the log folder.
    std::set<std::string> ordner = {optionen.AustauschVerzeichnis(), System_klasse::ExchangeVerzeichnis(),
                                    System_klasse::LogVerzeichnis()};
    int entfernt = 0;
    for (const std::string& verzeichnis : ordner) {
        if (verzeichnis.empty())
            continue;
        std::vector<std::string> namen = System_klasse::SchreibresteEntfernen(verzeichnis);
        for (const std::string& name : GfRohdatFile_klasse::VerwaisteTeileEntfernen(verzeichnis))
            namen.push_back(name);
        for (const std::string& name : namen)
            qInfo("Start-up: removed %s%s, left by a write that never ended", verzeichnis.c_str(),
                  name.c_str());
        entfernt += static_cast<int>(namen.size());
    }
    // The temporary files of exports and other outputs a killed writer of this user left beside
    // their targets, wherever they are.
    for (const std::string& temp : platform::RemoveLeftOutputTemps()) {
        qInfo("Start-up: removed %s, left by an output that never ended", temp.c_str());
        ++entfernt;
    }
    return entfernt;
}
