// Loaded into the main program by a test (LD_PRELOAD) to see its screen from outside: each time a
// window shows, hides or changes its title, the file that $VELMORIN_WINDOW_TRACE names is written
// anew with the windows on the screen, one line each: the class of the widget, a tab, its title,
// and for a modal window a tab and "modal"; a window inside the main window (a database, a
// display) follows with a tab and "inner". The texts of the message dialogs on the screen go to
// the file of that name with "-texts" added, one line each (a line break as "\n").
//
// The test lists of the databases and the displays, for tests that look at what a display shows
// under which row:
// - "-lists": for each test list on the screen a line "entries", a tab and the text of its count
//   of entries, written anew whenever that changes (looked at ten times a second);
// - "-shown": each time a display shows or changes its title while it shows, a line with its
//   title, a tab and the row of the test list that is selected then (its columns as the list
//   draws them, joined by tabs; "" when none is), appended;
// - "-keys": a file the test puts there (written beside and renamed) with key names ("Home",
//   "End", "Up", "Down", "Return") is taken (removed) and its keys are typed into the test list,
//   one after the other ("click:<name>" clicks the button of that object name of the list's
//   window instead; "accept" accepts the modal dialog on the screen, as its OK does, once the
//   event loop runs again); its first word, a number, goes into "-keys-done" once they were done.
//
// A window that hides may be one in the middle of its destruction (a file dialog's completer list
// goes with the dialog): the trace is then written once the event loop runs again, never from
// inside the hide, and the walk over a window's children passes over those already gone.
#include <cxxabi.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <typeinfo>
#include <vector>

namespace {

QByteArray ClassName(const QObject& object)
{
    const char* name = typeid(object).name();
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                      &std::free);
    return QByteArray(status == 0 && plain ? plain.get() : name);
}

// Every descendant of `object` (not itself), passing over the places of children already deleted.
void Walk(const QObject* object, const std::function<void(QObject*)>& visit)
{
    const QObjectList children = object->children();
    for (QObject* child : children) {
        if (!child)
            continue;
        visit(child);
        Walk(child, visit);
    }
}

template <typename T>
std::vector<T*> Below(const QObject* object, const char* className = nullptr,
                      const char* objectName = nullptr)
{
    std::vector<T*> found;
    Walk(object, [&](QObject* child) {
        if (T* typed = qobject_cast<T*>(child); typed && (!className || ClassName(*child) == className) &&
                                                (!objectName || child->objectName() == objectName))
            found.push_back(typed);
    });
    return found;
}

// A paint device that keeps the texts drawn on it with the colour of their pen, and draws nothing.
class TextEngine : public QPaintEngine {
public:
    struct Text {
        QPointF at;
        QColor pen;
        QString text;
    };
    TextEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & QPaintEngine::DirtyPen)
            pen_ = state.pen().color();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        texts.push_back({painter() ? painter()->transform().map(p) : p, pen_, item.text()});
    }
    Type type() const override { return QPaintEngine::User; }

    std::vector<Text> texts;

private:
    QColor pen_;
};

class TextDevice : public QPaintDevice {
public:
    explicit TextDevice(QSize size) : size_(size) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
            case PdmWidth:
                return size_.width();
            case PdmHeight:
                return size_.height();
            case PdmWidthMM:
                return size_.width() * 254 / 960;
            case PdmHeightMM:
                return size_.height() * 254 / 960;
            case PdmNumColors:
                return 0x7fffffff;
            case PdmDepth:
                return 32;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return 96;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
            default:
                return 0;
        }
    }
    TextEngine& Engine() const { return engine_; }

private:
    QSize size_;
    mutable TextEngine engine_;
};

// The row of the test list drawn as selected (the list draws it in yellow on red, column after
// column from the left): its columns joined by tabs.
QByteArray SelectedRow(QWidget& list)
{
    TextDevice device(list.size());
    list.render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    const QColor selected(255, 255, 0);
    QStringList columns;
    QPointF last(-1, -1);
    for (const TextEngine::Text& text : device.Engine().texts) {
        if (text.pen != selected)
            continue;
        if (!columns.isEmpty() && (text.at.y() != last.y() || text.at.x() <= last.x()))
            break;
        last = text.at;
        columns.append(text.text);
    }
    return columns.join('\t').toUtf8();
}

