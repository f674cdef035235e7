#include "Brevalor/SummaryWorker.hpp"

#include "Brevalor/LanguageModel.hpp"
#include "Brevalor/SummaryCommand.hpp"
#include "Brevalor/SummaryGeneration.hpp"
#include "Brevalor/SummaryProgress.hpp"
#include "Brevalor/SummaryRun.hpp"
#include "Brevalor/TitleGeneration.hpp"
#include "MeetingCore/ModelCatalog.hpp"
#include "MeetingCore/SQLiteJobStore.hpp"
#include "MeetingCore/WorkerLock.hpp"

#include <exception>
#include <optional>
#include <string>

namespace varnelo {
namespace {

// A MeetingError carries its German message; any other error its own description.
std::string failureMessage(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "Unbekannter Fehler in der lokalen Zusammenfassung.";
    }
}

void work(const WorkerArguments& arguments, std::optional<WorkerLock>& lock) {
    SummaryCommand command = SummaryCommand::read(arguments);
    lock.emplace(command.root, WorkerLock::Purpose::inference);
    const SQLiteJobStore database(command.root / SQLiteJobStore::fileName);
    const SummaryRun meeting(std::move(command), database);
    SummaryProgress::send(SummaryProgress::loadingSummary);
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
        SummaryProgress::send(SummaryProgress::failed, failureMessage(std::current_exception()));
        return 1;
    }
}

}  // namespace varnelo
