#include "platform/GuiThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QThread>
#include <mutex>

namespace platform {

namespace {
// What this copy of the code queues goes to an object of its own, not to the application object:
// a task is this copy's code, so the tasks still queued go with the object when this copy's
// statics end (a plug-in unloaded) instead of running code that is not there any more. The object
// lives on the GUI thread.
std::mutex g_sperre;
QObject* g_empfaenger = nullptr;

QObject* Empfaenger()
{
    std::lock_guard<std::mutex> sperre(g_sperre);
    if (!g_empfaenger) {
        g_empfaenger = new QObject;
        g_empfaenger->moveToThread(QCoreApplication::instance()->thread());
    }
    return g_empfaenger;
}

struct AmEnde {
    ~AmEnde()
    {
        std::lock_guard<std::mutex> sperre(g_sperre);
        delete g_empfaenger;  // and with it what is still queued to it
        g_empfaenger = nullptr;
    }
} amEnde;
}  // namespace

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
    return QMetaObject::invokeMethod(Empfaenger(), std::move(task), Qt::QueuedConnection);
}

void DropQueuedForGuiThread()
{
    std::lock_guard<std::mutex> sperre(g_sperre);
    if (g_empfaenger && QCoreApplication::instance())
        QCoreApplication::removePostedEvents(g_empfaenger, QEvent::MetaCall);
}

}  // namespace platform
