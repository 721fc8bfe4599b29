#include "platform/LocalMessages.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "platform/ErrorOutput.h"
#include "platform/LockCalls.h"

namespace platform {
namespace {
// The sockets' paths are built from the environment's bytes and reach no file of the program:
// they go into Qt as the file system's bytes, not as paths of the program.
QString SocketName(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

constexpr char kMagic[4] = {'V', 'M', 'S', 'G'};
constexpr std::size_t kHeaderBytes = 8;
constexpr int kRetryMs = 1000;
constexpr int kLiveCheckMs = 500;

// --- Registered names ----------------------------------------------------------------------

struct Registry {
    std::mutex lock;
    std::map<std::string, int> byName;
    std::map<int, std::string> byId;
};

Registry& Names()
{
    static Registry registry;
    return registry;
}

// --- Peer check seam -------------------------------------------------------------------------

std::optional<uint32_t>& PeerOverride()
{
    static std::optional<uint32_t> uid;
    return uid;
}

// The user id of the process at the other end of a connected local socket.
std::optional<uint32_t> PeerUser(qintptr descriptor)
{
    if (PeerOverride())
        return PeerOverride();
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof credentials)
        return std::nullopt;
    return static_cast<uint32_t>(credentials.uid);
}

// --- Folder and socket names -----------------------------------------------------------------

// A folder of this user that nobody else may enter (no link, owned by us, no group or other
// permission bits).
bool IsPrivateFolder(const std::string& path)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

// The file name of a title's socket: letters, digits, blank, '.', '_' and '-' as they are,
// every other byte as %XX, so a title can never name another folder.
std::string SocketFileName(const std::string& title)
{
    static const char* hex = "0123456789ABCDEF";
    std::string name;
    for (unsigned char c : title) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == ' ' || c == '.' || c == '_' || c == '-';
        if (plain && !(name.empty() && c == '.')) {
            name += static_cast<char>(c);
        } else {
            name += '%';
            name += hex[c >> 4];
            name += hex[c & 15];
        }
    }
    return name;
}

std::string SocketPathIn(const std::string& folder, const std::string& title);

std::string SocketPath(const std::string& title)
{
    const std::string folder = MessageSocketFolder();
    return folder.empty() || title.empty() ? std::string() : SocketPathIn(folder, title);
}

// --- Frames ----------------------------------------------------------------------------------

void PutU32(QByteArray& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void PutI64(QByteArray& out, int64_t value)
{
    const auto bits = static_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i)
        out.append(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

uint64_t GetLE(const char* data, int bytes)
{
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(data[i]);
    return value;
}

QByteArray EncodeFrame(const WindowMessage& message)
{
    const std::string text = message.text.substr(0, kMaxMessageText);
    QByteArray body;
    body.append(static_cast<char>(message.name.size()));
    body.append(message.name.data(), static_cast<qsizetype>(message.name.size()));
    PutI64(body, message.wParam);
    PutI64(body, message.lParam);
    PutU32(body, static_cast<uint32_t>(text.size()));
    body.append(text.data(), static_cast<qsizetype>(text.size()));
    QByteArray frame(kMagic, 4);
    PutU32(frame, static_cast<uint32_t>(body.size()));
    return frame + body;
}

// Reads a frame body; false when its parts do not fill it exactly.
bool DecodeBody(const QByteArray& body, WindowMessage& message)
{
    const char* data = body.constData();
    const std::size_t size = static_cast<std::size_t>(body.size());
    std::size_t pos = 0;
    if (size < 1)
        return false;
    const std::size_t nameLength = static_cast<unsigned char>(data[pos++]);
    if (size - pos < nameLength + 16 + 4)
        return false;
    message.name.assign(data + pos, nameLength);
    pos += nameLength;
    message.wParam = static_cast<int64_t>(GetLE(data + pos, 8));
    message.lParam = static_cast<int64_t>(GetLE(data + pos + 8, 8));
    pos += 16;
    const uint64_t textLength = GetLE(data + pos, 4);
    pos += 4;
    if (textLength != size - pos)
        return false;
    message.text.assign(data + pos, static_cast<std::size_t>(textLength));
    return true;
}

// An exclusive lock on "<socket>.lock" while a server checks and takes a name, so that two
// processes starting at once cannot both take over a left-behind socket.
class NameLock {
public:
    explicit NameLock(const std::string& socketPath)
    {
        fd_ = open((socketPath + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0)
            return;
        for (int attempt = 0; attempt < 200; ++attempt) {  // at most about 2 s
            if (FlockCall(fd_, LOCK_EX | LOCK_NB) == 0) {
                locked_ = true;
                return;
            }
            if (LocksUnavailable(errno)) {
                // Nothing to coordinate with: taken as by the only program.
                ReportLocksUnavailable(socketPath, errno);
                locked_ = true;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR && attempt >= 3)
                return;
            QThread::msleep(10);
        }
    }
    ~NameLock()
    {
        if (fd_ >= 0)
            close(fd_);  // closing releases the lock
    }
    NameLock(const NameLock&) = delete;
    NameLock& operator=(const NameLock&) = delete;
    bool Locked() const { return locked_; }

private:
    int fd_ = -1;
    bool locked_ = false;
};

bool ServerAnswers(const std::string& socketPath, int timeoutMs)
{
    QLocalSocket probe;
    probe.connectToServer(SocketName(socketPath));
    const bool connected = probe.waitForConnected(timeoutMs);
    probe.abort();
    return connected;
}
}  // namespace

// --- Registered names ----------------------------------------------------------------------

int RegisterMessageName(const std::string& name)
{
    if (name.empty() || name.size() > kMaxMessageName)
        return 0;
    Registry& names = Names();
    std::lock_guard<std::mutex> guard(names.lock);
    auto found = names.byName.find(name);
    if (found != names.byName.end())
        return found->second;
    const int id = QEvent::registerEventType();
    if (id <= 0)
        return 0;
    names.byName[name] = id;
    names.byId[id] = name;
    return id;
}

int RegisteredMessageId(const std::string& name)
{
    Registry& names = Names();
    std::lock_guard<std::mutex> guard(names.lock);
    auto found = names.byName.find(name);
    return found == names.byName.end() ? 0 : found->second;
}

std::string RegisteredMessageName(int id)
{
    Registry& names = Names();
    std::lock_guard<std::mutex> guard(names.lock);
    auto found = names.byId.find(id);
    return found == names.byId.end() ? std::string() : found->second;
}

WindowMessageEvent::WindowMessageEvent(int message, intptr_t wParam_, intptr_t lParam_, std::string text_,
                                       bool fromOtherProcess_)
    : QEvent(static_cast<QEvent::Type>(message)),
      wParam(wParam_),
      lParam(lParam_),
      text(std::move(text_)),
      fromOtherProcess(fromOtherProcess_)
{
}

WindowMessageEvent::~WindowMessageEvent() = default;

// --- Folder ------------------------------------------------------------------------------------

namespace {
// Writes a line about the message sockets to the error output once for each distinct text.
void ReportOnce(const std::string& text)
{
    static std::mutex lock;
    static std::set<std::string> reported;
    std::lock_guard<std::mutex> guard(lock);
    if (reported.insert(text).second)
        WriteErrorLineRaw(("Velmorin: " + text).c_str());
}

// Why a folder is not private to this user ("" when it is, or was made so just now).
std::string NotPrivateBecause(const std::string& path)
{
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return std::string("it cannot be made (") + std::strerror(errno) + ")";
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0)
        return std::string("it cannot be read (") + std::strerror(errno) + ")";
    if (S_ISLNK(info.st_mode))
        return "it is a link";
    if (!S_ISDIR(info.st_mode))
        return "it is no folder";
    if (info.st_uid != geteuid())
        return "it belongs to user " + std::to_string(info.st_uid);
    if ((info.st_mode & 077) != 0)
        return "other users can enter it";
    return std::string();
}

// Makes the folders of `path` that are missing, each private to the user (the ones that exist
// are left as they are).
void MakeParents(const std::string& path)
{
    for (std::size_t cut = path.find('/', 1); cut != std::string::npos; cut = path.find('/', cut + 1))
        mkdir(path.substr(0, cut).c_str(), 0700);
}

// This computer's name as a part of a file name.
std::string ComputerName()
{
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return "localhost";
    return SocketFileName(name);
}

// The user's home folder, with a trailing '/': $HOME when it names a folder of the user (as
// everywhere else in the program), else the one the user database names.
std::string UserHome()
{
    const char* variable = std::getenv("HOME");
    struct stat info {};
    std::string home;
    if (variable && variable[0] == '/' && stat(variable, &info) == 0 && S_ISDIR(info.st_mode) &&
        info.st_uid == geteuid()) {
        home = variable;
    } else {
        const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
        std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
        passwd entry{};
        passwd* found = nullptr;
        if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
            found->pw_dir && found->pw_dir[0] == '/')
            home = found->pw_dir;
        else
            home = "/";
    }
    if (home.back() != '/')
        home += '/';
    return home;
}

// The folders of the user that may hold the sockets, in the order they are taken:
// "~/.config/Velmorin/sockets-<computer>" in the user's home folder (one for each computer,
// since a home folder may be shared between computers), then "$XDG_RUNTIME_DIR/Velmorin" when
// that runtime folder is the user's and private. The home folder comes first because every start
// of the user knows it, whatever its environment; a start without the runtime variable (a
// service, a scheduled job, "sudo -u") would not find a folder there.
std::vector<std::string> BaseCandidates()
{
    std::vector<std::string> candidates{UserHome() + ".config/Velmorin/sockets-" + ComputerName()};
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && IsPrivateFolder(runtime))
        candidates.push_back(std::string(runtime) + "/Velmorin");
    return candidates;
}

// The user's private folder that holds the sockets: the first of BaseCandidates that is (or is
// made) private to the user. No other user can make one before the user does, so every start of
// the user finds the same folder whatever other users made elsewhere. One that is not private (a
// link, another user's, open to others) is passed over, and the error output says why; "" when
// none is left.
std::string BaseFolder()
{
    std::string passedOver;
    for (const std::string& candidate : BaseCandidates()) {
        if (candidate.find("/.config/Velmorin/sockets-") != std::string::npos)
            MakeParents(candidate);
        const std::string because = NotPrivateBecause(candidate);
        if (because.empty()) {
            if (!passedOver.empty())
                ReportOnce("the message sockets are in " + candidate + ", not in" + passedOver);
            return candidate;
        }
        passedOver += " " + candidate + " (" + because + ")";
    }
    ReportOnce("no private folder for the message sockets:" + passedOver);
    return std::string();
}

// The longest path a socket address holds.
constexpr std::size_t kAddressPath = sizeof(sockaddr_un::sun_path) - 1;
// How far below that Qt's limit is looked for.
constexpr std::size_t kProbeDepth = 8;

// The longest socket path Qt listens and connects at, which is shorter than the address holds
// (Qt 6.4 refuses the last byte). Found once, by listening in `folder` (the private socket
// folder) at lengths from the address's limit down; while it cannot be found (a folder too long
// to probe in, or none to write in) one below the address's limit is taken, as Qt 6.4 has it.
std::size_t LongestSocketPath(const std::string& folder)
{
    static std::mutex lock;
    static std::size_t found = 0;
    std::lock_guard<std::mutex> guard(lock);
    if (found != 0)
        return found;
    const std::string stem = folder + ".probe-" + std::to_string(::getpid()) + "-";
    for (std::size_t length = kAddressPath; length + kProbeDepth > kAddressPath && length > stem.size();
         --length) {
        const QString path = SocketName(stem + std::string(length - stem.size(), 'x'));
        QLocalServer probe;
        probe.setSocketOptions(QLocalServer::NoOptions);
        QLocalServer::removeServer(path);  // left by a process of the same number that ended
        if (probe.listen(path)) {
            probe.close();
            found = length;
            return found;
        }
    }
    return kAddressPath - 1;
}

// A descriptor of the folder, open for the life of the process, through which a socket whose
// path is too long for an address is reached ("/proc/self/fd/<n>/<name>"); -1 when it cannot
// be opened.
int FolderDescriptor(const std::string& folder)
{
    static std::mutex lock;
    static std::map<std::string, int> open;
    std::lock_guard<std::mutex> guard(lock);
    const auto found = open.find(folder);
    if (found != open.end()) {
        // Still the folder of that name (not one removed and made again meanwhile)?
        struct stat held {};
        struct stat named {};
        if (fstat(found->second, &held) == 0 && stat(folder.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            return found->second;
        close(found->second);
        open.erase(found);
    }
    const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
        open[folder] = fd;
    return fd;
}
}  // namespace

namespace {
// The path of a title's socket in the folder; one too long for a socket address goes through a
// descriptor of the folder (a listen or connection still fails when that is too long as well).
std::string SocketPathIn(const std::string& folder, const std::string& title)
{
    const std::string path = folder + SocketFileName(title);
    if (path.size() + kProbeDepth <= kAddressPath || path.size() <= LongestSocketPath(folder))
        return path;
    const int fd = FolderDescriptor(folder);
    return fd < 0 ? path : "/proc/self/fd/" + std::to_string(fd) + "/" + SocketFileName(title);
}
}  // namespace

namespace {
// The installation's folder in the base folder `base`, with a trailing '/' (made when `make`
// says so); "" when it is missing or not private.
std::string InstallationFolder(const std::string& base, bool make)
{
    if (base.empty())
        return std::string();
    const char* root = std::getenv("VELMORIN_ROOT");
    std::string folder = base;
    if (root && *root) {
        // One folder per installation root, named by a digest of its path (a path may be longer
        // than a socket name can be).
        const QString rootPath = QDir::cleanPath(QDir::current().absoluteFilePath(SocketName(root)));
        const QByteArray digest =
            QCryptographicHash::hash(rootPath.toUtf8(), QCryptographicHash::Sha256).toHex();
        folder += "/root-" + digest.left(20).toStdString();
        if (make && mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return std::string();
    }
    return IsPrivateFolder(base) && IsPrivateFolder(folder) ? folder + "/" : std::string();
}

// The socket paths of a title where a window of it may listen: first in the folder of this
// process, then in the other private folders of the user that exist (where a start with another
// environment listens).
std::vector<std::string> SocketPaths(const std::string& title)
{
    std::vector<std::string> paths;
    if (title.empty())
        return paths;
    const std::string own = MessageSocketFolder();
    if (!own.empty())
        paths.push_back(SocketPathIn(own, title));
    for (const std::string& base : BaseCandidates()) {
        const std::string folder = InstallationFolder(base, false);
        if (!folder.empty() && folder != own)
            paths.push_back(SocketPathIn(folder, title));
    }
    return paths;
}
}  // namespace

std::string MessageSocketFolder()
{
    return InstallationFolder(BaseFolder(), true);
}

// --- Sending -----------------------------------------------------------------------------------

bool SendWindowMessage(const std::string& windowTitle, const WindowMessage& message, int timeoutMs)
{
    if (message.name.empty() || message.name.size() > kMaxMessageName ||
        message.text.size() > kMaxMessageText)
        return false;
    QLocalSocket socket;
    bool connected = false;
    for (const std::string& path : SocketPaths(windowTitle)) {
        socket.connectToServer(SocketName(path));
        connected = socket.waitForConnected(timeoutMs);
        if (connected)
            break;
        socket.abort();
    }
    if (!connected)
        return false;
    socket.write(EncodeFrame(message));
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(timeoutMs))
            return false;
    }
    if (socket.bytesAvailable() < 1 && !socket.waitForReadyRead(timeoutMs))
        return false;
    char answer = 0;
    const bool delivered = socket.read(&answer, 1) == 1 && answer == 1;
    socket.disconnectFromServer();
    return delivered;
}

bool WindowExists(const std::string& windowTitle, int timeoutMs)
{
    for (const std::string& path : SocketPaths(windowTitle)) {
        if (ServerAnswers(path, timeoutMs))
            return true;
    }
    return false;
}

void SetPeerUserOverride(std::optional<uint32_t> uid)
{
    PeerOverride() = uid;
}

// --- Receiving ---------------------------------------------------------------------------------

struct WindowMessageServer::Impl {
    QPointer<QObject> target;
    std::string title;
    std::unique_ptr<QLocalServer> server;
    QTimer retry;

