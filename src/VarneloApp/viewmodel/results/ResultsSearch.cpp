/*
 * Keeps a results pane's search query and works out, on each call, what matches it: summary points
 * when the pane has a summary, otherwise the transcript's speaker blocks. Nothing is cached. Each
 * count and filter builds a fresh `LiveTextSearch` from the stored query and uses the same
 * `SummaryContent::matches` test as the summary list.
 */
#include "VarneloApp/viewmodel/results/ResultsSearch.hpp"

#include "MeetingCore/LiveTextSearch.hpp"
#include "VarneloApp/viewmodel/results/MeetingResults.hpp"
#include "VarneloApp/viewmodel/results/SummaryContent.hpp"

#include <algorithm>

namespace varnelo {

void ResultsSearch::setSearchQuery(const std::string& query) {
    if (query == searchQuery_) return;
    searchQuery_ = query;
    results_.notify(MeetingResults::Change::search);
}

int ResultsSearch::searchCount() const {
    const LiveTextSearch search(searchQuery_);
    // With a summary present, the count comes from the summary even when it is outdated;
    // `allSummaryBullets` is then empty and the count is 0.
    if (results_.summary()) {
        const std::vector<EvidenceBullet> bullets = allSummaryBullets();
        return static_cast<int>(std::count_if(bullets.begin(), bullets.end(), [&](const EvidenceBullet& bullet) {
            return SummaryContent::matches(search, bullet);
        }));
    }
    const auto& transcript = results_.transcript();
    return transcript ? static_cast<int>(transcript->matching(search).size()) : 0;
}

std::string ResultsSearch::searchCountText() const {
    const int hits = searchCount();
    // Only exactly 1 takes the singular, so both 0 and 2 read as plural, e.g. "0 Punkte".
    const char* unit = results_.summary() ? (hits == 1 ? "Punkt" : "Punkte")
                                          : (hits == 1 ? "Sprecherblock" : "Sprecherblöcke");
    return std::to_string(hits) + " " + unit;
}

std::vector<std::size_t> ResultsSearch::filteredBlocks() const {
    const auto& transcript = results_.transcript();
    return transcript ? transcript->matching(LiveTextSearch(searchQuery_)) : std::vector<std::size_t>{};
}

std::string ResultsSearch::noSearchResultsText() const {
    return "Keine Treffer für „" + searchQuery_ + "“. Andere Stichwörter versuchen oder die Suche löschen.";
}

std::vector<EvidenceBullet> ResultsSearch::allSummaryBullets() const {
    std::vector<EvidenceBullet> bullets;
    const auto& artifact = results_.artifact();
    if (!artifact || results_.stale()) return bullets;
    // Appends each section's list in the order `lists()` gives, copying the bullets.
    for (const std::vector<EvidenceBullet>* list : artifact->summary().lists()) {
        bullets.insert(bullets.end(), list->begin(), list->end());
    }
    return bullets;
}

}  // namespace varnelo
