/*
 * Converts unit by unit in both directions, so the length stays the same.
 */
#include "ui/WindowText.h"

#include "platform/CodePage.h"

QString WindowText(const std::string& text)
{
    QString result;
    result.reserve(static_cast<qsizetype>(text.size()));
    for (const char c : text)
        result.append(QChar(platform::Cp1252ToUnicode(static_cast<unsigned char>(c))));
    return result;
}

std::string TextOfWindow(const QString& text)
{
    std::string result;
    result.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar ch : text)
        result.push_back(platform::UnicodeToCp1252(ch.unicode()));
    return result;
}
