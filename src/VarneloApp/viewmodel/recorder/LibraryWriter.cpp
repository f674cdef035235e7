#include "VarneloApp/viewmodel/recorder/LibraryWriter.hpp"

#include <exception>
#include <mutex>
#include <utility>

namespace varnelo {

// Shared with the tasks on both threads, so a report that reaches the main thread after the
// writer went away finds its counters still there.
struct LibraryWriter::State {
    // Guards the bytes and completions waiting for the queue.
    std::mutex mutex;
    std::optional<Bytes> held;
    std::vector<Completion> waiting;

    // Main thread only.
    int outstanding = 0;
    bool lastWriteFailed = false;
    std::vector<std::function<void()>> idle;

    void reported(std::vector<Completion> written, std::exception_ptr error) {
        lastWriteFailed = error != nullptr;
        finished(std::move(written), error);
    }

    void finished(std::vector<Completion> completions, std::exception_ptr error) {
        outstanding -= static_cast<int>(completions.size());
        for (Completion& done : completions) {
            if (done) done(error);
        }
        if (outstanding > 0) return;
        for (auto& done : std::exchange(idle, {})) done();
    }
};

LibraryWriter::LibraryWriter(MeetingLibrary& library, Executor& main)
    : library_(library), main_(main), state_(std::make_shared<State>()) {}

LibraryWriter::~LibraryWriter() { queue_.runAndWait([] {}); }

void LibraryWriter::update(const std::function<void(LibrarySnapshot&)>& body, Completion written) {
    enqueue(library_.stage(body), std::move(written));
}

void LibraryWriter::updateMeeting(const Uuid& id, const std::function<void(MeetingEntry&)>& change,
                                  Completion written) {
    std::optional<Bytes> bytes = library_.stageMeeting(id, change);
    if (bytes) return enqueue(std::move(*bytes), std::move(written));
    if (written) main_.post([written = std::move(written)] { written(nullptr); });
}

bool LibraryWriter::isWriting() const { return holdsWork() || state_->lastWriteFailed; }

bool LibraryWriter::holdsWork() const { return state_->outstanding > 0; }

void LibraryWriter::runInOrder(std::function<void()> work, Completion done) {
    ++state_->outstanding;
    queue_.post([state = state_, &main = main_, work = std::move(work), done = std::move(done)]() mutable {
        std::exception_ptr error;
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        main.post([state, done = std::move(done), error]() mutable {
            std::vector<Completion> completions;
            completions.push_back(std::move(done));
            state->finished(std::move(completions), error);
        });
    });
}

// One task writes whatever is held when it runs: the changes that arrived while the previous
// write ran share it, and a change posted after the task took the bytes gets a task of its own.
void LibraryWriter::enqueue(Bytes bytes, Completion written) {
    bool taskWaiting = false;
    {
        std::lock_guard lock(state_->mutex);
        taskWaiting = state_->held.has_value();
        state_->held = std::move(bytes);
        state_->waiting.push_back(std::move(written));
    }
    ++state_->outstanding;
    if (taskWaiting) return;
    queue_.post([state = state_, &library = library_, &main = main_] {
        Bytes pending;
        std::vector<Completion> completions;
        {
            std::lock_guard lock(state->mutex);
            pending = std::move(*state->held);
            state->held.reset();
            completions = std::exchange(state->waiting, {});
        }
        std::exception_ptr error;
        try {
            library.writeFile(std::move(pending));
        } catch (...) {
            error = std::current_exception();
        }
        main.post([state, completions = std::move(completions), error]() mutable {
            state->reported(std::move(completions), error);
        });
    });
}

void LibraryWriter::whenWritten(std::function<void()> done) {
    if (state_->outstanding == 0 && state_->lastWriteFailed) {
        try {
            update([](LibrarySnapshot&) {});
        } catch (const std::exception&) {
            // The snapshot itself no longer passes its checks: nothing more can be written.
        }
    }
    if (state_->outstanding == 0) return main_.post(std::move(done));
    state_->idle.push_back(std::move(done));
}

}  // namespace varnelo
