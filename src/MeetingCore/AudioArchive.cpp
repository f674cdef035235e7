#include "MeetingCore/AudioArchive.hpp"

#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/MeetingFolder.hpp"
#include "MeetingCore/ModelCatalog.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "MeetingCore/WAV.hpp"
#include "MeetingCore/WindowPlanner.hpp"

#include <fcntl.h>

#include <algorithm>
#include <cmath>
#include <system_error>

namespace varnelo::AudioArchive {
namespace {

constexpr std::int64_t silencePieceFrames = 16'000;
// A fingerprint is 64 digits, a colon and at most 10 digits; anything longer is no match.
constexpr std::uint64_t fingerprintFileLimit = 1024;

std::int64_t framesAt(double seconds) {
    return std::llround(seconds * static_cast<double>(WAV::sampleRate));
}

std::uint64_t trackFileSize(std::int64_t frames) {
    return WAV::headerSize + 2 * static_cast<std::uint64_t>(frames);
}

void putLittleEndian32(Bytes& bytes, std::size_t offset, std::uint64_t value) {
    for (std::size_t index = 0; index < 4; ++index) bytes[offset + index] = static_cast<std::uint8_t>(value >> (8 * index));
}

// The chunk WAV header with both size fields set for `frames` frames.
Bytes trackHeader(std::int64_t frames) {
    Bytes header = WAV::encode(std::vector<std::int16_t>{0});
    header.resize(WAV::headerSize);
    putLittleEndian32(header, 4, trackFileSize(frames) - 8);
    putLittleEndian32(header, 40, 2 * static_cast<std::uint64_t>(frames));
    return header;
}

std::vector<AudioChunk> meetingChunks(const Uuid& sessionID, const std::vector<AudioChunk>& chunks) {
    std::vector<AudioChunk> kept;
    std::copy_if(chunks.begin(), chunks.end(), std::back_inserter(kept),
                 [&](const AudioChunk& chunk) { return chunk.sessionID == sessionID; });
    return kept;
}

// F: the meeting's last chunk end in frames.
std::int64_t meetingFrames(const std::vector<AudioChunk>& chunks) {
    double end = 0;
    for (const AudioChunk& chunk : chunks) end = std::max(end, chunk.endSeconds());
    if (chunks.empty() || !(end > 0) || !(end <= longestRecordingSeconds)) {
        throw MeetingError::invalidData("Keine Audioabschnitte oder Aufnahme länger als 24 Stunden.");
    }
    return framesAt(end);
}

std::string trackFingerprint(const std::vector<AudioChunk>& track, std::int64_t frames) {
    return ModelCatalog::fingerprint(bytesOf(toJsonText(track))) + ":" + std::to_string(frames);
}

// The previous build wrote exactly this: same fingerprint, file of the right size. A file that
// cannot be read or looked at only means the track is written again.
bool isCurrent(const std::filesystem::path& trackFile, const std::filesystem::path& fingerprintFile,
               const std::string& fingerprint, std::int64_t frames, FileSystem& files) {
    try {
        const Bytes stored = DurableFiles::readFile(fingerprintFile, fingerprintFileLimit,
                                                    MeetingError::invalidData("Fingerabdruck ist zu groß."), files);
        if (textOf(stored) != fingerprint) return false;
    } catch (const std::exception&) {
        return false;
    }
    std::error_code unreadable;
    return std::filesystem::file_size(trackFile, unreadable) == trackFileSize(frames) && !unreadable;
}

class TrackWriter {
public:
    TrackWriter(FileDescriptor& file, FileSystem& files) : file_(file), files_(files) {}

    std::int64_t written() const { return written_; }

    void silence(std::int64_t frames) {
        if (frames <= 0) return;
        const Bytes zeros(static_cast<std::size_t>(2 * std::min(frames, silencePieceFrames)), 0);
        for (std::int64_t left = frames; left > 0; left -= silencePieceFrames) {
            files_.write(file_, ByteView(zeros).first(static_cast<std::size_t>(2 * std::min(left, silencePieceFrames))));
        }
        written_ += frames;
    }

