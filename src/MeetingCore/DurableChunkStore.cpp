#include "MeetingCore/DurableChunkStore.hpp"

#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "MeetingCore/WAV.hpp"

#include <fcntl.h>

#include <algorithm>
#include <exception>
#include <string>
#include <system_error>
#include <utility>

namespace varnelo {
namespace {

const std::filesystem::path manifestName = "session.json";
const std::filesystem::path audioName = "audio.wav";
const std::filesystem::path metadataName = "metadata.json";
const std::filesystem::path removedMarkerName = "audio-removed.json";
const std::string chunkExtension = ".chunk";
const std::string partialExtension = ".partial";

MeetingError conflict() {
    return MeetingError::storage("Konflikt: Abschnitts-ID existiert mit anderem Inhalt.");
}

// Creates `file` (private, new), writes `data` and flushes it to the device. A file left
// half-written by a failure stays in its partial folder, which nobody reads.
void writeSynced(ByteView data, const std::filesystem::path& file, FileSystem& files) {
    FileDescriptor descriptor;
    try {
        descriptor = files.open(file, O_WRONLY | O_CREAT | O_EXCL, DurableFiles::privateFileMode);
    } catch (const std::system_error&) {
        throw MeetingError::storage("Datei konnte nicht angelegt werden: " + file.filename().string());
    }
    files.setPermissions(descriptor, DurableFiles::privateFileMode);  // exact, whatever the umask
    files.write(descriptor, data);
    try {
        files.sync(descriptor);
    } catch (const std::system_error& error) {
        throw MeetingError::storage("F_FULLFSYNC fehlgeschlagen: " + error.code().message());
    }
}

// Makes the entries of `folder` (files created, folders renamed into it) durable.
void syncDirectory(const std::filesystem::path& folder, FileSystem& files) {
    FileDescriptor descriptor;
    try {
        descriptor = files.open(folder, O_RDONLY | O_DIRECTORY, 0);
    } catch (const std::system_error&) {
        throw MeetingError::storage("Verzeichnis kann nicht synchronisiert werden.");
    }
    try {
        files.sync(descriptor);
    } catch (const std::system_error& error) {
        throw MeetingError::storage("Verzeichnissicherung fehlgeschlagen: " + error.code().message());
    }
}

// Anything at the path, also a dangling symbolic link.
bool occupied(const std::filesystem::path& path) {
    return std::filesystem::exists(std::filesystem::symlink_status(path));
}

template <class Record>
Record readRecord(const std::filesystem::path& file, FileSystem& files) {
    return decodeJson<Record>(parseJson(DurableFiles::readFile(file, files)));
}

// A stored chunk WAV file can only be valid at exactly this size, so nothing larger is read.
std::uint64_t encodedSize(std::int64_t sampleCount) {
    return WAV::headerSize + 2 * static_cast<std::uint64_t>(sampleCount);
}

void requireIdenticalCommit(const std::filesystem::path& chunkFolder, const AudioChunk& chunk, const Bytes& audio,
                            FileSystem& files) {
    const auto stored = readRecord<AudioChunk>(chunkFolder / metadataName, files);
    const Bytes storedAudio = DurableFiles::readFile(chunkFolder / audioName, audio.size(), conflict(), files);
    if (stored != chunk || storedAudio != audio) throw conflict();
}

std::string problem(const std::filesystem::path& folder, const std::exception& error) {
    return folder.filename().string() + ": " + error.what();
}

// The checks a ".chunk" folder must pass before its audio counts as saved.
AudioChunk checkedChunk(const std::filesystem::path& chunkFolder, const MeetingSession& manifest, FileSystem& files) {
    const auto chunk = readRecord<AudioChunk>(chunkFolder / metadataName, files);
    chunk.validate();
    if (chunk.sessionID != manifest.id || chunkFolder.stem().string() != chunk.id.text()) {
        throw MeetingError::invalidData("Abschnitt gehört nicht zur erwarteten Sitzung.");
    }
    const Bytes audio = DurableFiles::readFile(
        chunkFolder / audioName, encodedSize(chunk.sampleCount),
        MeetingError::invalidData("WAV-Datei ist beschädigt oder hat ein unerwartetes Format."), files);
    WAV::validate(audio, chunk.sampleCount);
    return chunk;
}

std::vector<std::filesystem::path> entriesOf(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) entries.push_back(entry.path());
    return entries;
}

// Adds one session folder's chunks, partial folders and problems; a failure of the session
// itself (manifest, listing) escapes to the caller, a failure of one chunk does not.
void recoverSession(const std::filesystem::path& sessionFolder, RecoveryReport& report, FileSystem& files) {
    const auto manifest = readRecord<MeetingSession>(sessionFolder / manifestName, files);
    // Folders are matched by the canonical upper-case name only: on a case-sensitive file
    // system a lower-case twin is another folder, not this meeting.
    if (manifest.id.text() != sessionFolder.filename().string() ||
        manifest.schemaVersion != MeetingSession::currentSchemaVersion) {
        throw MeetingError::invalidData("Sitzungsmanifest stimmt nicht mit dem Verzeichnis überein.");
    }
    for (const std::filesystem::path& entry : entriesOf(sessionFolder)) {
        if (entry.extension() == partialExtension) {
            report.incompleteDirectories.push_back(entry);
        } else if (entry.extension() == chunkExtension) {
            try {
                report.chunks.push_back(checkedChunk(entry, manifest, files));
            } catch (const std::exception& error) {
                report.problems.push_back(problem(entry, error));
            }
        }
    }
}

}  // namespace

