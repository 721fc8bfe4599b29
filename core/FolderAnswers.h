#pragma once
// The write tests of folders made on another thread, handed to the thread that works with their
// answers. The idle tick tests its folders (which may lie on a share that hangs) on a worker and
// then works on the GUI thread with what the worker found: while a scope of answers stands on a
// thread, a write test of one of its folders there (System_klasse::VerzeichnisBeschreibbar)
// gives the answer found, errno set as the test left it, and touches no file.
#include <map>
#include <string>

class OrdnerAntworten_klasse {
public:
    struct Antwort {
        int beschreibbar = 0;
        int fehler = 0;  // errno of the test
    };

    // The answers of the folders (each path as the test took it); they stand on this thread
    // until the scope ends. Scopes do not nest: an inner one stands in for the outer one.
    explicit OrdnerAntworten_klasse(std::map<std::string, Antwort> antworten);
    ~OrdnerAntworten_klasse();
    OrdnerAntworten_klasse(const OrdnerAntworten_klasse&) = delete;
    OrdnerAntworten_klasse& operator=(const OrdnerAntworten_klasse&) = delete;

    // The key of a folder: trimmed, '\' as '/', one trailing '/'.
    static std::string Schluessel(const std::string& ordner);
    // The write test of a folder as the worker made it (errno set from it); the answer found
    // for the folder in the scope of this thread, else nullptr.
    static Antwort Testen(const std::string& ordner);
    static const Antwort* Gefunden(const std::string& ordner);

private:
    std::map<std::string, Antwort> antworten_;
    const OrdnerAntworten_klasse* vorher_;
};
