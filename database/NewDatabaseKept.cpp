// A new database (a generated "NONAME" pair) that holds exams is closed where nobody can answer the
// question before it is given up: at the end of the session (a log-out, a shutdown) or with its
// window closed from outside. Its exams came from a perimeter as often as from the user's hand,
// so they are kept without asking: the pair is saved under a free name of its own in the data
// folder, the way File > Save As saves it (never over another file), and the user is told where.
// At the end of the session nobody can read a notice: the name goes into a record of the data
// folder, which the next start tells once and removes.
#include <QtGlobal>
#include <cstdio>
#include <string>
#include <vector>

#include "core/File.h"
#include "core/System.h"
#include "database/ProductDatabase.h"
#include "formats/PairJournal.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "ui/MessageDialog.h"

namespace {

constexpr int kBehaltenText = 32810;  // where the new database was kept (%1)
constexpr int kStammText = 32811;     // the first words of the name it gets
// The record of the data folder, one kept database a line.
constexpr const char* kVermerk = "TorvaleKeptDatabases.dat";
constexpr int kVermerkZeilen = 20;
// Names tried in turn; saves tried (a save that fails under a free name fails under the next).
constexpr int kNamen = 100;
constexpr int kVersuche = 2;

String_class VermerkPfad()
{
    return System_klasse::DokumenteVerzeichnis() + kVermerk;
}

bool Belegt(const String_class& pfad)
{
    return platform::EntryExists(platform::PathOnDisk(pfad));
}

// Nothing of a pair stands at the base name: neither file, nor its claim or a journal.
bool Frei(const String_class& basis)
{
    const String_class phf = basis + ".phf";
    const String_class phd = basis + ".phd";
    return !Belegt(phf) && !Belegt(phd) && !Belegt(VelmorinDatenbank_klasse::SchreiberAnspruch(phd)) &&
           paarjournal::Namen({std::string(phf), std::string(phd)}).empty();
}

String_class Text(const String_class& behalten)
{
    String_class text;
    text.LoadText(kBehaltenText);
    text.Replace("%1", behalten, 1, 1);
    return text;
}

}  // namespace

void VelmorinDatenbank_klasse::NeueBehalten()
{
    String_class stamm;
    stamm.LoadText(kStammText);
    stamm.Trim();
    if (stamm.empty())
        stamm = "New database";
    platform::LocalDateTime jetzt;
    platform::LocalNow(jetzt);
    char zeit[40] = {};
    std::snprintf(zeit, sizeof zeit, " %04d-%02d-%02d %02d-%02d", jetzt.year, jetzt.month, jetzt.day,
                  jetzt.hour, jetzt.minute);
    const String_class ordner = System_klasse::DokumenteVerzeichnis();
    int versuche = 0;
    for (int n = 1; n <= kNamen && versuche < kVersuche; ++n) {
        const String_class basis =
            ordner + stamm + zeit + (n > 1 ? " (" + String_class(n) + ")" : String_class());
        if (!Frei(basis))
            continue;
        ++versuche;
        // Saved as Save As saves: the copy goes only to names where nothing stands, and the
        // generated pair goes once the copy is open.
        String_class pfad = basis + ".phf";
        if (Speichern(pfad, kVorhandenFehler))
            break;
    }
    // Saved, or still the generated pair (which is removed at the end only while it holds no exam).
    const String_class behalten = Datenbankpfad;
    qWarning("A new database holding exams was closed where nobody could answer: kept as %s",
             std::string(behalten).c_str());
    if (ModalDialogsGesperrt())
        System_klasse::ZeileVoranstellen(VermerkPfad(), behalten, kVermerkZeilen);
    else
        MessageDialog_class::InformationStanding(0, Text(behalten));
}

void VelmorinDatenbank_klasse::BehalteneNeueMelden()
{
    File_klasse vermerk;
    vermerk.NameSetzen(VermerkPfad());
    // Whatever this record holds is told, and nothing more is done with it.
    vermerk.FehlerAnzeigen() = 0;
    if (!vermerk.Existiert())
        return;
    std::vector<std::string> namen;
    if (vermerk.TextOeffnen("rt") == 0) {
        char zeile[1024];
        while (static_cast<int>(namen.size()) < kVermerkZeilen &&
               vermerk.ZeileLesen(static_cast<int>(namen.size()), zeile, sizeof zeile) == 0)
            namen.emplace_back(zeile);
        vermerk.Schliessen();
    }
    // Told once: the record goes before it is told.
    vermerk.Loeschen(0);
    std::string liste;
    for (const std::string& name : namen)
        if (!name.empty())
            liste += (liste.empty() ? "" : "\n") + name;
    if (!liste.empty())
        MessageDialog_class::InformationStanding(0, Text(liste));
}