    // Listens under the title. A title another live server holds is that server's; a listen
    // that fails for any other reason is written to the error output (once for each reason).
    bool TryListen()
    {
        const std::string path = SocketPath(title);
        if (path.empty())
            return Failed("no private folder for its socket");
        NameLock lock(path);
        if (!lock.Locked())
            return Failed("its lock " + path + ".lock cannot be had");
        // A window of the title that listens in another folder of the user (started with
        // another environment) holds it as well.
        for (const std::string& other : SocketPaths(title)) {
            if (other != path && ServerAnswers(other, kLiveCheckMs))
                return false;
        }
        auto candidate = std::make_unique<QLocalServer>();
        candidate->setSocketOptions(QLocalServer::NoOptions);  // the folder itself is private
        candidate->setMaxPendingConnections(16);
        const QString name = SocketName(path);
        if (!candidate->listen(name)) {
            if (candidate->serverError() != QAbstractSocket::AddressInUseError)
                return Failed(path + ": " + candidate->errorString().toStdString());
            if (ServerAnswers(path, kLiveCheckMs))
                return false;                  // another live window holds the title
            QLocalServer::removeServer(name);  // left behind by a process that ended
            if (!candidate->listen(name))
                return Failed(path + ": " + candidate->errorString().toStdString());
        }
        server = std::move(candidate);
        QObject::connect(server.get(), &QLocalServer::newConnection, [this] { Accept(); });
        return true;
    }

