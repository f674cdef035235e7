/*
 * Builds each summary point's quote from the transcript and checks a finished summary against it.
 * sourceQuote joins the cited segments' texts in transcript order and cuts them to a short quote.
 * validate indexes the segments by id, caps the total number of points, then runs validatePoint on
 * every point in list order. validatePoint stops at the first fault: text and source list first,
 * then known ids, then quote, owner and due date. The last three must each occur in the normalized
 * text of the cited segments, and every fault is a MeetingError invalidData.
 */
#include "MeetingCore/EvidenceSummary.hpp"

#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/UnicodeText.hpp"

#include <algorithm>
#include <numeric>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>

namespace varnelo {
namespace {

MeetingError unknownSources() {
    return MeetingError::invalidData("Zusammenfassung enthält fehlende oder unbekannte Quellen.");
}

bool pairwiseDistinct(const std::vector<Uuid>& ids) {
    // A repeated id shrinks the set: {a, b, a} gives 2 against 3 and fails; an empty list passes
    // here, so callers check emptiness themselves.
    return std::set<Uuid>(ids.begin(), ids.end()).size() == ids.size();
}

// White space of every kind collapsed to single spaces and nothing at either end, then the
// locale-independent lower-case mapping: the form in which quotes are looked up.
std::string normalized(std::string_view text) {
    return UnicodeText::lowercased(UnicodeText::collapsingWhiteSpace(text));
}

// Case-sensitive, canonically equivalent containment of the normalized forms; a part that
// normalizes to nothing is never found.
bool occursIn(std::string_view normalizedCitedText, const std::string& part) {
    return UnicodeText::containsCanonically(normalizedCitedText, normalized(part));
}

bool mentioned(std::string_view normalizedCitedText, const std::optional<std::string>& name) {
    // An absent or empty name has nothing to prove and passes; otherwise it must be found like a
    // quote.
    return !name || name->empty() || occursIn(normalizedCitedText, *name);
}

std::string joinedWithSpaces(const std::vector<std::string_view>& texts) {
    std::string joined;
    for (std::size_t index = 0; index < texts.size(); ++index) {
        if (index > 0) joined += ' ';
        joined += texts[index];
    }
    return joined;
}

void validatePoint(const EvidenceBullet& point,
                   const std::unordered_map<Uuid, std::string_view>& textByID) {
    // A blank or overlong text fails with the same sources message as an empty or repeating id
    // list.
    if (UnicodeText::isBlank(point.text) ||
        UnicodeText::characterCount(point.text) > EvidenceSummary::maximumTextCharacters ||
        point.sourceSegmentIDs.empty() || !pairwiseDistinct(point.sourceSegmentIDs)) {
        throw unknownSources();
    }
    std::vector<std::string_view> citedTexts;
    for (const Uuid& id : point.sourceSegmentIDs) {
        const auto found = textByID.find(id);
        if (found == textByID.end()) throw unknownSources();
        citedTexts.push_back(found->second);
    }
    if (point.quote.empty()) throw unknownSources();
    // Joined in the order the point cites its segments and normalized once, so quote, owner and
    // due date are all searched in the same text.
    const std::string citedText = normalized(joinedWithSpaces(citedTexts));
    if (!occursIn(citedText, point.quote)) {
        throw MeetingError::invalidData("Eine Quellenstelle stimmt nicht mit dem Transkript überein.");
    }
    if (!mentioned(citedText, point.owner)) {
        throw MeetingError::invalidData("Verantwortlicher ist nicht in der Quellenstelle genannt.");
    }
    if (!mentioned(citedText, point.dueDate)) {
        throw MeetingError::invalidData("Termin ist nicht in der Quellenstelle genannt.");
    }
}

}  // namespace

std::string EvidenceSummary::sourceQuote(const std::vector<Uuid>& ids, const std::vector<TranscriptSegment>& segments) {
    // Only 1 to maximumQuoteSources distinct ids are accepted; a list of four or a repeated id
    // fails before the transcript is read.
    if (ids.empty() || ids.size() > maximumQuoteSources || !pairwiseDistinct(ids)) throw unknownSources();
    const std::set<Uuid> cited(ids.begin(), ids.end());
    std::set<Uuid> taken;
    std::vector<std::string_view> texts;
    for (const TranscriptSegment& segment : segments) {
        // Walking the segments gives transcript order; the insert test keeps only the first
        // segment of a repeated id.
        if (cited.contains(segment.id) && taken.insert(segment.id).second) texts.push_back(segment.text);
    }
    if (taken.size() != cited.size()) throw unknownSources();
    // Cut first, then trimmed: segments of only white space leave an empty quote, which fails
    // below.
    const std::string quote =
        UnicodeText::trimmed(UnicodeText::firstCharacters(joinedWithSpaces(texts), maximumQuoteCharacters));
    if (quote.empty()) throw MeetingError::invalidData("Die Quellenstelle enthält keinen Text.");
    return quote;
}

void EvidenceSummary::validate(const std::vector<TranscriptSegment>& segments) const {
    std::unordered_map<Uuid, std::string_view> textByID;
    // emplace keeps the first segment of a repeated id.
    for (const TranscriptSegment& segment : segments) textByID.emplace(segment.id, segment.text);
    const auto allLists = lists();
    // The count spans all four lists and is checked before any point, so 101 valid points still
    // fail.
    const std::size_t points = std::accumulate(allLists.begin(), allLists.end(), std::size_t{0},
                                               [](std::size_t sum, const auto* list) { return sum + list->size(); });
    if (points > maximumPoints) throw MeetingError::invalidData("Zu viele Zusammenfassungspunkte.");
    for (const auto* list : allLists) {
        for (const EvidenceBullet& point : *list) validatePoint(point, textByID);
    }
}

Json EvidenceSummary::toJson() const {
    return {{"overview", encodeJson(overview)},
            {"decisions", encodeJson(decisions)},
            {"tasks", encodeJson(tasks)},
            {"openQuestions", encodeJson(openQuestions)}};
}

EvidenceSummary EvidenceSummary::fromJson(const Json& json) {
    return {requireKey<std::vector<EvidenceBullet>>(json, "overview"),
            requireKey<std::vector<EvidenceBullet>>(json, "decisions"),
            requireKey<std::vector<EvidenceBullet>>(json, "tasks"),
            requireKey<std::vector<EvidenceBullet>>(json, "openQuestions")};
}

}  // namespace varnelo
