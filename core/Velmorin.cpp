/*
 * Turns failures and notices into calls of MessageService_class and hands a code back, so callers
 * can report and return in one statement. FehlerMelden fills a report for an unexpected failure,
 * while MeldungAnzeigen builds the extra text for a warning. An exception object keeps its code
 * and position until Melden sends them through FehlerMelden.
 */
#include "core/Velmorin.h"

#include <cerrno>

#include "core/MessageService.h"
#include "core/NoticeName.h"

namespace {
String_class AfterLastBackslash(const std::string& path)
{
    const auto slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

Velmorin_klasse::~Velmorin_klasse() = default;
VelmorinLink_klasse::~VelmorinLink_klasse() = default;
Kollektion_klasse::~Kollektion_klasse() = default;
Manager_klasse::~Manager_klasse() = default;

int Velmorin_klasse::FehlerMelden(int code, const String_class& function, const String_class& sourceFile,
                                  int16_t line)
{
    // The dialog shows the system error of the failure, not one left by the report itself.
    MessageService_class::SeriousError report;
    // Read first, because building the strings below may change errno.
    report.lastError = errno;
    report.file = AfterLastBackslash(sourceFile);
    report.line = String_class(static_cast<int>(line));
    report.message = function;
    report.code = String_class(code);
    MessageService_class::Report(report);
    return code;
}

int Velmorin_klasse::MeldungAnzeigen(int textId, const String_class& text1, const String_class& text2,
                                     const String_class& text3, const String_class& text4, int flag)
{
    String_class extra;
    // 55001 belongs to neither special group, so it takes the general path with text2 unchanged.
    if (textId == 55000 || (textId >= 55002 && textId <= 55004)) {
        extra = text1;
    } else {
        // The file errors name their file second.
        const bool dateifehler = textId >= 55005 && textId <= 55013;
        const String_class name = dateifehler ? String_class(NameImHinweis(std::string(text2))) : text2;
        for (const String_class* text : {&text1, &name, &text3, &text4}) {
            if (!text->empty())
                extra += "\n\n" + *text;
        }
    }
    MessageService_class::ShowWarning(MessageService_class::Build::Normal, textId, extra);
    // The warning is shown whatever `flag` is; it alters just the return value.
    return flag ? 0 : textId;
}

// A null path counts as empty text, since a string must not be built from a null pointer.
VelmorinError_klasse::VelmorinError_klasse(int16_t code, int /*unused*/, const char* sourcePath, int16_t line)
    : code(code), line(line), file(AfterLastBackslash(sourcePath ? sourcePath : "").substr(0, kMaxFileName))
{
}

VelmorinError_klasse::~VelmorinError_klasse() = default;

int VelmorinError_klasse::Melden() const
{
    return FehlerMelden(code, "Exception", file, line);
}
