/*
 * Assembles a meeting's transcript from its completed speech results in the job database, the
 * diarization file and the user's edits, and reads stored chunk audio back after checking its
 * place, metadata and size. JSON files are written atomically by saveJson and read by
 * readOptionalJson, whose reads are bounded by resultFileLimit; load reaches them through
 * readOptional. load validates the results, sorts their segments, checks the diarization and then
 * derives the shown segments from the raw ones. samples builds on chunkFile, and
 * hasUnfinishedDiarization scans every meeting folder.
 */
#include "MeetingCore/TranscriptStorage.hpp"

#include "MeetingCore/AudioArchive.hpp"
#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/MeetingFolder.hpp"
#include "MeetingCore/SpeakerTurnIndex.hpp"
#include "MeetingCore/SpeechResult.hpp"
#include "MeetingCore/WAV.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

namespace varnelo::TranscriptStorage {
namespace {

// Maps a signed 16-bit sample into [-1, 1): -32768 gives -1.0, 32767 gives about 0.99997.
constexpr float sampleScale = 1.0f / 32768.0f;

// The segments of all results together, and whether any result was version 2.
struct RecognisedSegments {
    std::vector<TranscriptSegment> segments;
    bool requiresMicrophoneDiarization = false;
};

// Decodes each result text in turn; any version other than 1 or 2 aborts the whole load. Segments
// are appended in result order, which the later stable sort keeps for equal starts.
RecognisedSegments recognisedSegments(const std::vector<std::string>& results) {
    RecognisedSegments recognised;
    for (const std::string& text : results) {
        SpeechResult result = fromJsonText<SpeechResult>(text);
        if (result.version != 1 && result.version != 2) {
            throw MeetingError::invalidData("Unbekannte Transkriptversion.");
        }
        // One version-2 result is enough to mark the whole transcript as needing microphone
        // diarization.
        if (result.version == 2) recognised.requiresMicrophoneDiarization = true;
        std::move(result.segments.begin(), result.segments.end(), std::back_inserter(recognised.segments));
    }
    return recognised;
}

// Throws on the first id seen twice across all results, since corrections are looked up by segment
// id.
void requireUniqueIDs(const std::vector<TranscriptSegment>& segments) {
    std::unordered_set<Uuid> ids;
    ids.reserve(segments.size());
    for (const auto& segment : segments) {
        if (!ids.insert(segment.id).second) throw MeetingError::invalidData("Doppelte Transkriptsegmente.");
    }
}

// A turn needs a non-empty speaker and finite times with 0 <= start <= end; a zero-length turn
// passes.
bool isUsableTurn(const SpeakerTurn& turn) {
    return !turn.speakerID.empty() && std::isfinite(turn.startSeconds) && std::isfinite(turn.endSeconds) &&
           turn.startSeconds >= 0 && turn.endSeconds >= turn.startSeconds;
}

// No file means no diarization; a file of another session, of another version or with any unusable
// turn fails the load instead of being ignored.
std::optional<DiarizationResult> checkedDiarization(const Uuid& sessionID, const std::filesystem::path& folder,
                                                    FileSystem& files) {
    auto diarization = readOptional<DiarizationResult>(folder / DiarizationResult::fileName, files);
    if (!diarization) return std::nullopt;
    if (diarization->sessionID != sessionID || (diarization->version != 1 && diarization->version != 2)) {
        throw MeetingError::invalidData("Falsche Diarisierungssitzung.");
    }
    if (!std::all_of(diarization->turns.begin(), diarization->turns.end(), isUsableTurn)) {
        throw MeetingError::invalidData("Ungültige Sprecherzeitmarken.");
    }
    return diarization;
}

// Builds the segments as shown from copies, so the raw segments keep their recognised speaker and
// text.
std::vector<TranscriptSegment> shownSegments(const std::vector<TranscriptSegment>& rawSegments,
                                             const std::optional<DiarizationResult>& diarization,
                                             const TranscriptEdits& edits) {
    // An empty turn list is used when there is no diarization, so segments of such a meeting go
    // through the same midpoint lookup and end up without a speaker.
    const std::vector<SpeakerTurn> noTurns;
    const SpeakerTurnIndex speakers(diarization ? diarization->turns : noTurns);
    std::vector<TranscriptSegment> shown;
    shown.reserve(rawSegments.size());
    for (const TranscriptSegment& raw : rawSegments) {
        TranscriptSegment segment = raw;
        // The speaker recognised with the segment is always replaced by the one found at its
        // midpoint; e.g. a segment from 10.0 to 12.0 s is looked up at 11.0 s.
        segment.speakerID = speakers.speakerAt(raw.source, (raw.startSeconds + raw.endSeconds) * 0.5);
        // Corrections are keyed by the id's text form, hence id.text().
        const auto correction = edits.correctedText.find(raw.id.text());
        if (correction != edits.correctedText.end()) segment.text = correction->second;
        shown.push_back(std::move(segment));
    }
    return shown;
}

MeetingError resultTooLarge() {
    return MeetingError::invalidData("Ergebnisdatei ist zu groß.");
}

// Accepts only names that parse as a Uuid and equal that Uuid's text exactly.
bool isMeetingFolderName(const std::string& name) {
    const auto id = Uuid::parse(name);
    // A lower-case twin is another folder on a case-sensitive file system, not this meeting.
    return id && id->text() == name;
}

}  // namespace

// Serialises first, so a coding error throws before any file is touched.
void saveJson(const Json& json, const std::filesystem::path& at, FileSystem& files) {
    const std::string text = writeJson(json);
    DurableFiles::replaceAtomically(at, bytesOf(text), files);
}

std::optional<Json> readOptionalJson(const std::filesystem::path& at, FileSystem& files) {
    // The size error is built on every call and handed over for the case that the file exceeds
    // resultFileLimit.
    const std::optional<Bytes> bytes = DurableFiles::readOptionalFile(at, resultFileLimit, resultTooLarge(), files);
    if (!bytes) return std::nullopt;
    return parseJson(*bytes);
}

Bytes readResultFile(const std::filesystem::path& at, FileSystem& files) {
    return DurableFiles::readFile(at, resultFileLimit, resultTooLarge(), files);
}

// Results are decoded and their ids checked before the diarization and edits are read, so a bad
// result fails the load before any meeting file is opened.
TranscriptDocument load(const Uuid& sessionID, const std::filesystem::path& root, const SQLiteJobStore& database,
                        FileSystem& files) {
    const std::filesystem::path folder = meetingFolder(root, sessionID);
    RecognisedSegments recognised = recognisedSegments(database.completedResults(sessionID));
    requireUniqueIDs(recognised.segments);
    // Sorted by start only and stably: equal starts keep job order, then their order within a
    // result.
    std::stable_sort(recognised.segments.begin(), recognised.segments.end(),
                     [](const TranscriptSegment& a, const TranscriptSegment& b) {
                         return a.startSeconds < b.startSeconds;
                     });
    auto diarization = checkedDiarization(sessionID, folder, files);
    // Missing edits give an empty TranscriptEdits, so no text is corrected.
    TranscriptEdits edits = readOptional<TranscriptEdits>(folder / TranscriptEdits::fileName, files).value_or(TranscriptEdits{});
    auto shown = shownSegments(recognised.segments, diarization, edits);
    // Returns both the shown segments and the sorted raw segments, so the recognised text and
    // speakers stay available beside the corrected view.
    return {std::move(shown), std::move(recognised.segments), std::move(diarization), std::move(edits),
            recognised.requiresMicrophoneDiarization};
}

Bytes chunkFile(const AudioChunk& chunk, const std::filesystem::path& root, FileSystem& files) {
    chunk.validate();
    const std::filesystem::path folder = meetingFolder(root, chunk.sessionID) / (chunk.id.text() + ".chunk");
    // canonical follows symbolic links and fails when audio.wav does not exist, so a missing file
    // throws here before any other check.
    const std::filesystem::path audio = std::filesystem::canonical(folder / "audio.wav");
    // The trailing slash keeps a sibling folder whose name merely begins with "Meetings" from
    // passing the prefix test.
    const std::string library = std::filesystem::canonical(root / "Meetings").string() + "/";
    if (!audio.string().starts_with(library)) {
        throw MeetingError::invalidData("Audio liegt außerhalb der Meeting-Bibliothek.");
    }
    // The chunk's own metadata.json must compare equal to the chunk passed in.
    const auto stored = decodeJson<AudioChunk>(parseJson(DurableFiles::readFile(folder / "metadata.json", files)));
    if (stored != chunk) throw MeetingError::invalidData("Audio-Metadaten wurden verändert.");
    // Only a file of exactly this size can be valid, so nothing larger is read.
    const MeetingError damaged = MeetingError::invalidData("WAV-Datei ist beschädigt oder hat ein unerwartetes Format.");
    // The limit is the header plus 2 bytes per 16-bit sample; e.g. 16000 samples allow
    // WAV::headerSize + 32000 bytes.
    Bytes bytes = DurableFiles::readFile(audio, WAV::headerSize + 2 * static_cast<std::uint64_t>(chunk.sampleCount),
                                         damaged, files);
    WAV::validate(bytes, chunk.sampleCount);
    return bytes;
}

std::vector<float> samples(const AudioChunk& chunk, const std::filesystem::path& root, FileSystem& files) {
    const Bytes bytes = chunkFile(chunk, root, files);
    std::vector<float> values(static_cast<std::size_t>(chunk.sampleCount));
    for (std::size_t index = 0; index < values.size(); ++index) {
        // Sample i starts 2 * i bytes after the header, low byte first.
        const std::size_t offset = WAV::headerSize + 2 * index;
        // Joining the bytes as unsigned and casting to int16_t yields the signed value; e.g. 0x00,
        // 0x80 give -32768, which scales to -1.0.
        const auto sample = static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[offset]) |
                                                      static_cast<std::uint16_t>(bytes[offset + 1] << 8));
        values[index] = static_cast<float>(sample) * sampleScale;
    }
    return values;
}

bool hasUnfinishedDiarization(const std::filesystem::path& root, FileSystem& files) {
    const std::filesystem::path meetings = root / "Meetings";
    // A missing Meetings folder means there are no meetings to scan.
    if (!std::filesystem::exists(meetings)) return false;
    for (const auto& entry : std::filesystem::directory_iterator(meetings)) {
        const std::string name = entry.path().filename().string();
        // Non-canonical names are skipped before Uuid::parse is dereferenced, so it always holds a
        // value there; removed meetings are skipped even with an unfinished diarization.
        if (!isMeetingFolderName(name) || AudioArchive::removed(*Uuid::parse(name), root)) continue;
        const auto diarization = readOptional<DiarizationResult>(entry.path() / DiarizationResult::fileName, files);
        // Returns at the first unfinished diarization; folders without the file are passed over.
        if (diarization && !diarization->finished) return true;
    }
    return false;
}

}  // namespace varnelo::TranscriptStorage
