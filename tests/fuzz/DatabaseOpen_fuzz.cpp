// Fuzz target of opening a database pair: the input is split into a directory file and an exam
// file (the first byte tells how many 57-byte records go to the directory), written into a
// temporary folder and opened as the program opens a database (count check, rebuild of a
// directory that cannot be trusted); then the first page of the list is loaded and the
// duplicate check runs against every entry. Messages go to a dialog script.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "database/ProductDatabase.h"
#include "formats/PhdList.h"
#include "tests/support/ListPage.h"
#include "ui/DialogScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DialogScript* script = [] {
        auto* s = new DialogScript;
        s->onUnanswered = [](const DialogRequest&) {};
        DialogScript::Install(s);
        return s;
    }();
    static const std::string ordner = [] {
        std::string vorlage = (std::filesystem::temp_directory_path() / "velmorin-fuzz-XXXXXX").string();
        const char* pfad = mkdtemp(vorlage.data());
        if (!pfad)
            std::abort();
        // The folder goes with the process. The exit handler keeps a copy of its own: it runs
        // after this string's destructor (registered once the string is made).
        static const std::string* const wegzuraeumen = new std::string(pfad);
        std::atexit([] {
            std::error_code fehler;
            std::filesystem::remove_all(*wegzuraeumen, fehler);
        });
        return std::string(pfad);
    }();
    script->ClearShown();
    if (size == 0)
        return 0;

    const std::size_t phdLaenge = std::min<std::size_t>(static_cast<std::size_t>(data[0]) * 57, size - 1);
    std::ofstream(ordner + "/f.phd", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(phdLaenge));
    std::ofstream(ordner + "/f.phf", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1 + phdLaenge),
               static_cast<std::streamsize>(size - 1 - phdLaenge));

    VelmorinDatenbank_klasse db;
    if (db.Oeffnen(ordner + "/f.phf") == 1) {
        testenv::Seite seite(40);
        db.PhdDatei.ZeilenPufferLaden(seite);
        DuplikatSchluessel schluessel;
        schluessel.Name = "Fuzz, Test";
        db.PhdDatei.EintragSuchen(schluessel);
        db.PhdDatei.Schliessen();
        db.PhfDatei.Schliessen();
    }
    return 0;
}
