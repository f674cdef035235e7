/*
 * Installs each catalog model while holding the folder's lock. A final file that passes the size
 * and SHA-256 check is kept, and a full-length partial file that passes is renamed into place.
 * Otherwise the partial file is downloaded onward and checked before the rename. Progress events
 * go to the caller's handler on the calling thread. The free-space query and the file system come
 * in through the constructor.
 */
#include "VarneloApp/processing/ModelInstallation.hpp"

#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/ModelCatalog.hpp"
#include "MeetingCore/Sha256.hpp"
#include "VarneloApp/processing/ByteCountText.hpp"
#include "VarneloApp/processing/ModelFileDownload.hpp"
#include "VarneloApp/processing/ModelInstallError.hpp"
#include "VarneloApp/processing/ModelInstallationLock.hpp"
#include "VarneloApp/support/CancellationError.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <system_error>

namespace varnelo {
namespace {

// Turns a cancellation request into CancellationError, so every checkpoint unwinds the same way.
void checkCancellation(const CancellationToken& cancellation) {
    if (cancellation.isCancelled()) throw CancellationError();
}

}  // namespace

ModelInstallation::ModelInstallation(std::filesystem::path directory, std::vector<InstallableModel> models,
                                     ModelHubSettings hub, FileSystem& files, FreeSpaceQuery freeSpace)
    : directory_(std::move(directory)), models_(std::move(models)), hub_(std::move(hub)), files_(files),
      freeSpace_(std::move(freeSpace)) {}

void ModelInstallation::install(const ModelInstallProgressHandler& progress, const CancellationToken& cancellation) const {
    // The folder must exist before the lock file can be created in it. The lock is then held until
    // every model is done or one model fails.
    DurableFiles::makePrivateFolders(directory_, files_);
    const ModelInstallationLock lock(directory_, files_);
    for (const InstallableModel& model : models_) installModel(model, progress, cancellation);
}

void ModelInstallation::installModel(const InstallableModel& model, const ModelInstallProgressHandler& progress,
                                     const CancellationToken& cancellation) const {
    checkCancellation(cancellation);
    const std::filesystem::path final = directory_ / model.filename;
    const std::filesystem::path partial = directory_ / (model.filename + partialSuffix);
    // Every event carries the model's id, and its bytes, checking and verified fields follow the
    // table in ModelInstallProgress.
    const auto report = [&](std::int64_t bytes, bool checking, bool verified) {
        progress(ModelInstallProgress{model.id, bytes, checking, verified});
    };
    const auto commitVerified = [&] {
        commit(partial, final, cancellation, files_);
        report(model.size, false, true);
    };
    report(0, true, false);
    // A valid final file ends the work on this model here, without touching any partial file
    // beside it.
    if (valid(final, model, cancellation, files_)) return report(model.size, false, true);
    // A partial file at or above the catalog size is either complete or wrong. A valid one is
    // committed; a longer or damaged one is deleted, so size() then reads 0.
    if (size(partial) >= model.size) {
        if (valid(partial, model, cancellation, files_)) return commitVerified();
        removePartial(partial);
    }
    // Only the missing bytes plus the margin must be free. For example, a 1,000,000,000-byte model
    // with 400,000,000 bytes already in its partial file needs 600,000,000 + 100,000,000 =
    // 700,000,000 bytes.
    checkFreeSpace(model, model.size - size(partial));
    ModelFileDownload(model, partial, hub_, [&](std::int64_t bytes) { report(bytes, false, false); }, files_).run(cancellation);
    // A cancellation that arrives after the transfer returned stops the work here, before the long
    // hash of the whole file.
    checkCancellation(cancellation);
    report(model.size, true, false);
    if (valid(partial, model, cancellation, files_)) return commitVerified();
    // A full-length file that fails the digest cannot be resumed, so it is deleted and the next
    // run downloads it anew.
    removePartial(partial);
    throw ModelInstallError("Die Prüfung für " + model.title() + " ist fehlgeschlagen. Bitte erneut herunterladen.");
}

void ModelInstallation::checkFreeSpace(const InstallableModel& model, std::int64_t remaining) const {
    const std::optional<std::int64_t> available = freeSpace_(directory_);
    const std::int64_t needed = remaining + freeSpaceMargin;
    // A query that gives no value skips the check, and the download proceeds.
    if (available && *available < needed) {
        throw ModelInstallError("Zu wenig freier Speicher für " + model.title() + ". Bitte mindestens " +
                                byteCountText(needed) + " freigeben.");
    }
}

void ModelInstallation::removePartial(const std::filesystem::path& partial) const {
    files_.removeFile(partial);
}

bool ModelInstallation::valid(const std::filesystem::path& file, const InstallableModel& model,
                              const CancellationToken& cancellation, FileSystem& files) {
    // Checking the length first avoids reading gigabytes of a file that cannot match.
    if (size(file) != model.size) return false;
    const FileDescriptor descriptor = files.open(file, O_RDONLY, 0);
    Sha256 digest;
    Bytes buffer(ModelCatalog::verifyReadBytes);
    for (;;) {
        const std::size_t got = files.read(descriptor, buffer);
        if (got == 0) break;
        // Cancellation is tested between pieces, so a stop waits for at most one read of
        // verifyReadBytes.
        checkCancellation(cancellation);
        digest.update(ByteView(buffer).first(got));
    }
    return digest.finishHex() == model.sha256;
}

std::int64_t ModelInstallation::size(const std::filesystem::path& file) {
    struct stat attributes {};
    // lstat keeps a symbolic link from lending its target's length. Any failure, including a
    // missing file, reads as 0, which valid() treats as a size mismatch.
    return ::lstat(file.c_str(), &attributes) == 0 ? static_cast<std::int64_t>(attributes.st_size) : 0;
}

void ModelInstallation::commit(const std::filesystem::path& partial, const std::filesystem::path& final,
                               const CancellationToken& cancellation, FileSystem& files) {
    checkCancellation(cancellation);
    try {
        // The rename replaces any final file in one step, so the final name never shows a
        // half-written model. Syncing the folder makes the new name survive a crash.
        files.rename(partial, final);
        DurableFiles::syncFolder(final.parent_path(), files);
    } catch (const std::system_error& error) {
        // A failure of the rename or the sync becomes the user's sentence, with the system's text
        // appended.
        throw ModelInstallError("Das geprüfte Modell konnte nicht gespeichert werden: " + error.code().message());
    }
}

std::optional<std::int64_t> ModelInstallation::volumeFreeSpace(const std::filesystem::path& folder) {
    struct statvfs volume {};
    if (::statvfs(folder.c_str(), &volume) != 0) {
        throw std::system_error(errno, std::generic_category(), "Freier Speicher nicht lesbar: " + folder.string());
    }
    // f_bavail counts the blocks free to unprivileged users and f_frsize gives their size. For
    // example, 1,000 blocks of 4,096 bytes give 4,096,000 bytes.
    return static_cast<std::int64_t>(volume.f_bavail) * static_cast<std::int64_t>(volume.f_frsize);
}

}  // namespace varnelo
