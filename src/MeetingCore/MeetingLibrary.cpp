/*
 * Keeps the library snapshot in memory and mirrors it to one JSON file, and also reads and appends
 * the per-meeting event logs. Every change goes through `checked` or `checkedMeeting`, which work
 * on copies and leave `snapshot_` alone. `update` and `updateMeeting` write the new bytes first
 * and adopt the result only once the write succeeds. `stage` and `stageMeeting` adopt at once and
 * hand the bytes to `writeFile`. `entryTexts_` caches each entry's encoded JSON so that later
 * changes re-encode only changed entries, which `fileBytes` splices into the frame. `fileBytes_`
 * tracks the file's content so `write` can undo a late failure.
 */
#include "MeetingCore/MeetingLibrary.hpp"

#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/MeetingFolders.hpp"
#include "MeetingCore/MeetingSession.hpp"

#include <algorithm>
#include <exception>
#include <map>
#include <optional>
#include <utility>

namespace varnelo {
namespace {

// Each event log write replaces the whole file through the same atomic path as the library file.
void writeJsonFile(const Json& json, const std::filesystem::path& file, FileSystem& files) {
    DurableFiles::replaceAtomically(file, bytesOf(writeJson(json)), files);
}

// No value stands for a missing file, which callers treat as an empty library or an empty event
// log.
std::optional<Bytes> readLibraryFile(const std::filesystem::path& file, FileSystem& files) {
    return DurableFiles::readOptionalFile(file, DurableFiles::noSizeLimit, MeetingError::storage("Datei ist zu groß."),
                                          files);
}

// The states that mean a recording was still running; `reconcile` turns each of them into
// interrupted.
bool isLive(const std::string& state) {
    return state == MeetingEntry::starting || state == MeetingEntry::recording || state == MeetingEntry::paused;
}

// Per meeting: how many chunks were found and the largest chunk end among them, in seconds.
struct ChunkTotals {
    std::int64_t count = 0;
    double latestEnd = 0;
};

std::map<Uuid, ChunkTotals> totalsByMeeting(const std::vector<AudioChunk>& chunks) {
    std::map<Uuid, ChunkTotals> totals;
    for (const AudioChunk& chunk : chunks) {
        ChunkTotals& meeting = totals[chunk.sessionID];
        // The first chunk sets the end outright, so the value comes only from the meeting's own
        // chunks and not from the initial 0; chunks ending at 12.5 and then 8.0 give latestEnd
        // 12.5 and count 2.
        meeting.latestEnd = meeting.count == 0 ? chunk.endSeconds() : std::max(meeting.latestEnd, chunk.endSeconds());
        ++meeting.count;
    }
    return totals;
}

}  // namespace

// Sessions are added first so that new entries also get chunk totals, the live-state reset and a
// place in the sort.
void MeetingLibrary::reconcile(LibrarySnapshot& snapshot, const std::vector<MeetingSession>& sessions,
                               const std::vector<AudioChunk>& chunks) {
    for (const MeetingSession& session : sessions) {
        // Only a session without an entry adds one; an existing entry with that id keeps its
        // stored data.
        if (!snapshot.meeting(session.id)) snapshot.meetings.emplace_back(session);
    }
    const std::map<Uuid, ChunkTotals> totals = totalsByMeeting(chunks);
    for (MeetingEntry& entry : snapshot.meetings) {
        const auto found = totals.find(entry.id);
        // An entry with no chunks gets count 0 but keeps its stored duration.
        entry.chunkCount = found == totals.end() ? 0 : found->second.count;
        if (found != totals.end()) entry.duration = found->second.latestEnd;
        if (isLive(entry.state)) entry.state = MeetingEntry::interrupted;
    }
    // Newest first by createdAt; the sort is stable, so entries with equal createdAt keep their
    // relative order.
    std::stable_sort(snapshot.meetings.begin(), snapshot.meetings.end(),
                     [](const MeetingEntry& a, const MeetingEntry& b) { return a.createdAt > b.createdAt; });
}

MeetingLibrary::MeetingLibrary(const std::filesystem::path& root, FileSystem& files)
    : url_(root / fileName), files_(files) {
    // The folder is made before reading, so a fresh root ends up with the folder but no file until
    // the first write.
    DurableFiles::makePrivateFolders(root, files_);
    fileBytes_ = readLibraryFile(url_, files_);
    // Without a file, the default snapshot stays and `fileBytes_` stays empty, which tells
    // `restoreFileAfterLateFailure` to remove a file rather than restore one.
    if (fileBytes_) snapshot_ = LibrarySnapshot::decoded(*fileBytes_);
}

// Works only on a copy and is const, so a throw from `body`, the checks or the encoding leaves the
// object untouched.
MeetingLibrary::Staged MeetingLibrary::checked(const std::function<void(LibrarySnapshot&)>& body) const {
    LibrarySnapshot changed = snapshot_;
    body(changed);
    // For each entry of `changed`, the index of an identical entry in the current snapshot, if
    // there is one; those entries skip re-checking and re-encoding.
    const std::vector<std::optional<std::size_t>> unchanged = changed.unchangedIn(snapshot_);
    // The previous snapshot is passed only once `entryTexts_` exists, so the first update after
    // loading checks every entry of the loaded file.
    changed.validateChange(entryTexts_ ? &snapshot_ : nullptr, unchanged);
    std::vector<std::string> texts = entryTexts(changed, unchanged);
    Bytes bytes = fileBytes(changed, texts);
    return Staged{std::move(changed), std::move(texts), std::move(bytes)};
}

// Moves only the snapshot and the text cache; `fileBytes_` is set by `write`, because staged bytes
// may not be on disk yet.
void MeetingLibrary::adopt(Staged staged) {
    snapshot_ = std::move(staged.snapshot);
    entryTexts_ = std::move(staged.entryTexts);
}

void MeetingLibrary::update(const std::function<void(LibrarySnapshot&)>& body) {
    Staged staged = checked(body);
    // Written before adopting: if the write throws, the snapshot and text cache still match what
    // the file held before.
    write(std::move(staged.bytes));
    adopt(std::move(staged));
}

// Adopts without writing; the returned bytes are meant for `writeFile`, and until they are written
// the file lags behind the snapshot.
Bytes MeetingLibrary::stage(const std::function<void(LibrarySnapshot&)>& body) {
    Staged staged = checked(body);
    Bytes bytes = std::move(staged.bytes);
    adopt(std::move(staged));
    return bytes;
}

std::optional<MeetingLibrary::StagedMeeting> MeetingLibrary::checkedMeeting(
    const Uuid& id, const std::function<void(MeetingEntry&)>& change) const {
    const auto found = std::find_if(snapshot_.meetings.begin(), snapshot_.meetings.end(),
                                    [&](const MeetingEntry& entry) { return entry.id == id; });
    if (found == snapshot_.meetings.end()) return std::nullopt;
    MeetingEntry changed = *found;
    change(changed);
    // The id ties the entry to its position and cached text, so a change of it is refused before
    // any other check.
    if (changed.id != id) throw MeetingError::invalidData("Ungültige Bibliotheksdaten.");
    // Checked against the old entry alone, without rechecking the rest of the snapshot.
    snapshot_.validateMeeting(changed, &*found);
    std::string text = writeJson(encodeJson(changed));
    // The entry's position in the snapshot is also its position in `entryTexts_`, since the cache
    // follows the snapshot's order.
    return StagedMeeting{static_cast<std::size_t>(found - snapshot_.meetings.begin()), std::move(changed),
                         std::move(text)};
}

void MeetingLibrary::updateMeeting(const Uuid& id, const std::function<void(MeetingEntry&)>& change) {
    // A snapshot as it was loaded is checked whole first, as by any update.
    if (!entryTexts_) {
        // With no cache yet, a full update runs; an unknown id makes `body` a no-op, yet the whole
        // snapshot is still checked and written once.
        return update([&](LibrarySnapshot& snapshot) {
            if (MeetingEntry* entry = snapshot.meeting(id)) change(*entry);
        });
    }
    std::optional<StagedMeeting> staged = checkedMeeting(id, change);
    if (!staged) return;
    std::string& text = (*entryTexts_)[staged->index];
    // The cache is swapped before writing because `fileBytes` builds the file from it; the old
    // text is kept to undo the swap.
    std::string previousText = std::exchange(text, std::move(staged->text));
    try {
        // The frame from `snapshot_` still holds: it leaves out the meetings, the only part that
        // changed.
        write(fileBytes(snapshot_, *entryTexts_));
    } catch (...) {
        // Restoring the text keeps the cache matching `snapshot_`, whose entry has not been
        // replaced yet.
        text = std::move(previousText);
        throw;
    }
    // The entry is replaced only after a successful write.
    snapshot_.meetings[staged->index] = std::move(staged->entry);
}

std::optional<Bytes> MeetingLibrary::stageMeeting(const Uuid& id, const std::function<void(MeetingEntry&)>& change) {
    // Same fallback as `updateMeeting`: with no cache yet, the whole snapshot is checked and
    // staged.
    if (!entryTexts_) {
        return stage([&](LibrarySnapshot& snapshot) {
            if (MeetingEntry* entry = snapshot.meeting(id)) change(*entry);
        });
    }
    std::optional<StagedMeeting> staged = checkedMeeting(id, change);
    // No entry with the id: nothing is adopted and there are no bytes to write.
    if (!staged) return std::nullopt;
    (*entryTexts_)[staged->index] = std::move(staged->text);
    snapshot_.meetings[staged->index] = std::move(staged->entry);
    // The bytes are built after adopting, from the updated cache.
    return fileBytes(snapshot_, *entryTexts_);
}

void MeetingLibrary::write(Bytes encoded) {
    try {
        // On success `fileBytes_` follows the file; on failure it keeps the old bytes, which the
        // rollback writes back.
        DurableFiles::replaceAtomically(url_, encoded, files_);
    } catch (...) {
        // The rollback never throws, so the caller sees the original error.
        restoreFileAfterLateFailure(encoded);
        throw;
    }
    fileBytes_ = std::move(encoded);
}

std::vector<std::string> MeetingLibrary::entryTexts(const LibrarySnapshot& changed,
                                                    const std::vector<std::optional<std::size_t>>& unchanged) const {
    std::vector<std::string> texts;
    texts.reserve(changed.meetings.size());
    for (std::size_t index = 0; index < changed.meetings.size(); ++index) {
        // A cached text is reused when an identical entry existed before, looked up by its old
        // index; otherwise, and always before the first full check, the entry is encoded afresh.
        texts.push_back(entryTexts_ && unchanged[index] ? (*entryTexts_)[*unchanged[index]]
                                                        : writeJson(encodeJson(changed.meetings[index])));
    }
    return texts;
}

// The bytes `writeJson` gives for the whole snapshot, from the meetings' own texts: the
// writer's compact form puts them into the "meetings" list, comma-separated.
Bytes MeetingLibrary::fileBytes(const LibrarySnapshot& snapshot, const std::vector<std::string>& entryTexts) {
    const std::string frame = writeJson(snapshot.toJsonWithoutMeetings());
    constexpr std::string_view listStart = "\"meetings\":[";
    // A key is the only string followed by a colon, and "meetings" is a key only at the top.
    const std::size_t insertAt = frame.find(listStart) + listStart.size();
    // One extra byte per entry covers the commas, of which n entries need n - 1.
    std::size_t size = frame.size() + entryTexts.size();
    for (const std::string& text : entryTexts) size += text.size();
    Bytes bytes;
    bytes.reserve(size);
    const auto append = [&bytes](std::string_view text) { bytes.insert(bytes.end(), text.begin(), text.end()); };
    append(std::string_view(frame).substr(0, insertAt));
    // Texts `{a}` and `{b}` turn `"meetings":[]` into `"meetings":[{a},{b}]`, with the rest of the
    // frame unchanged.
    for (std::size_t index = 0; index < entryTexts.size(); ++index) {
        if (index > 0) append(",");
        append(entryTexts[index]);
    }
    append(std::string_view(frame).substr(insertAt));
    return bytes;
}

// A failure after the rename (syncing the folder) leaves the new content in the file while the
// snapshot in memory is still the old one; the previous bytes go back so that both agree.
void MeetingLibrary::restoreFileAfterLateFailure(const Bytes& failed) noexcept {
    try {
        // If the file does not hold the failed bytes, the rename never happened and there is
        // nothing to undo.
        if (readLibraryFile(url_, files_) != failed) return;
        // With no earlier file, removing the new one brings back the state before the write.
        if (fileBytes_) {
            DurableFiles::replaceAtomically(url_, *fileBytes_, files_);
        } else {
            files_.removeFile(url_);
        }
    } catch (const std::exception&) {
        // The device keeps failing: the caller gets the first error and the file may hold the
        // new content until the next successful update rewrites it.
    }
}

std::vector<std::string> MeetingLibrary::reconcile(const std::filesystem::path& meetingsFolder,
                                                   const std::vector<AudioChunk>& chunks) {
    // The folders are read before the update, so a listing failure throws before anything changes.
    MeetingFolders folders = MeetingFolders::read(meetingsFolder, files_);
    update([&](LibrarySnapshot& snapshot) { reconcile(snapshot, folders.sessions, chunks); });
    // Problem folders are reported rather than thrown, so one bad folder does not block the
    // others.
    return std::move(folders.problems);
}

void MeetingLibrary::appendEvent(const SessionEvent& event, const std::filesystem::path& directory,
                                 FileSystem& files) {
    // The whole log is read, extended and rewritten; a log that cannot be decoded throws here,
    // before anything is written.
    std::vector<SessionEvent> log = events(directory, files);
    log.push_back(event);
    writeJsonFile(encodeJson(log), directory / eventLogName, files);
}

std::vector<SessionEvent> MeetingLibrary::events(const std::filesystem::path& directory, FileSystem& files) {
    const std::optional<Bytes> bytes = readLibraryFile(directory / eventLogName, files);
    // A meeting without a log has no events.
    if (!bytes) return {};
    return decodeJson<std::vector<SessionEvent>>(parseJson(*bytes));
}

}  // namespace varnelo
