/*
 * Decides which kind of database document a file opens as. Registration fills one static list,
 * each entry pairing an extension with a function that opens a test-list frame; VorlageZuDatei
 * then walks that list. It must run first, or no path finds a template.
 */
#include "app/DocumentTemplates.h"

#include <cctype>
#include <memory>

#include "app/DatabaseWindows.h"
#include "database/Octo101Database.h"

bool DocumentLink_class::Passt(const String_class& path) const
{
    // The length check keeps the subtractions from wrapping below zero: for "phf", ".phf" passes,
    // "xphf" and "hf" fail.
    if (path.size() < Endung.size() + 1 || path[path.size() - Endung.size() - 1] != '.')
        return false;
    for (std::size_t i = 0; i < Endung.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(path[path.size() - Endung.size() + i])) !=
            std::tolower(static_cast<unsigned char>(Endung[i])))
            return false;
    return true;
}

std::vector<std::unique_ptr<DocumentLink_class>>& DokumentVorlagen()
{
    static std::vector<std::unique_ptr<DocumentLink_class>> templates;
    return templates;
}

DocumentLink_class* ErsteVorlage()
{
    auto& templates = DokumentVorlagen();
    if (templates.empty() || templates.front()->RessourcenId != kProduktDatenbankVorlage)
        return nullptr;
    return templates.front().get();
}

int DokumentVorlagenRegistrieren(TorvaleApplikation_klasse*)
{
    auto& templates = DokumentVorlagen();
    // A second registration keeps the existing product template and its opener.
    if (!ErsteVorlage()) {
        auto link = std::make_unique<DocumentLink_class>(kProduktDatenbankVorlage, "phf");
        link->Oeffnen = [](const String_class& path) -> QObject* {
            return DatenbankRahmen_klasse::Oeffnen(path);
        };
        // Goes to the front because ErsteVorlage looks at the first entry alone.
        templates.insert(templates.begin(), std::move(link));
    }
    auto octo101 = std::make_unique<DocumentLink_class>(kOcto101Vorlage, "pvd");
    octo101->Oeffnen = [](const String_class& path) -> QObject* {
        return DatenbankRahmen_klasse::Oeffnen(path, std::make_unique<Octo101Datenbank_klasse>());
    };
    templates.push_back(std::move(octo101));
    return 1;
}

DocumentLink_class* VorlageZuDatei(const String_class& path)
{
    // The first match wins, so a repeated ".pvd" entry changes nothing here.
    for (auto& link : DokumentVorlagen())
        if (link->Passt(path))
            return link.get();
    return nullptr;
}