    bool Failed(const std::string& why)
    {
        ReportOnce("the window \"" + title + "\" cannot receive messages: " + why);
        return false;
    }

    void Accept()
    {
        while (server && server->hasPendingConnections()) {
            QLocalSocket* socket = server->nextPendingConnection();
            if (!socket)
                return;
            const std::optional<uint32_t> peer = PeerUser(socket->socketDescriptor());
            if (!peer || *peer != static_cast<uint32_t>(geteuid())) {
                socket->abort();  // another user's process: nothing is read
                socket->deleteLater();
                continue;
            }
            socket->setReadBufferSize(static_cast<qint64>(kHeaderBytes + kMaxFrameBytes));
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { Read(socket); });
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            Read(socket);
        }
    }

    void Read(QLocalSocket* socket)
    {
        for (;;) {
            if (socket->bytesAvailable() < static_cast<qint64>(kHeaderBytes))
                return;
            const QByteArray header = socket->peek(kHeaderBytes);
            const uint64_t length = GetLE(header.constData() + 4, 4);
            if (!header.startsWith(QByteArray(kMagic, 4)) || length > kMaxFrameBytes) {
                socket->abort();
                return;
            }
            if (socket->bytesAvailable() < static_cast<qint64>(kHeaderBytes + length))
                return;
            socket->read(kHeaderBytes);
            const QByteArray body = socket->read(static_cast<qint64>(length));
            WindowMessage message;
            if (!DecodeBody(body, message)) {
                socket->abort();
                return;
            }
            const int id = RegisteredMessageId(message.name);
            const bool deliver = id != 0 && target;
            if (deliver) {
                message.text.resize(std::min(message.text.size(), kMaxMessageText));
                QCoreApplication::postEvent(target,
                                            new WindowMessageEvent(id, static_cast<intptr_t>(message.wParam),
                                                                   static_cast<intptr_t>(message.lParam),
                                                                   std::move(message.text), true));
            }
            const char answer = deliver ? 1 : 0;
            socket->write(&answer, 1);
        }
    }
};

WindowMessageServer::WindowMessageServer(QObject* target) : d_(std::make_unique<Impl>())
{
    d_->target = target;
    d_->retry.setInterval(kRetryMs);
    QObject::connect(&d_->retry, &QTimer::timeout, [this] {
        if (d_->TryListen())
            d_->retry.stop();
    });
}

WindowMessageServer::~WindowMessageServer()
{
    Close();
}

bool WindowMessageServer::Listen(const std::string& windowTitle)
{
    Close();
    d_->title = windowTitle;
    if (windowTitle.empty())
        return false;
    if (d_->TryListen())
        return true;
    d_->retry.start();
    return false;
}

void WindowMessageServer::Close()
{
    d_->retry.stop();
    d_->server.reset();  // closing removes the socket file
}

bool WindowMessageServer::IsListening() const
{
    return d_->server && d_->server->isListening();
}

const std::string& WindowMessageServer::Title() const
{
    return d_->title;
}

}  // namespace platform
