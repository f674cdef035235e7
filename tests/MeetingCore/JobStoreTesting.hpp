#pragma once

// A job database in a private folder, with a second plain connection to look at its rows the
// way another process would, and small builders for jobs and chunks.

#include "MeetingCore/AudioChunk.hpp"
#include "MeetingCore/Date.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/SQLiteConnection.hpp"
#include "MeetingCore/SQLiteJobStore.hpp"
#include "MeetingCore/WorkItem.hpp"

#include "support/Failures.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace varnelo::test {

inline const Uuid meetingA = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
inline const Uuid meetingB = *Uuid::parse("0B7A1C2D-3E4F-4A5B-8C6D-7E8F9A0B1C2D");

// A fixed moment (2024-03-15 12:00:00 UTC) and times relative to it, exact in a double.
inline constexpr double baseUnixSeconds = 1710504000.0;
inline Date at(double secondsAfterBase) {
    return Date::fromUnixSeconds(baseUnixSeconds + secondsAfterBase);
}

inline WorkItem jobItem(std::string id, Uuid session = meetingA, std::string payload = "{}") {
    return {std::move(id), session, std::string(WorkItem::transcribeKind), std::move(payload)};
}

// A chunk of `seconds` length (16 kHz) at `start` with a fresh id.
inline AudioChunk chunkAt(Uuid session, AudioSource source, std::int64_t sequence, double start,
                          double seconds = 10.0) {
    return AudioChunk(Uuid::random(), session, source, sequence, start, static_cast<std::int64_t>(seconds * 16000),
                      16000);
}

// `count` gap-free chunks of one track, 10 seconds each, from 0.
inline std::vector<AudioChunk> trackChunks(Uuid session, AudioSource source, int count) {
    std::vector<AudioChunk> chunks;
    for (int index = 0; index < count; ++index) chunks.push_back(chunkAt(session, source, index, 10.0 * index));
    return chunks;
}

// The description of the MeetingError that `action` throws ("<no failure>" without one).
inline std::string meetingFailure(const std::function<void()>& action) {
    return failureOf<MeetingError>(action);
}

class JobStoreTest : public ::testing::Test {
protected:
    TempDirectory folder;
    std::filesystem::path file = folder / "varnelo.sqlite";
    SQLiteJobStore store{file};
    SQLiteConnection raw{file, std::chrono::milliseconds(5000)};

    // One column of a job's row as SQLite gives it as text; no value for NULL or no row.
    std::optional<std::string> jobColumn(const std::string& id, const std::string& column) {
        return raw.textValue("SELECT " + column + " FROM jobs WHERE id=?", {id});
    }
    // The whole row of a job, for "nothing changed" checks.
    std::string jobRow(const std::string& id) {
        return raw.textValue("SELECT quote(status)||quote(attempts)||quote(lease_token)||quote(lease_until)||"
                             "quote(result)||quote(last_error) FROM jobs WHERE id=?",
                             {id})
            .value_or("<no row>");
    }
    std::int64_t rowCount(const std::string& table) {
        return std::stoll(raw.textValue("SELECT COUNT(*) FROM " + table, {}).value());
    }
    JobLease enqueueAndClaim(const std::string& id, double leaseSeconds = 120, Date now = at(0)) {
        store.enqueue(jobItem(id));
        auto lease = store.claimNext(now, leaseSeconds);
        EXPECT_TRUE(lease.has_value());
        EXPECT_EQ(lease->item.id, id);
        return *lease;
    }
};

}  // namespace varnelo::test
