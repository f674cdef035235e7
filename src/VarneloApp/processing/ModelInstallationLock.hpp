#pragma once

#include "MeetingCore/FileDescriptor.hpp"
#include "MeetingCore/FileSystem.hpp"

#include <filesystem>

namespace varnelo {

// One installation at a time on a models folder, also across running copies of the app: a
// flock(2) on "model-installation.lock" (0600, empty, never deleted) in the folder, held by
// the open descriptor, so the kernel releases it when the holder ends, also after a crash. The
// lock belongs to the open file, so a second installation in the same process is refused too.
class ModelInstallationLock {
public:
    static constexpr const char* fileName = "model-installation.lock";

    // Takes the lock without waiting. ModelInstallError "Der Modellordner ist nicht
    // beschreibbar." when the lock file cannot be opened or created, "In einer anderen
    // App-Ausgabe läuft bereits eine Modellinstallation." when another holder has it.
    explicit ModelInstallationLock(const std::filesystem::path& directory, FileSystem& files = FileSystem::real());
    // Releases the lock; the file stays.
    ~ModelInstallationLock();

    ModelInstallationLock(const ModelInstallationLock&) = delete;
    ModelInstallationLock& operator=(const ModelInstallationLock&) = delete;

private:
    FileDescriptor descriptor_;
};

}  // namespace varnelo
