#pragma once
// The options record: the one block of settings that the main program, the receiver plug-ins
// and the agent share, 2671 bytes with no header, version or checksum, kept per user in the
// registry and per machine in the options file.
//
// The bytes are the record; every accessor reads or writes its field at the field's offset,
// little-endian, so the record is the same on every machine. Texts are code page 1252, zero
// terminated inside their field; a reader takes the text up to the first zero byte within the
// field width, a writer keeps at most width - 1 characters and fills the rest of the field with
// zeros. Flags are true when not zero. Reserved bytes are written as zero by the defaults and
// otherwise carried through unchanged.
#include <array>
#include <cstdint>
#include <string>

class OptionsRecord {
public:
    static constexpr int kSize = 2671;

    // Offsets and widths of the fields.
    struct Offset {
        static constexpr int SaveDate = 9;                    // packed date, 4 bytes
        static constexpr int ReceiverActivation = 13;         // int32
        static constexpr int BoundDevice = 17;                // int32[8]
        static constexpr int LanguageCode = 2089;             // int32
        static constexpr int BackupFolder = 2111;             // text[50]
        static constexpr int BackupSwitch = 2161;             // int32
        static constexpr int AgentUsed = 2165;                // int32
        static constexpr int AgentWindowOption = 2169;        // int32
        static constexpr int AgentAutostart = 2173;           // int32
        static constexpr int DatabaseListMode = 2223;         // int32
        static constexpr int StartCommandFlag = 2272;         // int32
        static constexpr int ImportWithoutShowing = 2276;     // int32
        static constexpr int OctopusStyleIndices = 2280;      // int32
        static constexpr int LeftRightAtStart = 2284;         // int32
        static constexpr int NoFieldsAtStart = 2288;          // int32
        static constexpr int DateFormatCode = 2292;           // int32
        static constexpr int LoadLastFile = 2296;             // int32
        static constexpr int TwoNormalColours = 2300;         // int32
        static constexpr int GdtPatientIdUnpadded = 2328;     // int32
        static constexpr int Reserved2332 = 2332;             // int32, zero by the defaults
        static constexpr int NamesInCapitals = 2336;          // int32
        static constexpr int GdtPatientIdWritten = 2340;      // int32
        static constexpr int AdditionalLine1 = 2380;          // text[25] x 4
        static constexpr int AdditionalLinesOn = 2480;        // int32
        static constexpr int NoPerimeterGroupWarning = 2484;  // int32
        static constexpr int SaveExclusionPattern = 2490;     // int32
        static constexpr int ConfirmExclusionSaving = 2494;   // int32
        static constexpr int ConfiguredDevice = 2498;         // int32[9]
        static constexpr int FavouriteSeries = 2570;          // int32
        static constexpr int FavouriteSingle = 2574;          // int32
        static constexpr int FavouriteLeftRight = 2578;       // int32
        static constexpr int FavouriteTrend = 2582;           // int32
        static constexpr int NoDoubleExams = 2586;            // byte
        static constexpr int DefectValueSign = 2587;          // byte
        static constexpr int FontFace = 2588;                 // text[30]
        static constexpr int FontSize = 2618;                 // byte
        static constexpr int FontBold = 2619;                 // byte
        static constexpr int FontItalic = 2620;               // byte
        static constexpr int PatientNameCheck = 2621;         // byte
        static constexpr int ChangeUmlauts = 2622;            // byte
        static constexpr int SeriesOrientation = 2623;        // int32
        static constexpr int ViewingMode = 2627;              // byte
        static constexpr int UserSpecific = 2628;             // byte
        static constexpr int UseSpecialFolder = 2630;         // byte
        static constexpr int SpecialFolder = 2631;            // text[40], ends the record
    };
    struct Width {
        static constexpr int BackupFolder = 50;
        static constexpr int AdditionalLine = 25;
        static constexpr int FontFace = 30;
        static constexpr int SpecialFolder = 40;
        static constexpr int BoundDevices = 8;
        static constexpr int ConfiguredDevices = 9;
    };
    static_assert(Offset::SpecialFolder + Width::SpecialFolder == kSize,
                  "the special folder ends the record");
    static_assert(Offset::ConfiguredDevice + 4 * Width::ConfiguredDevices == 2534, "nine configured devices");
    static_assert(Offset::BoundDevice + 4 * Width::BoundDevices == 49, "eight bound devices");
    static_assert(Offset::AdditionalLine1 + 4 * Width::AdditionalLine == Offset::AdditionalLinesOn,
                  "four additional lines");
    static_assert(Offset::FontFace + Width::FontFace == Offset::FontSize, "font face field");

