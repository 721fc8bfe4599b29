/*
 * Widens each 1252 byte to one QChar; the way back goes through UTF-8 bytes.
 */
#include "platform/QtPath.h"

#include <QByteArray>

#include "platform/CodePage.h"
#include "platform/WorkFolders.h"

namespace platform {

QString QtPath(const std::string& path)
{
    QString text;
    text.reserve(static_cast<qsizetype>(path.size()));
    // Unsigned, 0xE4 is looked up as 228, not -28 where char is signed.
    for (const char c : path)
        text += QChar(Cp1252ToUnicode(static_cast<unsigned char>(c)));
    return text;
}

std::string PathFromQt(const QString& path)
{
    const QByteArray bytes = path.toUtf8();
    return PathFromFileSystemOrTell(bytes.toStdString());
}

}  // namespace platform
