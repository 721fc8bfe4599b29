#include "platform/ProcessWideLock.h"

#include <QCoreApplication>
#include <QVariant>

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
    app->setProperty(name, QVariant::fromValue(static_cast<void*>(neu)));
    return *neu;
}

}  // namespace platform
