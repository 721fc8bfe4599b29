/*
 * Paints each picture in memory when it is asked for; no file is read and no state is kept between
 * calls. SurfaceBitmap turns the id into a shape and a variant and hands over to one of the
 * builders above it. The symbol builders start from a white 8 x 8 tile, set black pixels by a rule
 * on x and y, and return either the tile or its doubled copy. The grey patterns are one-bit images
 * instead, and the logo is drawn with a QPainter.
 */
#include "drawing/SurfaceBitmaps.h"

#include <QPainter>
#include <array>

namespace {

// Position carries the meaning in both tables: entry k stands for LegendSymbol(k), so the ids must
// not be sorted. For instance 158 and 242 both sit at index 2 and give the checkerboard.
constexpr std::array<int, 10> kLegendPrinter{155, 156, 158, 157, 159, 246, 247, 249, 248, 250};
constexpr std::array<int, 10> kLegendScreen{240, 241, 242, 243, 244, 236, 237, 238, 239, 245};

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);

QImage Blank(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    // A QImage made from a size alone has undefined pixels, and the builders set only the black
    // ones.
    image.fill(kWhite);
    return image;
}

// Doubles an 8 x 8 picture into 16 x 16.
QImage Large(const QImage& small)
{
    // The fast transformation repeats pixels without blending, so the doubled symbol keeps pure
    // black and white.
    return small.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QImage LegendSymbol(int k)
{
    QImage image = Blank(8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            bool black = false;
            // Symbols k and k + 5 share a shape and differ only in size: k = 7 gives case 2,
            // doubled on return.
            switch (k % 5) {
                case 0:
                    black = true;
                    break;
                case 1:
                    black = !(x % 2 == 1 && y % 2 == 1);
                    break;
                case 2:
                    black = (x + y) % 2 == 0;
                    break;
                case 3:
                    black = x % 3 == 1 && y % 3 == 1;
                    break;
                default:
                    black = (x == 3 || x == 4) && (y == 3 || y == 4);
                    break;
            }
            if (black)
                image.setPixel(x, y, kBlack);
        }
    return k >= 5 ? Large(image) : image;
}

QImage NumberedSymbol(int n)  // 1..10
{
    QImage image = Blank(8);
    // For example, n = 7 gives 6 % 5 + 1 = 2 dots, enlarged because n is above 5.
    const int count = (n - 1) % 5 + 1;
    for (int i = 0; i < count; ++i) {
        // Three dots to a row, each 2 x 2 pixels. The fifth (i = 4) starts at x = 3, y = 5, and no
        // dot reaches past pixel 6.
        const int x = 1 + (i % 3) * 2, y = 1 + (i / 3) * 4;
        image.setPixel(x, y, kBlack);
        image.setPixel(x + 1, y, kBlack);
        image.setPixel(x, y + 1, kBlack);
        image.setPixel(x + 1, y + 1, kBlack);
    }
    return n > 5 ? Large(image) : image;
}

QImage PairSymbol(int pair, bool large)
{
    QImage image = Blank(8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            bool black = false;
            if (pair == 0)
                black = x == y || x == 7 - y;
            else if (pair == 1)
                black = (2 * x - 7) * (2 * x - 7) + (2 * y - 7) * (2 * y - 7) <= 40;
            else
                black = x == 0 || y == 0 || x == 7 || y == 7;
            if (black)
                image.setPixel(x, y, kBlack);
        }
    return large ? Large(image) : image;
}

QImage Pattern(int grey)  // 1..10
{
    // The table holds each threshold from 0 to 63 once, so exactly `dark` cells lie below `dark`.
    static constexpr int kBayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                         {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                         {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                         {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
    QImage image(8, 8, QImage::Format_Mono);
    image.setColorTable({kBlack, kWhite});
    // Grey 1 gives 0 dark cells, grey 5 gives 4 * 60 / 9 = 26 and grey 10 gives 60.
    const int dark = (grey - 1) * 60 / 9;  // 0 .. 60 of 64 cells
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, kBayer[y][x] < dark ? 0 : 1);
    return image;
}

QImage Logo()
{
    QImage image(96, 32, QImage::Format_RGB32);
    image.fill(kWhite);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(0, 0, 0xB8), 2));
    painter.drawEllipse(QRect(2, 2, 27, 27));
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    painter.drawEllipse(QRect(9, 9, 13, 13));
    painter.drawLine(2, 16, 30, 16);
    painter.drawLine(16, 2, 16, 30);
    for (int i = 0; i < 3; ++i)
        painter.fillRect(QRect(40 + i * 18, 28 - (i + 2) * 6, 12, (i + 2) * 6), QColor(0, 0x80, 0x80));
    return image;
}

}  // namespace

QImage SurfaceBitmap(int id)
{
    for (int k = 0; k < 10; ++k)
        if (id == kLegendPrinter[k] || id == kLegendScreen[k])
            return LegendSymbol(k);
    if (id >= 284 && id <= 293)
        return NumberedSymbol(id - 283);
    if (id >= 274 && id <= 283)
        return NumberedSymbol(id - 273);
    switch (id) {
        case 262:
        case 231:
            return PairSymbol(0, false);
        case 224:
        case 223:
            return PairSymbol(0, true);
        case 263:
        case 261:
            return PairSymbol(1, false);
        case 226:
        case 225:
            return PairSymbol(1, true);
        case 273:
        case 264:
        case 272:
        case 232:
            return PairSymbol(2, false);
        case 271:
        case 235:
        case 270:
        case 233:
            return PairSymbol(2, true);
        case 108:
        case 119:
            return Logo();
        default:
            break;
    }
    if (id >= 1401 && id <= 1410)
        return Pattern(id - 1400);
    if (id >= 251 && id <= 260)
        return Pattern(id - 250);
    return QImage();
}
