/*
 * Registers the program's two document types with the user's desktop. DateitypenRegistrieren
 * builds a shared-mime-info XML text and a desktop entry in memory, taking the visible names from
 * the program's text resources, and hands both to Schreiben, which replaces a file only when its
 * text differs. The MIME names in the two files must agree, so both come from DateitypMime.
 */
#include "app/FileTypes.h"

#include <cstdlib>

#include "app/DocumentTemplates.h"
#include "core/StringClass.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/Root.h"

namespace {
constexpr const char* kEintragName = "velmorin-torvale";
constexpr int kModulTitelText = 128;

std::string DatenOrdner()
{
    // A relative XDG_DATA_HOME is ignored, as the base directory rules ask; the result ends in a
    // slash, so callers append directly.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return std::string(xdg) + "/";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.local/share/";
}

// Line `index` (0-based) of a template's text; `fallback` when it has none.
std::string VorlagenZeile(int templateId, int index, const char* fallback)
{
    String_class text;
    text.LoadText(templateId);
    String_class line;
    text.GetToken(index, '\n', line);
    return line.empty() ? std::string(fallback) : std::string(line);
}

// Resource text goes between XML tags, where a bare "&" or "<" would make the whole file
// unreadable to the MIME database.
std::string XmlText(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// A desktop entry's string value keeps only printable text on one line.
std::string EinZeilig(const std::string& text)
{
    // A line break in the title would otherwise start a new key in the entry. Bytes from 0x80 up
    // pass, so UTF-8 text survives.
    std::string out;
    for (char c : text)
        out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    return out;
}

bool Schreiben(const std::string& path, const std::string& text)
{
    // An unchanged file counts as success without a write, which keeps its time stamp.
    std::string old;
    if (platform::ReadWholeFile(path, old) && old == text)
        return true;
    // Both callers pass a path with a slash, so the folder part always exists.
    const std::size_t slash = path.rfind('/');
    platform::CreateFolders(path.substr(0, slash));
    return platform::ReplaceFileAtomically(path, text);
}

struct Dateityp {
    int templateId;
    const char* extension;
    const char* fallback;
};
// One row per type: the template id whose text names it, the extension, and the name used when
// that text has no such line. A new row also needs its own MIME name in DateitypMime, which gives
// everything but "pvd" the database type.
constexpr Dateityp kTypen[] = {{kProduktDatenbankVorlage, "phf", "Velmorin database"},
                               {kOcto101Vorlage, "pvd", "Octopus 101 file"}};
}  // namespace

std::string DateitypMime(const std::string& extension)
{
    return extension == "pvd" ? "application/x-velmorin-octopus101" : "application/x-velmorin-database";
}

std::string DesktopExec(const std::string& programPath)
{
    std::string quoted = "\"";
    for (char c : programPath) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return std::string();
        // Inside the quotes these four take a backslash; the value's own escaping then doubles
        // every backslash, and a percent sign is written twice.
        if (c == '\\') {
            // Four backslashes for one: quoting makes two of it, the value's escaping four.
            quoted += "\\\\\\\\";
            continue;
        }
        if (c == '"' || c == '`' || c == '$')
            quoted += "\\\\";
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    // As an example, /opt/a$b 5% becomes "/opt/a\\$b 5%%" %f, where the closing %f is the
    // desktop's placeholder for one file.
    return quoted + "\" %f";
}

int DateitypenRegistrieren()
{
    const std::string exec = DesktopExec(platform::ProgramPath());
    // Checked before anything is built, so a path that cannot be written as a command leaves both
    // files untouched.
    if (exec.empty())
        return 0;
    const std::string data = DatenOrdner();

    std::string mime =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    std::string mimeList;
    for (const Dateityp& typ : kTypen) {
        const std::string name = DateitypMime(typ.extension);
        // Index 6 counts from 0, so the seventh line of the template's text is the type's
        // description.
        mime += "  <mime-type type=\"" + name + "\">\n    <comment>" +
                XmlText(VorlagenZeile(typ.templateId, 6, typ.fallback)) +
                "</comment>\n    <glob pattern=\"*." + typ.extension + "\"/>\n  </mime-type>\n";
        // Each name ends in a semicolon, the last too, as lists in desktop entries do.
        mimeList += name + ";";
    }
    mime += "</mime-info>\n";

    String_class title;
    title.LoadText(kModulTitelText);
    const std::string desktop = "[Desktop Entry]\nType=Application\nName=" +
                                EinZeilig(title.empty() ? std::string("Velmorin") : std::string(title)) +
                                "\nExec=" + exec + "\nTerminal=false\nNoDisplay=true\nMimeType=" + mimeList +
                                "\n";

    // Both writes are tried before the results are combined, so a failure of the first does not
    // keep the second from being done.
    const bool mimeOk = Schreiben(data + "mime/packages/" + kEintragName + ".xml", mime);
    const bool desktopOk = Schreiben(data + "applications/" + kEintragName + ".desktop", desktop);
    return mimeOk && desktopOk ? 1 : 0;
}
