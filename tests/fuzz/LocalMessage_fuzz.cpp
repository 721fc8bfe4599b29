// Local-socket messages: the input is what a peer writes to a window's message socket. A server
// listens under a window title; a client connects, writes the input and closes, and the server
// reads, answers and delivers what it took until the connection ends (bounded in time).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLocalSocket>
#include <QObject>
#include <cstdint>
#include <string>

#include "platform/LocalMessages.h"
#include "tests/fuzz/FuzzEnv.h"

namespace {

// Takes the delivered messages and looks at each.
class Window : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() == static_cast<QEvent::Type>(platform::RegisteredMessageId("VelmorinFuzzMessage"))) {
            auto* message = static_cast<platform::WindowMessageEvent*>(e);
            taken += message->text.size() + static_cast<std::size_t>(message->wParam & 1);
            return true;
        }
        return QObject::event(e);
    }
    std::size_t taken = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzenv::Next();
    static Window* window = new Window;
    static platform::WindowMessageServer* server = [] {
        platform::RegisterMessageName("VelmorinFuzzMessage");
        auto* s = new platform::WindowMessageServer(window);
        s->Listen("Velmorin Fuzz Window");
        return s;
    }();
    if (!server->IsListening())
        return 0;

    QLocalSocket client;
    client.connectToServer(QString::fromStdString(platform::MessageSocketFolder() + "Velmorin Fuzz Window"));
    if (!client.waitForConnected(1000))
        return 0;
    client.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    client.flush();
    QElapsedTimer waited;
    waited.start();
    while (client.state() == QLocalSocket::ConnectedState && client.bytesToWrite() > 0 &&
           waited.elapsed() < 1000) {
        client.waitForBytesWritten(10);
        QCoreApplication::processEvents();
    }
    // The server has read what it will read once its answers stop coming.
    for (int quiet = 0; quiet < 3 && waited.elapsed() < 1000;) {
        QCoreApplication::processEvents();
        quiet = client.waitForReadyRead(2) ? 0 : quiet + 1;
        client.readAll();
    }
    client.abort();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
