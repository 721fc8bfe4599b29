#pragma once
// Texts of the dialog forms and the bridge between the system's texts and the window toolkit.
//
// Every visible text of a dialog form (ui/forms/*.ui) is a placeholder "@<id>" naming a language
// text; ApplyFormTexts replaces the placeholders of a window and its children from the language
// bundle in use when the dialog is set up, so one form serves both languages. A text the bundle
// lacks becomes empty.
//
// The system's texts are code page 1252; the toolkit's are Unicode (ui/WindowText.h).
#include <QString>

#include "ui/WindowText.h"

class QWidget;

// "@123" -> language text 123 (empty when the bundle lacks it); any other text unchanged.
QString FormText(const QString& text);
// Replaces the placeholders in the window title, the tool tips and the texts of labels,
// buttons and group boxes of `root` and all its children.
void ApplyFormTexts(QWidget* root);
