/*
 * Connects a PulseTrackRecorder's four callbacks to one mixer that lives on the capture queue.
 * Each callback only posts a task that holds a shared pointer to the Track, so all mixing happens
 * on the queue in the order the tasks were posted. The Track builds its TrackMixer only when the
 * first buffer brings the format, and it keeps earlier joins in a waiting list until then. stop
 * posts a flush behind the buffers already posted, so `delivered` runs after the last of them has
 * been mixed and handed out.
 */
#include "VarneloApp/capture/TrackCapture.hpp"

#include "VarneloApp/capture/TrackMixer.hpp"

#include <optional>
#include <vector>

namespace varnelo {

// The queue's side of a track; posted tasks share it, so it outlives the capture object
// while work for it is still queued.
class TrackCapture::Track {
public:
    Track(BufferHandler onBuffer, FailureHandler onFailure)
        : onBuffer_(std::move(onBuffer)), onFailure_(std::move(onFailure)) {}

    // Joins that come before any buffer are held, so the mixer made later still waits for these
    // members.
    void join(std::uint64_t member) {
        if (mixer_) {
            mixer_->join(member);
        } else {
            waiting_.push_back(member);
        }
    }

    void add(std::uint64_t member, AudioFormat format, const std::vector<float>& samples, double arrivalTime) {
        if (!mixer_) {
            // The track's format is known for sure only once a stream delivers.
            mixer_.emplace(format, onBuffer_);
            // Held members join before the first buffer is added, so output waits for them from
            // the start.
            for (const std::uint64_t joined : waiting_) mixer_->join(joined);
            waiting_.clear();
        }
        mixer_->add(member, samples, arrivalTime);
    }

    void leave(std::uint64_t member) {
        if (mixer_) {
            mixer_->remove(member);
        } else {
            // A member that leaves before any buffer arrived is dropped from the waiting list, and
            // the mixer never learns of it.
            std::erase(waiting_, member);
        }
    }

    void flush() {
        if (mixer_) mixer_->flush();
    }

    void fail(const std::string& reason) { onFailure_(reason); }

private:
    BufferHandler onBuffer_;
    FailureHandler onFailure_;
    std::optional<TrackMixer> mixer_;
    std::vector<std::uint64_t> waiting_;
};

TrackCapture::TrackCapture(std::shared_ptr<PulseConnection> connection, TrackSource source, Executor& queue,
                           BufferHandler onBuffer, FailureHandler onFailure)
    : queue_(queue),
      track_(std::make_shared<Track>(std::move(onBuffer), std::move(onFailure))),
      recorder_(std::move(connection), std::move(source),
                PulseTrackRecorder::Handlers{
                    [&queue, track = track_](std::uint64_t member) { queue.post([track, member] { track->join(member); }); },
                    [&queue, track = track_](std::uint64_t member, AudioFormat format, std::vector<float> samples,
                                             double arrivalTime) {
                        // The samples move into the task and are not copied again. The task then
                        // hands them to add by const reference.
                        queue.post([track, member, format, samples = std::move(samples), arrivalTime] {
                            track->add(member, format, samples, arrivalTime);
                        });
                    },
                    [&queue, track = track_](std::uint64_t member) { queue.post([track, member] { track->leave(member); }); },
                    [&queue, track = track_](std::string reason) {
                        queue.post([track, reason = std::move(reason)] { track->fail(reason); });
                    },
                }) {}

// recorder_ is destroyed before track_. Tasks still queued keep their own reference to the Track.
TrackCapture::~TrackCapture() = default;

void TrackCapture::start() { recorder_.start(); }

void TrackCapture::stop(std::function<void()> delivered) {
    // This returns only once the streams are detached, so no buffer task can be posted after the
    // flush task that follows.
    recorder_.stop();
    queue_.post([track = track_, delivered = std::move(delivered)] {
        track->flush();
        // Runs on the capture queue, after the flush has handed out every buffered frame.
        delivered();
    });
}

}  // namespace varnelo
