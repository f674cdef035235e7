#pragma once

#include "MeetingCore/TranscriptSegment.hpp"
#include "MeetingCore/Uuid.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace varnelo {

// The short names under which the model sees the transcript's segments: "s1", "s2", … by the
// segment's 1-based position in the transcript, no leading zeros. Model answers cite these
// names; they are mapped back to segment ids before anything is checked or stored.
class SourceIDs {
public:
    explicit SourceIDs(const std::vector<TranscriptSegment>& segments);

    // "s" and position + 1.
    static std::string forPosition(std::size_t position);

    // The name of the segment at `position` in the transcript.
    const std::string& name(std::size_t position) const { return names_.at(position); }
    // The segment a name stands for; no value for anything but an exact name ("S1", "s01" and
    // " s1" name nothing).
    std::optional<Uuid> segmentID(std::string_view name) const;
    // The segment's position in the transcript; the segment must be one of the transcript's.
    std::size_t position(const Uuid& segmentID) const { return positionByID_.at(segmentID); }

private:
    std::vector<std::string> names_;
    std::vector<Uuid> segmentIDs_;
    std::unordered_map<Uuid, std::size_t> positionByID_;
};

}  // namespace varnelo
