/*
 * Counts and filters search hits for the pane: over all bullets of a current summary in the
 * summary tab, over speaker blocks in the transcript tab.
 */
#include "VarneloApp/viewmodel/results/MeetingResults.hpp"

#include "MeetingCore/LiveTextSearch.hpp"
#include "VarneloApp/viewmodel/results/SummaryContent.hpp"

#include <algorithm>

namespace varnelo {

int MeetingResults::searchCount() const {
    const LiveTextSearch search(searchQuery_);
    if (summary_) {
        const std::vector<EvidenceBullet> bullets = allSummaryBullets();
        // Counts the bullets that match; a missing or outdated summary gives an empty list and so
        // zero.
        return static_cast<int>(std::count_if(bullets.begin(), bullets.end(), [&](const EvidenceBullet& bullet) {
            return SummaryContent::matches(search, bullet);
        }));
    }
    return transcript_ ? static_cast<int>(transcript_->matching(search).size()) : 0;
}

std::string MeetingResults::searchCountText() const {
    const int hits = searchCount();
    // Example: 1 hit in the transcript reads "1 Sprecherblock", and 3 hits in the summary read "3
    // Punkte".
    const char* unit = summary_ ? (hits == 1 ? "Punkt" : "Punkte") : (hits == 1 ? "Sprecherblock" : "Sprecherblöcke");
    return std::to_string(hits) + " " + unit;
}

std::vector<std::size_t> MeetingResults::filteredBlocks() const {
    return transcript_ ? transcript_->matching(LiveTextSearch(searchQuery_)) : std::vector<std::size_t>{};
}

std::string MeetingResults::noSearchResultsText() const {
    return "Keine Treffer für „" + searchQuery_ + "“. Andere Stichwörter versuchen oder die Suche löschen.";
}

std::vector<EvidenceBullet> MeetingResults::allSummaryBullets() const {
    std::vector<EvidenceBullet> bullets;
    // A stale summary contributes no bullets, so it never counts as matching the search.
    if (!artifact_ || stale()) return bullets;
    for (const std::vector<EvidenceBullet>* list : artifact_->summary().lists()) {
        bullets.insert(bullets.end(), list->begin(), list->end());
    }
    return bullets;
}

}  // namespace varnelo
