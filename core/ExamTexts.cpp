// Texts of coded exam settings: yes/no, stimulus, fixation monitor, phases, strategies, receiver
// interfaces, eyes and display types.
#include <algorithm>

#include "core/StringClass.h"

namespace {

// Language texts of the eye words.
constexpr int kEyeWordText = 540;
constexpr int kLeftShortText = 543;
constexpr int kRightShortText = 544;
constexpr int kLeftLongText = 545;
constexpr int kRightLongText = 546;
constexpr int kBothEyesText = 547;

// Kinds 0 to 15 have consecutive text ids from here, so kind 7 is text 32887. A kind outside that
// range gets the one text below.
constexpr int kStimulusKindFirstText = 32880;
constexpr int kStimulusKindOtherText = 500;

// Returns the text by value, so SetEyeText can use it inside an expression and cut it without
// touching its own object.
String_class Text(int id)
{
    String_class text;
    text.LoadText(id);
    return text;
}

// Strategy names: a language text id, or a fixed text when the id is 0.
struct StrategyRow {
    // When both members are set, StrategyName puts the fixed text after the language text.
    int textId;
    const char* text;
};

// Indexed by the internal strategy number 0..100; numbers are stored in exams.
constexpr StrategyRow kStrategies[] = {
    {32905, nullptr},
    {32907, nullptr},
    {32908, nullptr},  // 0-2
    {32901, nullptr},
    {32902, nullptr},
    {32903, nullptr},
    {32904, nullptr},
    {32900, nullptr},  // 3-7
    {32910, nullptr},
    {32911, nullptr},
    {32912, nullptr},
    {32913, nullptr},  // 8-11
    {32909, nullptr},
    {32906, nullptr},  // 12, 13
    {32914, nullptr},
    {32915, nullptr},
    {32916, nullptr},
    {32917, nullptr},
    {32918, nullptr},
    {32919, nullptr},   // 14-19
    {32921, nullptr},   // 20
    {0, "Low Vision"},  // 21
    {0, "TOP"},         // 22
    {32923, nullptr},   // 23
    {32920, nullptr},   // 24
    {0, "CLIP"},        // 25
    {0, "ASTA Standard"},
    {0, "ASTA Fast"},
    {0, "ASTA FollowUp"},  // 26-28
    {0, "?"},
    {0, "?"},  // 29, 30
    {0, "SPARK Training"},
    {0, "SPARK Quick"},
    {0, "SPARK Precision"},  // 31-33
    {0, "SPARKN Training"},
    {0, "SPARKN Quick"},
    {0, "SPARKN Precision"},  // 34-36
    {0, "?"},
    {0, "?"},
    {0, "?"},
    {0, "?"},              // 37-40
    {0, "Screening P95"},  // 41
    {32922, nullptr},      // 42
    {0, "?"},
    {0, "?"},
    {0, "?"},
    {0, "?"},
    {0, "?"},
    {0, "?"},
    {0, "?"},
    {0, "?"},  // 43-50
    {0, "Quick1"},
    {0, "Quick2"},
    {0, "QuickAlpha"},
    {0, "SuperQuick"},  // 51-54
    {32901, " P-value"},
    {32902, " P-value"},
    {32903, " P-value"},  // 55-57: text, then this
    {0, "S-ZEST"},        // 58
    {0, "?"},             // 59
    {0, "ZETA"},
    {0, "ZETA Fast"},
    {0, "ZETA Faster"},  // 60-62
    {0, "TOP+"},         // 63
    {0, "Advanced"},     // 64
    {0, "BSV"},          // 65
    {0, "TIA Fast"},
    {0, "TIA Faster"},
    {0, "TIA Standard"},  // 66-68
};
constexpr int kStrategyRows = sizeof kStrategies / sizeof kStrategies[0];
// A row's position is its strategy number, so a new name replaces a "?" row or goes at the end.
// The check notices a changed row count, but not two rows that changed places.
static_assert(kStrategyRows == 69);  // 69..100 have no name

}  // namespace

// Any value other than 0 counts as yes. The words are fixed English, not language texts.
String_class& String_class::SetYesNo(int flag)
{
    assign(flag == 0 ? "No" : "Yes");
    return *this;
}

String_class& String_class::SetStimulusSizeText(uint8_t size)
{
    static constexpr const char* kSizes[] = {"I", "II", "III", "IV", "V"};
    // Size 1 is "I" and size 5 is "V". Size 0 and sizes above 5 give an empty text.
    assign(size >= 1 && size <= 5 ? kSizes[size - 1] : "");
    return *this;
}

