/*
 * Runs the summary worker for one meeting. work reads the command line, takes the inference lock,
 * opens the database, checks the meeting, then verifies and loads the model before handing it to
 * title or summary generation. run turns any exception thrown along the way into one "failed"
 * status line and exit status 1.
 */
#include "Brevalor/SummaryWorker.hpp"

#include "Brevalor/LanguageModel.hpp"
#include "Brevalor/SummaryCommand.hpp"
#include "Brevalor/SummaryGeneration.hpp"
#include "Brevalor/SummaryProgress.hpp"
#include "Brevalor/SummaryRun.hpp"
#include "Brevalor/TitleGeneration.hpp"
#include "MeetingCore/FailureMessage.hpp"
#include "MeetingCore/ModelCatalog.hpp"
#include "MeetingCore/SQLiteJobStore.hpp"
#include "MeetingCore/WorkerLock.hpp"

#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace varnelo {
namespace {

// What a failure that is no standard exception is reported with.
constexpr std::string_view unknownFailure = "Unbekannter Fehler in der lokalen Zusammenfassung.";

// The lock lives in the caller's optional, so it stays held after work throws and while the
// failure is reported; it is taken before the database is opened, so the meeting checks run under
// it.
void work(const WorkerArguments& arguments, std::optional<WorkerLock>& lock) {
    SummaryCommand command = SummaryCommand::read(arguments);
    lock.emplace(command.root, WorkerLock::Purpose::inference);
    const SQLiteJobStore database(command.root / SQLiteJobStore::fileName);
    const SummaryRun meeting(std::move(command), database);
    SummaryProgress::send(SummaryProgress::loadingSummary);
    // The model file is verified against the catalog before it is loaded.
    ModelCatalog::verify(ModelCatalog::summaryID, meeting.command().models);
    LanguageModel model(meeting.command().models / SummaryWorker::modelFileName);
    if (meeting.command().titleOnly) {
        TitleGeneration::run(meeting, model);
    } else {
        SummaryGeneration(meeting, model).run();
    }
}

}  // namespace

int SummaryWorker::run(const WorkerArguments& arguments) {
    // Held until the process ends, also while a failure is reported.
    std::optional<WorkerLock> lock;
    try {
        work(arguments, lock);
        return 0;
    } catch (...) {
        SummaryProgress::send(SummaryProgress::failed, FailureMessage::of(std::current_exception(), unknownFailure));
        return 1;
    }
}

}  // namespace varnelo
