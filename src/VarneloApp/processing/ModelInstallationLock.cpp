/*
 * Takes an exclusive, non-blocking flock on a lock file in the models folder, holds it for the
 * lifetime of the object and releases it in the destructor.
 */
#include "VarneloApp/processing/ModelInstallationLock.hpp"

#include "VarneloApp/processing/ModelInstallError.hpp"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <system_error>

namespace varnelo {
namespace {

// Any failure to open or create the lock file, whatever its cause, reaches the user as an
// unwritable models folder.
FileDescriptor openLockFile(const std::filesystem::path& file, FileSystem& files) {
    try {
        return files.open(file, O_RDWR | O_CREAT, 0600);
    } catch (const std::system_error&) {
        throw ModelInstallError("Der Modellordner ist nicht beschreibbar.");
    }
}

}  // namespace

ModelInstallationLock::ModelInstallationLock(const std::filesystem::path& directory, FileSystem& files)
    : descriptor_(openLockFile(directory / fileName, files)) {
    int result = 0;
    // A flock interrupted by a signal is tried again. Any other failure, including EWOULDBLOCK
    // when another holder has the lock, refuses the lock.
    do {
        result = ::flock(descriptor_.get(), LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    // On refusal the descriptor closes with this half-built object; no lock remains.
    if (result != 0) throw ModelInstallError("In einer anderen App-Ausgabe läuft bereits eine Modellinstallation.");
}

ModelInstallationLock::~ModelInstallationLock() {
    ::flock(descriptor_.get(), LOCK_UN);
}

}  // namespace varnelo
