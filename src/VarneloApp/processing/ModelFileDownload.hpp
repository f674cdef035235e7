#pragma once

#include "MeetingCore/FileSystem.hpp"
#include "VarneloApp/processing/InstallableModel.hpp"
#include "VarneloApp/processing/ModelHubSettings.hpp"
#include "VarneloApp/support/CancellationToken.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>

namespace varnelo {

// Transfers one model file from the model hub into its partial file, resuming at the
// partial file's length with an HTTP range request. It accepts only answers that provably
// continue the file: the whole file (200, written again from its first byte) or exactly the
// missing tail (206 whose Content-Range names the resume offset and the catalog size); an
// announced length must fit the catalog size, no byte beyond the catalog size is written, and
// a redirect must stay on https. Certificates are always checked. The digest is not checked
// here (the installation does that); whatever happens, every byte written stays in the file,
// synced, so the next transfer resumes from its length.
class ModelFileDownload {
public:
    // Receives the number of bytes in the file: once when the answer is accepted, then at most
    // every 0.15 seconds while data arrives, and when the last byte has arrived.
    using ByteHandler = std::function<void(std::int64_t)>;

    ModelFileDownload(InstallableModel model, std::filesystem::path partialFile, ModelHubSettings hub, ByteHandler progress,
                      FileSystem& files = FileSystem::real());

    // Runs the transfer on the calling thread; one object serves one call. Returns when the
    // file holds exactly the catalog size. Fails with ModelInstallError for a refused answer
    // ("Der Download wurde auf eine unsichere Verbindung umgeleitet.", "Ungültige
    // Downloadantwort.", "Der Download konnte nicht sicher fortgesetzt werden. Bitte erneut
    // versuchen.", "Download nicht verfügbar (HTTP <code>). Bitte später erneut versuchen.",
    // "Die Downloadgröße stimmt nicht mit dem Modellkatalog überein.", "Der Download kann nicht
    // gespeichert werden.", "Der Download enthält unerwartete Daten.", "Der Download ist
    // unvollständig. Bitte fortsetzen."), NetworkError when the connection fails, stalls or
    // is refused, the file's std::system_error, or CancellationError when `cancellation` asks
    // to stop (at once, also in the middle of a stalled transfer; no connection is opened when
    // it is cancelled already).
    void run(const CancellationToken& cancellation);

private:
    InstallableModel model_;
    std::filesystem::path file_;
    ModelHubSettings hub_;
    ByteHandler progress_;
    FileSystem& files_;
};

}  // namespace varnelo
