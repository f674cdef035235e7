/*
 * Test helpers for the capture tests: an event log that the capture side fills through a handler
 * and a test thread reads or waits on, plus readers for a committed chunk's samples on disk and
 * for the number of record streams on a sound server. The handler appends each event under a mutex
 * and wakes any waiter. Every reader copies the events under that mutex and then filters the copy
 * by payload type, so no reader holds the lock while it filters.
 */
#pragma once

#include "MeetingCore/DurableChunkStore.hpp"
#include "VarneloApp/capture/CaptureEvent.hpp"
#include "support/SoundServer.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace varnelo::test {

// Collects the events a capture sends from its capture queue, for a test thread to read.
class CaptureEventLog {
public:
    // The returned handler captures this, so the log must outlive every capture that calls it.
    std::function<void(const CaptureEvent&)> handler() {
        return [this](const CaptureEvent& event) {
            const std::lock_guard lock(mutex_);
            events_.push_back(event);
            changed_.notify_all();
        };
    }

    std::vector<CaptureEvent> events() const {
        const std::lock_guard lock(mutex_);
        return events_;
    }
    void clear() {
        const std::lock_guard lock(mutex_);
        events_.clear();
    }

    // Waits in real time until `done` holds for the events so far.
    bool waitFor(const std::function<bool(const CaptureEventLog&)>& done, std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            // The lock is released around each call to done because done receives the log, and the
            // log's readers take the same mutex.
            lock.unlock();
            if (done(*this)) return true;
            lock.lock();
            // A new event wakes the wait and the loop tests done again. At the deadline done gets
            // one last check, so an event that arrived just before it still counts.
            if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) {
                lock.unlock();
                return done(*this);
            }
        }
    }

    template <class Payload>
    std::vector<Payload> all() const {
        std::vector<Payload> result;
        for (const CaptureEvent& event : events()) {
            if (const auto* payload = std::get_if<Payload>(&event.payload)) result.push_back(*payload);
        }
        return result;
    }
    // Without a source every committed chunk is returned, in arrival order.
    std::vector<AudioChunk> committed(std::optional<AudioSource> source = std::nullopt) const {
        std::vector<AudioChunk> chunks;
        for (const auto& event : all<CaptureEvent::Committed>()) {
            if (!source || event.chunk.source == *source) chunks.push_back(event.chunk);
        }
        return chunks;
    }
    std::vector<double> levels(AudioSource source) const {
        std::vector<double> values;
        for (const auto& level : all<CaptureEvent::Level>()) {
            if (level.source == source) values.push_back(level.value);
        }
        return values;
    }
    std::vector<std::string> warnings() const { return texts<CaptureEvent::Warning>(); }
    std::vector<std::string> failures() const { return texts<CaptureEvent::Failed>(); }

private:
    template <class Payload>
    std::vector<std::string> texts() const {
        std::vector<std::string> result;
        for (const auto& payload : all<Payload>()) result.push_back(payload.text);
        return result;
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<CaptureEvent> events_;
};

// The samples of a committed chunk as they lie on disk.
inline std::vector<std::int16_t> chunkSamples(const DurableChunkStore& store, const AudioChunk& chunk) {
    std::ifstream file(store.chunkDirectory(chunk) / "audio.wav", std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), {});
    std::vector<std::int16_t> samples;
    // Skips the first 44 bytes, the size of a canonical WAV header, and reads little-endian 16-bit
    // pairs. A trailing odd byte is dropped: 49 bytes give two samples, at offsets 44 and 46.
    for (std::size_t offset = 44; offset + 1 < bytes.size(); offset += 2) {
        const auto low = static_cast<std::uint8_t>(bytes[offset]);
        const auto high = static_cast<std::uint8_t>(bytes[offset + 1]);
        // Going through uint16_t turns the assembled bit pattern into a signed value, so the bytes
        // 0xFF 0xFF read as -1.
        samples.push_back(static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8))));
    }
    return samples;
}

// The record streams our captures hold on `server` (the virtual microphone's own stream is
// one of the server's source outputs too, so they are told apart by their name).
inline std::size_t recordStreams(const SoundServer& server) {
    const std::string list = server.pactl({"list", "source-outputs"});
    const std::string ours = "media.name = \"Aufnahme\"";
    std::size_t count = 0;
    // Each occurrence of the name line counts once, and the search resumes one character past the
    // last match.
    for (std::size_t at = list.find(ours); at != std::string::npos; at = list.find(ours, at + 1)) ++count;
    return count;
}

}  // namespace varnelo::test
