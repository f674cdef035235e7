#pragma once

#include "MeetingCore/AudioRetentionPolicy.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varnelo {

class RecorderViewModel;

// The audio retention settings as the pane edits them: removal on or off, the days as typed,
// and the line that reports the last save. Range and availability are the view model's checks.
class AudioRetentionSettingsForm {
public:
    static constexpr const char* defaultDays = "30";
    static constexpr const char* notAWholeNumber = "Bitte eine ganze Anzahl Tage eingeben.";
    static constexpr const char* savedMessage = "Gespeichert.";

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    const std::string& days() const { return days_; }
    void setDays(std::string days) { days_ = std::move(days); }
    const std::string& message() const { return message_; }

    // The policy in force: removal on exactly when it has days; the days, else "30". The
    // message stays.
    void load(const AudioRetentionPolicy& policy);
    // Hands the policy to the view model (days only while removal is on, and only as a whole
    // number) and reports the outcome in the message.
    void save(RecorderViewModel& model);

    // The trimmed text as a decimal integer: an optional "+" or "-" and ASCII digits, nothing
    // else, within the 64-bit range.
    static std::optional<std::int64_t> wholeNumber(std::string_view text);

private:
    bool enabled_ = false;
    std::string days_ = defaultDays;
    std::string message_;
};

}  // namespace varnelo
