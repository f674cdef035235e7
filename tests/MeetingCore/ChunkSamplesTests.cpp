/*
 * Tests TranscriptStorage::samples and chunkFile, which read a committed chunk's audio back from
 * the meeting library. samples returns each stored 16-bit value divided by 32768. It throws an
 * invalidData MeetingError in these cases: the folder or file is reached through a link to a copy
 * outside the library, the stored metadata or the caller's chunk differ, the WAV size is wrong, or
 * the chunk itself is invalid. A missing chunk or unparseable metadata reach the caller as the
 * underlying system_error or JsonCodingError.
 */
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "MeetingCore/WAV.hpp"

#include "support/RecordedMeeting.hpp"
#include "support/Failures.hpp"
#include "support/FileTree.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace varnelo {
namespace {

using test::RecordedMeeting;

// The chunk's folder: the meeting folder plus the chunk id and ".chunk".
std::filesystem::path chunkFolder(const RecordedMeeting& data, const AudioChunk& chunk) {
    return data.folder() / (chunk.id.text() + ".chunk");
}

// Appends bytes after the existing content.
void appendBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::app) << bytes;
}

}  // namespace

// 32767 / 32768 = 0.999969482421875, 1 / 32768 = 3.0517578125e-05, and −32768 gives exactly −1.
TEST(ChunkSamples, AreTheStoredSamplesDividedBy32768) {
    RecordedMeeting data;
    const AudioChunk chunk(Uuid::random(), data.meeting, AudioSource::meeting, 0, 0.0, 5, 16'000);
    data.commit(chunk, {-32768, 32767, 0, 1, -1});
    EXPECT_EQ(TranscriptStorage::samples(chunk, data.root.path()),
              (std::vector<float>{-1.0f, 0.999969482421875f, 0.0f, 3.0517578125e-05f, -3.0517578125e-05f}));
    // chunkFile returns the stored file's bytes, equal to the WAV encoding of the committed
    // values.
    EXPECT_EQ(TranscriptStorage::chunkFile(chunk, data.root.path()), WAV::encode(std::vector<std::int16_t>{-32768, 32767, 0, 1, -1}));
}

TEST(ChunkSamples, RefuseAudioThatIsNotTheCommittedChunkInsideTheLibrary) {
    struct Case {
        const char* name;
        std::function<void(RecordedMeeting&, AudioChunk&)> change;
        std::string message;
    };
    // noFailure stands for a read that throws nothing.
    const std::vector<Case> cases = {
        {"unchanged", [](RecordedMeeting&, AudioChunk&) {}, test::noFailure},
        {"chunk folder is a link to a copy outside the library",
         [](RecordedMeeting& data, AudioChunk& chunk) {
             const auto folder = chunkFolder(data, chunk);
             std::filesystem::copy(folder, data.root / "elsewhere");
             std::filesystem::remove_all(folder);
             std::filesystem::create_directory_symlink(data.root / "elsewhere", folder);
         },
         "Audio liegt außerhalb der Meeting-Bibliothek."},
        {"audio file is a link to a copy outside the library",
         [](RecordedMeeting& data, AudioChunk& chunk) {
             const auto audio = chunkFolder(data, chunk) / "audio.wav";
             std::filesystem::copy(audio, data.root / "audio.wav");
             std::filesystem::remove(audio);
             std::filesystem::create_symlink(data.root / "audio.wav", audio);
         },
         "Audio liegt außerhalb der Meeting-Bibliothek."},
        {"library reached through a linked data folder",
         [](RecordedMeeting& data, AudioChunk&) {
             // A link inside the root points back at the root itself; reading through it must
             // still succeed.
             std::filesystem::create_directory_symlink(data.root.path(), data.root / "Linked");
         },
         test::noFailure},
        {"metadata of another sequence number",
         [](RecordedMeeting& data, AudioChunk& chunk) {
             AudioChunk other = chunk;
             other.sequence = 7;
             const auto file = chunkFolder(data, chunk) / "metadata.json";
             std::filesystem::remove(file);
             TranscriptStorage::save(other, file);
         },
         "Audio-Metadaten wurden verändert."},
        {"caller's chunk differs from the stored one",
         [](RecordedMeeting&, AudioChunk& chunk) { chunk.startSeconds += 0.5; },
         "Audio-Metadaten wurden verändert."},
        {"audio file one sample short",
         [](RecordedMeeting& data, AudioChunk& chunk) {
             // Header plus 15999 two-byte samples, one short of the 16000 committed.
             std::filesystem::resize_file(chunkFolder(data, chunk) / "audio.wav", WAV::headerSize + 2 * 15'999);
         },
         "WAV-Datei ist beschädigt oder hat ein unerwartetes Format."},
        {"audio file with trailing bytes",
         [](RecordedMeeting& data, AudioChunk& chunk) { appendBytes(chunkFolder(data, chunk) / "audio.wav", "xx"); },
         "WAV-Datei ist beschädigt oder hat ein unerwartetes Format."},
        {"invalid chunk", [](RecordedMeeting&, AudioChunk& chunk) { chunk.sampleRate = 48'000; },
         "Ungültige Audioabschnitt-Metadaten."},
    };
    for (const Case& testCase : cases) {
        RecordedMeeting data;
        AudioChunk chunk = data.commit(AudioSource::microphone, 0, 0.0, 16'000);
        testCase.change(data, chunk);
        // In the linked case, the read goes through the link instead of the real root.
        const bool linked = std::filesystem::exists(data.root / "Linked");
        const auto root = linked ? data.root / "Linked" : data.root.path();
        std::vector<float> samples;
        // meetingErrorOf yields the invalidData message, or noFailure when the lambda returns
        // normally.
        EXPECT_EQ(test::meetingErrorOf(MeetingError::Kind::invalidData,
                                       [&] { samples = TranscriptStorage::samples(chunk, root); }),
                  testCase.message)
            << testCase.name;
        // Only successful reads check the count: 16000 samples, as committed.
        if (testCase.message == test::noFailure) {
            EXPECT_EQ(samples.size(), 16'000u) << testCase.name;
        }
    }
}

TEST(ChunkSamples, MissingChunkOrUnreadableMetadataReachTheCallerUnchanged) {
    RecordedMeeting data;
    const AudioChunk chunk = data.commit(AudioSource::microphone, 0, 0.0, 16'000);
    AudioChunk unknown = chunk;
    // An id with no folder on disk fails while opening files.
    unknown.id = Uuid::random();
    EXPECT_THROW(TranscriptStorage::samples(unknown, data.root.path()), std::system_error);

    // Truncated JSON fails to decode and is not wrapped in a MeetingError.
    std::ofstream(chunkFolder(data, chunk) / "metadata.json", std::ios::trunc) << "{\"id\":";
    EXPECT_THROW(TranscriptStorage::samples(chunk, data.root.path()), JsonCodingError);
}

}  // namespace varnelo
