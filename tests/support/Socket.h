#pragma once
// A socket entry in a folder that nobody serves, as another account may leave one where the
// program looks for files.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace testenv {
// Makes the socket entry `path`; false when it cannot. A path longer than a socket address holds
// (108 bytes: a long temporary folder's) is reached through its folder's descriptor.
inline bool MakeSocket(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string bound = path;
    int folder = -1;
    if (bound.size() >= sizeof address.sun_path) {
        const std::size_t slash = path.rfind('/');
        if (slash == std::string::npos)
            return false;
        folder = ::open(slash == 0 ? "/" : path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            return false;
        bound = "/proc/self/fd/" + std::to_string(folder) + path.substr(slash);
    }
    bool ok = bound.size() < sizeof address.sun_path;
    if (ok) {
        std::memcpy(address.sun_path, bound.c_str(), bound.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ok = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0)
            ::close(fd);  // the entry stays, nobody listens
    }
    if (folder >= 0)
        ::close(folder);
    return ok;
}
}  // namespace testenv
