/*
 * Replaces the translator for Qt's own texts; the old one goes first, so a failed load leaves none
 * installed from here.
 */
#include "ui/ToolkitLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace {
std::unique_ptr<QTranslator> g_translator;
}  // namespace

bool ToolkitSpracheSetzen(int languageId)
{
    if (g_translator) {
        QCoreApplication::removeTranslator(g_translator.get());
        g_translator.reset();
    }
    // Only the low byte counts: 0x0407 and 0x0807 both give 7.
    if ((languageId & 0xFF) != 7)
        return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    g_translator = std::move(translator);
    return true;
}
