/*
 * Checks the window through which one instance of the program receives messages from another, and
 * the lock it puts on input. Messages travel over a Unix socket named after the window's title and
 * reach the window as Qt events, which set the application's command line, open a document or go
 * to EreignisNachschlagen. The fixture records what arrives and the beeps. Two tests start this
 * program again as a real second process, whose one test sends the messages and checks the
 * answers; the first process must keep its event loop running meanwhile.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/Beep.h"
#include "platform/CommandLine.h"
#include "platform/LocalMessages.h"
#include "tests/support/TestEnv.h"
#include "tests/ui/DialogDriver.h"
#include "ui/AboutBox.h"
#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/MessageCapture.h"

namespace {
using testui::DialogDriver;

constexpr const char* kShell = MessageCapture_class::kShellTitle;
// Must match the name of the SecondInstance test below, so that the second process runs that test
// and no other.
constexpr const char* kChildFilter = "--gtest_filter=SecondInstance.HandsItsCommandLineOver";
constexpr const char* kChildMode = "VELMORIN_SECOND_INSTANCE";
constexpr const char* kChildRoot = "VELMORIN_SECOND_INSTANCE_ROOT";
constexpr const char* kChildHome = "VELMORIN_SECOND_INSTANCE_HOME";
// The blank makes the argument need quotes, so the hand-over is tested with a quoted command line.
constexpr const char* kChildFile = "/data/exam 1.phf";
constexpr const char* kExternalEvent = "GDT_OpenPatient";

// The application with its event dispatch and document opening recorded.
struct RecordingApplication : Application_class {
    void EreignisNachschlagen(const WindowMessageRecord& message) override { events.push_back(message); }
    int OpenDocumentFile(const String_class& path) override
    {
        opened.push_back(path);
        return 1;
    }
    std::vector<WindowMessageRecord> events;
    std::vector<String_class> opened;
};

// The main window with the internal events it receives recorded.
struct RecordingMainWindow : QMainWindow {
    bool event(QEvent* event) override
    {
        // The type is assigned at run time by registration, so it has to be compared with
        // InternalMessage(). The cast relies on events of this type being WindowMessageEvent
        // objects. They end here; other types go on to QMainWindow.
        if (static_cast<int>(event->type()) == Application_class::InternalMessage()) {
            auto* message = static_cast<platform::WindowMessageEvent*>(event);
            internal.emplace_back(message->wParam, message->lParam);
            return true;
        }
        return QMainWindow::event(event);
    }
    std::vector<std::pair<intptr_t, intptr_t>> internal;
};

// A widget that counts the input it gets.
struct InputCounter : QWidget {
    bool event(QEvent* event) override
    {
        // Releases are not counted, so a click or a typed key adds 1 and not 2.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)
            ++received;
        return QWidget::event(event);
    }
    int received = 0;
};

void SendMouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, QPoint at,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Qt reports the buttons still down after the event: a press includes its own button, a
    // release no longer does.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, held, modifiers);
    QApplication::sendEvent(target, &event);
}

// Sends a press and its release, as typing does. Both have been handled when the function returns,
// because sendEvent does not queue.
void SendKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &release);
}

// The address of the socket `name` in `folder` (a name the program keeps as it is). A path too
// long for an address is reached through a descriptor of the folder, as the program reaches it.
struct SocketAddress {
    SocketAddress(const std::string& folder, const std::string& name)
    {
        // folder ends with a slash, so the name is simply appended. The path needs a closing zero,
        // so a length equal to the field is already too long: with a field of 108 bytes, 107
        // characters fit and 108 take the detour.
        std::string path = folder + name;
        if (path.size() >= sizeof address.sun_path) {
            // The short path leads through the open descriptor, for example /proc/self/fd/7/name.
            // The descriptor must therefore stay open until bind or connect is done, and the
            // destructor closes it.
            folderFd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            path = "/proc/self/fd/" + std::to_string(folderFd) + "/" + name;
        }
        address.sun_family = AF_UNIX;
        // address starts out zeroed and at least its last path byte is left alone, so the path
        // stays zero-terminated.
        std::memcpy(address.sun_path, path.data(), std::min(path.size(), sizeof address.sun_path - 1));
    }
    ~SocketAddress()
    {
        if (folderFd >= 0)
            close(folderFd);
    }
    // A copy would close the same descriptor a second time.
    SocketAddress(const SocketAddress&) = delete;
    SocketAddress& operator=(const SocketAddress&) = delete;
    sockaddr* Get() { return reinterpret_cast<sockaddr*>(&address); }

    sockaddr_un address{};
    int folderFd = -1;
};

// The command line of a process started with these arguments, as the process itself reads it.
std::string CommandLineOf(const QString& program, const QStringList& arguments)
{
    std::string line = program.toStdString();
    for (const QString& argument : arguments) {
        const std::string text = argument.toStdString();
        line += ' ';
        // An argument with a blank gets quotes: /FILE:/data/exam 1.phf becomes "/FILE:/data/exam
        // 1.phf". Quotes inside an argument are not escaped, so this suits simple arguments such
        // as the two used here.
        line += text.find(' ') == std::string::npos ? text : '"' + text + '"';
    }
    return line;
}

class MessageCaptureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A private runtime folder of this test, where the message sockets go when the home
        // folder has none; the second process started below inherits it. The sockets' paths in
        // the home folder may be longer than an address holds (a long temporary folder's name).
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            oldRuntime_ = old;
        runtime_ = testenv::ShortDir("runtime");
        chmod(runtime_.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        // The hook captures this fixture, so TearDown has to put the previous one back before the
        // fixture is destroyed.
        previousBeep_ = platform::SetBeepHook([this](unsigned type) { beeps_.push_back(type); });
        app_.SetMainWindow(&main_);
        // A message is taken from another process when its name is registered here. The second
        // process also sends an unregistered name, to see it refused.
        external_ = platform::RegisterMessageName(kExternalEvent);
    }
    void TearDown() override
    {
        platform::SetPeerUserOverride(std::nullopt);
        platform::SetBeepHook(previousBeep_);
        InfoFenster = nullptr;
        if (oldRuntime_.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", oldRuntime_.c_str(), 1);
    }

    // Starts a second copy of this test program that hands its command line over; returns its
    // command line. The second process expects delivery or refusal as `mode` says.
    std::string RunSecondInstance(const char* mode, int& exitCode)
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kChildMode, mode);
        // The same installation: a test program otherwise runs under a root of its own.
        environment.insert(kChildRoot, QString::fromLocal8Bit(std::getenv("VELMORIN_ROOT")));
        // And the same user's home folder, where the message sockets are.
        environment.insert(kChildHome, QString::fromLocal8Bit(std::getenv("HOME")));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        const QString program = QCoreApplication::applicationFilePath();
        const QStringList arguments{kChildFilter, QStringLiteral("/FILE:") + kChildFile};
        child.start(program, arguments);
        // Waits in the event loop and not in waitForFinished, because this process must handle the
        // second one's messages while that one waits for the answers.
        EXPECT_TRUE(DialogDriver::WaitFor([&] { return child.state() == QProcess::NotRunning; }, 30000))
            << "the second process did not end";
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished(5000);
        }
        // A crash or a kill gives -1, so it cannot pass for the exit code 0 that the tests expect.
        exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
        return CommandLineOf(program, arguments);
    }

    // The window procedure called directly, as the application does for its own command line.
    void Send(MessageCapture_class& window, int message, intptr_t wParam, intptr_t lParam,
              const std::string& text = "")
    {
        platform::WindowMessageEvent event(message, wParam, lParam, text);
        // The window's handler has run when sendEvent returns, so direct effects can be checked at
        // once. What the window itself queues needs a turn of the event loop first.
        QApplication::sendEvent(&window, &event);
    }

    std::string runtime_;
    std::string oldRuntime_;
    std::vector<unsigned> beeps_;
    platform::BeepHook previousBeep_;
    RecordingApplication app_;
    RecordingMainWindow main_;
    int external_ = 0;
};
}  // namespace

// The second process of the two-process tests: runs only when started by them.
TEST(SecondInstance, HandsItsCommandLineOver)
{
    // In an ordinary run the variable is missing and the test skips itself. Both modes expect the
    // window to be found; the mode decides whether the messages get accepted. Failed checks show
    // in the exit code, which the first process tests.
    const char* mode = std::getenv(kChildMode);
    if (!mode)
        GTEST_SKIP() << "started by MessageCaptureTest only";
    // Root and home are set before the first platform call, because the sockets' folder depends on
    // them. With other values this process would look for the window in the wrong place.
    if (const char* root = std::getenv(kChildRoot))
        setenv("VELMORIN_ROOT", root, 1);
    if (const char* home = std::getenv(kChildHome))
        setenv("HOME", home, 1);
    const bool expectDelivery = std::string(mode) == "deliver";
    const std::string commandLine = platform::ProcessCommandLine();
    EXPECT_EQ(platform::WindowExists(kShell), true);
    EXPECT_EQ(platform::SendWindowMessage(kShell, {Application_class::kCommandlineName, -1, 0, commandLine}),
              expectDelivery);
    EXPECT_EQ(platform::SendWindowMessage(kShell, {Application_class::kInternalName,
                                                   Application_class::kFileOpenCommand, 0, kChildFile}),
              expectDelivery);
    EXPECT_EQ(platform::SendWindowMessage(kShell, {kExternalEvent, 5, 77, ""}), expectDelivery);
    // The first process has not registered this name, so the message is refused in both modes.
    EXPECT_FALSE(platform::SendWindowMessage(kShell, {"Never registered there", 1, 2, ""}));
}

TEST_F(MessageCaptureTest, ASecondProcessHandsItsCommandLineToTheFirst)
{
    main_.showMinimized();
    ASSERT_TRUE(main_.isMinimized());
    MessageCapture_class window;
    app_.StartupWindow = &window;
    // The window starts under a temporary title. The change moves its socket to the shell title,
    // the name the second process looks for.
    window.setWindowTitle(kShell);  // no other instance runs: this one takes the title
    ASSERT_TRUE(window.Reachable());

    int exitCode = -1;
    const std::string commandLine = RunSecondInstance("deliver", exitCode);
    EXPECT_EQ(exitCode, 0) << "the second process's own checks";
    // The second process can end before the events queued here have been handled, so the loop runs
    // on until both records are filled.
    ASSERT_TRUE(DialogDriver::WaitFor([&] { return !app_.events.empty() && !main_.internal.empty(); }));

    EXPECT_EQ(app_.Kommandozeile, commandLine);
    // A single entry, for the command line: the file-open message leads to OpenDocumentFile and is
    // not passed on to the main window.
    ASSERT_EQ(main_.internal.size(), 1u);
    EXPECT_EQ(main_.internal[0].first, Application_class::kCommandLineEvent);
    // lParam carries the address of the application's own string and not of a copy, so that string
    // must outlive the event.
    EXPECT_EQ(main_.internal[0].second, reinterpret_cast<intptr_t>(&app_.Kommandozeile));
    EXPECT_TRUE(main_.isMaximized()) << "a minimised main window comes up maximised";
    EXPECT_EQ(app_.opened, std::vector<String_class>{kChildFile});

    ASSERT_EQ(app_.events.size(), 1u);
    EXPECT_EQ(app_.events[0].message, external_);
    EXPECT_EQ(app_.events[0].window, &window);
    EXPECT_EQ(app_.events[0].wParam, 5);
    EXPECT_EQ(app_.events[0].lParam, 77);
    EXPECT_TRUE(app_.events[0].fromOtherProcess);
}

TEST_F(MessageCaptureTest, AProcessOfAnotherUserIsRefused)
{
    MessageCapture_class window(kShell);
    app_.StartupWindow = &window;
    app_.Kommandozeile = "/own";
    // The second process really runs as the same user. The override makes the receiver take its
    // user id for the next higher one, so the refusal can be tested without a second account.
    platform::SetPeerUserOverride(static_cast<uint32_t>(geteuid()) + 1);

    int exitCode = -1;
    RunSecondInstance("refuse", exitCode);
    EXPECT_EQ(exitCode, 0) << "the second process saw every message refused";
    DialogDriver::WaitFor([] { return false; }, 200);
    EXPECT_EQ(app_.Kommandozeile, "/own");
    EXPECT_TRUE(main_.internal.empty());
    EXPECT_TRUE(app_.events.empty());
    EXPECT_TRUE(app_.opened.empty());
}

TEST_F(MessageCaptureTest, TheWindowProcedureOfTheRegisteredMessages)
{
    MessageCapture_class window;
    app_.StartupWindow = &window;
    app_.Kommandozeile = "/own";
    const int commandline = Application_class::CommandlineMessage();
    const int internal = Application_class::InternalMessage();

    Send(window, commandline, 5, 0, "/other");
    EXPECT_EQ(app_.Kommandozeile, "/own") << "wParam other than -1 is not handled";

    // Text over the limit does not make the message fail: the 500 extra characters are cut off and
    // the rest becomes the command line.
    Send(window, commandline, -1, 0, std::string(platform::kMaxMessageText + 500, 'x'));
    EXPECT_EQ(app_.Kommandozeile.size(), platform::kMaxMessageText) << "the text is bounded";

    // Opening is queued, so nothing has been opened when Send returns. The main window gets the
    // command line's event first and the document follows in a later turn of the loop.
    Send(window, internal, Application_class::kFileOpenCommand, 0, "/data/a.phf");
    EXPECT_TRUE(app_.opened.empty()) << "queued behind the command line's event";
    DialogDriver::WaitFor([&] { return !app_.opened.empty(); }, 2000);
    EXPECT_EQ(app_.opened, std::vector<String_class>{"/data/a.phf"});

    Send(window, external_, 3, 4);
    ASSERT_EQ(app_.events.size(), 1u);
    EXPECT_EQ(app_.events[0].message, external_);
    EXPECT_EQ(app_.events[0].wParam, 3);
    EXPECT_FALSE(app_.events[0].fromOtherProcess);

    // Qt knows this type but it was not registered as a message name, so the window must not pass
    // it to EreignisNachschlagen.
    QEvent unregistered(static_cast<QEvent::Type>(QEvent::registerEventType()));
    QApplication::sendEvent(&window, &unregistered);
    EXPECT_EQ(app_.events.size(), 1u) << "an event type that is no registered message";

    // After Deactivate the three kinds of message are sent once more and must change nothing: the
    // long command line, the one opened file and the one event stay. The short wait lets a wrongly
    // queued event show itself.
    window.Deactivate();
    EXPECT_EQ(window.Listening(), 0);
    Send(window, commandline, -1, 0, "/after");
    Send(window, internal, Application_class::kFileOpenCommand, 0, "/data/b.phf");
    Send(window, external_, 3, 4);
    EXPECT_EQ(app_.Kommandozeile.size(), platform::kMaxMessageText);
    EXPECT_EQ(app_.opened.size(), 1u);
    EXPECT_EQ(app_.events.size(), 1u);
    DialogDriver::WaitFor([] { return false; }, 50);
    EXPECT_EQ(main_.internal.size(), 1u) << "only the one command line before Deactivate";
}

TEST_F(MessageCaptureTest, TheDestructorClearsTheApplicationsPointer)
{
    auto* window = new MessageCapture_class();
    app_.StartupWindow = window;
    // The window enters itself as the instance when it is built, whereas StartupWindow is set by
    // hand. The destructor has to clear both, or they would point to a deleted window.
    EXPECT_EQ(CaptureHolder_class::Instance(), window);
    delete window;
    EXPECT_EQ(app_.StartupWindow, nullptr);
    EXPECT_EQ(CaptureHolder_class::Instance(), nullptr);
}

TEST_F(MessageCaptureTest, OneTitleOneServerAndALeftBehindSocketIsTakenOver)
{
    EXPECT_FALSE(platform::WindowExists(kShell, 200));
    EXPECT_FALSE(platform::SendWindowMessage(kShell, {Application_class::kCommandlineName, -1, 0, "x"}, 200));

    // A socket file left by a process that ended.
    {
        // bind creates the socket file and close does not remove it, so the file stays with nobody
        // listening. A window must still be able to take the title afterwards.
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        SocketAddress address(platform::MessageSocketFolder(), kShell);
        ASSERT_EQ(bind(fd, address.Get(), sizeof address.address), 0);
        close(fd);
    }
    MessageCapture_class first;
    EXPECT_TRUE(first.Reachable());
    EXPECT_TRUE(platform::WindowExists(MessageCapture_class::kTemporaryTitle));
    first.setWindowTitle(kShell);
    EXPECT_TRUE(first.Reachable());
    EXPECT_FALSE(platform::WindowExists(MessageCapture_class::kTemporaryTitle))
        << "the old title is given up";

    // A second window of the same title gets it once the first is gone.
    auto* second = new MessageCapture_class(kShell);
    // first still holds the title, so second cannot be reached yet. It gets the title some time
    // after first gives it up, hence the wait of up to 3 seconds below.
    EXPECT_FALSE(second->Reachable());
    first.setWindowTitle("Velmorin closing");
    EXPECT_TRUE(DialogDriver::WaitFor([&] { return second->Reachable(); }, 3000));
    delete second;
    EXPECT_FALSE(platform::WindowExists(kShell, 200));
}

TEST_F(MessageCaptureTest, DamagedFramesEndTheConnectionAndNothingArrives)
{
    MessageCapture_class window(kShell);
    app_.StartupWindow = &window;
    const std::string folder = platform::MessageSocketFolder();

    // Raw bytes to the window; what came back before the connection ended.
    auto exchange = [&](const std::string& bytes) {
        std::string answer;
        std::atomic<bool> done{false};
        // The peer's calls block, so it runs on a thread of its own while this one turns the event
        // loop that answers it. Its read gives up after 3 seconds, within the 5 waited here. The
        // join must come before the return, because the thread uses local variables by reference.
        std::thread peer([&] {
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            timeval limit{3, 0};
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            SocketAddress address(folder, kShell);
            if (connect(fd, address.Get(), sizeof address.address) == 0) {
                (void)!write(fd, bytes.data(), bytes.size());
                char buffer[16];
                const ssize_t n = read(fd, buffer, sizeof buffer);
                if (n > 0)
                    answer.assign(buffer, static_cast<std::size_t>(n));
            }
            close(fd);
            done = true;
        });
        DialogDriver::WaitFor([&] { return done.load(); }, 5000);
        peer.join();
        return answer;
    };
    // Writes the low byte first: 4 becomes the bytes 04 00 00 00.
    auto le32 = [](uint32_t v) {
        std::string s(4, '\0');
        for (int i = 0; i < 4; ++i)
            s[static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
        return s;
    };
    const std::string name = Application_class::kCommandlineName;
    // The body is the name's length in one byte, the name, wParam and lParam of 8 bytes each, the
    // text's length and the text. Eight ff bytes are -1, the wParam that a command line needs.
    std::string body = std::string(1, static_cast<char>(name.size())) + name + std::string(8, '\xff') +
                       std::string(8, '\0') + le32(4) + "/new";
    // A frame is a 4-byte mark, the body's length and the body. The second case announces one byte
    // over the limit and is rejected on that number alone. In the third the text claims 4 bytes
    // but 3 remain. A sound frame is answered with one byte of value 1, the damaged ones with
    // nothing.
    struct Case {
        const char* what;
        std::string bytes;
        std::string answer;
    } const cases[] = {
        {"wrong magic", "XMSG" + le32(static_cast<uint32_t>(body.size())) + body, ""},
        {"too long", "VMSG" + le32(static_cast<uint32_t>(platform::kMaxFrameBytes + 1)), ""},
        {"text longer than its frame",
         "VMSG" + le32(static_cast<uint32_t>(body.size() - 1)) + body.substr(0, body.size() - 1), ""},
        {"a sound frame", "VMSG" + le32(static_cast<uint32_t>(body.size())) + body, std::string(1, '\1')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(exchange(c.bytes), c.answer) << c.what;
    ASSERT_TRUE(DialogDriver::WaitFor([&] { return app_.Kommandozeile == "/new"; }));
    EXPECT_EQ(main_.internal.size(), 1u);
}

TEST_F(MessageCaptureTest, WhileCapturingInputOnlyBeeps)
{
    MessageCapture_class window;
    InputCounter target;
    target.resize(200, 100);
    auto* edit = new QLineEdit(&target);
    target.show();
    target.activateWindow();
    edit->setFocus();
    QApplication::processEvents();
    // This can be null where the platform gives the test's window no focus; the focus check after
    // Release is then left out.
    QWidget* focusBefore = QApplication::focusWidget();

    window.Capture();
    EXPECT_EQ(window.IstAktiv(), 1);
    // Captures are not counted, so the one Release below lifts the lock after two calls.
    window.Capture();  // a second capture changes nothing
    // Presses beep and releases do not, so SendKey, which sends both, gives one beep. Enter beeps
    // as well, because InfoFenster is null and there is no box to receive it.
    struct Case {
        const char* what;
        std::function<void()> input;
        int beeps;
    } const cases[] = {
        {"left press",
         [&] {
             SendMouse(&target, QEvent::MouseButtonPress, Qt::LeftButton, {10, 10});
         },
         1},
        {"left release",
         [&] {
             SendMouse(&target, QEvent::MouseButtonRelease, Qt::LeftButton, {10, 10});
         },
         0},
        {"right press",
         [&] {
             SendMouse(&target, QEvent::MouseButtonPress, Qt::RightButton, {10, 10});
         },
         1},
        {"middle press",
         [&] {
             SendMouse(&target, QEvent::MouseButtonPress, Qt::MiddleButton, {10, 10});
         },
         1},
        {"a key", [&] { SendKey(&target, Qt::Key_A); }, 1},
        {"Enter with no info window", [&] { SendKey(&target, Qt::Key_Return); }, 1},
        {"a system key", [&] { SendKey(&target, Qt::Key_F, Qt::AltModifier); }, 1},
    };
    for (const Case& c : cases) {
        beeps_.clear();
        c.input();
        EXPECT_EQ(static_cast<int>(beeps_.size()), c.beeps) << c.what;
        for (unsigned type : beeps_)
            EXPECT_EQ(type, platform::kBeepOk) << c.what;
    }
    EXPECT_EQ(target.received, 0) << "no input reaches the windows";

    window.Release();
    EXPECT_EQ(window.IstAktiv(), 0);
    if (focusBefore) {
        EXPECT_EQ(QApplication::focusWidget(), focusBefore) << "the focus comes back";
    }
    beeps_.clear();
    SendMouse(&target, QEvent::MouseButtonPress, Qt::LeftButton, {10, 10});
    SendKey(&target, Qt::Key_A);
    EXPECT_TRUE(beeps_.empty());
    EXPECT_EQ(target.received, 2) << "after Release the input arrives again";
}

TEST_F(MessageCaptureTest, TheInfoWindowsOkWorksThroughTheLock)
{
    MessageCapture_class window;
    QWidget owner;
    owner.resize(1024, 768);
    owner.show();
    StartInfo_klasse box(&owner);
    // The lock lets input through to the box named here. The test does not call Capture itself:
    // ShowModal turns the lock on for its loop and off again.
    InfoFenster = &box;

    QObject guard;
    bool timedOut = false;
    // One timer guards both modal loops below, so together they have 5 seconds.
    QTimer::singleShot(5000, &guard, [&] {
        timedOut = true;
        box.HandleKey(nullptr, 27, 1, 0);
    });
    QTimer::singleShot(0, &guard, [&] {
        EXPECT_EQ(window.IstAktiv(), 1) << "the box's loop runs under the lock";
        Button_class* ok = box.OkButton();
        // The button is 90 pixels wide, so 200 pixels right of its middle is well outside it.
        const QPoint middle = ok->rect().center();
        beeps_.clear();
        SendMouse(&owner, QEvent::MouseButtonPress, Qt::LeftButton, {5, 5});  // beside the box
        SendMouse(&owner, QEvent::MouseButtonRelease, Qt::LeftButton, {5, 5});
        EXPECT_EQ(beeps_.size(), 1u);
        SendMouse(ok, QEvent::MouseButtonPress, Qt::LeftButton, middle);
        EXPECT_TRUE(ok->isDown());
        SendMouse(ok, QEvent::MouseButtonRelease, Qt::LeftButton,
                  middle + QPoint(200, 0));  // let go beside it
        EXPECT_FALSE(ok->isDown());
        EXPECT_TRUE(box.InModalLoop());
        SendMouse(ok, QEvent::MouseButtonPress, Qt::LeftButton, middle, Qt::ShiftModifier);
        EXPECT_FALSE(ok->isDown()) << "a press with Shift held is no click on Ok";
        // One beep came from the press beside the box and one from the press with Shift. The
        // releases and the plain press on Ok added none.
        EXPECT_EQ(beeps_.size(), 2u);
        SendMouse(ok, QEvent::MouseButtonPress, Qt::LeftButton, middle);
        SendMouse(ok, QEvent::MouseButtonRelease, Qt::LeftButton, middle);
        EXPECT_EQ(beeps_.size(), 2u) << "the click on Ok does not beep";
    });
    EXPECT_EQ(box.ShowModal(), 1);
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(window.IstAktiv(), 0) << "the lock is let go after the loop";

    // Enter, typed anywhere, reaches the box through the lock.
    QTimer::singleShot(0, &guard, [&] {
        beeps_.clear();
        SendKey(&owner, Qt::Key_A);
        SendKey(&owner, Qt::Key_Return);
    });
    EXPECT_EQ(box.ShowModal(), 1);
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(beeps_.size(), 1u) << "only the A beeped";
}

TEST_F(MessageCaptureTest, TwoInstallationRootsDoNotSeeEachOther)
{
    // Copied into a string, because the pointer from getenv may no longer be valid after the
    // setenv below.
    const std::string root = std::getenv("VELMORIN_ROOT");
    MessageCapture_class window(kShell);
    ASSERT_TRUE(window.Reachable());
    const std::string folder = platform::MessageSocketFolder();

    // The folder follows the variable's current value, so changing it makes this process act as
    // another installation. Until the last line puts the root back there are just EXPECT checks,
    // so a failure cannot skip that step and mislead later tests.
    setenv("VELMORIN_ROOT", testenv::FreshDir("other-root").c_str(), 1);
    EXPECT_NE(platform::MessageSocketFolder(), folder);
    EXPECT_FALSE(platform::WindowExists(kShell, 300)) << "another installation's window";
    EXPECT_FALSE(
        platform::SendWindowMessage(kShell, {Application_class::kCommandlineName, -1, 0, "/x"}, 300));
    {
        MessageCapture_class other(kShell);
        EXPECT_TRUE(other.Reachable()) << "each installation has its own shell window";
    }

    // The root is brought to one form before the folder is derived from it, so a spelling that
    // ends in /./ leads to the same sockets.
    setenv("VELMORIN_ROOT", (root + "/./").c_str(), 1);
    EXPECT_EQ(platform::MessageSocketFolder(), folder) << "the same root, written otherwise";
    EXPECT_TRUE(platform::WindowExists(kShell, 300));
    setenv("VELMORIN_ROOT", root.c_str(), 1);
}
