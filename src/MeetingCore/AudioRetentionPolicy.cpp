#include "MeetingCore/AudioRetentionPolicy.hpp"

#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/TranscriptStorage.hpp"

namespace varnelo {
namespace {

constexpr double secondsPerDay = 86'400;

bool withinRange(std::int64_t days) {
    return days >= AudioRetentionPolicy::minimumDays && days <= AudioRetentionPolicy::maximumDays;
}

}  // namespace

AudioRetentionPolicy AudioRetentionPolicy::validated() const {
    if (days && !withinRange(*days)) throw MeetingError::invalidData("Bitte 1 bis 36500 Tage oder „Nie“ wählen.");
    return *this;
}

AudioRetentionPolicy AudioRetentionPolicy::load(const std::filesystem::path& root, FileSystem& files) {
    return TranscriptStorage::readOptional<AudioRetentionPolicy>(root / fileName, files)
        .value_or(AudioRetentionPolicy{})
        .validated();
}

void AudioRetentionPolicy::save(const std::filesystem::path& root, FileSystem& files) const {
    TranscriptStorage::save(validated(), root / fileName, files);
}

bool AudioRetentionPolicy::isDue(const MeetingEntry& meeting, std::optional<Date> endedAt, Date now) const {
    if (!days || !withinRange(*days)) return false;
    if (meeting.state != MeetingEntry::completed || meeting.chunkCount < 1) return false;
    if (!endedAt || *endedAt > now) return false;
    return now.secondsSinceReferenceDate() - endedAt->secondsSinceReferenceDate() >=
           static_cast<double>(*days) * secondsPerDay;
}

Json AudioRetentionPolicy::toJson() const {
    Json object = Json::object();
    putOptional(object, "days", days);
    return object;
}

AudioRetentionPolicy AudioRetentionPolicy::fromJson(const Json& json) {
    return {optionalKey<std::int64_t>(json, "days")};
}

}  // namespace varnelo
