#pragma once

#include "support/app/ResultsMeeting.hpp"

#include "MeetingCore/RecordingClock.hpp"
#include "MeetingCore/SummaryInstructions.hpp"

#include <optional>
#include <string>
#include <vector>

namespace varnelo::test {

// Two speakers on the meeting track, one named by the user ("Anna", then "Sprecher 1", then
// Anna again over two segments), with a correction holding text that looks like markup and a
// placeholder, and the recording's clock (10:15 in Berlin).
struct TwoSpeakerMeeting : ResultsMeeting {
    TwoSpeakerMeeting();

    // A summary of one point citing `sources`, made from the transcript of `fingerprint`.
    void saveSummary(const std::string& fingerprint, std::vector<Uuid> sources,
                     std::optional<SummaryInstructions> instructions = std::nullopt);
    // A summary made from the transcript as it is now, citing the budget.
    void saveCurrentSummary();

    Uuid generation = Uuid::random();
    Uuid greeting = Uuid::random(), answer = Uuid::random(), start = Uuid::random(), budget = Uuid::random();
    RecordingClock clock{Date::fromUnixSeconds(1'709'284'500), "Europe/Berlin"};
};

}  // namespace varnelo::test
