#include "platform/ModuleUnload.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include "platform/GuiThread.h"

namespace platform {

void FinishQueuedWorkNow()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    // The tasks of PostToGuiThread go unrun: they would show windows of code about to go.
    DropQueuedForGuiThread();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace platform
