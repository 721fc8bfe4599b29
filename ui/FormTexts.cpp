#include "ui/FormTexts.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

#include "ui/LanguageTexts.h"

namespace {
// Unicode characters of the bytes 0x80-0x9F of code page 1252 (the undefined ones keep their
// own code).
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
}  // namespace

QString WindowText(const std::string& text)
{
    QString result;
    result.reserve(static_cast<qsizetype>(text.size()));
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        result.append(byte >= 0x80 && byte < 0xA0 ? QChar(kHighControls[byte - 0x80]) : QChar(byte));
    }
    return result;
}

std::string TextOfWindow(const QString& text)
{
    std::string result;
    result.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar ch : text) {
        const char16_t code = ch.unicode();
        char byte = '?';
        if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
            byte = static_cast<char>(code);
        } else {
            for (int i = 0; i < 32; ++i) {
                if (kHighControls[i] == code) {
                    byte = static_cast<char>(0x80 + i);
                    break;
                }
            }
        }
        result.push_back(byte);
    }
    return result;
}

QString FormText(const QString& text)
{
    if (!text.startsWith(QLatin1Char('@')) || text.size() < 2)
        return text;
    bool ok = false;
    const int id = text.mid(1).toInt(&ok);
    if (!ok || id <= 0)
        return text;
    std::string found;
    return LanguageText(id, found) ? WindowText(found) : QString();
}

void ApplyFormTexts(QWidget* root)
{
    if (!root)
        return;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        if (widget->isWindow())
            widget->setWindowTitle(FormText(widget->windowTitle()));
        if (!widget->toolTip().isEmpty())
            widget->setToolTip(FormText(widget->toolTip()));
        if (auto* label = qobject_cast<QLabel*>(widget))
            label->setText(FormText(label->text()));
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            button->setText(FormText(button->text()));
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
            group->setTitle(FormText(group->title()));
    }
}
