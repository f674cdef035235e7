/*
 * Turns an evidence summary into the sections, points and notices the summary pane shows, and
 * checks the hint typed for the next summary. Points are filtered through `LiveTextSearch` on a
 * joined search text, the same test `ResultsSearch` counts with.
 */
#include "VarneloApp/viewmodel/results/SummaryContent.hpp"

#include "MeetingCore/SummaryInstructions.hpp"
#include "MeetingCore/UnicodeText.hpp"

#include <array>
#include <utility>

namespace varnelo {
namespace {

SummaryContent::Point pointOf(const EvidenceBullet& bullet, bool task) {
    SummaryContent::Point point{bullet.text, std::nullopt, "Quelle: „" + bullet.quote + "“", bullet.sourceSegmentIDs};
    if (task) {
        // A task with neither owner nor date reads "Verantwortlich: offen · Termin: offen".
        point.responsibility = bullet.owner.value_or("Verantwortlich: offen") + " · " + bullet.dueDate.value_or("Termin: offen");
    }
    return point;
}

}  // namespace

std::string SummaryContent::searchText(const EvidenceBullet& point) {
    // Absent parts still get their separator, so text "A", no owner or date, and quote "B" give "A
    // B" with three spaces.
    return point.text + " " + point.owner.value_or("") + " " + point.dueDate.value_or("") + " " + point.quote;
}

bool SummaryContent::matches(const LiveTextSearch& search, const EvidenceBullet& point) {
    return search.matches(searchText(point));
}

std::vector<SummaryContent::Section> SummaryContent::sections(const EvidenceSummary& summary, std::string_view query) {
    const std::array<std::pair<const char*, const std::vector<EvidenceBullet>*>, 4> lists{{
        {"Kurzfassung", &summary.overview},
        {"Entscheidungen", &summary.decisions},
        {"Aufgaben", &summary.tasks},
        {"Offene Fragen", &summary.openQuestions},
    }};
    const LiveTextSearch search(query);
    std::vector<Section> shown;
    for (const auto& [heading, bullets] : lists) {
        // The empty-section note is set only without search terms; with them an empty section is
        // dropped below anyway.
        Section section{heading, bullets->empty() && search.isEmpty(), {}};
        // Tasks are recognised by the list's address, so only the `tasks` list gets the
        // responsibility line.
        const bool tasks = bullets == &summary.tasks;
        for (const EvidenceBullet& bullet : *bullets) {
            if (matches(search, bullet)) section.points.push_back(pointOf(bullet, tasks));
        }
        // A query matching one decision only yields just "Entscheidungen"; an empty query keeps
        // all four sections.
        if (search.isEmpty() || !section.points.empty()) shown.push_back(std::move(section));
    }
    return shown;
}

std::optional<std::string> SummaryContent::notice(bool stale, bool changedInstructions) {
    if (stale) return std::string(transcriptChanged);
    if (changedInstructions) return std::string(instructionsChanged);
    return std::nullopt;
}

std::string SummaryContent::hintCounter(std::string_view hint) {
    return std::to_string(UnicodeText::characterCount(hint)) + " / 1.500 Zeichen";
}

bool SummaryContent::hintFits(std::string_view hint) {
    return UnicodeText::characterCount(hint) <= SummaryInstructions::maximumMeetingPromptCharacters;
}

std::string SummaryContent::requestLabel(bool hasSummary) {
    return hasSummary ? "Neu zusammenfassen" : "Zusammenfassen";
}

}  // namespace varnelo
