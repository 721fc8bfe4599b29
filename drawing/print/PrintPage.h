#pragma once
// A printer page held in memory: the printable area at the device's resolution in the 16
// colours of the program palette's first entries (4 bits a pixel, stored one byte a pixel), as
// the surfaces draw them, white when new. Surfaces and texts are combined into it by AND, so
// that their white parts leave the page as it was.
//
// The page is a VirtualDeviceView_class, as every off-screen device is: the printing thread
// reads only its section image.
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <vector>

#include "core/StringClass.h"
#include "ui/VirtualDeviceView.h"

class Font_class;

class PrintPage_class : public VirtualDeviceView_class {
public:
    // The 16 page colours: the program palette's first 16 (0 black ... 15 white).
    static const QVector<QRgb>& Farbtabelle();

    explicit PrintPage_class(QSize groesse);
    ~PrintPage_class() override;

    QSize Groesse() const { return sectionImage_.size(); }
    // Combines `bild` into the page with its top-left corner at (x, y) by AND of the colours;
    // parts outside the page are dropped.
    void Einblenden(int x, int y, const QImage& bild);
    // Draws one line of text with its top-left corner at `at` in the current font (its face,
    // size and text colour; without one the default font), combined like a picture.
    void TextAusgeben(QPoint at, const String_class& text);

    // Keeps one line of text that a picture combined into the page shows, top-left corner at
    // `at`: laid over the printed page as text only (the picture shows its letters).
    void TextVermerken(QPoint at, const QString& text, const QFont& schrift);

    // The font texts are drawn in; not owned.
    Font_class* AktuelleSchrift = nullptr;

    // The texts drawn on the page, also laid over the printed page as text the document keeps
    // (a PDF file can be searched for them).
    struct Textzeile {
        QPoint lage;  // top-left corner
        QString text;
        QFont schrift;
    };
    const std::vector<Textzeile>& Texte() const { return texte_; }

private:
    std::vector<Textzeile> texte_;
};
