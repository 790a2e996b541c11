#pragma once
// One game at a time on a data folder. Two games on one folder each keep their
// own copy of the settings in memory and write it back, so one's coins
// overwrite the other's; two first starts race to make the store. The lock
// is advisory (flock on `vantoro.lock` in the folder): the kernel drops it
// when the process ends however it ends, so a killed game never leaves the
// folder locked.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class DataFolderLock {
public:
    static constexpr std::string_view kFileName = "vantoro.lock";

    /// Takes the folder's lock, making the folder and the lock file as needed.
    /// nullptr with `error` set when another process holds it ("another game
    /// is using the data folder /x: …") or the lock file cannot be made.
    static std::unique_ptr<DataFolderLock> acquire(const std::filesystem::path& dataDir, std::string& error);

    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

private:
    explicit DataFolderLock(int fd) : m_fd(fd) {}
    int m_fd;
};

}  // namespace engine