    // Series orientation values.
    static constexpr int32_t kVertical = 2;
    static constexpr int32_t kHorizontal = 1;
    // The device code for "no device".
    static constexpr int32_t kNoDevice = 4;

    using Bytes = std::array<uint8_t, kSize>;

    OptionsRecord() { bytes_.fill(0); }
    explicit OptionsRecord(const Bytes& bytes) : bytes_(bytes) {}

    // All bytes zero, then the defaults: start command 1, import without showing 1, language
    // and date format = `systemLanguage` (1031 on a German system, else 9), the nine configured
    // devices 4, favourite displays 50005 / 50028 / 50005 / 50014, no double exams 1, font
    // "Arial", patient name check 1, series orientation vertical (2), viewing mode 1.
    void SetDefaults(int32_t systemLanguage);

    const Bytes& Data() const { return bytes_; }
    Bytes& Data() { return bytes_; }
    uint8_t* RawBytes() { return bytes_.data(); }
    const uint8_t* RawBytes() const { return bytes_.data(); }
    bool operator==(const OptionsRecord& other) const { return bytes_ == other.bytes_; }
    bool operator!=(const OptionsRecord& other) const { return !(*this == other); }

    // --- Raw field access ------------------------------------------------------------------
    int32_t Int32At(int offset) const;
    void SetInt32At(int offset, int32_t value);
    uint32_t UInt32At(int offset) const { return static_cast<uint32_t>(Int32At(offset)); }
    void SetUInt32At(int offset, uint32_t value) { SetInt32At(offset, static_cast<int32_t>(value)); }
    uint8_t ByteAt(int offset) const { return bytes_.at(static_cast<std::size_t>(offset)); }
    void SetByteAt(int offset, uint8_t value) { bytes_.at(static_cast<std::size_t>(offset)) = value; }
    // The text of a field: up to the first zero byte, at most `width` bytes.
    std::string TextAt(int offset, int width) const;
    // At most width - 1 characters, then zeros to the end of the field.
    void SetTextAt(int offset, int width, const std::string& text);
    // The field itself, for callers that copy a text into it with its full width.
    char* FieldAt(int offset) { return reinterpret_cast<char*>(bytes_.data() + offset); }
    // Folder texts are never cut: a folder fits a field of `width` bytes with at most width - 1
    // characters (and no zero byte); one that does not fit is refused.
    static bool FolderFits(int width, const std::string& text);
    static constexpr int FolderLimit(int width) { return width - 1; }
    // A stored text that fills its whole field, with no zero byte, was cut by whoever wrote it.
    bool TextFillsField(int offset, int width) const;

