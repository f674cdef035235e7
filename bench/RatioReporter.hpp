#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace varnelo::bench {

// Prints as the console reporter does and remembers each benchmark's real time per iteration
// (by its name), so a benchmark's main can print its ratio against a baseline of the same run.
// With repetitions the median counts (it is reported after the repetitions themselves).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string& name = run.run_name.function_name;
            if (run.run_type != Run::RT_Aggregate) {
                seconds[name] = run.real_accumulated_time / static_cast<double>(run.iterations);
            } else if (run.aggregate_name == "median") {
                seconds[name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

}  // namespace varnelo::bench
