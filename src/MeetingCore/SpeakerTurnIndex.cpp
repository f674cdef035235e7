#include "MeetingCore/SpeakerTurnIndex.hpp"

#include <algorithm>

namespace varnelo {
namespace {

struct Event {
    double time;
    std::int64_t turn;
    int change;  // +1 where the turn starts, -1 where it ends
};

std::size_t slot(AudioSource source) {
    return source == AudioSource::microphone ? 0 : 1;
}

}  // namespace

SpeakerTurnIndex::SpeakerTurnIndex(const std::vector<SpeakerTurn>& turns)
    : turns_(turns),
      tracks_{trackIndex(turns, AudioSource::microphone), trackIndex(turns, AudioSource::meeting)} {}

SpeakerTurnIndex::Track SpeakerTurnIndex::trackIndex(const std::vector<SpeakerTurn>& turns, AudioSource source) {
    std::vector<Event> events;
    for (std::size_t index = 0; index < turns.size(); ++index) {
        const SpeakerTurn& turn = turns[index];
        // A turn that ends where it starts covers no moment at all.
        if (turn.audioSource() != source || !(turn.startSeconds < turn.endSeconds)) continue;
        events.push_back({turn.startSeconds, static_cast<std::int64_t>(index), +1});
        events.push_back({turn.endSeconds, static_cast<std::int64_t>(index), -1});
    }
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.time < b.time; });

    // Sweep the boundaries in order. After all events at one boundary, `covering` turns cover
    // the interval that starts there; when it is one, the sum of the covering turns' indices is
    // that turn's index.
    Track track;
    std::int64_t covering = 0;
    std::int64_t indexSum = 0;
    for (std::size_t next = 0; next < events.size();) {
        const double boundary = events[next].time;
        for (; next < events.size() && events[next].time == boundary; ++next) {
            covering += events[next].change;
            indexSum += events[next].change * events[next].turn;
        }
        track.boundaries.push_back(boundary);
        track.soleTurn.push_back(covering == 1 ? indexSum : -1);
    }
    return track;
}

std::optional<std::string> SpeakerTurnIndex::speakerAt(AudioSource source, double time) const {
    const Track& track = tracks_[slot(source)];
    const auto after = std::upper_bound(track.boundaries.begin(), track.boundaries.end(), time);
    if (after == track.boundaries.begin()) return std::nullopt;
    const std::int64_t turn = track.soleTurn[static_cast<std::size_t>(after - track.boundaries.begin() - 1)];
    if (turn < 0) return std::nullopt;
    return turns_[static_cast<std::size_t>(turn)].speakerID;
}

}  // namespace varnelo
