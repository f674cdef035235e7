#pragma once

#include "Brevalor/LanguageModel.hpp"
#include "Brevalor/SummaryRun.hpp"
#include "MeetingCore/MeetingTitleArtifact.hpp"

#include <cstddef>
#include <string_view>

// Title mode: a short title of the meeting from evenly spread transcript excerpts, checked and
// written as "automatic-title.json" in the meeting folder with the transcript's fingerprint.
namespace varnelo::TitleGeneration {

inline constexpr std::string_view fileName = MeetingTitleArtifact::fileName;

// Refuses while a job of the meeting was pending, running or failed, or its speaker assignment
// is unfinished, whether or not its audio was removed ("Der Meeting-Titel wartet auf die
// vollständige Transkription und Sprecherzuordnung."). Halves the excerpts (keeping every other
// one, the first always) while the prompt has more than PromptData::targetTokens tokens and more
// than one excerpt is left; sends "titling"; generates under the title grammar; checks the title
// (MeetingTitleArtifact); refuses when the transcript changed meanwhile ("Transkript wurde
// während der Titelerstellung geändert."); writes the file and sends "titleFinished". Nothing is
// written before the last step, so a failed run leaves an earlier title as it was.
void run(const SummaryRun& meeting, LanguageModel& model);

}  // namespace varnelo::TitleGeneration
