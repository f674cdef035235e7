#pragma once

#include "MeetingCore/FileDescriptor.hpp"
#include "MeetingCore/JsonCoding.hpp"

#include <array>
#include <filesystem>
#include <string_view>
#include <utility>

namespace varnelo {

// Exclusive use of a data folder by one process: the app holds the "application" lock for its
// lifetime, a process that runs models or changes processed audio holds the "inference" lock.
// The lock is a flock(2) on "<purpose>.lock" in the data folder, held by the open descriptor,
// so the kernel releases it when the holder ends, also after a crash; a lock file left on disk
// blocks nobody. The descriptor is close-on-exec: a worker started by the app never inherits
// the app's lock and cannot keep it alive after the app has gone.
class WorkerLock {
public:
    enum class Purpose { inference, application };

    // Takes the lock without waiting. When the lock file cannot be opened or created (the folder
    // is not created here) it throws MeetingError storage "KI-Sperrdatei nicht verfügbar." for
    // the workers' purpose, and for the app's a std::system_error "Der Datenordner ist nicht
    // beschreibbar" with the system's error; when another holder, in this or another process,
    // has the lock, MeetingError storage with the purpose's message.
    WorkerLock(const std::filesystem::path& root, Purpose purpose);
    // Releases the lock.
    ~WorkerLock();

    WorkerLock(const WorkerLock&) = delete;
    WorkerLock& operator=(const WorkerLock&) = delete;
    WorkerLock(WorkerLock&&) noexcept = default;
    WorkerLock& operator=(WorkerLock&&) noexcept = delete;

    // root/<stored name>.lock
    static std::filesystem::path lockFile(const std::filesystem::path& root, Purpose purpose);

private:
    FileDescriptor descriptor_;
};

template <>
struct StoredNames<WorkerLock::Purpose> {
    static constexpr std::array entries{std::pair{WorkerLock::Purpose::inference, std::string_view("inference")},
                                        std::pair{WorkerLock::Purpose::application, std::string_view("application")}};
};

}  // namespace varnelo