DurableChunkStore::DurableChunkStore(std::filesystem::path root, FileSystem& files)
    : root_(std::move(root)), files_(files) {
    DurableFiles::makePrivateFolders(root_, files_);
    const FileDescriptor folder = files_.open(root_, O_RDONLY | O_DIRECTORY, 0);
    files_.setPermissions(folder, DurableFiles::privateFolderMode);
}

std::filesystem::path DurableChunkStore::sessionDirectory(const Uuid& sessionID) const {
    return root_ / sessionID.text();
}

std::filesystem::path DurableChunkStore::chunkDirectory(const AudioChunk& chunk) const {
    return sessionDirectory(chunk.sessionID) / (chunk.id.text() + chunkExtension);
}

void DurableChunkStore::createSession(const MeetingSession& session) const {
    if (!session.consentConfirmed) throw MeetingError::invalidData("Die Aufnahme wurde nicht freigegeben.");
    const std::filesystem::path folder = sessionDirectory(session.id);
    try {
        DurableFiles::makePrivateFolder(folder, files_);
    } catch (const std::system_error& error) {
        if (error.code() == std::errc::file_exists) throw MeetingError::storage("Die Sitzung existiert bereits.");
        throw;
    }
    // Through a temporary file and a rename (which syncs the session folder): a crash leaves
    // the manifest complete or absent, never a torn file that would hide the meeting's audio.
    TranscriptStorage::save(session, folder / manifestName, files_);
    syncDirectory(root_, files_);
}

std::filesystem::path DurableChunkStore::commit(const AudioChunk& chunk, std::span<const std::int16_t> samples) const {
    chunk.validate();
    if (samples.size() != static_cast<std::uint64_t>(chunk.sampleCount)) {
        throw MeetingError::invalidData("Sampleanzahl passt nicht zu den Metadaten.");
    }
    const std::filesystem::path sessionFolder = sessionDirectory(chunk.sessionID);
    if (!std::filesystem::exists(sessionFolder / manifestName)) {
        throw MeetingError::storage("Die Sitzung wurde noch nicht angelegt.");
    }
    const Bytes audio = WAV::encode(samples);
    const std::filesystem::path chunkFolder = chunkDirectory(chunk);
    if (occupied(chunkFolder)) {
        requireIdenticalCommit(chunkFolder, chunk, audio, files_);
        return chunkFolder;
    }
    // A fresh random part: an interrupted earlier attempt's folder is left alone, never reused.
    const std::filesystem::path partial =
        sessionFolder / ("." + chunk.id.text() + "." + Uuid::random().text() + partialExtension);
    DurableFiles::makePrivateFolder(partial, files_);
    writeSynced(audio, partial / audioName, files_);
    writeSynced(bytesOf(toJsonText(chunk)), partial / metadataName, files_);
    syncDirectory(partial, files_);
    files_.renameNoReplace(partial, chunkFolder);
    syncDirectory(sessionFolder, files_);
    return chunkFolder;
}

RecoveryReport DurableChunkStore::recover() const {
    RecoveryReport report;
    for (const std::filesystem::path& entry : entriesOf(root_)) {
        if (!Uuid::parse(entry.filename().string())) continue;
        std::error_code unreadable;
        if (std::filesystem::exists(entry / removedMarkerName, unreadable)) continue;
        try {
            recoverSession(entry, report, files_);
        } catch (const std::exception& error) {
            report.problems.push_back(problem(entry, error));
        }
    }
    std::stable_sort(report.chunks.begin(), report.chunks.end(),
                     [](const AudioChunk& a, const AudioChunk& b) { return a.startSeconds < b.startSeconds; });
    return report;
}

}  // namespace varnelo
