/*
 * Tests AudioArchive::build, which lays a meeting's chunks onto one timeline per source and writes
 * each as a WAV track with a fingerprint file beside it. expectedTrack builds the exact bytes a
 * track must have, so most checks compare whole files. FaultInjectingFileSystem serves two
 * purposes: its recorded writing steps show which tracks a build rewrote, and its step-numbered
 * faults check that an interrupted build never leaves a damaged file. Other cases cover the
 * layout, the trimming of overlaps, the rounding at the file's end, and the refusal messages for
 * bad input.
 */
#include "MeetingCore/AudioArchive.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/WAV.hpp"

#include "support/RecordedMeeting.hpp"
#include "support/FaultInjectingFileSystem.hpp"
#include "support/Failures.hpp"
#include "support/FileTree.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace varnelo {
namespace {

using test::FaultInjectingFileSystem;
using test::fileContent;
using test::RecordedMeeting;

// The expected content of a track file: `frames` frames of silence with the samples of each
// (chunk, first sample used) pair placed at the chunk's start frame.
struct Placement {
    // The chunk whose samples are copied; firstSample and lastSample pick the part of it used, and
    // startFrame is the track frame where firstSample lands.
    AudioChunk chunk;
    std::int64_t startFrame;
    std::int64_t firstSample = 0;
    std::int64_t lastSample = -1;  // exclusive; -1 for the chunk's end
};

std::string expectedTrack(std::int64_t frames, const std::vector<Placement>& placements) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames), 0);
    for (const Placement& placement : placements) {
        const auto chunkSamples = test::samplesOf(placement.chunk);
        // A negative lastSample means up to the chunk's sampleCount, so the default copies the
        // whole chunk.
        const std::int64_t last = placement.lastSample < 0 ? placement.chunk.sampleCount : placement.lastSample;
        for (std::int64_t index = placement.firstSample; index < last; ++index) {
            // Sample `index` goes to frame startFrame + (index - firstSample); for a chunk placed
            // at 24,000 from sample 320, sample 320 lands on frame 24,000.
            samples[static_cast<std::size_t>(placement.startFrame + index - placement.firstSample)] =
                chunkSamples[static_cast<std::size_t>(index)];
        }
    }
    // A chunk file's header with both size fields set for `frames`.
    Bytes header = WAV::encode(std::vector<std::int16_t>{0});
    // Only the 44-byte header of a one-sample file is kept, and its two size fields are then
    // patched for `frames` frames.
    header.resize(WAV::headerSize);
    // The RIFF size at offset 4 is 36 plus the data bytes, and the data size at offset 40 is 2
    // bytes per frame; for 560,000 frames these are 1,120,036 and 1,120,000.
    const auto riff = static_cast<std::uint32_t>(36 + 2 * frames);
    const auto data = static_cast<std::uint32_t>(2 * frames);
    std::memcpy(header.data() + 4, &riff, 4);
    std::memcpy(header.data() + 40, &data, 4);
    std::string bytes(header.begin(), header.end());
    // The samples follow the header as raw 16-bit values, two bytes each.
    bytes.append(reinterpret_cast<const char*>(samples.data()), 2 * samples.size());
    return bytes;
}

std::filesystem::path audioFolder(const RecordedMeeting& data) {
    return data.folder() / "Audio";
}

std::filesystem::path trackFile(const RecordedMeeting& data, const char* track) {
    return audioFolder(data) / (std::string(track) + ".wav");
}

std::vector<AudioChunk> all(std::initializer_list<std::vector<AudioChunk>> groups) {
    std::vector<AudioChunk> chunks;
    for (const auto& group : groups) chunks.insert(chunks.end(), group.begin(), group.end());
    return chunks;
}

// Yields the thrown exception's message, or test::noFailure when the build returns normally.
std::string buildFailure(const RecordedMeeting& data, const std::vector<AudioChunk>& chunks,
                         FileSystem& files = FileSystem::real()) {
    return test::failureOf<std::exception>([&] { AudioArchive::build(data.meeting, chunks, data.root.path(), files); });
}

}  // namespace

