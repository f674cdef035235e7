/*
 * Feeds one audio source's chunks into a streaming diarization of the speech library and reads its
 * speaker intervals back as turns. The constructor opens the stream. Feed is called per chunk in
 * time order: it pushes silence for the gap before the chunk, then the chunk's new samples, and
 * the DiarizationCursor decides both amounts and records what was fed. Finish closes the input,
 * and turns clips each interval to the audio fed so far.
 */
#include "Vocatrix/DiarizationTrack.hpp"

#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "Vocatrix/LibraryStatus.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace varnelo {

static_assert(sizeof(nemo_speech_diar_segment) == 24);

namespace {

constexpr std::int32_t sampleRate = AudioChunk::requiredSampleRate;

// The same number names two different people on the two tracks.
std::string speakerID(AudioSource source, std::int32_t speaker) {
    const std::string number = std::to_string(speaker);
    // On the microphone track speaker 2 becomes "mic:2"; on any other source it stays "2".
    return source == AudioSource::microphone ? "mic:" + number : number;
}

}  // namespace

DiarizationTrack::DiarizationTrack(nemo_speech_diar* diarizer, AudioSource source) : cursor_(source) {
    nemo_speech_diar_stream* stream = nullptr;
    LibraryStatus::check(nemo_speech_diar_stream_open(diarizer, &stream));
    // A success status that gives no stream is still refused, so a constructed track always holds
    // a stream.
    if (stream == nullptr) throw MeetingError::invalidData("Sprecherstrom konnte nicht geöffnet werden.");
    stream_.reset(stream);
}

void DiarizationTrack::feed(const AudioChunk& chunk, const std::filesystem::path& root) {
    const auto input = cursor_.input(chunk);
    if (!input) return;
    // One zeroed buffer of at most largestSilence samples is reused for every piece, so a gap of
    // 40000 samples is pushed as 16000, 16000 and 8000.
    const std::vector<float> silence(static_cast<std::size_t>(std::min<std::int64_t>(input->silenceSamples, largestSilence)));
    for (std::int64_t left = input->silenceSamples; left > 0;) {
        const auto count = std::min<std::int64_t>(left, largestSilence);
        push(std::span(silence).first(static_cast<std::size_t>(count)));
        left -= count;
    }
    const std::vector<float> samples = TranscriptStorage::samples(chunk, root);
    // The overlap is clamped to the chunk's length, so subspan never starts past the end; a chunk
    // that overlaps entirely pushes nothing.
    const auto dropped = static_cast<std::size_t>(std::min<std::int64_t>(input->dropSamples, std::ssize(samples)));
    push(std::span(samples).subspan(dropped));
    // The cursor records the chunk only after all its samples were pushed, so a throw above leaves
    // the chunk unrecorded.
    cursor_.commit(chunk);
}

void DiarizationTrack::push(std::span<const float> samples) {
    // Slices the samples into pieces of largestPush: 16000 samples go as six pieces of 2560 and
    // one of 640.
    for (std::size_t begin = 0; begin < samples.size(); begin += largestPush) {
        const auto piece = samples.subspan(begin, std::min(largestPush, samples.size() - begin));
        LibraryStatus::check(nemo_speech_diar_stream_push_f32(stream_.get(), piece.data(),
                                                              static_cast<std::int64_t>(piece.size()), sampleRate));
    }
}

void DiarizationTrack::finish() {
    LibraryStatus::check(nemo_speech_diar_stream_finish(stream_.get()));
}

std::vector<nemo_speech_diar_segment> DiarizationTrack::intervals() const {
    std::int64_t count = 0;
    // Called with no buffer, this only asks how many intervals exist; the second call fills the
    // vector.
    LibraryStatus::check(nemo_speech_diar_segments(stream_.get(), 0, nullptr, 0, &count));
    if (count > mostIntervals) throw MeetingError::invalidData("Zu viele Sprecherintervalle.");
    if (count < 0) throw MeetingError::invalidData("Die Sprachbibliothek hat eine ungültige Zahl von Sprecherintervallen gemeldet.");
    if (count == 0) return {};
    std::vector<nemo_speech_diar_segment> entries(static_cast<std::size_t>(count));
    std::int64_t available = 0;
    LibraryStatus::check(nemo_speech_diar_segments(stream_.get(), 0, entries.data(), count, &available));
    // Keeps only the entries the library reports as filled, and never more than were allocated.
    entries.resize(static_cast<std::size_t>(std::clamp<std::int64_t>(available, 0, count)));
    return entries;
}

std::vector<SpeakerTurn> DiarizationTrack::turns() const {
    std::vector<SpeakerTurn> turns;
    const double fedUntil = cursor_.position();
    for (const nemo_speech_diar_segment& entry : intervals()) {
        // A start that is no number counts as 0; an end that is none drops the turn below.
        const double start = std::isnan(entry.start_time) ? 0.0 : std::max(0.0, entry.start_time);
        // An interval reaching past the audio fed is cut to it, so 3.0 to 12.5 with 10.0 seconds
        // fed becomes 3.0 to 10.0.
        const double end = std::min(entry.end_time, fedUntil);
        if (end > start) turns.emplace_back(speakerID(cursor_.source(), entry.speaker), start, end, cursor_.source());
    }
    return turns;
}

}  // namespace varnelo
