#include "engine/device/files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine::files {

namespace {

std::string quotedPath(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

// Opened with O_NONBLOCK so that a FIFO cannot stall the open itself, checked
// for a regular file on the descriptor (no race with a swap after a stat),
// then made blocking again: a regular file never blocks anyway.
int openChecked(const std::filesystem::path& path, int flags, std::string& reason) {
    int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        // Opening a FIFO to write with no reader fails with ENXIO: it is no regular file either.
        reason = errno == ENXIO ? quotedPath(path) + " is not a regular file"
                                : "cannot open " + quotedPath(path) + ": " + std::strerror(errno);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        reason = quotedPath(path) + " is not a regular file";
        return -1;
    }
    int status = ::fcntl(fd, F_GETFL);
    if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

}  // namespace

bool readRegular(const std::filesystem::path& path, std::size_t maxBytes, std::string& out, std::string& reason) {
    int fd = openChecked(path, O_RDONLY, reason);
    if (fd < 0) return false;
    std::string text;
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            reason = "cannot read " + quotedPath(path) + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        if (text.size() + static_cast<std::size_t>(n) > maxBytes) {
            reason = quotedPath(path) + " is larger than " + std::to_string(maxBytes) + " bytes";
            ::close(fd);
            return false;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    out = std::move(text);
    return true;
}

int openForAppend(const std::filesystem::path& path, std::string& reason) {
    return openChecked(path, O_WRONLY | O_APPEND | O_CREAT, reason);
}

bool append(const std::filesystem::path& path, std::string_view text, std::string& reason) {
    int fd = openForAppend(path, reason);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            reason = "cannot write to " + quotedPath(path) + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) {
        reason = "cannot write to " + quotedPath(path) + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace engine::files
