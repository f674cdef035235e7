#pragma once

#include "MeetingCore/EvidenceBullet.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace varnelo {

class MeetingResults;

// The search of one results pane: the query as typed and what matches it, the speaker blocks of
// the transcript or the points of the summary. Published in `MeetingResults::Change::search`.
class ResultsSearch {
public:
    explicit ResultsSearch(MeetingResults& results) : results_(results) {}
    ResultsSearch(const ResultsSearch&) = delete;
    ResultsSearch& operator=(const ResultsSearch&) = delete;

    const std::string& searchQuery() const { return searchQuery_; }
    void setSearchQuery(const std::string& query);
    // Speaker blocks (transcript) or summary points (summary) that match the search.
    int searchCount() const;
    // The count with its unit: "1 Sprecherblock", "0 Sprecherblöcke", "1 Punkt", "2 Punkte".
    std::string searchCountText() const;
    // The blocks of the pane's transcript that match, in order; all without search words.
    std::vector<std::size_t> filteredBlocks() const;
    // The notice for a search without hits, repeating the query as typed.
    std::string noSearchResultsText() const;
    // Every point of a current summary in section order; empty without one or when outdated.
    std::vector<EvidenceBullet> allSummaryBullets() const;

private:
    MeetingResults& results_;
    std::string searchQuery_;
};

}  // namespace varnelo
