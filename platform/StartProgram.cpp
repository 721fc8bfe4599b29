/*
 * Converts program, arguments and folder with QtPath and lets QProcess::startDetached launch them.
 */
#include "platform/StartProgram.h"

#include <QProcess>
#include <QStringList>

#include "platform/QtPath.h"

namespace platform {

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& workingFolder, int64_t* processId)
{
    QStringList woerter;
    for (const std::string& argument : arguments)
        woerter << QtPath(argument);
    // Taken in a local first, so that a caller may pass null and reads 0 after a failed start.
    qint64 id = 0;
    const bool started = QProcess::startDetached(QtPath(program), woerter, QtPath(workingFolder), &id);
    if (processId)
        *processId = started ? id : 0;
    return started;
}

}  // namespace platform
