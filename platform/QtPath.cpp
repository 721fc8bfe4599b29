#include "platform/QtPath.h"

#include <QByteArray>
#include <QFile>

namespace platform {

QString QtPath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string PathFromQt(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

}  // namespace platform
