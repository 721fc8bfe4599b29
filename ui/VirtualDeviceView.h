#pragma once
// What a window reads of an off-screen drawing device when it copies the device's picture onto
// the screen (CommonWindow_class::BitmapZeichnen): the device's section image and its palette.
//
// The off-screen device itself (VirtualDevice_class, and the drawing surface
// VirtuelleFlaeche_klasse on top of it) derives from this class and fills the two members: it
// makes its section image when it creates its bitmap and sets the palette it draws with. Windows
// take any device as a `const VirtualDeviceView_class&`.
#include <QImage>

class Palette_class;

class VirtualDeviceView_class {
public:
    virtual ~VirtualDeviceView_class() = default;

    // The device's section image: a null image until the device has created its bitmap.
    const QImage& SectionImage() const { return sectionImage_; }
    // The palette the device draws with, or null for none. Not owned by the device view.
    Palette_class* DevicePalette() const { return devicePalette_; }

protected:
    VirtualDeviceView_class() = default;
    VirtualDeviceView_class(const VirtualDeviceView_class&) = default;
    VirtualDeviceView_class& operator=(const VirtualDeviceView_class&) = default;

    QImage sectionImage_;
    Palette_class* devicePalette_ = nullptr;
};
