/*
 * Replaces form texts written as "@" and a number by the language text with that id.
 * ApplyFormTexts walks a widget tree and passes its window titles, tooltips, label, button and
 * group texts through FormText.
 */
#include "ui/FormTexts.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

#include "ui/LanguageTexts.h"

// "@12" looks up id 12; "@", "@x" and "@0" come back unchanged, while an id without a text gives
// an empty string.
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
    // findChildren leaves out root itself.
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
