/*
 * Splits one track's chunks into windows in start order. checkChunks rejects duplicate ids,
 * invalid chunks and mixed sessions or sources before any planning; plan then walks a start-sorted
 * copy, keeping one open window with its summed duration and the previous chunk's end, and closes
 * it when the target is reached or a gap exceeds the tolerance.
 */
#include "MeetingCore/WindowPlanner.hpp"

#include "MeetingCore/MeetingError.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace varnelo::WindowPlanner {
namespace {

void checkChunks(const std::vector<AudioChunk>& chunks) {
    std::unordered_set<Uuid> ids;
    for (const AudioChunk& chunk : chunks) {
        if (!ids.insert(chunk.id).second) {
            throw MeetingError::invalidData("Doppelte Audioabschnitte im Verarbeitungsfenster.");
        }
    }
    // front exists because plan returns before this call when there are no chunks.
    const AudioChunk& first = chunks.front();
    for (const AudioChunk& chunk : chunks) {
        chunk.validate();
        if (chunk.source != first.source || chunk.sessionID != first.sessionID) {
            throw MeetingError::invalidData("Ein Fenster darf nur eine Spur einer Sitzung enthalten.");
        }
    }
}

}  // namespace

std::vector<TranscriptionWindow> plan(const std::vector<AudioChunk>& chunks, double targetSeconds, bool flushTail) {
    if (!std::isfinite(targetSeconds) || targetSeconds <= 0) {
        throw MeetingError::invalidData("Die Fensterlänge muss positiv sein.");
    }
    if (chunks.empty()) return {};
    checkChunks(chunks);

    std::vector<AudioChunk> sorted = chunks;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const AudioChunk& a, const AudioChunk& b) { return a.startSeconds < b.startSeconds; });

    std::vector<TranscriptionWindow> windows;
    const auto emptyWindow = [&] { return TranscriptionWindow{chunks.front().sessionID, chunks.front().source, {}}; };
    TranscriptionWindow open = emptyWindow();
    double openDuration = 0;
    double previousEnd = 0;
    const auto close = [&] {
        windows.push_back(std::move(open));
        open = emptyWindow();
        openDuration = 0;
    };
    for (std::size_t index = 0; index < sorted.size(); ++index) {
        const AudioChunk& chunk = sorted[index];
        if (index > 0) {
            // A start earlier than the previous end by more than 0.05 s throws; e.g. previous end
            // 10.0 with start 9.96 counts as contiguous, 9.94 throws.
            if (chunk.startSeconds < previousEnd - contiguityToleranceSeconds) {
                throw MeetingError::invalidData("Überlappende Audioabschnitte sind nicht zulässig.");
            }
            // A gap beyond the tolerance closes a non-empty window early, so no window spans a
            // gap; e.g. end 10.0 and next start 10.2.
            if (chunk.startSeconds - previousEnd > contiguityToleranceSeconds && !open.chunks.empty()) close();
        }
        open.chunks.push_back(chunk);
        openDuration += chunk.durationSeconds();
        previousEnd = chunk.startSeconds + chunk.durationSeconds();
        // The check runs after adding a whole chunk, so a window can pass the target: with target
        // 60 and 25-second chunks each window holds 75 seconds.
        if (openDuration >= targetSeconds) close();
    }
    // Without flushTail the open remainder is dropped, not returned.
    if (flushTail && !open.chunks.empty()) close();
    return windows;
}

}  // namespace varnelo::WindowPlanner
