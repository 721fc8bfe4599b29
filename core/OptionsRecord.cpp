/*
 * Keeps the settings block as plain bytes and moves integers and texts in and out at fixed
 * offsets. The accessors defined here end in four primitives, Int32At, SetInt32At, TextAt and
 * SetTextAt, which check the range before touching a byte. Port and line numbers are checked one
 * level higher, because a wrong index could still land inside the record. A bad offset or index
 * throws std::out_of_range, while a folder text that does not fit is refused with false.
 */
#include "core/OptionsRecord.h"

#include <algorithm>
#include <stdexcept>

void OptionsRecord::SetDefaults(int32_t systemLanguage)
{
    // Must come first: it also wipes the reserved bytes, and fields not set below, such as the
    // folders and the save date, stay zero.
    bytes_.fill(0);
    SetStartCommandFlag(1);
    SetImportWithoutShowing(1);
    SetLanguageCode(systemLanguage);
    SetDateFormatCode(systemLanguage);
    // Zero is not the code for no device, so clearing the record is not enough for these ports.
    for (int port = 0; port < Width::ConfiguredDevices; ++port)
        SetConfiguredDevice(port, kNoDevice);
    SetFavouriteSeriesDisplay(50005);
    SetFavouriteSingleDisplay(50028);
    SetFavouriteLeftRightDisplay(50005);
    SetFavouriteTrendDisplay(50014);
    SetNoDoubleExams(1);
    SetFontFace("Arial");
    SetPatientNameCheck(1);
    SetSeriesOrientation(kVertical);
    SetViewingMode(1);
}

int32_t OptionsRecord::Int32At(int offset) const
{
    const std::size_t at = static_cast<std::size_t>(offset);
    // The last offset that passes is 2667, since 2667 + 4 = 2671.
    if (offset < 0 || at + 4 > bytes_.size())
        throw std::out_of_range("options record field");
    // Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more cannot
    // overflow a signed int. Bytes 07 04 00 00 give 0x0407 = 1031.
    const uint32_t v = static_cast<uint32_t>(bytes_[at]) | static_cast<uint32_t>(bytes_[at + 1]) << 8 |
                       static_cast<uint32_t>(bytes_[at + 2]) << 16 |
                       static_cast<uint32_t>(bytes_[at + 3]) << 24;
    return static_cast<int32_t>(v);
}

void OptionsRecord::SetInt32At(int offset, int32_t value)
{
    const std::size_t at = static_cast<std::size_t>(offset);
    if (offset < 0 || at + 4 > bytes_.size())
        throw std::out_of_range("options record field");
    const uint32_t v = static_cast<uint32_t>(value);
    bytes_[at] = static_cast<uint8_t>(v);
    bytes_[at + 1] = static_cast<uint8_t>(v >> 8);
    bytes_[at + 2] = static_cast<uint8_t>(v >> 16);
    bytes_[at + 3] = static_cast<uint8_t>(v >> 24);
}

std::string OptionsRecord::TextAt(int offset, int width) const
{
    if (offset < 0 || width < 0 || static_cast<std::size_t>(offset + width) > bytes_.size())
        throw std::out_of_range("options record field");
    std::string text;
    // A field without a zero byte yields exactly `width` characters; TextFillsField relies on
    // this.
    for (int i = 0; i < width && bytes_[static_cast<std::size_t>(offset + i)] != 0; ++i)
        text += static_cast<char>(bytes_[static_cast<std::size_t>(offset + i)]);
    return text;
}

void OptionsRecord::SetTextAt(int offset, int width, const std::string& text)
{
    if (offset < 0 || width < 1 || static_cast<std::size_t>(offset + width) > bytes_.size())
        throw std::out_of_range("options record field");
    // The text ends at an embedded zero or at width - 1, whichever comes first: 35 characters for
    // the 30-byte font field keep 29.
    const std::size_t zero = text.find('\0');
    const std::size_t length = std::min<std::size_t>(zero == std::string::npos ? text.size() : zero,
                                                     static_cast<std::size_t>(width - 1));
    // Covers the whole field, so no tail of a longer earlier text remains and operator== sees
    // equal bytes for equal texts.
    for (int i = 0; i < width; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        bytes_[static_cast<std::size_t>(offset + i)] = k < length ? static_cast<uint8_t>(text[k]) : 0;
    }
}

int32_t OptionsRecord::BoundDevice(int port) const
{
    // Port 8 would pass the range check in Int32At and read the bytes behind the eight slots, at
    // 17 + 32 = 49.
    if (port < 0 || port >= Width::BoundDevices)
        throw std::out_of_range("bound device port");
    return Int32At(Offset::BoundDevice + 4 * port);
}

void OptionsRecord::SetBoundDevice(int port, int32_t device)
{
    if (port < 0 || port >= Width::BoundDevices)
        throw std::out_of_range("bound device port");
    SetInt32At(Offset::BoundDevice + 4 * port, device);
}

int32_t OptionsRecord::ConfiguredDevice(int port) const
{
    if (port < 0 || port >= Width::ConfiguredDevices)
        throw std::out_of_range("configured device port");
    return Int32At(Offset::ConfiguredDevice + 4 * port);
}

void OptionsRecord::SetConfiguredDevice(int port, int32_t device)
{
    if (port < 0 || port >= Width::ConfiguredDevices)
        throw std::out_of_range("configured device port");
    SetInt32At(Offset::ConfiguredDevice + 4 * port, device);
}

std::string OptionsRecord::AdditionalLine(int n) const
{
    if (n < 1 || n > 4)
        throw std::out_of_range("additional line");
    return TextAt(Offset::AdditionalLine1 + Width::AdditionalLine * (n - 1), Width::AdditionalLine);
}

void OptionsRecord::SetAdditionalLine(int n, const std::string& text)
{
    if (n < 1 || n > 4)
        throw std::out_of_range("additional line");
    SetTextAt(Offset::AdditionalLine1 + Width::AdditionalLine * (n - 1), Width::AdditionalLine, text);
}

bool OptionsRecord::FolderFits(int width, const std::string& text)
{
    // An embedded zero is refused too, since SetTextAt would cut the path there and store a
    // different folder.
    return text.size() <= static_cast<std::size_t>(FolderLimit(width)) &&
           text.find('\0') == std::string::npos;
}

bool OptionsRecord::TextFillsField(int offset, int width) const
{
    return TextAt(offset, width).size() == static_cast<std::size_t>(width);
}

bool OptionsRecord::SetBackupFolder(const std::string& text)
{
    if (!FolderFits(Width::BackupFolder, text))
        return false;
    SetTextAt(Offset::BackupFolder, Width::BackupFolder, text);
    return true;
}

bool OptionsRecord::SetSpecialFolder(const std::string& text)
{
    if (!FolderFits(Width::SpecialFolder, text))
        return false;
    SetTextAt(Offset::SpecialFolder, Width::SpecialFolder, text);
    return true;
}
