/*
 * Gives dialogs a test for a usable window system, a wait that handles events, and icons from the
 * current style or from the language bundle's image files. Nothing is cached here: each bundle
 * call resolves its path again, so it follows the bundle in use. What can't be found ends in an
 * empty result or the caller's fallback.
 */
#include "ui/WindowSupport.h"

#include <QApplication>
#include <QBitmap>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <string>
#include <thread>

#include "platform/GuiThread.h"
#include "ui/LanguageTexts.h"
#include "ui/ModalRun.h"

bool HasWindowSystem()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr && platform::IsGuiThread();
}

void WaitWithEvents(int ms)
{
    if (ms <= 0)
        return;
    // Also taken on a worker thread of a GUI program, where only that thread sleeps.
    if (!HasWindowSystem()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    MitEreignissenWarten(ms);
}

QIcon SystemIcon(int iconId)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return QIcon();
    QStyle* style = QApplication::style();
    switch (iconId) {
        case 32513:
            return style->standardIcon(QStyle::SP_MessageBoxCritical);
        case 32514:
            return style->standardIcon(QStyle::SP_MessageBoxQuestion);
        case 32515:
            return style->standardIcon(QStyle::SP_MessageBoxWarning);
        case 32516:
            return style->standardIcon(QStyle::SP_MessageBoxInformation);
        default:
            return QIcon();
    }
}

QIcon BundleIcon(int id, const QIcon& fallback)
{
    const std::string path = BundleResourcePath("icons/" + std::to_string(id) + ".png");
    if (path.empty() || !QFile::exists(QString::fromStdString(path)))
        return fallback;
    QIcon icon(QString::fromStdString(path));
    return icon.isNull() ? fallback : icon;
}

std::vector<QIcon> BundleToolBarPictures(int id)
{
    constexpr int kWidth = 16, kHeight = 15;
    constexpr QRgb kSeeThrough = 0xFFC0C0C0;
    std::vector<QIcon> pictures;
    const std::string path = BundleResourcePath("bitmaps/" + std::to_string(id) + ".bmp");
    if (path.empty())
        return pictures;
    const QImage strip(QString::fromStdString(path));
    if (strip.isNull() || strip.height() < kHeight)
        return pictures;
    // An incomplete picture at the right end is dropped: a strip 40 wide gives pictures at 0 and
    // 16, since 32 + 16 exceeds 40. Rows below the fifteenth are cut off.
    for (int x = 0; x + kWidth <= strip.width(); x += kWidth) {
        const QImage picture = strip.copy(x, 0, kWidth, kHeight);
        QPixmap pixmap = QPixmap::fromImage(picture);
        // Only pixels of exactly this colour become transparent; a grey one step away stays
        // opaque.
        pixmap.setMask(QBitmap::fromImage(picture.createMaskFromColor(kSeeThrough, Qt::MaskInColor)));
        pictures.emplace_back(pixmap);
    }
    return pictures;
}
