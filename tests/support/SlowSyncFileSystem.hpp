#pragma once

#include "MeetingCore/FileSystem.hpp"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace varnelo::test {

// The real file system on a slow disk: every sync first waits `delay`, as on a laptop disk
// under load, a USB drive or a network home folder. A test can also hold every sync until it
// lets them go (a disk that hangs for as long as the test needs), and make the next sync fail.
// Safe to use from several threads.
class SlowSyncFileSystem : public FileSystem {
public:
    explicit SlowSyncFileSystem(std::chrono::milliseconds delay = std::chrono::milliseconds(0)) : delay_(delay) {}

    // Syncs wait (after their delay) until `release`.
    void hold();
    void release();
    // The next sync fails with `error` (EIO: an input/output error).
    void failNextSync(int error = EIO) { failNext_ = error; }
    // Syncs started so far, the failed one included.
    int syncCount() const { return syncs_; }

    void sync(const FileDescriptor& file) override;

private:
    std::chrono::milliseconds delay_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = false;
    std::atomic<int> failNext_ = 0;
    std::atomic<int> syncs_ = 0;
};

}  // namespace varnelo::test
