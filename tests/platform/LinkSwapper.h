#pragma once
// Another user of a shared folder, as a test plays him: a thread that swaps every new temporary
// file of the program (".~velmorin-XXXXXX", or the names `watched` takes) in the watched folders
// for a link to a victim file, the moment it appears. Stops and joins when the object goes.
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/AtomicFile.h"

namespace testenv {

class LinkSwapper {
public:
    LinkSwapper(const std::vector<std::string>& folders, const std::string& victim,
                std::function<bool(const std::string&)> watched = platform::IsTempName)
        : victim_(victim), watched_(std::move(watched))
    {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        for (const std::string& folder : folders) {
            const int watch = inotify_add_watch(fd_, folder.c_str(), IN_CREATE);
            if (watch >= 0)
                folders_.push_back({watch, folder.back() == '/' ? folder : folder + "/"});
        }
        thread_ = std::thread([this] { Run(); });
    }
    ~LinkSwapper()
    {
        stop_ = true;
        thread_.join();
        close(fd_);
    }
    LinkSwapper(const LinkSwapper&) = delete;
    LinkSwapper& operator=(const LinkSwapper&) = delete;

    bool Watching() const { return fd_ >= 0 && !folders_.empty(); }
    // How many temporaries were swapped so far.
    int Swapped() const { return swapped_; }

private:
    struct Watched {
        int watch;
        std::string folder;
    };

    void Run()
    {
        alignas(inotify_event) char buffer[16384];
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0)
                continue;
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->len == 0 || !watched_(event->name))
                    continue;
                for (const Watched& w : folders_) {
                    if (w.watch != event->wd)
                        continue;
                    const std::string path = w.folder + event->name;
                    struct stat info {};
                    if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
                        unlink(path.c_str()) == 0 && symlink(victim_.c_str(), path.c_str()) == 0)
                        ++swapped_;
                }
            }
        }
    }

    std::string victim_;
    std::function<bool(const std::string&)> watched_;
    int fd_ = -1;
    std::vector<Watched> folders_;
    std::atomic<bool> stop_{false};
    std::atomic<int> swapped_{0};
    std::thread thread_;
};

}  // namespace testenv
