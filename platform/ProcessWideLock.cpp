#include "platform/ProcessWideLock.h"

#include <QCoreApplication>
#include <QVariant>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace platform {

std::mutex& ProcessWideLock(const char* name)
{
    static std::mutex eigene;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return eigene;
    const QVariant da = app->property(name);
    if (da.isValid())
        return *static_cast<std::mutex*>(da.value<void*>());
    auto* neu = new std::mutex;
#if defined(__SANITIZE_ADDRESS__)
    // Never freed, on purpose: no copy of this code may free it, since any copy may be unloaded
    // before the others are done with it.
    __lsan_ignore_object(neu);
#endif
    app->setProperty(name, QVariant::fromValue(static_cast<void*>(neu)));
    return *neu;
}

}  // namespace platform