String_class& String_class::SetStimulusTypeText(int kind)
{
    return LoadText(kind >= 0 && kind <= 15 ? kStimulusKindFirstText + kind : kStimulusKindOtherText);
}

String_class& String_class::SetFixationMonitorText(int code)
{
    // Codes 1 to 5 map to 32925 to 32929, for example code 3 to 32927. Code 0 and unknown codes
    // keep the text set here.
    int id = 32930;
    if (code >= 1 && code <= 5)
        id = 32925 + code - 1;
    else if (code == 6)
        id = 32931;
    else if (code == 7)
        id = 32932;
    return LoadText(id);
}

String_class& String_class::SetPhasesText(int code)
{
    // Only codes 8 to 11 stand for phase lists; another code empties the text, so nothing of an
    // earlier value remains.
    switch (code) {
        case 8:
            assign("1");
            break;
        case 9:
            assign("1,2");
            break;
        case 10:
            assign("1,2,3");
            break;
        case 11:
            assign("1,3");
            break;
        default:
            clear();
            break;
    }
    return *this;
}

String_class& String_class::StrategyName(int strategy)
{
    // Covers negative numbers and 69 upward, which would read outside the table.
    if (strategy < 0 || strategy >= kStrategyRows) {
        assign("?");
        return *this;
    }
    // Strategy 55 loads text 32901 and appends " P-value". Strategy 21 has text id 0, so the
    // object is emptied first and then receives "Low Vision"; without the emptying the name would
    // follow the old content.
    const StrategyRow& row = kStrategies[strategy];
    if (row.textId != 0)
        LoadText(row.textId);
    else
        clear();
    if (row.text)
        append(row.text);
    return *this;
}

String_class& String_class::InterfaceName(int16_t number, int withWord)
{
    if (number >= 1 && number <= 4)
        assign("COM" + std::to_string(number));
    else if (number == 5 || number == 6)
        assign("FILE");
    else {
        // Returns before the word is added, so `withWord` has no effect on an unknown number.
        assign("UNKNOWN INTERFACE NO.");
        return *this;
    }
    if (withWord)
        append(" interface");
    return *this;
}

String_class& String_class::SetEyeText(int eye, int16_t width, int longForm, int latin)
{
    // The Latin short forms ignore `width` and `longForm`: no padding and no eye word.
    if (latin) {
        switch (eye) {
            case 1:
                assign("OS");
                break;
            case 2:
                assign("OD");
                break;
            case 3:
                assign("OU");
                break;
            default:
                assign("??");
                break;
        }
        return *this;
    }

    String_class text;
    switch (eye) {
        case 1:
            text = Text(longForm ? kLeftLongText : kLeftShortText);
            break;
        case 2:
            text = Text(longForm ? kRightLongText : kRightShortText);
            break;
        case 3:
            text = Text(kBothEyesText);
            break;
        default:
            text = "??";
            break;
    }
    if (width >= 0)
        text = text.substr(0, 1);

    if (longForm) {
        // The eye word follows the same rule: its first char directly behind the side's char, or
        // the whole word after a space.
        const String_class word = Text(kEyeWordText);
        if (width >= 0)
            text += word.substr(0, 1);
        else
            text += " " + word;
    }

    // Width 0 shortens without padding. Eye 1 gets its spaces in front and eye 2 behind, so the
    // two move apart.
    if (width > 0) {
        if (eye == 1) {
            text.insert(0, static_cast<size_t>(width), ' ');
        } else if (eye == 2) {
            text.append(static_cast<size_t>(width), ' ');
        } else if (eye == 0 || eye == 3) {
            // Half the width goes on each side, at most 8 dashes: width 10 gives 5 and 5, width 20
            // gives 8 and 8.
            const std::string dashes(static_cast<size_t>(std::min(width / 2, 8)), '-');
            text = dashes + text + dashes;
        }
    }
    assign(text);
    return *this;
}

String_class String_class::DisplayTypeName(int displayTypeId)
{
    String_class name;
    // Ids from an options file may be anything: outside the range they are unknown.
    if (displayTypeId < 50000 || displayTypeId > 50031)
        return name;
    const int row = displayTypeId - 50000;
    // Most names have the text id 100 above the type id, so 50005 loads 50105. Row 29 departs from
    // that with 50127, and rows 28 and 31 have fixed names. Rows 12, 22, 27 and 30 match no branch
    // and return an empty name.
    if (row == 28)
        name = "Velmorin 6-in-1";
    else if (row == 29)
        name.LoadText(50127);
    else if (row == 31)
        name = "Traditional 6-in-1";
    else if ((row >= 0 && row <= 11) || (row >= 13 && row <= 21) || (row >= 23 && row <= 26))
        name.LoadText(displayTypeId + 100);
    return name;
}
