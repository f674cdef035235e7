#pragma once

#include "MeetingCore/TranscriptBlock.hpp"
#include "MeetingCore/TranscriptDocument.hpp"

#include <vector>

// How the transcript view lays a meeting's transcript out: speaker blocks with paragraphs.
namespace varnelo::TranscriptLayout {

// The document's segments grouped into runs of one speaker, in document order. Every segment
// belongs to a block, a blank one too (it can split another speaker's run and claims a colour
// slot). A block's text joins its non-blank wordings, trimmed, with one blank, or with a
// paragraph break "\n\n" after a pause of 2 seconds or more, or once the paragraph holds 450
// characters and the text so far ends a sentence. `original` shows the recognised wording in
// place of the corrected one; speakers always come from the shown segments. Pure; never fails.
std::vector<TranscriptBlock> blocks(const TranscriptDocument& document, bool original);

}  // namespace varnelo::TranscriptLayout
