/*
 * Tests TranscriptStorage's file handling on the real filesystem. save writes files readable only
 * by their owner and replaces them without leaving extra files behind. readOptional reports a
 * missing file as no value but passes other failures on, and a file over the size limit is refused
 * from its size alone. A forked writer rewriting a file while the test keeps reading it shows that
 * readers only ever see a complete version.
 */
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/TranscriptStorage.hpp"

#include "support/FaultInjectingFileSystem.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <limits>
#include <system_error>

namespace varnelo {
namespace {

using test::FaultInjectingFileSystem;
using test::TempDirectory;

// Writes the file directly with POSIX calls, bypassing TranscriptStorage, so a test can set up a
// given mode or content. A failed ASSERT returns only from this helper.
void writeRaw(const std::filesystem::path& file, std::string_view content, mode_t mode = 0644) {
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(::write(descriptor, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    ::close(descriptor);
}

// A JSON document of exactly `size` bytes: an object padded with blanks.
std::string documentOfSize(std::size_t size) {
    // Example: a size of 12 gives {"size":1} followed by two blanks. The base object alone is 10
    // bytes.
    std::string text = R"({"size":1})";
    text.append(size - text.size(), ' ');
    return text;
}

}  // namespace

TEST(TranscriptStorage, SavesPrivatelyAndReadsBack) {
    const TempDirectory folder;
    const auto file = folder / "speech-configuration.json";
    // The old file is 0644 and the umask is cleared, yet save must leave 0600. The result
    // therefore comes from neither the old mode nor the umask.
    writeRaw(file, "{}", 0644);
    const mode_t previous = ::umask(0);
    TranscriptStorage::save(Json{{"b", 1}, {"a", {1.5, "x"}}}, file);
    ::umask(previous);

    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(TranscriptStorage::readOptional<Json>(file), (Json{{"a", {1.5, "x"}}, {"b", 1}}));
    // The only entry left in the folder is the file itself, so no temporary file remains after
    // saving.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(TranscriptStorage, MissingFileIsNoValueButOtherFailuresReachTheCaller) {
    const TempDirectory folder;
    // A missing file is no value. Malformed JSON throws JsonCodingError, and a path through a
    // regular file throws std::system_error.
    EXPECT_FALSE(TranscriptStorage::readOptional<Json>(folder / "summary.json").has_value());

    writeRaw(folder / "broken.json", R"({"a":)");
    EXPECT_THROW(TranscriptStorage::readOptional<Json>(folder / "broken.json"), JsonCodingError);

    writeRaw(folder / "plain", "a file where a folder is expected");
    EXPECT_THROW(TranscriptStorage::readOptional<Json>(folder / "plain" / "x.json"), std::system_error);
    EXPECT_THROW(TranscriptStorage::save(Json::object(), folder / "plain" / "x.json"), std::system_error);
    // Saving into a folder that does not exist fails and must not create that folder.
    EXPECT_THROW(TranscriptStorage::save(Json::object(), folder / "Missing" / "x.json"), std::system_error);
    EXPECT_FALSE(std::filesystem::exists(folder / "Missing")) << "save creates no folders";
}

TEST(TranscriptStorage, EncodingErrorLeavesTheOldFile) {
    const TempDirectory folder;
    const auto file = folder / "summary.json";
    TranscriptStorage::save(Json{{"v", 1}}, file);
    // The infinite value fails to encode, and the earlier content must still read back as {"v":1}.
    EXPECT_THROW(TranscriptStorage::save(Json{{"v", std::numeric_limits<double>::infinity()}}, file), JsonCodingError);
    EXPECT_EQ(TranscriptStorage::readOptional<Json>(file), (Json{{"v", 1}}));
}

TEST(TranscriptStorage, ReadsExactly64MiBAndRefusesOneByteMoreWithoutReadingIt) {
    const TempDirectory folder;
    const auto file = folder / "diarization.json";
    writeRaw(file, documentOfSize(TranscriptStorage::resultFileLimit));
    // A file of exactly the limit is read and its blank padding ignored.
    EXPECT_EQ(TranscriptStorage::readOptional<Json>(file), (Json{{"size", 1}}));

    writeRaw(file, documentOfSize(TranscriptStorage::resultFileLimit + 1));
    FaultInjectingFileSystem files;
    try {
        // One byte over the limit throws invalidData. The fault-injecting filesystem's journal
        // must then hold no step whose name starts with "read", so the refusal comes from the size
        // alone.
        TranscriptStorage::readOptional<Json>(file, files);
        FAIL() << "read a file above 64 MiB";
    } catch (const MeetingError& error) {
        EXPECT_EQ(error.kind(), MeetingError::Kind::invalidData);
        EXPECT_STREQ(error.what(), "Ergebnisdatei ist zu groß.");
    }
    for (const std::string& step : files.journal()) EXPECT_NE(step.rfind("read", 0), 0u) << step;
}

TEST(TranscriptStorage, ReaderNeverSeesAPartialFileWhileAnotherProcessRewritesIt) {
    const TempDirectory folder;
    const auto file = folder / "diarization.json";
    // Two versions of clearly different length, so a torn file could not parse as either.
    const Json shortVersion = {{"version", 1}, {"turns", Json::array()}};
    Json longVersion = {{"version", 2}, {"turns", Json::array()}};
    // 2,000 turns make the long version far larger than the short one.
    for (int index = 0; index < 2000; ++index) longVersion["turns"].push_back({{"speakerID", std::to_string(index)}});
    TranscriptStorage::save(shortVersion, file);

    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        int status = 0;
        try {
            // Rounds alternate between the two versions, starting with the long one. The last
            // round, 999, writes the short one, which the final read checks. _exit ends the child
            // without running exit handlers, so only the parent reports test results.
            for (int round = 0; round < 1000; ++round) TranscriptStorage::save(round % 2 ? shortVersion : longVersion, file);
        } catch (...) {
            status = 1;
        }
        ::_exit(status);
    }

    int reads = 0;
    int exitStatus = 0;
    // WNOHANG makes waitpid return 0 while the writer runs, so reading goes on until it exits.
    // Every read must see a whole version.
    while (::waitpid(writer, &exitStatus, WNOHANG) == 0) {
        const std::optional<Json> seen = TranscriptStorage::readOptional<Json>(file);
        ASSERT_TRUE(seen.has_value());
        ASSERT_TRUE(*seen == shortVersion || *seen == longVersion);
        ++reads;
    }
    // The child must have exited normally with status 0, meaning none of its saves threw.
    ASSERT_TRUE(WIFEXITED(exitStatus));
    EXPECT_EQ(WEXITSTATUS(exitStatus), 0);
    EXPECT_GT(reads, 0);
    EXPECT_EQ(TranscriptStorage::readOptional<Json>(file), shortVersion);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1) << "no temporary file left";
}

}  // namespace varnelo
