/*
 * Derives a transcription window's id and time span from its first and last chunks and codes the
 * window as JSON. Each derived value reaches the chunks only through firstChunk or lastChunk,
 * which throw invalidData on an empty list, so no value is computed from missing chunks.
 */
#include "MeetingCore/TranscriptionWindow.hpp"

#include "MeetingCore/MeetingError.hpp"

namespace varnelo {
namespace {

void requireChunks(const std::vector<AudioChunk>& chunks) {
    if (chunks.empty()) throw MeetingError::invalidData("Das Verarbeitungsfenster enthält keine Audioabschnitte.");
}

}  // namespace

const AudioChunk& TranscriptionWindow::firstChunk() const {
    requireChunks(chunks);
    return chunks.front();
}

const AudioChunk& TranscriptionWindow::lastChunk() const {
    requireChunks(chunks);
    return chunks.back();
}

// Example: session S on a track whose stored name is t with chunks A, B, C gives "S:t:A:C:v1"; a
// one-chunk window names the same chunk twice.
std::string TranscriptionWindow::id() const {
    return sessionID.text() + ":" + std::string(storedName(source)) + ":" + firstChunk().id.text() + ":" +
           lastChunk().id.text() + ":v1";
}

double TranscriptionWindow::startSeconds() const {
    return firstChunk().startSeconds;
}

// Uses the last chunk's computed end, so the span is right only when the chunks are in ascending
// order.
double TranscriptionWindow::endSeconds() const {
    return lastChunk().endSeconds();
}

Json TranscriptionWindow::toJson() const {
    return {{"sessionID", encodeJson(sessionID)}, {"source", encodeJson(source)}, {"chunks", encodeJson(chunks)}};
}

// Chunks are taken as stored, with no check of their order, track or session.
TranscriptionWindow TranscriptionWindow::fromJson(const Json& json) {
    return {requireKey<Uuid>(json, "sessionID"), requireKey<AudioSource>(json, "source"),
            requireKey<std::vector<AudioChunk>>(json, "chunks")};
}

}  // namespace varnelo
