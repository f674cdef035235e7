#pragma once

#include "MeetingCore/FileSystem.hpp"
#include "VarneloApp/processing/InstallableModel.hpp"
#include "VarneloApp/processing/ModelHubSettings.hpp"
#include "VarneloApp/processing/ModelInstallProgress.hpp"
#include "VarneloApp/support/CancellationToken.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace varnelo {

// Brings the catalog's model files into the models folder so the workers find them. A file
// under its final name is always complete and verified (size and SHA-256); anything unfinished
// lives under the same name plus ".partial". Files already in place are kept, interrupted
// downloads resume from their partial files, and free space is checked before each download.
// All state is in the files; the object keeps none between runs.
class ModelInstallation {
public:
    // The bytes available on the volume holding a folder; no value when the volume does not
    // say. Fails with std::system_error.
    using FreeSpaceQuery = std::function<std::optional<std::int64_t>(const std::filesystem::path&)>;

    // Kept free beyond the bytes still to download.
    static constexpr std::int64_t freeSpaceMargin = 100'000'000;
    static constexpr const char* partialSuffix = ".partial";

    ModelInstallation(std::filesystem::path directory, std::vector<InstallableModel> models, ModelHubSettings hub,
                      FileSystem& files = FileSystem::real(), FreeSpaceQuery freeSpace = volumeFreeSpace);

    // Runs on the calling thread (never the main thread: it hashes gigabytes) until every model
    // is in place under its final name, verified, in the order of `models`. Holds the folder's
    // installation lock throughout. Fails with ModelInstallError (the lock's sentences, "Zu
    // wenig freier Speicher für <title>. Bitte mindestens <amount> freigeben.", "Die Prüfung
    // für <title> ist fehlgeschlagen. Bitte erneut herunterladen.", the commit's and the
    // download's sentences), NetworkError, std::system_error of a file step, or
    // CancellationError: checked at the start of each model, before each 4 MiB piece is hashed,
    // after a download and before each rename, and at once during a download. A failed or
    // cancelled run keeps the models committed so far and the partial file as far as it was
    // written (except after a failed check, which deletes it).
    void install(const ModelInstallProgressHandler& progress, const CancellationToken& cancellation) const;

    // Whether the file has exactly the model's size (else false without reading it) and its
    // SHA-256, read in 4 MiB pieces, is the model's. Fails with the file's std::system_error
    // or CancellationError.
    static bool valid(const std::filesystem::path& file, const InstallableModel& model, const CancellationToken& cancellation,
                      FileSystem& files = FileSystem::real());
    // The length of the item at the path (not following a symbolic link); 0 when it is missing
    // or cannot be looked at.
    static std::int64_t size(const std::filesystem::path& file);
    // Renames the verified partial file to its final name, replacing a final file that failed
    // its check, and syncs the folder. Fails with CancellationError, or ModelInstallError "Das
    // geprüfte Modell konnte nicht gespeichert werden: <system text>".
    static void commit(const std::filesystem::path& partial, const std::filesystem::path& final,
                       const CancellationToken& cancellation, FileSystem& files = FileSystem::real());
    // statvfs(3): the bytes available to an unprivileged user.
    static std::optional<std::int64_t> volumeFreeSpace(const std::filesystem::path& folder);

    const std::filesystem::path& directory() const { return directory_; }
    const std::vector<InstallableModel>& models() const { return models_; }

private:
    void installModel(const InstallableModel& model, const ModelInstallProgressHandler& progress,
                      const CancellationToken& cancellation) const;
    void checkFreeSpace(const InstallableModel& model, std::int64_t remaining) const;
    void removePartial(const std::filesystem::path& partial) const;

    std::filesystem::path directory_;
    std::vector<InstallableModel> models_;
    ModelHubSettings hub_;
    FileSystem& files_;
    FreeSpaceQuery freeSpace_;
};

}  // namespace varnelo