// The timeline is as long as the latest chunk end over both sources, and each chunk sits at its
// start time times 16,000, with silence elsewhere.
TEST(AudioArchive, LaysBothTracksOnOneTimeLineOfTheRecordingsLength) {
    RecordedMeeting data;
    const AudioChunk micFirst = data.commit(AudioSource::microphone, 0, 0.0, 160'000);
    const AudioChunk micSecond = data.commit(AudioSource::microphone, 1, 20.0, 160'000);
    const AudioChunk meetingChunk = data.commit(AudioSource::meeting, 0, 25.0, 160'000);
    // Another meeting's chunk is ignored.
    const AudioChunk foreign(Uuid::random(), Uuid::random(), AudioSource::meeting, 0, 100.0, 16'000, 16'000);

    // The chunks come out of order and include one from another meeting, yet the result lists
    // microphone then meeting.
    const auto built = AudioArchive::build(data.meeting, {meetingChunk, micSecond, foreign, micFirst}, data.root.path());

    EXPECT_EQ(built, (std::vector<std::filesystem::path>{trackFile(data, "microphone"), trackFile(data, "meeting")}));
    // At 16,000 frames per second, micSecond starts at frame 320,000 and meetingChunk at frame
    // 400,000.
    const std::int64_t frames = 35 * 16'000;  // the meeting chunk ends at 35 s
    const std::string microphone = fileContent(trackFile(data, "microphone"));
    // 44 header bytes plus 2 × 560,000 sample bytes.
    EXPECT_EQ(microphone.size(), 1'120'044u);
    EXPECT_EQ(microphone, expectedTrack(frames, {{micFirst, 0}, {micSecond, 320'000}}));
    EXPECT_EQ(fileContent(trackFile(data, "meeting")), expectedTrack(frames, {{meetingChunk, 400'000}}));
    EXPECT_NO_THROW(WAV::validate(bytesOf(microphone), frames)) << "a valid 16 kHz mono 16-bit file";

    // The audio folder is private to its owner, and so is each track file.
    EXPECT_EQ(test::permissionsOf(audioFolder(data)), 0700u);
    EXPECT_EQ(test::permissionsOf(trackFile(data, "meeting")), 0600u);
    const std::string fingerprint = fileContent(audioFolder(data) / "microphone.fingerprint");
    // The fingerprint is 64 hex digits, a colon, and the track's frame count, here 560000.
    EXPECT_EQ(fingerprint.size(), 64u + 1 + 6);
    EXPECT_EQ(fingerprint.find_first_not_of("0123456789abcdef"), 64u);
    EXPECT_EQ(fingerprint.substr(64), ":560000");
    EXPECT_EQ(test::entryNames(audioFolder(data)), (std::vector<std::string>{"meeting.fingerprint", "meeting.wav",
                                                                             "microphone.fingerprint", "microphone.wav"}));
}

TEST(AudioArchive, PlacesChunksByTheirStartAndLeavesOutWhatOverlaps) {
    RecordedMeeting data;
    // At 16 kHz, late covers frames 8,000 to 24,000 and overlapping starts at 23,680, so its first
    // 320 samples fall on late and are dropped; it fills frames 24,000 to 39,680, and covered
    // (39,520 to 39,620) lies wholly inside that range and is left out.
    const AudioChunk late = data.commit(AudioSource::microphone, 0, 0.5, 16'000);                // 0.5-1.5 s
    const AudioChunk overlapping = data.commit(AudioSource::microphone, 1, 1.48, 16'000);        // 0.02 s overlap
    const AudioChunk covered = data.commit(AudioSource::microphone, 2, 2.47, 100);  // inside the last one
    AudioArchive::build(data.meeting, {late, overlapping, covered}, data.root.path());
    EXPECT_EQ(fileContent(trackFile(data, "microphone")),
              expectedTrack(39'680, {{late, 8'000}, {overlapping, 24'000, 320}}));
}

TEST(AudioArchive, NeverWritesMoreFramesThanTheHeaderDeclares) {
    // Starting at 3.5 frames, the chunk's first frame rounds up to 4, while its end, 1.0002187 s,
    // rounds to 16,003 frames: the chunk would end one frame past the file.
    RecordedMeeting data;
    const AudioChunk chunk = data.commit(AudioSource::meeting, 0, 0.00021875, 16'000);
    AudioArchive::build(data.meeting, {chunk}, data.root.path());
    const std::string file = fileContent(trackFile(data, "meeting"));
    // 15,999 samples at frames 4 to 16,002 fill the file exactly, and the chunk's last sample is
    // dropped so that nothing is written past the declared length.
    EXPECT_EQ(file, expectedTrack(16'003, {{chunk, 4, 0, 15'999}}));
    EXPECT_NO_THROW(WAV::validate(bytesOf(file), 16'003));

    FaultInjectingFileSystem files;
    AudioArchive::build(data.meeting, {chunk}, data.root.path(), files);
    // A second build writes nothing, because the file and its fingerprint already match the
    // chunks.
    EXPECT_EQ(files.writingSteps(), std::vector<std::string>{}) << "and so the next build finds it current";
}

TEST(AudioArchive, WritesATrackAgainOnlyWhenItsChunksOrTheLengthChanged) {
    // Microphone chunks cover 0 to 1 s and 3 to 4 s, and the meeting chunk covers 1 to 2 s, so
    // both tracks are 64,000 frames long.
    RecordedMeeting data;
    const std::vector<AudioChunk> microphone = {data.commit(AudioSource::microphone, 0, 0.0, 16'000),
                                                data.commit(AudioSource::microphone, 1, 3.0, 16'000)};
    std::vector<AudioChunk> meetingTrack = {data.commit(AudioSource::meeting, 0, 1.0, 16'000)};
    AudioArchive::build(data.meeting, all({microphone, meetingTrack}), data.root.path());

    // The tracks whose files a build replaced.
    const auto rewritten = [&](const std::vector<AudioChunk>& chunks) {
        FaultInjectingFileSystem files;
        const auto built = AudioArchive::build(data.meeting, chunks, data.root.path(), files);
        EXPECT_EQ(built.size(), 2u);
        std::vector<std::string> tracks;
        for (const std::string& step : files.writingSteps()) {
            if (step.starts_with("rename") && step.ends_with(".wav")) {
                tracks.push_back(std::filesystem::path(step).stem().string());
            }
        }
        return tracks;
    };
    using Tracks = std::vector<std::string>;
    EXPECT_EQ(rewritten(all({microphone, meetingTrack})), Tracks{});

    // A chunk in the meeting track's gap leaves the length as it is.
    meetingTrack.push_back(data.commit(AudioSource::meeting, 1, 2.5, 8'000));
    EXPECT_EQ(rewritten(all({microphone, meetingTrack})), Tracks{"meeting"});

    // A later end changes both.
    meetingTrack.push_back(data.commit(AudioSource::meeting, 2, 4.0, 16'000));
    EXPECT_EQ(rewritten(all({microphone, meetingTrack})), (Tracks{"microphone", "meeting"}));
    EXPECT_EQ(std::filesystem::file_size(trackFile(data, "microphone")), 44u + 2 * 80'000);

    // Without its fingerprint, a track is written again even though its content is already right.
    std::filesystem::remove(audioFolder(data) / "microphone.fingerprint");
    EXPECT_EQ(rewritten(all({microphone, meetingTrack})), Tracks{"microphone"});
    // A track file cut back to its 44-byte header is written again although its fingerprint is
    // still there, so the build checks the file as well as the fingerprint.
    std::filesystem::resize_file(trackFile(data, "meeting"), 44);
    EXPECT_EQ(rewritten(all({microphone, meetingTrack})), Tracks{"meeting"});

    // A track without chunks keeps its files and is not returned.
    const auto built = AudioArchive::build(data.meeting, meetingTrack, data.root.path());
    EXPECT_EQ(built, std::vector<std::filesystem::path>{trackFile(data, "meeting")});
    EXPECT_TRUE(std::filesystem::exists(trackFile(data, "microphone")));
}

TEST(AudioArchive, RefusesRemovedAudioMissingOrOverlongRecordingsAndBadChunks) {
    RecordedMeeting data;
    const AudioChunk chunk = data.commit(AudioSource::meeting, 0, 0.0, 16'000);
    // These chunks get fresh ids and were never committed, so they exist only in the list handed
    // to the build.
    const auto at = [&](double start, std::int64_t samples = 16'000) {
        return AudioChunk(Uuid::random(), data.meeting, AudioSource::meeting, 1, start, samples, 16'000);
    };
    AudioChunk otherSampleRate = chunk;
    otherSampleRate.sampleRate = 8'000;
    AudioChunk notStored = at(1.0);

    EXPECT_EQ(buildFailure(data, {}), "Keine Audioabschnitte oder Aufnahme länger als 24 Stunden.");
    // A chunk starting at 86,399.5 s ends half a second past 24 hours (86,400 s); it gets the same
    // message as an empty list.
    EXPECT_EQ(buildFailure(data, {at(86'399.5)}), "Keine Audioabschnitte oder Aufnahme länger als 24 Stunden.");
    // An overlap of half a second is refused, unlike the 0.02 s overlap that the earlier test
    // trims.
    EXPECT_EQ(buildFailure(data, {chunk, at(0.5)}), "Überlappende Audioabschnitte sind nicht zulässig.");
    EXPECT_EQ(buildFailure(data, {chunk, chunk}), "Doppelte Audioabschnitte im Verarbeitungsfenster.");
    EXPECT_EQ(buildFailure(data, {otherSampleRate}), "Ungültige Audioabschnitt-Metadaten.");
    notStored.id = chunk.id;
    // The chunk's id matches a committed chunk but its start and sequence differ, so the build's
    // check against what was committed fails.
    EXPECT_EQ(buildFailure(data, {notStored}), "Audio-Metadaten wurden verändert.");
    EXPECT_FALSE(std::filesystem::exists(trackFile(data, "meeting")));
    // Every refusal leaves the audio folder empty.
    EXPECT_EQ(test::entryNames(audioFolder(data)), std::vector<std::string>{}) << "no temporary file stays";

    // A recording of exactly 24 hours is accepted: the build starts writing (and is stopped
    // there, it would write 2.7 GB).
    // Steps: fingerprint open, temporary open, permissions, header, first silence piece.
    std::filesystem::create_directories(audioFolder(data));
    FaultInjectingFileSystem files(5);
    // rfind from position 0 returning 0 means the message starts with the injected write fault.
    EXPECT_EQ(buildFailure(data, {at(86'399.0)}, files).rfind("injected fault: write", 0), 0u);
    // The temporary file of the interrupted write is removed as well.
    EXPECT_EQ(test::entryNames(audioFolder(data)), std::vector<std::string>{});

    // The marker file alone makes every later build refuse, whatever it contains.
    std::ofstream(data.folder() / AudioArchive::removedMarkerName) << "{}";
    EXPECT_EQ(buildFailure(data, {chunk}), "Audio wurde bewusst entfernt.");
}

TEST(AudioArchive, AFaultAtAnyStepLeavesTheOldTrackFileOrNoneNeverADamagedOne) {
    for (const bool previousArchive : {true, false}) {
        SCOPED_TRACE(previousArchive ? "over a previous archive" : "first build");
        RecordedMeeting data;
        // Before: microphone from 0 to 1 s and meeting from 0.5 to 1.5 s, giving 24,000 frames;
        // the added meeting chunk from 2 to 3 s makes 48,000 frames.
        const std::vector<AudioChunk> before = {data.commit(AudioSource::microphone, 0, 0.0, 16'000),
                                                data.commit(AudioSource::meeting, 0, 0.5, 16'000)};
        const std::vector<AudioChunk> after = all({before, {data.commit(AudioSource::meeting, 1, 2.0, 16'000)}});
        const std::string oldMicrophone = expectedTrack(24'000, {{before[0], 0}});
        const std::string oldMeeting = expectedTrack(24'000, {{before[1], 8'000}});
        const std::string newMicrophone = expectedTrack(48'000, {{before[0], 0}});
        const std::string newMeeting = expectedTrack(48'000, {{before[1], 8'000}, {after[2], 32'000}});
        // Returns an empty string when the track file holds an acceptable content, or is absent on
        // a first build; otherwise it reports "missing" or "damaged".
        const auto keepOnly = [&](const std::vector<std::string>& acceptable, const char* track) {
            const auto file = trackFile(data, track);
            if (!std::filesystem::exists(file)) return previousArchive ? std::string("missing") : std::string();
            const std::string content = fileContent(file);
            return std::find(acceptable.begin(), acceptable.end(), content) != acceptable.end() ? std::string()
                                                                                                : std::string("damaged");
        };

        std::size_t step = 1;
        for (;; ++step) {
            SCOPED_TRACE("failing step " + std::to_string(step));
            // Every step starts from the same state: no archive, or one freshly built from
            // `before`.
            std::filesystem::remove_all(audioFolder(data));
            if (previousArchive) AudioArchive::build(data.meeting, before, data.root.path());
            FaultInjectingFileSystem files(step);
            const std::string failure = buildFailure(data, after, files);
            // Once the fault step lies past the build's last file operation, no fault fires and
            // the build must succeed; this ends the walk.
            if (!files.faultInjected()) {
                EXPECT_EQ(failure, test::noFailure);
                break;
            }
            if (failure == test::noFailure) {
                // Only reading the old fingerprint failed: the tracks are simply written again.
                EXPECT_EQ(fileContent(trackFile(data, "microphone")), newMicrophone);
                EXPECT_EQ(fileContent(trackFile(data, "meeting")), newMeeting);
            }
            EXPECT_EQ(keepOnly({oldMicrophone, newMicrophone}, "microphone"), "");
            EXPECT_EQ(keepOnly({oldMeeting, newMeeting}, "meeting"), "");
            const std::vector<std::string> trackFiles = {"meeting.fingerprint", "meeting.wav",
                                                         "microphone.fingerprint", "microphone.wav"};
            const auto left = std::filesystem::exists(audioFolder(data)) ? test::entryNames(audioFolder(data))
                                                                         : std::vector<std::string>{};
            // Only the four final files may remain, so no temporary file survives a fault.
            for (const auto& name : left) {
                EXPECT_NE(std::find(trackFiles.begin(), trackFiles.end(), name), trackFiles.end())
                    << name << " left behind";
            }
            // The next build without a fault brings both tracks up to date.
            AudioArchive::build(data.meeting, after, data.root.path());
            EXPECT_EQ(fileContent(trackFile(data, "microphone")), newMicrophone);
            EXPECT_EQ(fileContent(trackFile(data, "meeting")), newMeeting);
        }
        // Over 30 steps show that the faults reached the writes of both tracks.
        EXPECT_GT(step, 30u) << "the walk covered every step of both tracks";
    }
}

}  // namespace varnelo
