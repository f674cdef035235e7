#pragma once

#include "MeetingCore/JobLease.hpp"
#include "MeetingCore/SQLiteJobStore.hpp"
#include "MeetingCore/WorkerArguments.hpp"
#include "Vocatrix/DrainFlag.hpp"
#include "Vocatrix/Engine.hpp"
#include "Vocatrix/JobTimings.hpp"

#include <string>
#include <string_view>

namespace varnelo {

// The speech worker's run: takes the data folder's inference lock, returns expired leases to
// the queue, loads the diarization model, then claims "transcribe" jobs one at a time until
// its standard input has ended and no job is left; finally finishes the open diarization and
// recovers unfinished ones. Every state change is one status line on standard output:
//
//   loading                          once, before the models load
//   transcribing, diarizing, saved   per job
//   jobFailed <message>              per failed job (and per meeting whose recovery failed)
//   finished                         once, then exit status 0
//   failed <message>                 on a failure outside a job, then exit status 1
class SpeechWorker {
public:
    static constexpr std::string_view protocolVersion = "1";
    // What a failure that is no standard exception is reported with.
    static constexpr std::string_view unknownFailure = "Unbekannter Fehler in der lokalen Spracherkennung.";

    // Returns the process's exit status.
    static int run(const WorkerArguments& arguments);

private:
    SpeechWorker(SQLiteJobStore& store, Engine& engine, JobTimings timings);

    // Claims and runs jobs until the queue is empty after the drain request.
    void work(const DrainFlag& drain);
    void process(const JobLease& lease);
    void complete(const JobLease& lease);
    void fail(const JobLease& lease, const std::string& message);

    SQLiteJobStore& store_;
    Engine& engine_;
    const JobTimings timings_;
};

}  // namespace varnelo
