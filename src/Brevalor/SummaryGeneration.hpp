#pragma once

#include "Brevalor/LanguageModel.hpp"
#include "Brevalor/PartCache.hpp"
#include "Brevalor/RawSummary.hpp"
#include "Brevalor/SummaryRun.hpp"
#include "MeetingCore/EvidenceSummary.hpp"
#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/SummaryInstructions.hpp"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo {

// Summary mode: the meeting's evidence-linked summary, written as "summary.json". The sources
// are packed into groups whose prompts fit, each group is summarised on its own, and the partial
// summaries are merged in further rounds until one remains. Every answer is checked against the
// transcript before it counts; a group whose answer fails the checks is asked once more with a
// correction. Accepted answers are kept in the part cache, so a repeated run pays only for the
// groups never accepted.
class SummaryGeneration {
public:
    static constexpr std::string_view fileName = "summary.json";
    static constexpr std::size_t maximumMergeRounds = 8;

    // Reads the meeting's "summary-request.json" (the default base prompt without a hint when
    // there is none) and validates it, then creates the part cache folder. Their failures end
    // the run.
    SummaryGeneration(const SummaryRun& meeting, LanguageModel& model);

    // Summarises, merges, checks the result once more, refuses when the transcript changed
    // meanwhile ("Transkript wurde während der Zusammenfassung geändert. Bitte erneut
    // starten."), writes "summary.json" and sends "summaryFinished". A failure leaves an earlier
    // "summary.json" untouched and the groups accepted so far in the cache.
    void run();

private:
    using Group = std::vector<Json>;

    // Packs the items in their order into groups whose first-attempt prompt has at most
    // PromptData::targetTokens tokens (an item too large on its own forms a group of its own)
    // and hands each group to `close` as soon as it is complete.
    void pack(const std::vector<Json>& items, const std::function<void(const Group&)>& close) const;
    std::string prompt(std::string_view inputJSON) const;
    // The group's accepted answer: from the cache (checked again, no second chance) or from at
    // most two attempts of the model.
    RawSummary summarised(const Group& group);
    RawSummary attempted(const std::string& inputJSON);
    // The partial summaries merged in rounds until one is left.
    RawSummary merged(std::vector<RawSummary> partials);
    EvidenceSummary checked(const RawSummary& answer) const;

    const SummaryRun& meeting_;
    LanguageModel& model_;
    SummaryInstructions instructions_;
    PartCache cache_;
};

}  // namespace varnelo
