// Loaded into the main program by a test (LD_PRELOAD) to see its screen from outside: each time a
// window shows, hides or changes its title, the file that $VELMORIN_WINDOW_TRACE names is written
// anew with the windows on the screen, one line each: the class of the widget, a tab, its title,
// and for a modal window a tab and "modal"; a window inside the main window (a database, a
// display) follows with a tab and "inner". The texts of the message dialogs on the screen go to
// the file of that name with "-texts" added, one line each (a line break as "\n").
#include <cxxabi.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QSaveFile>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace {

QByteArray ClassName(const QWidget& widget)
{
    const char* name = typeid(widget).name();
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                      &std::free);
    return QByteArray(status == 0 && plain ? plain.get() : name);
}

class WindowTrace : public QObject {
public:
    WindowTrace(QObject* application, QString path) : QObject(application), path_(std::move(path)) {}

    bool eventFilter(QObject* object, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Show || type == QEvent::Hide || type == QEvent::WindowTitleChange) &&
            object->isWidgetType() &&
            (static_cast<QWidget*>(object)->isWindow() || qobject_cast<QMdiSubWindow*>(object))) {
            Write();
            // A dialog sets its text after its title: written again once that is done too.
            QMetaObject::invokeMethod(
                this, [this] { Write(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void Write() const
    {
        QSaveFile file(path_);
        QSaveFile texts(path_ + "-texts");
        if (!file.open(QIODevice::WriteOnly) || !texts.open(QIODevice::WriteOnly))
            return;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible()) {
                file.write(ClassName(*window) + '\t' + window->windowTitle().toUtf8() +
                           (window->windowModality() != Qt::NonModal ? "\tmodal\n" : "\n"));
                if (const auto* text = window->findChild<QLabel*>("messageText"))
                    texts.write(text->text().toUtf8().replace('\r', ' ').replace("\n", "\\n") + '\n');
                for (QMdiSubWindow* inner : window->findChildren<QMdiSubWindow*>())
                    if (inner->isVisible())
                        file.write(ClassName(*inner) + '\t' + inner->windowTitle().toUtf8() + "\tinner\n");
            }
        file.commit();
        texts.commit();
    }

    QString path_;
};

void Install()
{
    const QByteArray path = qgetenv("VELMORIN_WINDOW_TRACE");
    if (QCoreApplication* application = QCoreApplication::instance(); application && !path.isEmpty())
        application->installEventFilter(new WindowTrace(application, QString::fromLocal8Bit(path)));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(Install)
