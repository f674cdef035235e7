/*
 * Wraps the real sync with a counted delay, an optional hold that blocks syncs until release, and
 * a one-shot failure. held_ is guarded by mutex_; the count and the failure are atomics.
 */
#include "support/SlowSyncFileSystem.hpp"

#include <system_error>
#include <thread>

namespace varnelo::test {

void SlowSyncFileSystem::hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
}

void SlowSyncFileSystem::release() {
    {
        std::lock_guard lock(mutex_);
        held_ = false;
    }
    released_.notify_all();
}

void SlowSyncFileSystem::sync(const FileDescriptor& file) {
    ++syncs_;
    std::this_thread::sleep_for(delay_);
    {
        std::unique_lock lock(mutex_);
        released_.wait(lock, [this] { return !held_; });
    }
    // exchange(0) makes the failure one-shot, and a failing sync skips the real one.
    if (const int error = failNext_.exchange(0); error != 0) {
        throw std::system_error(error, std::generic_category(), "Synchronisieren fehlgeschlagen");
    }
    FileSystem::sync(file);
}

}  // namespace varnelo::test
