#include "platform/GuiThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace platform {

bool IsGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool PostToGuiThread(std::function<void()> task)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !task)
        return false;
    return QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
}

}  // namespace platform
