/*
 * Groups chunks by meeting and track, plans each group with WindowPlanner and enqueues one
 * WorkItem per window.
 */
#include "MeetingCore/WorkScheduler.hpp"

#include "MeetingCore/WindowPlanner.hpp"

#include <map>
#include <string>

namespace varnelo::WorkScheduler {

WorkItem workItem(const TranscriptionWindow& window) {
    return {window.id(), window.sessionID, std::string(WorkItem::transcribeKind), toJsonText(window)};
}

void enqueue(const std::vector<AudioChunk>& chunks, SQLiteJobStore& database, bool flushTail) {
    std::map<std::string, std::vector<AudioChunk>> groups;
    for (const AudioChunk& chunk : chunks) {
        // The key joins the session text and source name with a colon, giving each track of each
        // meeting its own group, as plan demands; the map then visits groups in key order.
        groups[chunk.sessionID.text() + ":" + std::string(storedName(chunk.source))].push_back(chunk);
    }
    for (const auto& [key, group] : groups) {
        for (const TranscriptionWindow& window : WindowPlanner::plan(group, windowSeconds, flushTail)) {
            database.enqueue(workItem(window));
        }
    }
}

}  // namespace varnelo::WorkScheduler
