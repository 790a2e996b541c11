/*
 * Holds an exclusive lock on a file in the data folder for as long as a DataFolderLock lives.
 * acquire opens the file, checks its kind and locks it, in that order; a failure after opening
 * closes the descriptor and returns null.
 */
#include "engine/store/data_folder_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

std::unique_ptr<DataFolderLock> DataFolderLock::acquire(const std::filesystem::path& dataDir, std::string& error) {
    std::error_code ec;
    // `ec` is not read: if the folder could not be made, the open below fails and reports it.
    std::filesystem::create_directories(dataDir, ec);
    const std::filesystem::path file = dataDir / kFileName;
    // O_NOFOLLOW refuses a symbolic link under this name; O_CLOEXEC keeps programs started later
    // from inheriting the descriptor and holding the lock.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd < 0) {
        error = "cannot use data folder " + dataDir.string() + ": cannot make its lock file " + file.string() + ": " +
                std::strerror(errno);
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error = "cannot use data folder " + dataDir.string() + ": its lock file " + file.string() +
                " is not a regular file";
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, as close may change errno.
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            error = "another game is using the data folder " + dataDir.string() +
                    " (it holds " + std::string(kFileName) +
                    "); close it first, or give this one a folder of its own with --data-dir";
        else
            error = "cannot use data folder " + dataDir.string() + ": cannot lock " + file.string() + ": " +
                    std::strerror(err);
        return nullptr;
    }
    return std::unique_ptr<DataFolderLock>(new DataFolderLock(fd));
}

// Closing releases the lock; the file stays for the next start.
DataFolderLock::~DataFolderLock() { ::close(m_fd); }

}  // namespace engine
