/*
 * Builds the name, segment-id and position tables from the transcript in one pass, and parses
 * names back to segment ids.
 */
#include "Brevalor/SourceIDs.hpp"

#include <charconv>

namespace varnelo {

SourceIDs::SourceIDs(const std::vector<TranscriptSegment>& segments) {
    for (std::size_t position = 0; position < segments.size(); ++position) {
        names_.push_back(forPosition(position));
        segmentIDs_.push_back(segments[position].id);
        positionByID_.emplace(segments[position].id, position);
    }
}

std::string SourceIDs::forPosition(std::size_t position) {
    std::string name(1, 's');
    name += std::to_string(position + 1);
    return name;
}

std::optional<Uuid> SourceIDs::segmentID(std::string_view name) const {
    // Refuses anything but "s" followed by a nonzero first digit, which rules out "s0" and leading
    // zeros.
    if (name.size() < 2 || name.front() != 's' || name[1] == '0') return std::nullopt;
    std::size_t number = 0;
    const char* end = name.data() + name.size();
    const auto [stop, error] = std::from_chars(name.data() + 1, end, number);
    // from_chars must consume every remaining character. With three segments, "s3" gives
    // segmentIDs_[2], while "s4" and "s3x" give nothing.
    if (error != std::errc() || stop != end || number > segmentIDs_.size()) return std::nullopt;
    return segmentIDs_[number - 1];
}

}  // namespace varnelo
