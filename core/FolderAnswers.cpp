/*
 * Keeps one pointer per thread to the standing scope of answers: the constructor puts its own
 * object there, the destructor puts back what stood before, and Gefunden searches that one scope
 * only. Testen runs the test and packs result and errno into the form the scope's map holds.
 */
#include "core/FolderAnswers.h"

#include <cerrno>
#include <utility>

#include "core/System.h"

namespace {
thread_local const OrdnerAntworten_klasse* g_stehend = nullptr;
}

// The map's keys must already have the form Schluessel gives, because Gefunden converts only the
// folder it is asked for.
OrdnerAntworten_klasse::OrdnerAntworten_klasse(std::map<std::string, Antwort> antworten)
    : antworten_(std::move(antworten)), vorher_(g_stehend)
{
    g_stehend = this;
}

OrdnerAntworten_klasse::~OrdnerAntworten_klasse()
{
    g_stehend = vorher_;
}

std::string OrdnerAntworten_klasse::Schluessel(const std::string& ordner)
{
    const std::size_t anfang = ordner.find_first_not_of(" \t");
    if (anfang == std::string::npos)
        return std::string();
    std::string schluessel = ordner.substr(anfang, ordner.find_last_not_of(" \t") + 1 - anfang);
    for (char& zeichen : schluessel)
        if (zeichen == '\\')
            zeichen = '/';
    if (schluessel.back() != '/')
        schluessel += '/';
    return schluessel;
}

OrdnerAntworten_klasse::Antwort OrdnerAntworten_klasse::Testen(const std::string& ordner)
{
    Antwort antwort;
    // Cleared so that a number left by an earlier call is not taken for the test's own.
    errno = 0;
    antwort.beschreibbar = System_klasse::VerzeichnisBeschreibbar(ordner);
    antwort.fehler = errno;
    return antwort;
}

const OrdnerAntworten_klasse::Antwort* OrdnerAntworten_klasse::Gefunden(const std::string& ordner)
{
    if (!g_stehend)
        return nullptr;
    const auto gefunden = g_stehend->antworten_.find(Schluessel(ordner));
    return gefunden == g_stehend->antworten_.end() ? nullptr : &gefunden->second;
}
