#pragma once
// The look of a display's tool-bar button that stands pressed for the current choice: the
// button takes no click while pressed (it is disabled), yet it is drawn sunken with its picture
// in full colour, not greyed like a button that is unavailable.
#include <QProxyStyle>

class GedrueckterKnopfStil : public QProxyStyle {
public:
    // The one instance the tool bars share; it lives as long as the application object.
    static GedrueckterKnopfStil* Instanz();

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override;

private:
    GedrueckterKnopfStil() = default;
};