    // --- Fields by meaning -----------------------------------------------------------------
    // Day of the last save, packed as a date value (day, month, year16).
    uint32_t SaveDate() const { return UInt32At(Offset::SaveDate); }
    void SetSaveDate(uint32_t packed) { SetUInt32At(Offset::SaveDate, packed); }
    int32_t ReceiverActivation() const { return Int32At(Offset::ReceiverActivation); }
    void SetReceiverActivation(int32_t v) { SetInt32At(Offset::ReceiverActivation, v); }
    // Device code of the receiver bound to port n (0-7), 4 when none.
    int32_t BoundDevice(int port) const;
    void SetBoundDevice(int port, int32_t device);
    // 1031 German, 9 English.
    int32_t LanguageCode() const { return Int32At(Offset::LanguageCode); }
    void SetLanguageCode(int32_t v) { SetInt32At(Offset::LanguageCode, v); }
    std::string BackupFolder() const { return TextAt(Offset::BackupFolder, Width::BackupFolder); }
    // False, and the field unchanged, when the folder does not fit.
    bool SetBackupFolder(const std::string& t);
    bool BackupFolderCut() const { return TextFillsField(Offset::BackupFolder, Width::BackupFolder); }
    int32_t BackupSwitch() const { return Int32At(Offset::BackupSwitch); }
    void SetBackupSwitch(int32_t v) { SetInt32At(Offset::BackupSwitch, v); }
    int32_t AgentUsed() const { return Int32At(Offset::AgentUsed); }
    void SetAgentUsed(int32_t v) { SetInt32At(Offset::AgentUsed, v); }
    int32_t AgentWindowOption() const { return Int32At(Offset::AgentWindowOption); }
    void SetAgentWindowOption(int32_t v) { SetInt32At(Offset::AgentWindowOption, v); }
    int32_t AgentAutostart() const { return Int32At(Offset::AgentAutostart); }
    void SetAgentAutostart(int32_t v) { SetInt32At(Offset::AgentAutostart, v); }
    int32_t DatabaseListMode() const { return Int32At(Offset::DatabaseListMode); }
    void SetDatabaseListMode(int32_t v) { SetInt32At(Offset::DatabaseListMode, v); }
    int32_t StartCommandFlag() const { return Int32At(Offset::StartCommandFlag); }
    void SetStartCommandFlag(int32_t v) { SetInt32At(Offset::StartCommandFlag, v); }
    // "Import > Show App" is shown as the inverse of this flag.
    int32_t ImportWithoutShowing() const { return Int32At(Offset::ImportWithoutShowing); }
    void SetImportWithoutShowing(int32_t v) { SetInt32At(Offset::ImportWithoutShowing, v); }
    // Switches PSD/CPSD to LV/CLV.
    int32_t OctopusStyleIndices() const { return Int32At(Offset::OctopusStyleIndices); }
    void SetOctopusStyleIndices(int32_t v) { SetInt32At(Offset::OctopusStyleIndices, v); }
    int32_t LeftRightAtStart() const { return Int32At(Offset::LeftRightAtStart); }
    void SetLeftRightAtStart(int32_t v) { SetInt32At(Offset::LeftRightAtStart, v); }
    // "Fields at start" is shown as the inverse of this flag.
    int32_t NoFieldsAtStart() const { return Int32At(Offset::NoFieldsAtStart); }
    void SetNoFieldsAtStart(int32_t v) { SetInt32At(Offset::NoFieldsAtStart, v); }
    // 1031, 1033, 255 or 9.
    int32_t DateFormatCode() const { return Int32At(Offset::DateFormatCode); }
    void SetDateFormatCode(int32_t v) { SetInt32At(Offset::DateFormatCode, v); }
    int32_t LoadLastFile() const { return Int32At(Offset::LoadLastFile); }
    void SetLoadLastFile(int32_t v) { SetInt32At(Offset::LoadLastFile, v); }
    int32_t TwoNormalColours() const { return Int32At(Offset::TwoNormalColours); }
    void SetTwoNormalColours(int32_t v) { SetInt32At(Offset::TwoNormalColours, v); }
    // When 0 the GDT writer pads the patient id with leading "0" to 10 characters.
    int32_t GdtPatientIdUnpadded() const { return Int32At(Offset::GdtPatientIdUnpadded); }
    void SetGdtPatientIdUnpadded(int32_t v) { SetInt32At(Offset::GdtPatientIdUnpadded, v); }
    int32_t NamesInCapitals() const { return Int32At(Offset::NamesInCapitals); }
    void SetNamesInCapitals(int32_t v) { SetInt32At(Offset::NamesInCapitals, v); }
    // When 0 the GDT writer leaves the patient id field empty.
    int32_t GdtPatientIdWritten() const { return Int32At(Offset::GdtPatientIdWritten); }
    void SetGdtPatientIdWritten(int32_t v) { SetInt32At(Offset::GdtPatientIdWritten, v); }
    // Additional line n = 1..4.
    std::string AdditionalLine(int n) const;
    void SetAdditionalLine(int n, const std::string& text);
    int32_t AdditionalLinesOn() const { return Int32At(Offset::AdditionalLinesOn); }
    void SetAdditionalLinesOn(int32_t v) { SetInt32At(Offset::AdditionalLinesOn, v); }
    // "Warn diff.perimeter groups" is shown as the inverse of this flag.
    int32_t NoPerimeterGroupWarning() const { return Int32At(Offset::NoPerimeterGroupWarning); }
    void SetNoPerimeterGroupWarning(int32_t v) { SetInt32At(Offset::NoPerimeterGroupWarning, v); }
    int32_t SaveExclusionPattern() const { return Int32At(Offset::SaveExclusionPattern); }
    void SetSaveExclusionPattern(int32_t v) { SetInt32At(Offset::SaveExclusionPattern, v); }
    int32_t ConfirmExclusionSaving() const { return Int32At(Offset::ConfirmExclusionSaving); }
    void SetConfirmExclusionSaving(int32_t v) { SetInt32At(Offset::ConfirmExclusionSaving, v); }
    // Device code configured for port n (0-8): 1-4 COM1-COM4, 5 and 6 the file interfaces,
    // 7 the GDT export; 4 when none.
    int32_t ConfiguredDevice(int port) const;
    void SetConfiguredDevice(int port, int32_t device);
    // Favourite display ids (50000-50031).
    int32_t FavouriteSeriesDisplay() const { return Int32At(Offset::FavouriteSeries); }
    void SetFavouriteSeriesDisplay(int32_t v) { SetInt32At(Offset::FavouriteSeries, v); }
    int32_t FavouriteSingleDisplay() const { return Int32At(Offset::FavouriteSingle); }
    void SetFavouriteSingleDisplay(int32_t v) { SetInt32At(Offset::FavouriteSingle, v); }
    int32_t FavouriteLeftRightDisplay() const { return Int32At(Offset::FavouriteLeftRight); }
    void SetFavouriteLeftRightDisplay(int32_t v) { SetInt32At(Offset::FavouriteLeftRight, v); }
    int32_t FavouriteTrendDisplay() const { return Int32At(Offset::FavouriteTrend); }
    void SetFavouriteTrendDisplay(int32_t v) { SetInt32At(Offset::FavouriteTrend, v); }
    uint8_t NoDoubleExams() const { return ByteAt(Offset::NoDoubleExams); }
    void SetNoDoubleExams(uint8_t v) { SetByteAt(Offset::NoDoubleExams, v); }
    // "Defect value sign(+)".
    uint8_t DefectValueSign() const { return ByteAt(Offset::DefectValueSign); }
    void SetDefectValueSign(uint8_t v) { SetByteAt(Offset::DefectValueSign, v); }
    std::string FontFace() const { return TextAt(Offset::FontFace, Width::FontFace); }
    void SetFontFace(const std::string& t) { SetTextAt(Offset::FontFace, Width::FontFace, t); }
    uint8_t FontSize() const { return ByteAt(Offset::FontSize); }
    void SetFontSize(uint8_t v) { SetByteAt(Offset::FontSize, v); }
    uint8_t FontBold() const { return ByteAt(Offset::FontBold); }
    void SetFontBold(uint8_t v) { SetByteAt(Offset::FontBold, v); }
    uint8_t FontItalic() const { return ByteAt(Offset::FontItalic); }
    void SetFontItalic(uint8_t v) { SetByteAt(Offset::FontItalic, v); }
    uint8_t PatientNameCheck() const { return ByteAt(Offset::PatientNameCheck); }
    void SetPatientNameCheck(uint8_t v) { SetByteAt(Offset::PatientNameCheck, v); }
    // Exchange files in code page 850 instead of 1252.
    uint8_t ChangeUmlauts() const { return ByteAt(Offset::ChangeUmlauts); }
    void SetChangeUmlauts(uint8_t v) { SetByteAt(Offset::ChangeUmlauts, v); }
    // 2 vertical, 1 horizontal.
    int32_t SeriesOrientation() const { return Int32At(Offset::SeriesOrientation); }
    void SetSeriesOrientation(int32_t v) { SetInt32At(Offset::SeriesOrientation, v); }
    uint8_t ViewingMode() const { return ByteAt(Offset::ViewingMode); }
    void SetViewingMode(uint8_t v) { SetByteAt(Offset::ViewingMode, v); }
    uint8_t UserSpecific() const { return ByteAt(Offset::UserSpecific); }
    void SetUserSpecific(uint8_t v) { SetByteAt(Offset::UserSpecific, v); }
    uint8_t UseSpecialFolder() const { return ByteAt(Offset::UseSpecialFolder); }
    void SetUseSpecialFolder(uint8_t v) { SetByteAt(Offset::UseSpecialFolder, v); }
    std::string SpecialFolder() const { return TextAt(Offset::SpecialFolder, Width::SpecialFolder); }
    // False, and the field unchanged, when the folder does not fit.
    bool SetSpecialFolder(const std::string& t);
    bool SpecialFolderCut() const { return TextFillsField(Offset::SpecialFolder, Width::SpecialFolder); }

private:
    Bytes bytes_;
};

static_assert(sizeof(OptionsRecord::Bytes) == OptionsRecord::kSize, "the options record is 2671 bytes");
