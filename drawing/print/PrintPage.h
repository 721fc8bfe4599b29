#pragma once
// A printer page held in memory: the printable area at the device's resolution, 16 colours
// (4 bits a pixel, stored one byte a pixel), white when new. Surfaces are combined into it by
// AND, so that their white parts leave the page as it was.
//
// The page is a VirtualDeviceView_class, as every off-screen device is: the printing thread
// reads only its section image.
#include <QImage>
#include <QSize>

#include "ui/VirtualDeviceView.h"

class PrintPage_class : public VirtualDeviceView_class {
public:
    // The 16 page colours: 0 black ... 15 white.
    static const QVector<QRgb>& Farbtabelle();

    explicit PrintPage_class(QSize groesse);
    ~PrintPage_class() override;

    QSize Groesse() const { return sectionImage_.size(); }
    // Combines `bild` into the page with its top-left corner at (x, y) by AND of the colours;
    // parts outside the page are dropped.
    void Einblenden(int x, int y, const QImage& bild);
};
