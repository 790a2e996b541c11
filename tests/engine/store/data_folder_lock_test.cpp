// One game at a time on a data folder: the lock is held for the run, refused
// to a second holder with a clear reason, and gone with its holder.

#include "engine/store/data_folder_lock.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using engine::DataFolderLock;

// The name carries the process id, so runs side by side do not meet. The folder is cleared but not
// made, which leaves making it to acquire.
struct Folder {
    fs::path path = fs::temp_directory_path() / ("vantoro-lock-" + std::to_string(::getpid()));
    Folder() { fs::remove_all(path); }
    ~Folder() { fs::remove_all(path); }
};

TEST(DataFolderLock, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
    Folder folder;
    const fs::path data = folder.path / "new" / "data";
    std::string error;
    auto first = DataFolderLock::acquire(data, error);
    ASSERT_NE(first, nullptr) << error;
    EXPECT_TRUE(fs::is_directory(data)) << "the folder is made as needed";

    // The first lock belongs to this same process, so a lock that only keeps other processes out
    // would not pass.
    auto second = DataFolderLock::acquire(data, error);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(error, "another game is using the data folder " + data.string() +
                         " (it holds vantoro.lock); close it first, or give this one a folder of its own with --data-dir");

    // Destroying the holder is the release; there is no separate unlock call here.
    first.reset();
    second = DataFolderLock::acquire(data, error);
    EXPECT_NE(second, nullptr) << error;
}

TEST(DataFolderLock, AKilledHolderLeavesTheFolderFree) {
    Folder folder;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        std::string error;
        auto lock = DataFolderLock::acquire(folder.path, error);
        char byte = lock ? 'y' : 'n';
        (void)!::write(ready[1], &byte, 1);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    // Blocks until the child has tried for the lock, so the parent's own try cannot come first. An
    // 'n' means the child did not get it.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');
    std::string error;
    EXPECT_EQ(DataFolderLock::acquire(folder.path, error), nullptr) << "held by the other process";
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // waitpid has returned, so the child is gone and its open files are closed. Trying straight
    // after the kill could still find the lock held.
    EXPECT_NE(DataFolderLock::acquire(folder.path, error), nullptr) << error;
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST(DataFolderLock, ALockFileThatIsNoRegularFileIsAClearError) {
    Folder folder;
    // A folder sits where the lock file belongs, so acquire fails for a reason other than a second
    // holder and has to say so.
    fs::create_directories(folder.path / "vantoro.lock");
    std::string error;
    EXPECT_EQ(DataFolderLock::acquire(folder.path, error), nullptr);
    EXPECT_NE(error.find("cannot use data folder " + folder.path.string()), std::string::npos) << error;
}

}  // namespace
