#include "MeetingCore/TranscriptLayout.hpp"

#include "MeetingCore/UnicodeText.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>

namespace varnelo::TranscriptLayout {
namespace {

constexpr double paragraphPauseSeconds = 2.0;
constexpr std::size_t paragraphLength = 450;
constexpr std::string_view paragraphBreak = "\n\n";
// ". ! ? … \" » “": a paragraph may end after one of these once it is long enough.
constexpr std::array<std::string_view, 7> sentenceEnds = {".", "!", "?", "\u2026", "\"", "\u00BB", "\u201C"};

bool endsSentence(std::string_view text) {
    const std::string last = UnicodeText::lastCharacter(text);
    return std::find(sentenceEnds.begin(), sentenceEnds.end(), last) != sentenceEnds.end();
}

// The part after the last paragraph break, the breaks found from the start without overlap.
std::string_view lastParagraph(std::string_view wording) {
    std::size_t start = 0;
    for (std::size_t found = wording.find(paragraphBreak); found != std::string_view::npos;
         found = wording.find(paragraphBreak, start)) {
        start = found + paragraphBreak.size();
    }
    return wording.substr(start);
}

// Appends the wordings of one block: each after a blank or, after a long pause or at a
// sentence end of a long paragraph, after a paragraph break.
class BlockText {
public:
    void append(const TranscriptSegment& segment, std::string_view wording) {
        const std::string trimmed = UnicodeText::trimmed(wording);
        if (trimmed.empty()) return;
        if (!text_.empty()) {
            // A gap that is not a number is not a pause; overlapping segments have none.
            const bool pause = segment.startSeconds - previousEnd_ >= paragraphPauseSeconds;
            if (pause || (length_ >= paragraphLength && endsSentence(text_))) {
                text_ += paragraphBreak;
                length_ = 0;
            } else {
                text_ += ' ';
            }
        }
        text_ += trimmed;
        length_ += UnicodeText::characterCount(trimmed) + 1;
        if (trimmed.find(paragraphBreak) != std::string::npos) {
            length_ = UnicodeText::characterCount(lastParagraph(trimmed));
        }
        previousEnd_ = segment.endSeconds;
    }

    std::string take() { return std::move(text_); }

private:
    std::string text_;
    std::size_t length_ = 0;
    double previousEnd_ = 0;
};

// Runs of one speaker; each speaker's colour slot is its place in order of first appearance.
std::vector<TranscriptBlock> speakerRuns(const std::vector<TranscriptSegment>& segments) {
    std::unordered_map<TranscriptSpeakerKey, std::int64_t> slots;
    std::vector<TranscriptBlock> runs;
    for (const TranscriptSegment& segment : segments) {
        TranscriptSpeakerKey key = TranscriptSpeakerKey::of(segment);
        const std::int64_t slot = slots.try_emplace(key, static_cast<std::int64_t>(slots.size())).first->second;
        if (!runs.empty() && runs.back().speaker == key) {
            runs.back().segments.push_back(segment);
        } else {
            runs.push_back(TranscriptBlock{std::move(key), slot, {segment}, {}});
        }
    }
    return runs;
}

}  // namespace

std::vector<TranscriptBlock> blocks(const TranscriptDocument& document, bool original) {
    // The recognised wording by segment id; a repeated id keeps its first one.
    std::unordered_map<Uuid, const std::string*> recognised;
    if (original) {
        recognised.reserve(document.rawSegments.size());
        for (const TranscriptSegment& segment : document.rawSegments) recognised.try_emplace(segment.id, &segment.text);
    }

    std::vector<TranscriptBlock> runs = speakerRuns(document.segments);
    for (TranscriptBlock& block : runs) {
        BlockText text;
        for (const TranscriptSegment& segment : block.segments) {
            const auto raw = recognised.find(segment.id);
            text.append(segment, raw != recognised.end() ? *raw->second : segment.text);
        }
        block.text = text.take();
    }
    return runs;
}

}  // namespace varnelo::TranscriptLayout
