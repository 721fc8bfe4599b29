/*
 * Keeps one shared, unowned hooks pointer, null until set.
 */
#include "shell/ShellHooks.h"

namespace {
ShellHooks_class* g_hooks = nullptr;
}

ShellHooks_class* ShellHooks()
{
    return g_hooks;
}

void SetShellHooks(ShellHooks_class* hooks)
{
    g_hooks = hooks;
}
