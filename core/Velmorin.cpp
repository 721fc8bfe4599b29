#include "core/Velmorin.h"

#include <cerrno>

#include "platform/Beep.h"
#include "ui/ErrorDialog.h"
#include "ui/MessageDialog.h"
#include "ui/ResourceManager.h"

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
    const int lastError = errno;
    ErrorDialog_class dialog(nullptr);
    platform::MessageBeep(platform::kBeepHand);
    dialog.File = AfterLastBackslash(sourceFile);
    dialog.Line = String_class(static_cast<int>(line));
    dialog.Message = function;
    dialog.Code = String_class(code);
    if (const ResourceManager_klasse* manager = ResourceManager_klasse::Instance())
        dialog.Version = manager->VersionsTextErmitteln(1);
    errno = lastError;
    dialog.DoModal();
    return code;
}

int Velmorin_klasse::MeldungAnzeigen(int textId, const String_class& text1, const String_class& text2,
                                     const String_class& text3, const String_class& text4, int flag)
{
    String_class extra;
    if (textId == 55000 || (textId >= 55002 && textId <= 55004)) {
        extra = text1;
    } else {
        for (const String_class* text : {&text1, &text2, &text3, &text4}) {
            if (!text->empty())
                extra += "\n\n" + *text;
        }
    }
    MessageDialog_class::Warning(textId, extra, 0, "", 0, 0);
    return flag ? 0 : textId;
}

VelmorinError_klasse::VelmorinError_klasse(int16_t code, int /*unused*/, const char* sourcePath, int16_t line)
    : code(code), line(line), file(AfterLastBackslash(sourcePath ? sourcePath : "").substr(0, kMaxFileName))
{
}

VelmorinError_klasse::~VelmorinError_klasse() = default;

int VelmorinError_klasse::Melden() const
{
    return FehlerMelden(code, "Exception", file, line);
}
