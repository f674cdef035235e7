/*
 * Copies a retention policy into the editable fields and turns them back into a policy. `save`
 * parses the typed days with `wholeNumber`, refuses only while removal is on, and hands the policy
 * to the view model's retention. Thrown errors become the message line.
 */
#include "VarneloApp/viewmodel/settings/AudioRetentionSettingsForm.hpp"

#include "MeetingCore/UnicodeText.hpp"
#include "VarneloApp/support/ErrorDescription.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderViewModel.hpp"

#include <algorithm>
#include <charconv>

namespace varnelo {

void AudioRetentionSettingsForm::load(const AudioRetentionPolicy& policy) {
    enabled_ = policy.days.has_value();
    // With removal off, the field still shows "30", so switching it on offers a value.
    days_ = policy.days ? std::to_string(*policy.days) : defaultDays;
}

void AudioRetentionSettingsForm::save(RecorderViewModel& model) {
    const std::optional<std::int64_t> number = wholeNumber(days_);
    // Unparsable days block saving only while removal is on. Otherwise the text is ignored and the
    // policy carries no days.
    if (enabled_ && !number) {
        message_ = notAWholeNumber;
        return;
    }
    try {
        // Range checks are left to the retention: "-5" parses here, and any refusal arrives as an
        // exception.
        model.retention().save(AudioRetentionPolicy{enabled_ ? number : std::nullopt});
        message_ = savedMessage;
    } catch (...) {
        message_ = describeError(std::current_exception());
    }
}

std::optional<std::int64_t> AudioRetentionSettingsForm::wholeNumber(std::string_view text) {
    const std::string trimmed = UnicodeText::trimmed(text);
    std::string_view digits = trimmed;
    const bool negative = digits.starts_with('-');
    // The sign is stripped so the digit check covers the rest. A "+" is then dropped for good.
    if (negative || digits.starts_with('+')) digits.remove_prefix(1);
    const bool allDigits = std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    // "", "-", "1.5" and "3 d" return none. " 3 " is trimmed to "3" and passes.
    if (digits.empty() || !allDigits) return std::nullopt;
    // from_chars reads a "-" but no "+", and refuses what lies outside the 64-bit range.
    const std::string number = (negative ? "-" : "") + std::string(digits);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // An out-of-range number such as "99999999999999999999" sets an error code here and returns
    // none.
    if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
    return value;
}

}  // namespace varnelo
