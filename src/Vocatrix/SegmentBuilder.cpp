/*
 * Cuts a stream of words into segments as they arrive. `add` seals the open group before a word
 * that follows a long pause, and after a word that makes the group long enough or ends a sentence.
 * `finish` seals whatever is left.
 */
#include "Vocatrix/SegmentBuilder.hpp"

#include "MeetingCore/UnicodeText.hpp"
#include "MeetingCore/Uuid.hpp"

namespace varnelo {

namespace {

bool endsSentence(const std::string& text) {
    return !text.empty() && (text.back() == '.' || text.back() == '!' || text.back() == '?');
}

}  // namespace

SegmentBuilder::SegmentBuilder(AudioSource source) : source_(source) {}

void SegmentBuilder::add(const TranscriptWord& word) {
    // For example, a previous end of 10.0 and a next start of 10.8 give a gap of 0.8, so a new
    // segment begins; a gap of exactly 0.7 keeps the group.
    if (!group_.empty() && word.startSeconds - group_.back().endSeconds > pauseSeconds) seal();
    group_.push_back(word);
    // The span runs from the first word's start to this word's end, and this word stays in the
    // sealed group: for example, 2.0 to 6.0 is 4.0, so the group is sealed.
    if (word.endSeconds - group_.front().startSeconds >= longestSeconds || endsSentence(word.text)) seal();
}

std::vector<TranscriptSegment> SegmentBuilder::finish() {
    seal();
    return std::move(segments_);
}

void SegmentBuilder::seal() {
    if (group_.empty()) return;
    std::string joined;
    for (std::size_t index = 0; index < group_.size(); ++index) {
        if (index > 0) joined += ' ';
        joined += group_[index].text;
    }
    std::string text = UnicodeText::trimmed(joined);
    // A blank group is still cleared below, so its words never leak into the next segment.
    if (!text.empty()) {
        segments_.push_back(TranscriptSegment{Uuid::random(), group_.front().startSeconds, group_.back().endSeconds,
                                              source_, std::nullopt, std::move(text)});
    }
    group_.clear();
}

}  // namespace varnelo
