#pragma once

#include "MeetingCore/AudioChunk.hpp"
#include "MeetingCore/FileSystem.hpp"
#include "MeetingCore/MeetingSession.hpp"
#include "MeetingCore/RecoveryReport.hpp"
#include "MeetingCore/Uuid.hpp"

#include <cstdint>
#include <filesystem>
#include <span>

namespace varnelo {

// The chunk files and session manifests under the data folder's "Meetings" folder:
//
//     <root>/<SESSION-UUID>/session.json
//     <root>/<SESSION-UUID>/<CHUNK-UUID>.chunk/{audio.wav,metadata.json}
//     <root>/<SESSION-UUID>/.<CHUNK-UUID>.<RANDOM-UUID>.partial/   (a commit under way or cut off)
//
// A ".chunk" folder appears by one rename of a fully synced partial folder and is never changed
// or deleted afterwards, so readers in other processes (the speech worker) may read every
// ".chunk" folder at any time. Folder names are always the upper-case UUID text. The store keeps
// no state besides its root: any number of objects may work on one root, from any thread.
//
// Errors: MeetingError with the German message where one is named below; file-system errors
// (std::system_error) and JSON errors (JsonCodingError) otherwise, passed on unchanged.
class DurableChunkStore {
public:
    // Creates `root` and any missing parent folders (mode 0700) and makes `root` itself 0700.
    explicit DurableChunkStore(std::filesystem::path root, FileSystem& files = FileSystem::real());

    const std::filesystem::path& root() const noexcept { return root_; }
    // root/<session id>; touches no file.
    std::filesystem::path sessionDirectory(const Uuid& sessionID) const;
    // root/<session id>/<chunk id>.chunk; touches no file.
    std::filesystem::path chunkDirectory(const AudioChunk& chunk) const;

    // Creates the session folder and its manifest "session.json", both durable before it
    // returns. Throws MeetingError invalidData "Die Aufnahme wurde nicht freigegeben." without
    // consent (nothing is touched), storage "Die Sitzung existiert bereits." when anything is
    // at the folder's path (it is left as it is). The manifest is written through a temporary
    // file and a rename, so it is complete or absent, never torn.
    void createSession(const MeetingSession& session) const;

    // Makes the chunk durable and visible under its ".chunk" name, returning that folder:
    // a private partial folder, both files written and synced, the folder synced, renamed
    // without replacing, the session folder synced. A chunk already committed with equal
    // metadata and samples is accepted without writing anything; a different one under the
    // same id throws storage "Konflikt: Abschnitts-ID existiert mit anderem Inhalt.".
    // Also throws invalidData "Ungültige Audioabschnitt-Metadaten." or "Sampleanzahl passt
    // nicht zu den Metadaten.", storage "Die Sitzung wurde noch nicht angelegt.", and the
    // storage errors of creating and syncing files. A failure leaves at most a partial folder;
    // the same chunk may be committed again.
    std::filesystem::path commit(const AudioChunk& chunk, std::span<const std::int16_t> samples) const;

    // Reads every session folder and reports its usable chunks, its partial folders and one
    // problem per damaged session or chunk folder; changes nothing on disk. Throws only when
    // `root` itself cannot be listed. Sessions with "audio-removed.json" are left out.
    RecoveryReport recover() const;

private:
    std::filesystem::path root_;
    FileSystem& files_;
};

}  // namespace varnelo
