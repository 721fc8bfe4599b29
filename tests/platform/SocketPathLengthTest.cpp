// Message sockets whose paths are as long as Qt takes, or a few bytes more or less: the longest
// path Qt listens at is found by listening, and at every length around it a window listens under
// its title, and a second start (another process) finds it, does not get the title and hands its
// message over.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <QCoreApplication>
#include <QLocalServer>
#include <QObject>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/LocalMessages.h"
#include "platform/QtPath.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;

namespace {
const std::string kTitel = "Length Probe Shell";
const std::string kNachricht = "Length probe message";

// Records the messages of other processes it is handed.
class Empfaenger : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (auto* message = dynamic_cast<platform::WindowMessageEvent*>(e)) {
            if (message->fromOtherProcess)
                texte.push_back(message->text);
            return true;
        }
        return QObject::event(e);
    }
    std::vector<std::string> texte;
};

// The longest socket path at which Qt listens, found by listening in `ordner` at lengths from
// the address's size down; 0 when it listens at none of them.
std::size_t QtsLaengsterPfad(const std::string& ordner)
{
    for (std::size_t laenge = sizeof(sockaddr_un::sun_path) + 2; laenge > ordner.size() + 1; --laenge) {
        QLocalServer server;
        server.setSocketOptions(QLocalServer::NoOptions);
        if (server.listen(platform::QtPath(ordner + std::string(laenge - ordner.size(), 'p')))) {
            server.close();
            return laenge;
        }
    }
    return 0;
}

// A private folder whose path is `laenge` bytes long, inside `basis`.
std::string OrdnerDerLaenge(const std::string& basis, std::size_t laenge)
{
    const std::string ordner = basis + "/" + std::string(laenge - basis.size() - 1, 'h');
    fs::create_directories(ordner);
    ::chmod(ordner.c_str(), 0700);
    return ordner;
}
}  // namespace

TEST(SocketPathLength, AtEveryLengthAroundQtsLimitOneWindowHoldsTheTitleAndASecondStartHandsOver)
{
    const std::string probe = testenv::ShortDir("sockprobe") + "/";
    const std::size_t grenze = QtsLaengsterPfad(probe);
    ASSERT_GT(grenze, 0u) << "Qt listens at no length";
    EXPECT_LT(grenze, sizeof(sockaddr_un::sun_path));

    const std::string laufzeit = testenv::ShortDir("sockrun");
    ::chmod(laufzeit.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", laufzeit.c_str(), 1);
    const std::string basis = testenv::ShortDir("sockhome");
    // How much longer the socket folder is than the home folder it lies in.
    setenv("HOME", OrdnerDerLaenge(basis, basis.size() + 10).c_str(), 1);
    const std::size_t zusatz = platform::MessageSocketFolder().size() - (basis.size() + 10);
    ASSERT_GT(platform::MessageSocketFolder().size(), basis.size() + 10);

    const int id = platform::RegisterMessageName(kNachricht);
    ASSERT_GT(id, 0);
    for (std::size_t laenge = grenze - 2; laenge <= grenze + 3; ++laenge) {
        SCOPED_TRACE("socket path of " + std::to_string(laenge) + " bytes, Qt's limit " +
                     std::to_string(grenze));
        const std::size_t home = laenge - kTitel.size() - zusatz;
        ASSERT_GT(home, basis.size() + 1);
        setenv("HOME", OrdnerDerLaenge(basis, home).c_str(), 1);
        const std::string folder = platform::MessageSocketFolder();
        ASSERT_EQ(folder.size() + kTitel.size(), laenge);

        Empfaenger empfaenger;
        platform::WindowMessageServer erster(&empfaenger);
        ASSERT_TRUE(erster.Listen(kTitel));
        EXPECT_TRUE(platform::WindowExists(kTitel, 1000));

        // The second start: it finds the first, does not take the title, and hands over.
        testenv::ForkedChild zweiter([&](const testenv::ForkedChild::Lines&) {
            QObject ziel;
            platform::WindowMessageServer eigener(&ziel);
            if (!platform::WindowExists(kTitel, 1000))
                return 1;
            if (eigener.Listen(kTitel))
                return 2;
            platform::WindowMessage nachricht;
            nachricht.name = kNachricht;
            nachricht.text = "from the second start";
            return platform::SendWindowMessage(kTitel, nachricht, 5000) ? 0 : 3;
        });
        ASSERT_TRUE(zweiter.Started());
        std::optional<int> status;
        const auto start = std::chrono::steady_clock::now();
        while (!status && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            status = zweiter.Wait(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(status.has_value()) << "the second start never ended";
        EXPECT_EQ(*status, 0) << "1: the first not found, 2: the title taken twice, 3: not handed over";
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(empfaenger.texte, std::vector<std::string>{"from the second start"});
        erster.Close();
    }
}
