#pragma once
// Frozen pictures of the drawing and display tests: PNG files made once by our own code, checked
// by eye, then compared pixel by pixel (alpha left aside). VELMORIN_WRITE_GOLDEN=1 in the
// environment writes them anew instead of comparing.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QString>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/FontFaces.h"
#include "platform/QtPath.h"

namespace goldenbild {

// The font of window pictures: the stand-in of the dialog face at 11 pixels, without
// antialiasing, so a picture of a window does not depend on the desktop's font settings.
inline QFont DialogFont()
{
    QFont font(QString::fromLatin1(platform::FontFamilies(platform::kDialogFace).front().c_str()));
    font.setPixelSize(11);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

inline void Check(const std::filesystem::path& folder, const std::string& name, const QImage& actual)
{
    const std::filesystem::path path = folder / (name + ".png");
    if (std::getenv("VELMORIN_WRITE_GOLDEN")) {
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(actual.save(platform::QtPath(path.string()), "PNG"));
        return;
    }
    QImage expected(platform::QtPath(path.string()));
    ASSERT_FALSE(expected.isNull()) << "golden file missing: " << path;
    ASSERT_EQ(expected.size(), actual.size()) << name;
    int differing = 0;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if ((expected.pixel(x, y) | 0xFF000000u) != (actual.pixel(x, y) | 0xFF000000u))
                ++differing;
    EXPECT_EQ(differing, 0) << name << " differs from " << path;
}

}  // namespace goldenbild
