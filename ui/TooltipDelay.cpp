/*
 * Shortens the tool-tip wait with a proxy style that answers one hint itself and leaves the others
 * to the base style.
 */
#include "ui/TooltipDelay.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProxyStyle>

namespace {

class TippStil : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* antwort) const override
    {
        if (hint == QStyle::SH_ToolTip_WakeUpDelay)
            return kKurzeTippVerzoegerungMs;
        return QProxyStyle::styleHint(hint, option, widget, antwort);
    }
};

}  // namespace

QStyle* KurzerTippStil()
{
    // The application owns the style; QPointer turns null when it is deleted, so a later call
    // makes a new one.
    static QPointer<QStyle> stil;
    if (!stil) {
        stil = new TippStil;
        stil->setParent(QCoreApplication::instance());
    }
    return stil;
}
