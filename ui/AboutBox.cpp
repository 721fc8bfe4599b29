/*
 * Paints the text of the info window and builds its version line from a label and a version text.
 * Over a picture PaintText writes that line alone in black, otherwise it writes three white texts.
 * In both cases the alignment is set first, since it decides how TextAusgeben places text at its
 * coordinates.
 */
#include "ui/AboutBox.h"

#include <QPainter>
#include <QWidget>

#include "ui/DrawingObjects.h"
#include "ui/ResourceManager.h"

namespace {
// "Version No:"
constexpr int kTextVersionNummer = 61445;

String_class VersionName()
{
    String_class name;
    name.LoadText(kTextVersionNummer);
    return name.empty() ? String_class("Version No:") : name;
}

String_class VersionText()
{
    if (const ResourceManager_klasse* manager = ResourceManager_klasse::Instance())
        return manager->VersionsTextErmitteln(1);
    // Without a running manager a temporary one supplies the text, which is returned by value and
    // outlives it.
    return ResourceManager_klasse().VersionsTextErmitteln(1);
}
}  // namespace

StartInfo_klasse::StartInfo_klasse(QWidget* owner) : StartInfo_class(owner), CommonWindow_class(InfoWidget())
{
}

StartInfo_klasse::~StartInfo_klasse()
{
    // Cleared only while it points to this window, so another registered window keeps its entry.
    if (InfoFenster == this)
        InfoFenster = nullptr;
}

void StartInfo_klasse::Anzeigen()
{
    // A call while the window is open does nothing.
    if (!IstSichtbar())
        ShowModal();
}

String_class StartInfo_klasse::VersionZeile(int mitBild)
{
    if (mitBild)
        return VersionName() + " " + VersionText();
    return VersionName() + " " + VersionText() + " ";
}

void StartInfo_klasse::PaintText(const QRect&)
{
    QPainter* painter = PaintContext();
    if (!painter)
        return;
    if (HasPicture()) {
        painter->setPen(QColor(0, 0, 0));
        painter->setBackgroundMode(Qt::TransparentMode);
        Font_class font;  // the default font: swiss, light, variable pitch
        font.SetSize(QSize(0, 16));
        font.SetItalic(0);
        font.SetTextAlign(kAlignLeft | kAlignBottom);
        painter->setFont(font.QtFont());
        SetTextAlign(static_cast<int>(font.TextAlign()));
        TextAusgeben(220, 115, VersionZeile(1));
        return;
    }
    painter->setPen(QColor(255, 255, 255));
    painter->setBackgroundMode(Qt::TransparentMode);
    SetTextAlign(kAlignLeft | kAlignTop);
    TextAusgeben(30, 180, String_class().LoadText(32960));
    TextAusgeben(220, 180, String_class().LoadText(32961));
    TextAusgeben(30, 255, VersionZeile(0));
}
