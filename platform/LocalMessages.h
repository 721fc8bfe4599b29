#pragma once
// Window messages by registered name, within the process and between processes of one user.
//
// Within the process a registered message is a Qt event type of its own, obtained once per name
// (RegisterMessageName); a WindowMessageEvent of that type carries the two message parameters
// and is posted or sent to the receiving object like any event.
//
// Between processes a window is reached by its title: a window that wants to be reachable runs
// a WindowMessageServer named after its title, and another process hands it a message with
// SendWindowMessage. The servers' sockets lie in a folder of the user's own that nobody else
// can enter or make first (~/.config/Velmorin/sockets-<computer>/ in the user's home folder,
// else $XDG_RUNTIME_DIR/Velmorin/ when that runtime folder is the user's and private), so every
// start of the user finds the same one whatever its environment; a sender, and a server before
// it takes a title, looks in each of the user's folders, so a window that listens in another one
// (started with another home or runtime folder) is found as well. A socket whose path is too long
// for a socket address is reached through a descriptor of that folder. A server takes messages
// only from processes of the same user.
// An installation named by $VELMORIN_ROOT has a folder of its own below that one, so that the
// windows of two installations never see each other.
// A message travels as its registered name, both parameters and a text (the text stands where
// a global atom's name stood on Windows). The receiver
// - delivers a message only under a name the receiving process has registered itself;
// - cuts the text to kMaxMessageText bytes and refuses a frame larger than kMaxFrameBytes;
// - marks the event as coming from another process: its parameters are plain numbers there,
//   never addresses.
//
// Frame on the wire (little-endian): "VMSG", body length (u32), then the body: name length
// (u8), name, wParam (i64), lParam (i64), text length (u32), text. The receiver answers every
// frame with one byte: 1 delivered, 0 not delivered (a name it does not know).
#include <QEvent>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QObject;

namespace platform {

// Longest text a message carries (a whole command line fits); a receiver cuts a longer one, a
// sender refuses it.
constexpr std::size_t kMaxMessageText = 60 * 1024;
// Longest registered name.
constexpr std::size_t kMaxMessageName = 255;
// Largest frame body a receiver reads; a larger one ends the connection.
constexpr std::size_t kMaxFrameBytes = 64 * 1024;

// The message id of a name: the same id for the same name for the life of the process; 0 for
// an empty name or one longer than kMaxMessageName. Thread-safe.
int RegisterMessageName(const std::string& name);
// The id of a name registered before; 0 when the name was never registered (nothing is
// registered here).
int RegisteredMessageId(const std::string& name);
// The name of a registered id; "" for any other id.
std::string RegisteredMessageName(int id);

// A registered message as an event: its type is the message id.
class WindowMessageEvent : public QEvent {
public:
    WindowMessageEvent(int message, intptr_t wParam, intptr_t lParam, std::string text = std::string(),
                       bool fromOtherProcess = false);
    ~WindowMessageEvent() override;

    int Message() const { return static_cast<int>(type()); }

    intptr_t wParam;
    intptr_t lParam;
    // The text handed over with the message (in place of an atom); code page 1252 bytes.
    std::string text;
    // Set when the message came from another process.
    bool fromOtherProcess;
};

// A message for another process.
struct WindowMessage {
    std::string name;  // registered name
    int64_t wParam = 0;
    int64_t lParam = 0;
    std::string text;
};

// Hands `message` to the window of that title in another process of this user and waits (at
// most `timeoutMs` for each step) until the window took it. True when it was delivered; false
// when no such window runs, it refused the message, it did not answer in time, or the text is
// longer than kMaxMessageText (a cut text would say something else). (A window of
// the own process is reached with a WindowMessageEvent instead: its answer would need the very
// event loop that waits here.)
bool SendWindowMessage(const std::string& windowTitle, const WindowMessage& message, int timeoutMs = 5000);
// True when a window of that title is reachable (a server of this user answers to its name).
bool WindowExists(const std::string& windowTitle, int timeoutMs = 1000);

// The folder of the message sockets, with a trailing '/'; created when missing. "" when it is
// not private to the user (then nothing is sent or received, and the error output says why). With
// $VELMORIN_ROOT set it is a subfolder named after that root (its absolute, normalised path).
std::string MessageSocketFolder();

// Receives the messages for one window title and posts each, as a WindowMessageEvent, to the
// target object. GUI thread only.
//
// Only one server of the user can hold a title. While another live server holds it, this one
// tries again once a second until it gets the title or is told another one; a socket left
// behind by a process that ended is taken over. A listen that fails for another reason (no
// private folder, a socket name too long) is written to the error output and tried again the
// same way; it never means that another window holds the title (ask WindowExists for that).
class WindowMessageServer {
public:
    explicit WindowMessageServer(QObject* target);
    ~WindowMessageServer();
    WindowMessageServer(const WindowMessageServer&) = delete;
    WindowMessageServer& operator=(const WindowMessageServer&) = delete;

    // Stops listening under the former title and listens under `windowTitle` (an empty title:
    // not at all). True when listening now.
    bool Listen(const std::string& windowTitle);
    // Stops listening (the socket is removed) and stops trying.
    void Close();
    bool IsListening() const;
    const std::string& Title() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// Test seam: while set, every server takes each peer for a process of this user id, whoever
// it really is (a test emulates another user this way); nullopt ends it.
void SetPeerUserOverride(std::optional<uint32_t> uid);

}  // namespace platform
