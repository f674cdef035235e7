/*
 * Checks a claimed job, doing the cheap checks first. The attempt count, kind and payload size are
 * checked before any decoding. Then the payload is decoded, and the window is checked against its
 * job and against a fresh plan of its own chunks.
 */
#include "Vocatrix/TranscriptionJob.hpp"

#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/WindowPlanner.hpp"
#include "MeetingCore/WorkItem.hpp"

namespace varnelo::TranscriptionJob {

TranscriptionWindow window(const JobLease& lease) {
    // With `mostAttempts` at 3, attempt 4 and every later one throws.
    if (lease.attempt > mostAttempts) throw MeetingError::invalidData("Auftrag wurde mehrfach abgebrochen.");
    const WorkItem& item = lease.item;
    // The size cap keeps an oversized payload from ever reaching the decoder.
    if (item.kind != WorkItem::transcribeKind || item.payloadJSON.size() > largestPayloadBytes) {
        throw MeetingError::invalidData("Ungültiger Sprachauftrag.");
    }
    auto decoded = fromJsonText<TranscriptionWindow>(item.payloadJSON);
    const MeetingError badBounds = MeetingError::invalidData("Ungültige Fenstergrenzen.");
    if (decoded.sessionID != item.sessionID || decoded.chunks.empty()) throw badBounds;
    // Planned again only as a check: the window that runs is the one the job holds.
    if (WindowPlanner::plan(decoded.chunks, windowSeconds, true).size() != 1) throw badBounds;
    return decoded;
}

}  // namespace varnelo::TranscriptionJob
