/*
 * Holds the installed text source in an atomic pointer; Lookup reads it once, so the null test and
 * the call use the same source.
 */
#include "core/TextSource.h"

#include <atomic>

namespace {
std::atomic<TextSource_class*> g_source{nullptr};
}  // namespace

TextSource_class::~TextSource_class() = default;

void TextSource_class::Install(TextSource_class* source)
{
    g_source.store(source);
}

TextSource_class* TextSource_class::Installed()
{
    return g_source.load();
}

bool TextSource_class::Lookup(int id, std::string& text)
{
    TextSource_class* source = Installed();
    return source && source->Text(id, text);
}
