#pragma once

#include "MeetingCore/AudioChunk.hpp"
#include "MeetingCore/FileSystem.hpp"
#include "MeetingCore/Uuid.hpp"

#include <filesystem>
#include <string_view>
#include <vector>

// One continuous WAV file per track of a meeting, and whether the meeting's audio was removed.
//
//     <root>/Meetings/<MEETING>/Audio/microphone.wav, meeting.wav        16 kHz mono, 0600
//     <root>/Meetings/<MEETING>/Audio/<track>.fingerprint                 what the file was built from
//     <root>/Meetings/<MEETING>/Audio/.<RANDOM-UUID>.partial              a track file being written
//
// Both track files of a meeting hold the same number of frames F: the end of its latest chunk
// at 16 kHz. A track file appears by one rename of a fully written, synced file, so a reader
// sees the previous file or the new one, never a part.
namespace varnelo::AudioArchive {

// The marker the removal of a meeting's audio leaves in the meeting folder.
inline constexpr std::string_view removedMarkerName = "audio-removed.json";
// No recording is longer; it also keeps both WAV size fields within 32 bits.
inline constexpr double longestRecordingSeconds = 86'400;

// Whether anything (file or folder) exists at root/"Meetings"/<meeting>/"audio-removed.json".
// Never fails: an entry that cannot be looked at counts as absent.
bool removed(const Uuid& sessionID, const std::filesystem::path& root);

// Brings the meeting's track files up to date with `chunks` (chunks of other meetings are
// ignored) and returns the track files that exist afterwards, microphone before meeting,
// leaving out a track without chunks. Each track's chunks are laid end to end on the
// recording's time line: gaps become silence, the part of a chunk that overlaps what is
// written already is left out, and silence pads the file to F frames; nothing beyond F is
// written. Samples are copied byte for byte from chunk files that pass every check of
// `TranscriptStorage::chunkFile`, one chunk at a time, so a track never sits in memory. A track
// whose chunk list and F match its fingerprint file and whose file has the right size is not
// written again.
//
// Throws MeetingError invalidData "Audio wurde bewusst entfernt." for a meeting whose audio
// was removed and "Keine Audioabschnitte oder Aufnahme länger als 24 Stunden." for a meeting
// without chunks, ending at 0 or later than 24 hours; the window planner's errors for chunks
// that overlap, repeat or are invalid; MeetingError storage "Vollständige Audiodatei konnte
// nicht gespeichert werden." when the finished file cannot be renamed into place; the errors
// of the chunk checks, the file system and the JSON coder unchanged. A failed track keeps its
// previous file, and its temporary file is removed; tracks finished before stay finished.
std::vector<std::filesystem::path> build(const Uuid& sessionID, const std::vector<AudioChunk>& chunks,
                                         const std::filesystem::path& root, FileSystem& files = FileSystem::real());

}  // namespace varnelo::AudioArchive
