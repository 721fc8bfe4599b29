/*
 * Shows a message dialog, saves a grab of its window as PNG and judges the file read back from
 * disk by its size and by how many pixels differ from the corner colour.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <filesystem>
#include <string>

#include "tests/support/TestEnv.h"
#include "ui/LanguageTexts.h"
#include "ui/MessageDialog.h"

namespace {
// Pixels of the picture whose colour differs from its top-left corner (the window background).
int ForegroundPixels(const QImage& image)
{
    // A null image has no pixel at (0, 0), so the caller checks isNull() before counting.
    const QRgb background = image.pixel(0, 0);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != background)
                ++count;
        }
    }
    return count;
}
}  // namespace

TEST(ScreenshotTest, MessageDialogGrabbedToPng)
{
    SetLanguageTexts({{501, "OK"}, {502, "Abbrechen"}, {295, "Bericht"}});
    MessageDialog_class dialog(nullptr, 2);
    dialog.SetIcon(MessageDialogBase::kIconExclamation);
    dialog.Caption = "WARNUNG  - Velmorin";
    dialog.MessageText = "Die Datei C:/Daten/Untersuchung.phf konnte nicht gelesen werden.";
    dialog.Show();
    ASSERT_NE(dialog.Window(), nullptr);

    const QImage image = dialog.Window()->grab().toImage();
    const std::string path = testenv::FreshDir("screenshot") + "/MessageDialog.png";
    ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG"));
    dialog.Hide();

    const QImage saved(QString::fromStdString(path));
    ASSERT_FALSE(saved.isNull());
    // Window() is read again after Hide(), so hiding must leave the window object alive. grab()
    // works in device pixels and size() in logical ones, so the two agree at a device pixel ratio
    // of 1.
    EXPECT_EQ(saved.size(), dialog.Window()->size());
    EXPECT_GE(saved.width(), 300);
    EXPECT_GE(saved.height(), 80);
    // Icon, text and two buttons leave far more than a few stray pixels.
    EXPECT_GT(ForegroundPixels(saved), 500);
}