    // Frames `first` up to `first + count` of a chunk file.
    void samples(const Bytes& chunkFile, std::int64_t first, std::int64_t count) {
        files_.write(file_, ByteView(chunkFile).subspan(WAV::headerSize + 2 * static_cast<std::size_t>(first),
                                                         2 * static_cast<std::size_t>(count)));
        written_ += count;
    }

private:
    FileDescriptor& file_;
    FileSystem& files_;
    std::int64_t written_ = 0;
};

// Header, then each chunk after silence up to its start without what overlaps the frames
// written already, then silence up to F. Never more than F frames: a chunk whose start rounds
// up may end one frame past F, and the file must not outgrow its header.
void writeTrack(FileDescriptor& file, const std::vector<AudioChunk>& track, std::int64_t frames,
                const std::filesystem::path& root, FileSystem& files) {
    files.write(file, trackHeader(frames));
    TrackWriter writer(file, files);
    for (const AudioChunk& chunk : track) {
        const std::int64_t start = framesAt(chunk.startSeconds);
        writer.silence(std::min(start, frames) - writer.written());
        const Bytes chunkFile = TranscriptStorage::chunkFile(chunk, root, files);
        const std::int64_t overlap = writer.written() - start;
        const std::int64_t count = std::min(chunk.sampleCount - overlap, frames - writer.written());
        if (overlap >= 0 && count > 0) writer.samples(chunkFile, overlap, count);
    }
    writer.silence(frames - writer.written());
}

// Removes the unfinished temporary file: a failure while the disk is full must not leave
// gigabytes behind. A failure to remove it changes nothing about the error that matters.
void removeUnfinished(const std::filesystem::path& file, FileSystem& files) noexcept {
    try {
        files.removeFile(file);
    } catch (const std::system_error&) {
    }
}

void buildTrack(const std::vector<AudioChunk>& track, std::int64_t frames, const std::filesystem::path& trackFile,
                const std::filesystem::path& fingerprintFile, const std::string& fingerprint,
                const std::filesystem::path& root, FileSystem& files) {
    std::string hiddenName(1, '.');
    hiddenName.append(Uuid::random().text()).append(".partial");
    const std::filesystem::path temporary = trackFile.parent_path() / hiddenName;
    FileDescriptor file = files.open(temporary, O_WRONLY | O_CREAT | O_EXCL, DurableFiles::privateFileMode);
    try {
        files.setPermissions(file, DurableFiles::privateFileMode);
        writeTrack(file, track, frames, root, files);
        files.sync(file);
        file.close();
        try {
            files.rename(temporary, trackFile);
        } catch (const std::system_error&) {
            throw MeetingError::storage("Vollständige Audiodatei konnte nicht gespeichert werden.");
        }
    } catch (...) {
        file.close();
        removeUnfinished(temporary, files);
        throw;
    }
    DurableFiles::replaceAtomically(fingerprintFile, bytesOf(fingerprint), files);
}

}  // namespace

bool removed(const Uuid& sessionID, const std::filesystem::path& root) {
    std::error_code unreadable;
    return std::filesystem::exists(meetingFolder(root, sessionID) / removedMarkerName, unreadable);
}

std::vector<std::filesystem::path> build(const Uuid& sessionID, const std::vector<AudioChunk>& chunks,
                                         const std::filesystem::path& root, FileSystem& files) {
    if (removed(sessionID, root)) throw MeetingError::invalidData("Audio wurde bewusst entfernt.");
    const std::vector<AudioChunk> kept = meetingChunks(sessionID, chunks);
    const std::int64_t frames = meetingFrames(kept);
    const std::filesystem::path folder = meetingFolder(root, sessionID) / "Audio";
    DurableFiles::makePrivateFolders(folder, files);

    std::vector<std::filesystem::path> built;
    for (const AudioSource source : allCases<AudioSource>()) {
        const std::vector<AudioChunk> track = AudioChunk::track(kept, source);
        if (track.empty()) continue;
        WindowPlanner::plan(track, 60, true);  // refuses overlapping, repeated or invalid chunks
        const std::string name(storedName(source));
        const std::filesystem::path trackFile = folder / (name + ".wav");
        const std::filesystem::path fingerprintFile = folder / (name + ".fingerprint");
        const std::string fingerprint = trackFingerprint(track, frames);
        if (!isCurrent(trackFile, fingerprintFile, fingerprint, frames, files)) {
            buildTrack(track, frames, trackFile, fingerprintFile, fingerprint, root, files);
        }
        built.push_back(trackFile);
    }
    return built;
}

}  // namespace varnelo::AudioArchive
