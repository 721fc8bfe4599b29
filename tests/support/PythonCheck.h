#pragma once
// Runs one of the tree's Python check scripts on files a test wrote: the independent reader of
// a file format, written apart from the C++ code it checks.
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <fstream>
#include <string>
#include <vector>

#include "platform/QtPath.h"
#include "platform/Root.h"

namespace pythoncheck {

struct Ergebnis {
    int exitCode = -1;
    std::string ausgabe;  // standard output
    std::string fehler;   // standard error
};

// The source tree, from the build folder's CMake cache ("" when it cannot be found).
inline std::string Quellordner()
{
    std::ifstream cache(platform::ProgramFolder() + "../CMakeCache.txt");
    const std::string key = "Velmorin_SOURCE_DIR:STATIC=";
    for (std::string line; std::getline(cache, line);)
        if (line.compare(0, key.size(), key) == 0)
            return line.substr(key.size()) + "/";
    return std::string();
}

// python3 <source>/<skript> <argumente...>; exit code -1 when python3 or the tree is missing.
inline Ergebnis Ausfuehren(const std::string& skript, const std::vector<std::string>& argumente)
{
    Ergebnis e;
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    const std::string quelle = Quellordner();
    if (python.isEmpty() || quelle.empty()) {
        e.fehler = "python3 or the source tree is missing";
        return e;
    }
    QStringList liste{platform::QtPath(quelle + skript)};
    for (const std::string& a : argumente)
        liste << platform::QtPath(a);
    QProcess p;
    p.start(python, liste);
    if (!p.waitForFinished(60000)) {
        e.fehler = "the check did not end";
        return e;
    }
    e.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    e.ausgabe = p.readAllStandardOutput().toStdString();
    e.fehler = p.readAllStandardError().toStdString();
    return e;
}

}  // namespace pythoncheck
