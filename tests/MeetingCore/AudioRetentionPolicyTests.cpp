#include "MeetingCore/AudioRetentionPolicy.hpp"
#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/MeetingError.hpp"

#include "support/Failures.hpp"
#include "support/FileTree.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <string>

namespace varnelo {
namespace {

using test::TempDirectory;

const std::string daysMessage = "Bitte 1 bis 36500 Tage oder „Nie“ wählen.";
const Uuid meeting = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
constexpr double day = 86'400;

MeetingEntry finished(std::string state = "completed", std::int64_t chunks = 3) {
    MeetingEntry entry(MeetingSession(meeting, "Kickoff", "firefox-esr", std::nullopt, true));
    entry.state = std::move(state);
    entry.chunkCount = chunks;
    return entry;
}

}  // namespace

TEST(AudioRetentionPolicy, LoadingReadsKeepForeverAndRefusesDaysOutOfRange) {
    const struct {
        std::optional<std::string> file;
        std::string expected;
    } cases[] = {
        {std::nullopt, "nie"},
        {"{}", "nie"},
        {R"({"days":null})", "nie"},
        {R"({"days":1})", "1"},
        {R"({"days":36500})", "36500"},
        {R"({"days":0})", daysMessage},
        {R"({"days":-1})", daysMessage},
        {R"({"days":36501})", daysMessage},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.file.value_or("<no file>"));
        const TempDirectory root;
        if (testCase.file) DurableFiles::replaceAtomically(root / "audio-retention.json", bytesOf(*testCase.file));
        EXPECT_EQ(test::resultOrMeetingError(MeetingError::Kind::invalidData,
                                             [&] {
                                                 const auto days = AudioRetentionPolicy::load(root.path()).days;
                                                 return days ? std::to_string(*days) : "nie";
                                             }),
                  testCase.expected);
    }
    const TempDirectory root;
    DurableFiles::replaceAtomically(root / "audio-retention.json", bytesOf(R"({"days":1.5})"));
    EXPECT_THROW(AudioRetentionPolicy::load(root.path()), JsonCodingError);
}

TEST(AudioRetentionPolicy, SavingWritesTheDaysOrAnEmptyObjectAndRefusesBadDays) {
    const TempDirectory root;
    AudioRetentionPolicy{}.save(root.path());
    EXPECT_EQ(test::fileContent(root / "audio-retention.json"), "{}");
    EXPECT_EQ(test::permissionsOf(root / "audio-retention.json"), 0600u);

    AudioRetentionPolicy{30}.save(root.path());
    EXPECT_EQ(test::fileContent(root / "audio-retention.json"), R"({"days":30})");
    EXPECT_EQ(AudioRetentionPolicy::load(root.path()), AudioRetentionPolicy{30});

    EXPECT_EQ(test::meetingErrorOf(MeetingError::Kind::invalidData, [&] { AudioRetentionPolicy{0}.save(root.path()); }),
              daysMessage);
    EXPECT_EQ(test::fileContent(root / "audio-retention.json"), R"({"days":30})");
}

TEST(AudioRetentionPolicy, AMeetingIsDueOnlyWhenCompletedWithAudioAndOldEnough) {
    const Date now(800'000'000);
    const Date thirtyDaysAgo(800'000'000 - 30 * day);
    const struct {
        const char* name;
        AudioRetentionPolicy policy;
        MeetingEntry meeting;
        std::optional<Date> endedAt;
        bool expected;
    } cases[] = {
        {"exactly 30 days", {30}, finished(), thirtyDaysAgo, true},
        {"one second short", {30}, finished(), Date(thirtyDaysAgo.secondsSinceReferenceDate() + 1), false},
        {"long ago", {30}, finished(), Date(0), true},
        {"keep forever", {}, finished(), Date(0), false},
        {"days out of range", {0}, finished(), Date(0), false},
        {"an end in the future", {1}, finished(), Date(now.secondsSinceReferenceDate() + 1), false},
        {"an interrupted meeting", {1}, finished("interrupted"), Date(0), false},
        {"a meeting without chunks", {1}, finished("completed", 0), Date(0), false},
        {"no known end", {1}, finished(), std::nullopt, false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(testCase.policy.isDue(testCase.meeting, testCase.endedAt, now), testCase.expected) << testCase.name;
    }
}

}  // namespace varnelo
