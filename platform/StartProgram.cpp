#include "platform/StartProgram.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStringList>

namespace platform {

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& workingFolder, int64_t* processId)
{
    auto name = [](const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); };
    QStringList woerter;
    for (const std::string& argument : arguments)
        woerter << name(argument);
    qint64 id = 0;
    const bool started = QProcess::startDetached(name(program), woerter, name(workingFolder), &id);
    if (processId)
        *processId = started ? id : 0;
    return started;
}

}  // namespace platform
