#pragma once

#include "MeetingCore/AudioChunk.hpp"
#include "MeetingCore/Bytes.hpp"
#include "MeetingCore/FileSystem.hpp"
#include "MeetingCore/LibrarySnapshot.hpp"
#include "MeetingCore/MeetingSession.hpp"
#include "MeetingCore/SessionEvent.hpp"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varnelo {

// The meeting library of one data folder: "library.json" held in memory.
//
//     <root>/library.json                      the LibrarySnapshot, 0600, replaced atomically
//     <root>/Meetings/<MEETING>/events.json    the meeting's event log, oldest first, 0600
//
// The file is read once, when the object is made; from then on the object is the truth and
// every `update` replaces the file whole. No lock: one thread at a time (the app's main
// thread). Errors of the file system and the JSON coder reach the caller unchanged.
class MeetingLibrary {
public:
    static constexpr std::string_view fileName = "library.json";
    static constexpr std::string_view eventLogName = "events.json";

    // Creates `root` and its missing parents (new ones 0700) and loads "library.json": the empty
    // snapshot when there is none (nothing is written then). A file that cannot be read or
    // decoded, or whose version is not 1 (MeetingError invalidData "Unbekannte
    // Bibliotheksversion."), fails and is left as it is.
    explicit MeetingLibrary(const std::filesystem::path& root, FileSystem& files = FileSystem::real());

    const LibrarySnapshot& snapshot() const noexcept { return snapshot_; }

    // Runs `body` on a copy of the snapshot, checks the result (LibrarySnapshot::validated),
    // writes it and makes it the snapshot. Any failure (of `body`, the checks, the writing)
    // leaves both the snapshot in memory and the file as they were; when the failure comes
    // after the new file took the old one's place, the old bytes are put back (unless the
    // device fails that too).
    //
    // A recording changes one entry every few seconds in a library of a thousand: after the
    // first update has checked everything, an update checks and encodes only the entries that
    // changed (and the field list when it changed); the file is always written whole.
    void update(const std::function<void(LibrarySnapshot&)>& body);
    // `update` with a change of the first entry with the id alone, as a recording makes for
    // every saved chunk: only that entry is copied, checked (LibrarySnapshot::validateMeeting)
    // and encoded. No entry with the id: nothing changes and nothing is written. A change of
    // the entry's id fails with MeetingError invalidData "Ungültige Bibliotheksdaten.".
    void updateMeeting(const Uuid& id, const std::function<void(MeetingEntry&)>& change);

    // The two halves of an update, for an owner that makes changes durable on a writer thread
    // of its own so that its own thread never waits for the disk. `stage` checks like `update`
    // and, when the checks pass, makes the result the snapshot at once and returns the bytes
    // the file is to hold; a failure of `body` or of the checks changes nothing. `stageMeeting`
    // is the same for `updateMeeting`: no value when no entry has the id.
    Bytes stage(const std::function<void(LibrarySnapshot&)>& body);
    std::optional<Bytes> stageMeeting(const Uuid& id, const std::function<void(MeetingEntry&)>& change);
    // Replaces the file with staged bytes, as `update` writes it (after a late failure the old
    // bytes go back). It touches only the file, never the snapshot, so it may run on another
    // thread than the one that stages, as long as one thread at a time writes: this one, or
    // `update`, `updateMeeting` and `reconcile`.
    void writeFile(Bytes bytes) { write(std::move(bytes)); }

    // Brings the library in line with the meeting folders below `meetingsFolder` ("Meetings")
    // and the chunks the chunk store's recovery found, in one update: a meeting folder without
    // an entry gets one made from its "session.json"; every entry's chunk count becomes the
    // number of its chunks and, when it has any, its duration the latest chunk end; entries
    // left "starting", "recording" or "paused" become "interrupted"; entries are sorted newest
    // first (stable). Items not named like a meeting id are passed over. A folder whose manifest
    // cannot be read, does not decode or names another meeting than the folder's canonical
    // upper-case name (so also a lower-case twin) is left out and reported ("<folder name>:
    // <reason>" in the returned list) instead of stopping the rest.
    // Throws when the folder cannot be listed or the update fails; then nothing changes.
    std::vector<std::string> reconcile(const std::filesystem::path& meetingsFolder,
                                       const std::vector<AudioChunk>& chunks);
    // The change `reconcile` makes, for an owner that reads the folders (MeetingFolders) on
    // another thread and stages the change itself, so that its own thread never waits for them.
    static void reconcile(LibrarySnapshot& snapshot, const std::vector<MeetingSession>& sessions,
                          const std::vector<AudioChunk>& chunks);

    // Appends the event to "events.json" in the meeting folder `directory`, which must exist.
    // A log that cannot be read or decoded is left as it is and the append fails.
    static void appendEvent(const SessionEvent& event, const std::filesystem::path& directory,
                            FileSystem& files = FileSystem::real());
    // The meeting's events, oldest first; none when it has no log.
    static std::vector<SessionEvent> events(const std::filesystem::path& directory,
                                            FileSystem& files = FileSystem::real());

private:
    // A checked change of the whole snapshot, not yet adopted.
    struct Staged {
        LibrarySnapshot snapshot;
        std::vector<std::string> entryTexts;
        Bytes bytes;
    };
    // A checked change of one entry, not yet adopted.
    struct StagedMeeting {
        std::size_t index = 0;
        MeetingEntry entry;
        std::string text;
    };

    Staged checked(const std::function<void(LibrarySnapshot&)>& body) const;
    void adopt(Staged staged);
    std::optional<StagedMeeting> checkedMeeting(const Uuid& id, const std::function<void(MeetingEntry&)>& change) const;
    std::vector<std::string> entryTexts(const LibrarySnapshot& changed,
                                        const std::vector<std::optional<std::size_t>>& unchanged) const;
    static Bytes fileBytes(const LibrarySnapshot& snapshot, const std::vector<std::string>& entryTexts);
    void write(Bytes encoded);
    void restoreFileAfterLateFailure(const Bytes& failed) noexcept;

    std::filesystem::path url_;
    FileSystem& files_;
    LibrarySnapshot snapshot_;
    // The JSON text of each meeting of the snapshot, in its order, once an update has checked
    // the whole snapshot; no value for a snapshot as it was loaded.
    std::optional<std::vector<std::string>> entryTexts_;
    // What the file holds as far as this object knows; no value while there is no file.
    std::optional<Bytes> fileBytes_;
};

}  // namespace varnelo
