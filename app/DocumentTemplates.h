#pragma once
// Document templates: which kind of database document a file opens as, by its extension, in a
// test-list window. 130 is the product database (".phf"), 132 the read-only Octopus 101 exam
// file (".pvd"). The product database template opens its file (an empty path: a new NONAME
// database) in a child frame of the main window (app/DatabaseWindows.h); a template without an
// opening function opens nothing.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/StringClass.h"

class QObject;
class TorvaleApplikation_klasse;

class DocumentLink_class {
public:
    using Opener = std::function<QObject*(const String_class& path)>;

    DocumentLink_class(int resourceId, std::string extension)
        : RessourcenId(resourceId), Endung(std::move(extension))
    {
    }

    // True when the path ends in the template's extension (without regard to case).
    bool Passt(const String_class& path) const;

    const int RessourcenId;
    const std::string Endung;
    Opener Oeffnen;
};

constexpr int kProduktDatenbankVorlage = 130;
constexpr int kOcto101Vorlage = 132;

// The templates of the application, in the order they were added.
std::vector<std::unique_ptr<DocumentLink_class>>& DokumentVorlagen();
// The first template (the product database's); null before the registration.
DocumentLink_class* ErsteVorlage();
// Adds the product database template once and an Octopus 101 template every time; 1.
int DokumentVorlagenRegistrieren(TorvaleApplikation_klasse* application);
// The template whose extension the path has; null when none.
DocumentLink_class* VorlageZuDatei(const String_class& path);
