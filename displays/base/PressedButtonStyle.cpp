/*
 * Draws a tool button that is both sunken and disabled from an option marked enabled, and passes
 * all other drawing on unchanged.
 */
#include "displays/base/PressedButtonStyle.h"

#include <QApplication>
#include <QPointer>
#include <QStyleOptionToolButton>

GedrueckterKnopfStil* GedrueckterKnopfStil::Instanz()
{
    // The application object deletes the style as its child; the QPointer then reads null instead
    // of dangling.
    static QPointer<GedrueckterKnopfStil> instanz;
    if (!instanz) {
        instanz = new GedrueckterKnopfStil;
        instanz->setParent(qApp);
    }
    return instanz;
}

void GedrueckterKnopfStil::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                              QPainter* painter, const QWidget* widget) const
{
    const auto* knopf = qstyleoption_cast<const QStyleOptionToolButton*>(option);
    if (control == CC_ToolButton && knopf && (knopf->state & State_Sunken) &&
        !(knopf->state & State_Enabled)) {
        // The option is const, so a copy carries the changed flag; the widget itself stays
        // disabled.
        QStyleOptionToolButton gedrueckt(*knopf);
        gedrueckt.state |= State_Enabled;
        QProxyStyle::drawComplexControl(control, &gedrueckt, painter, widget);
        return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}
