#include "MeetingCore/WorkerLock.hpp"

#include "MeetingCore/FileSystem.hpp"
#include "MeetingCore/MeetingError.hpp"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace varnelo {
namespace {

MeetingError heldElsewhere(WorkerLock::Purpose purpose) {
    switch (purpose) {
        case WorkerLock::Purpose::inference:
            return MeetingError::storage("Eine lokale KI-Verarbeitung läuft bereits für diese Bibliothek.");
        case WorkerLock::Purpose::application:
            break;
    }
    return MeetingError::storage(
        "Die Meeting-Bibliothek ist bereits in einer anderen App-Ausgabe geöffnet. Bitte diese zuerst beenden.");
}

FileDescriptor openLockFile(const std::filesystem::path& file, WorkerLock::Purpose purpose) {
    try {
        // Neither truncated nor refused when it exists: its content is never used.
        return FileSystem::real().open(file, O_RDWR | O_CREAT, 0600);
    } catch (const std::system_error& failure) {
        // The app takes its lock first thing in the data folder it just made or found: there
        // a lock file that cannot be made means the folder cannot be written, and the user
        // reads that with the system's reason rather than a word about the AI lock.
        if (purpose == WorkerLock::Purpose::application) {
            throw std::system_error(failure.code(), "Der Datenordner ist nicht beschreibbar");
        }
        throw MeetingError::storage("KI-Sperrdatei nicht verfügbar.");
    }
}

bool lockWithoutWaiting(const FileDescriptor& descriptor) {
    int result = 0;
    do {
        result = ::flock(descriptor.get(), LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

}  // namespace

WorkerLock::WorkerLock(const std::filesystem::path& root, Purpose purpose)
    : descriptor_(openLockFile(lockFile(root, purpose), purpose)) {
    // On refusal the descriptor closes with this half-built object; no lock remains.
    if (!lockWithoutWaiting(descriptor_)) throw heldElsewhere(purpose);
}

WorkerLock::~WorkerLock() {
    if (descriptor_) ::flock(descriptor_.get(), LOCK_UN);
}

std::filesystem::path WorkerLock::lockFile(const std::filesystem::path& root, Purpose purpose) {
    return root / (std::string(storedName(purpose)) + ".lock");
}

}  // namespace varnelo
