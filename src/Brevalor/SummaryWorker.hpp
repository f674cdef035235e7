#pragma once

#include "MeetingCore/WorkerArguments.hpp"

#include <string_view>

namespace varnelo {

// Brevalor, the summary worker: one run for one meeting writes either its automatic title
// ("--title-only") or its evidence-linked summary, reporting its states as status lines.
class SummaryWorker {
public:
    // The chat model in the models folder; the catalog's file of the id "summary".
    static constexpr std::string_view modelFileName = "Qwen3-4B-Q4_K_M.gguf";

    // Reads the command line, takes the data folder's inference lock (held until the process
    // ends), checks the meeting (SummaryRun), sends "loadingSummary", verifies the model file
    // against the catalog, loads it and runs the title or the summary. Returns the exit status:
    // 0 after "titleFinished" or "summaryFinished"; 1 right after "failed" with the failure's
    // message, whatever failed.
    static int run(const WorkerArguments& arguments);
};

}  // namespace varnelo
