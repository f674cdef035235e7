/*
 * Summarises a meeting with the local model in two stages. Transcript segments become JSON source
 * items, which are packed into groups whose prompts stay near the token target; each group is
 * answered from the part cache or by generation and then checked. The group answers are then
 * packed and summarised again until one remains. That answer is converted with its evidence and
 * saved only if the transcript is unchanged. Cache keys include the transcript and instruction
 * fingerprints, so checked answers of a failed run are reused by the next.
 */
#include "Brevalor/SummaryGeneration.hpp"

#include "Brevalor/EvidenceConversion.hpp"
#include "Brevalor/PromptData.hpp"
#include "Brevalor/SummaryContract.hpp"
#include "Brevalor/SummaryProgress.hpp"
#include "Brevalor/SummarySource.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/SummaryArtifact.hpp"
#include "MeetingCore/TranscriptStorage.hpp"

#include <exception>
#include <optional>

namespace varnelo {
namespace {

// With no stored request, the default base prompt and an empty second field are used; either way
// the instructions pass through validated().
SummaryInstructions requestedInstructions(const SummaryRun& meeting) {
    const std::optional<SummaryInstructions> request =
        SummaryInstructions::loadRequest(meeting.command().sessionID, meeting.command().root);
    return request.value_or(SummaryInstructions{std::string(SummaryInstructions::defaultBasePrompt), ""}).validated();
}

// One item per segment, in transcript order, with the short source name the model must cite, the
// speaker label and the text.
std::vector<Json> sources(const SummaryRun& meeting) {
    std::vector<Json> items;
    const std::vector<TranscriptSegment>& segments = meeting.document().segments;
    for (std::size_t position = 0; position < segments.size(); ++position) {
        items.push_back(SummarySource{meeting.sources().name(position), meeting.document().speakerLabel(segments[position]),
                                      segments[position].text}
                            .toJson());
    }
    return items;
}

std::string inputJSON(const std::vector<Json>& group) {
    return PromptData::json(Json(group));
}

}  // namespace

// cache_ reads instructions_, so instructions_ must be declared before cache_ in the class, since
// members are initialised in declaration order.
SummaryGeneration::SummaryGeneration(const SummaryRun& meeting, LanguageModel& model)
    : meeting_(meeting),
      model_(model),
      instructions_(requestedInstructions(meeting)),
      cache_(meeting.command().meetingFolder, meeting.transcriptFingerprint(), instructions_.fingerprint()) {}

void SummaryGeneration::run() {
    // Every first-level group is formed before the first is summarised.
    std::vector<Group> groups;
    pack(sources(meeting_), [&](const Group& group) { groups.push_back(group); });
    std::vector<RawSummary> partials;
    for (const Group& group : groups) partials.push_back(summarised(group));

    // The merged answer is checked once more, and its EvidenceSummary, not the raw answer, is what
    // gets saved.
    const EvidenceSummary summary = checked(merged(std::move(partials)));
    // Comes after all model work and before the save, so a summary of a transcript that changed
    // meanwhile is not written.
    meeting_.requireUnchangedTranscript("Transkript wurde während der Zusammenfassung geändert. Bitte erneut starten.");
    TranscriptStorage::save(SummaryArtifact(meeting_.transcriptFingerprint(), summary, instructions_),
                            meeting_.command().meetingFolder / fileName);
    SummaryProgress::send(SummaryProgress::summaryFinished);
}

void SummaryGeneration::pack(const std::vector<Json>& items, const std::function<void(const Group&)>& close) const {
    Group current;
    for (const Json& item : items) {
        Group candidate = current;
        candidate.push_back(item);
        // A group grows while its whole prompt stays within 5,400 tokens; the item that would
        // exceed this starts the next group. A lone first item is always taken, even above the
        // target. Each step tokenizes the whole candidate prompt again.
        if (!current.empty() && model_.tokenize(prompt(inputJSON(candidate))).size() > PromptData::targetTokens) {
            close(current);
            current = Group{item};
        } else {
            current = std::move(candidate);
        }
    }
    // Closes the last group; with no items, this is an empty group.
    close(current);
}

std::string SummaryGeneration::prompt(std::string_view input) const {
    return instructions_.prompt(input, SummaryContract::system);
}

RawSummary SummaryGeneration::summarised(const Group& group) {
    const std::string input = inputJSON(group);
    // A cached answer is checked again against the current transcript; if the check fails, the run
    // throws rather than regenerating.
    if (const std::optional<RawSummary> cached = cache_.answer(input)) {
        checked(*cached);
        return *cached;
    }
    SummaryProgress::send(SummaryProgress::summarizing);
    return attempted(input);
}

RawSummary SummaryGeneration::attempted(const std::string& input) {
    std::exception_ptr failure;
    // Two attempts: the plain input, then the input with the correction appended. Only the plain
    // input keys the cache, so an answer accepted on the second attempt is found by the first
    // attempt's key next time.
    for (const std::string& data : {input, input + std::string(SummaryContract::correction)}) {
        // A failing generation ends the run at once: asking again would fail the same way.
        const Bytes output = model_.generate(prompt(data), false);
        // Parse, decode and evidence failures are kept and the next attempt is tried. After both
        // attempts fail, the second failure is rethrown.
        try {
            const auto answer = decodeJson<RawSummary>(parseJson(output));
            checked(answer);
            cache_.store(input, answer);
            return answer;
        } catch (const std::exception&) {
            failure = std::current_exception();
        }
    }
    std::rethrow_exception(failure);
}

RawSummary SummaryGeneration::merged(std::vector<RawSummary> partials) {
    for (std::size_t round = 0; round < maximumMergeRounds && partials.size() > 1; ++round) {
        std::vector<Json> items;
        for (const RawSummary& partial : partials) items.push_back(partial.toJson());
        // Merge groups are cached under their own input like first-level groups, so a rerun reuses
        // the merge answers already accepted.
        std::vector<RawSummary> next;
        // In a merge round each group is summarised as soon as it is complete.
        pack(items, [&](const Group& group) { next.push_back(summarised(group)); });
        // A round must return fewer answers than it received. For example, 7 partials may become 3
        // and then 1, while 5 partials packed into 5 groups could never shrink.
        if (next.size() >= partials.size()) {
            throw MeetingError::invalidData(
                "Zusammenfassung lässt sich nicht weiter verdichten; geprüfte Teilergebnisse bleiben gespeichert.");
        }
        partials = std::move(next);
    }
    // Reached when the rounds run out with more than one answer left.
    if (partials.size() != 1) throw MeetingError::invalidData("Zusammenfassung ist noch unvollständig.");
    return partials.front();
}

EvidenceSummary SummaryGeneration::checked(const RawSummary& answer) const {
    return EvidenceConversion::converted(answer, meeting_.document().segments, meeting_.sources());
}

}  // namespace varnelo
