#include "Brevalor/TitleGeneration.hpp"

#include "Brevalor/PromptData.hpp"
#include "Brevalor/RawTitle.hpp"
#include "Brevalor/SummaryProgress.hpp"
#include "Brevalor/TitlePrompt.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/MeetingTitleArtifact.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "MeetingCore/UnicodeText.hpp"

#include <string>
#include <vector>

namespace varnelo::TitleGeneration {
namespace {

std::vector<TitleSource> excerpts(const TranscriptDocument& document) {
    std::vector<TitleSource> chosen;
    for (const std::size_t position : TitlePrompt::excerptPositions(document.segments.size())) {
        const TranscriptSegment& segment = document.segments[position];
        chosen.push_back({document.speakerLabel(segment),
                          UnicodeText::firstCharacters(segment.text, TitlePrompt::excerptCharacters)});
    }
    return chosen;
}

// The 1st, 3rd, 5th, … excerpt: still spread over the whole meeting, and the first stays.
std::vector<TitleSource> everyOther(const std::vector<TitleSource>& excerpts) {
    std::vector<TitleSource> kept;
    for (std::size_t index = 0; index < excerpts.size(); index += 2) kept.push_back(excerpts[index]);
    return kept;
}

// A single excerpt is asked for even when its prompt is still too long: the runner then refuses
// it with its own message if it does not fit the context at all.
std::string fittedPrompt(std::vector<TitleSource> chosen, const LanguageModel& model) {
    for (;;) {
        std::string prompt = TitlePrompt::build(chosen);
        if (model.tokenize(prompt).size() <= PromptData::targetTokens || chosen.size() < 2) return prompt;
        chosen = everyOther(chosen);
    }
}

}  // namespace

void run(const SummaryRun& meeting, LanguageModel& model) {
    if (meeting.speechUnfinished() || meeting.document().diarizationPending()) {
        throw MeetingError::invalidData(
            "Der Meeting-Titel wartet auf die vollständige Transkription und Sprecherzuordnung.");
    }
    const std::string prompt = fittedPrompt(excerpts(meeting.document()), model);
    SummaryProgress::send(SummaryProgress::titling);
    const Bytes answer = model.generate(prompt, true);
    const auto proposed = decodeJson<RawTitle>(parseJson(answer));
    const MeetingTitleArtifact artifact(meeting.transcriptFingerprint(), proposed.title);
    meeting.requireUnchangedTranscript("Transkript wurde während der Titelerstellung geändert.");
    TranscriptStorage::save(artifact, meeting.command().meetingFolder / fileName);
    SummaryProgress::send(SummaryProgress::titleFinished);
}

}  // namespace varnelo::TitleGeneration
