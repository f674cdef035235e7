#pragma once

#include "MeetingCore/Bytes.hpp"
#include "MeetingCore/MeetingLibrary.hpp"
#include "VarneloApp/support/AsyncOperation.hpp"
#include "VarneloApp/support/Executor.hpp"
#include "VarneloApp/support/SerialQueue.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace varnelo {

// Makes the library's changes durable on a queue of its own, so the main thread never waits
// for "library.json" to reach the disk (a sync on a laptop disk under load or a network home
// folder takes 50–500 ms, every ten seconds while a recording runs).
//
// A change is checked on the caller's thread and, when the checks pass, is the library's
// snapshot at once; a change the checks refuse throws there and changes nothing. The file
// follows in order: changes made while a write runs are written together as one, the latest
// content. Each change's `written` runs on the main thread with that write's error (none on
// success). A failed write leaves the change in memory and the old content in the file; the
// next write holds it again, so nothing accepted is dropped by a passing failure.
//
// Used from the main thread only. Destruction waits for the writes it holds.
class LibraryWriter {
public:
    LibraryWriter(MeetingLibrary& library, Executor& main);
    ~LibraryWriter();
    LibraryWriter(const LibraryWriter&) = delete;
    LibraryWriter& operator=(const LibraryWriter&) = delete;

    void update(const std::function<void(LibrarySnapshot&)>& body, Completion written = {});
    // No entry with the id: nothing changes and nothing is written; `written` reports success.
    void updateMeeting(const Uuid& id, const std::function<void(MeetingEntry&)>& change, Completion written = {});
    // Runs `work` on the writer's queue behind every write held, for other synced files whose
    // order matters as much ("events.json"); `done` runs on the main thread with what it threw.
    // Held like a write until then, so a quit waits for it too; its failure is its own and is
    // not the library's.
    void runInOrder(std::function<void()> work, Completion done);

    // Some accepted change is not known to be in the file: its write waits, runs, has not
    // reported back, or failed last.
    bool isWriting() const;
    // Some write or other work handed in has not reported back yet (a failed write no longer counts).
    bool holdsWork() const;
    // `done` runs on the main thread once nothing is held any more (posted at once when
    // nothing is). When the latest write failed, the library is written once more first, so
    // a quit after a passing failure still leaves everything in the file.
    void whenWritten(std::function<void()> done);

private:
    struct State;

    void enqueue(Bytes bytes, Completion written);

    MeetingLibrary& library_;
    Executor& main_;
    std::shared_ptr<State> state_;
    SerialQueue queue_{"local.varnelo.library"};
};

}  // namespace varnelo
