#include "platform/ModuleUnload.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

namespace platform {

void FinishQueuedWorkNow()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    QCoreApplication::sendPostedEvents(app, QEvent::MetaCall);  // the tasks of PostToGuiThread
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace platform
