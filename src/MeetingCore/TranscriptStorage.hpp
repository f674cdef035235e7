#pragma once

#include "MeetingCore/AudioChunk.hpp"
#include "MeetingCore/Bytes.hpp"
#include "MeetingCore/FileSystem.hpp"
#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/SQLiteJobStore.hpp"
#include "MeetingCore/TranscriptDocument.hpp"
#include "MeetingCore/Uuid.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

// The core's writer and reader of the JSON files in the data folder and the meeting folders,
// the assembly of a meeting's transcript, and reading stored chunk audio back.
namespace varnelo::TranscriptStorage {

// Larger result files are refused before a single byte is read.
inline constexpr std::uint64_t resultFileLimit = 67'108'864;

// Writes the JSON text atomically (readers see the old or the new file, never a part) with
// permissions 0600. The folder must exist; nothing is created. Coding and file errors reach
// the caller unchanged.
void saveJson(const Json& json, const std::filesystem::path& at, FileSystem& files = FileSystem::real());

// The parsed file, or no value when nothing exists at `at`. Fails with MeetingError invalidData
// "Ergebnisdatei ist zu groß." above 64 MiB; file and coding errors reach the caller unchanged.
std::optional<Json> readOptionalJson(const std::filesystem::path& at, FileSystem& files = FileSystem::real());
// The bytes of the file at `at`, refused above 64 MiB like `readOptionalJson` before a single
// byte is read; file errors (also a missing file) reach the caller unchanged.
Bytes readResultFile(const std::filesystem::path& at, FileSystem& files = FileSystem::real());

template <class T>
void save(const T& value, const std::filesystem::path& at, FileSystem& files = FileSystem::real()) {
    saveJson(encodeJson(value), at, files);
}

template <class T>
std::optional<T> readOptional(const std::filesystem::path& at, FileSystem& files = FileSystem::real()) {
    const std::optional<Json> json = readOptionalJson(at, files);
    if (!json) return std::nullopt;
    return decodeJson<T>(*json);
}

// The meeting's transcript: the segments of its speech results in the job database (each job's
// current result, else its newest archived one) sorted by start time (stable: job order, then
// order within a result), each given the speaker of the one diarization turn of its track that
// covers its midpoint (start inclusive, end exclusive; none when no turn or several do) and the
// user's correction stored under its canonical id. Reads only. Throws MeetingError invalidData
// "Unbekannte Transkriptversion.", "Doppelte Transkriptsegmente.", "Falsche
// Diarisierungssitzung." (other meeting or version), "Ungültige Sprecherzeitmarken." (empty
// speaker, negative start, end before start) or "Ergebnisdatei ist zu groß."; database, file
// and coding errors reach the caller unchanged. A meeting without a folder loads from the
// database alone.
TranscriptDocument load(const Uuid& sessionID, const std::filesystem::path& root, const SQLiteJobStore& database,
                        FileSystem& files = FileSystem::real());

// The stored chunk file "audio.wav" of `chunk` below the data folder `root`, after every check
// a chunk must pass before its audio is used: the chunk is valid (AudioChunk::validate), the
// file resolves (symbolic links followed) to a place inside root/"Meetings", otherwise
// MeetingError invalidData "Audio liegt außerhalb der Meeting-Bibliothek."; the folder's
// "metadata.json" describes exactly this chunk, otherwise "Audio-Metadaten wurden verändert.";
// and the file is exactly the WAV file of `chunk.sampleCount` samples (WAV::validate; a larger
// file is refused before it is read). File and coding errors reach the caller unchanged.
Bytes chunkFile(const AudioChunk& chunk, const std::filesystem::path& root, FileSystem& files = FileSystem::real());

// The chunk's `sampleCount` samples as floats from -1 up to (not including) 1: each 16-bit
// sample divided by 32768. Checks and fails as `chunkFile`.
std::vector<float> samples(const AudioChunk& chunk, const std::filesystem::path& root,
                           FileSystem& files = FileSystem::real());

// Whether some meeting folder below root/"Meetings" holds a "diarization.json" that is not
// finished. Only folders named by a canonical upper-case meeting id count, and meetings whose
// audio was removed are skipped. False when "Meetings" does not exist; listing and reading
// errors (also of one meeting's diarization) reach the caller.
bool hasUnfinishedDiarization(const std::filesystem::path& root, FileSystem& files = FileSystem::real());

}  // namespace varnelo::TranscriptStorage