class WindowTrace : public QObject {
public:
    WindowTrace(QObject* application, QString path) : QObject(application), path_(std::move(path))
    {
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] { Look(); });
        timer->start(100);
    }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Show || type == QEvent::Hide || type == QEvent::WindowTitleChange) &&
            object->isWidgetType() &&
            (static_cast<QWidget*>(object)->isWindow() || qobject_cast<QMdiSubWindow*>(object))) {
            if (type != QEvent::Hide) {
                Write();
                if (ClassName(*object) == "DisplayContainer_klasse" &&
                    static_cast<QWidget*>(object)->isVisible())
                    Shown(*static_cast<QWidget*>(object));
            }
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
                const std::vector<QLabel*> labels = Below<QLabel>(window, nullptr, "messageText");
                if (!labels.empty())
                    texts.write(labels.front()->text().toUtf8().replace('\r', ' ').replace("\n", "\\n") +
                                '\n');
                for (QMdiSubWindow* inner : Below<QMdiSubWindow>(window))
                    if (inner->isVisible())
                        file.write(ClassName(*inner) + '\t' + inner->windowTitle().toUtf8() + "\tinner\n");
            }
        file.commit();
        texts.commit();
    }

    static std::vector<QWidget*> Lists()
    {
        std::vector<QWidget*> lists;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                for (QWidget* list : Below<QWidget>(window, "TestlisteListe_klasse"))
                    if (list->isVisible())
                        lists.push_back(list);
        return lists;
    }

    void Shown(QWidget& display) const
    {
        const std::vector<QWidget*> lists = Lists();
        QFile file(path_ + "-shown");
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        file.write(display.windowTitle().toUtf8() + '\t' +
                   (lists.empty() ? QByteArray() : SelectedRow(*lists.front())) + '\n');
    }

    // Ten times a second: the counts of the lists, and keys the test asks to type.
    void Look()
    {
        QByteArray counts;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                for (QWidget* list : Below<QWidget>(window, "TestlisteFenster_klasse"))
                    for (QLabel* count : Below<QLabel>(list, nullptr, "4012"))
                        counts += "entries\t" + count->text().trimmed().toUtf8() + '\n';
        if (counts != counts_) {
            QSaveFile file(path_ + "-lists");
            if (file.open(QIODevice::WriteOnly)) {
                file.write(counts);
                if (file.commit())
                    counts_ = counts;
            }
        }
        QFile request(path_ + "-keys");
        if (!request.open(QIODevice::ReadOnly))
            return;
        const QList<QByteArray> words = request.readAll().simplified().split(' ');
        request.close();
        request.remove();
        static const std::map<QByteArray, int> kKeys = {
            {"Home", Qt::Key_Home}, {"End", Qt::Key_End},       {"Up", Qt::Key_Up},
            {"Down", Qt::Key_Down}, {"Return", Qt::Key_Return},
        };
        for (int i = 1; i < words.size(); ++i) {
            if (words[i] == "accept") {
                if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                    QMetaObject::invokeMethod(dialog, &QDialog::accept, Qt::QueuedConnection);
                continue;
            }
            if (words[i].startsWith("click:")) {
                const QByteArray name = words[i].mid(6);
                for (QWidget* window : QApplication::topLevelWidgets())
                    if (window->isVisible())
                        for (QWidget* list : Below<QWidget>(window, "TestlisteFenster_klasse"))
                            for (QAbstractButton* button :
                                 Below<QAbstractButton>(list, nullptr, name.constData()))
                                button->click();
                continue;
            }
            const auto key = kKeys.find(words[i]);
            const std::vector<QWidget*> lists = Lists();
            if (key == kKeys.end() || lists.empty())
                continue;
            QKeyEvent press(QEvent::KeyPress, key->second, Qt::NoModifier);
            QCoreApplication::sendEvent(lists.front(), &press);
            QKeyEvent release(QEvent::KeyRelease, key->second, Qt::NoModifier);
            if (!Lists().empty())
                QCoreApplication::sendEvent(Lists().front(), &release);
        }
        QSaveFile done(path_ + "-keys-done");
        if (done.open(QIODevice::WriteOnly)) {
            done.write(words.value(0) + '\n');
            done.commit();
        }
    }

    QString path_;
    QByteArray counts_;
};

void Install()
{
    const QByteArray path = qgetenv("VELMORIN_WINDOW_TRACE");
    if (QCoreApplication* application = QCoreApplication::instance(); application && !path.isEmpty())
        application->installEventFilter(new WindowTrace(application, QString::fromLocal8Bit(path)));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(Install)

// Installs the trace anew (as its load did): a test program that loaded it once and took its trace
// away again, and then runs that test once more, gets a trace of its own (a library loaded again
// is not started again).
extern "C" __attribute__((visibility("default"))) void VelmorinWindowTraceInstall()
{
    Install();
}
