#pragma once

#include "Spread.hpp"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varnelo::bench {

// Runs the ways being compared one after the other, round after round (A B A B …), after
// unrecorded warm-up rounds, and compares them round by round. A change of clock speed, of
// other programs' load or of the disk's state between rounds then moves both sides of a round
// together instead of one whole side, as when one way is measured completely before the other.
// The ratio printed is the median of the rounds' ratios; the spread of those ratios is printed
// with it, so a reader sees how far one run can be trusted.
class InterleavedRuns {
public:
    using Seconds = std::chrono::duration<double>;

    struct Way {
        std::string name;
        // Runs the work once and returns its time: the wall time of the call (see `timed`), or a
        // time the work measured itself where only part of the call counts.
        std::function<Seconds()> run;
    };

    // A way whose time is the wall time of the whole call.
    template <typename Work>
    static Way timed(std::string name, Work work) {
        return timedAfter(std::move(name), [] {}, std::move(work));
    }

    // A way whose time is the wall time of `work` alone, after `prepare` ran untimed.
    template <typename Prepare, typename Work>
    static Way timedAfter(std::string name, Prepare prepare, Work work) {
        return {std::move(name), [prepare = std::move(prepare), work = std::move(work)]() mutable {
                    prepare();
                    const auto begun = std::chrono::steady_clock::now();
                    work();
                    return Seconds(std::chrono::steady_clock::now() - begun);
                }};
    }

    // Work that takes microseconds is measured in rounds of several turns (A B A B … within the
    // round); each way's round time is the mean of its turns, so one preempted turn cannot decide
    // a round's ratio.
    static InterleavedRuns run(std::vector<Way> ways, int rounds, int warmUpRounds = 1, int turnsPerRound = 1) {
        InterleavedRuns runs;
        runs.seconds_.resize(ways.size());
        std::vector<Seconds> round(ways.size());
        for (int index = 0; index < warmUpRounds + rounds; ++index) {
            std::fill(round.begin(), round.end(), Seconds::zero());
            for (int turn = 0; turn < turnsPerRound; ++turn) {
                for (std::size_t way = 0; way < ways.size(); ++way) round[way] += ways[way].run();
            }
            if (index < warmUpRounds) continue;
            for (std::size_t way = 0; way < ways.size(); ++way) {
                runs.seconds_[way].push_back(round[way].count() / turnsPerRound);
            }
        }
        for (Way& way : ways) runs.names_.push_back(std::move(way.name));
        return runs;
    }

    // The median of the rounds' times of one way.
    double medianSeconds(std::size_t way) const { return Spread::of(seconds_.at(way)).median; }

    // The round-by-round ratio of the times of two ways. For a ratio of speeds (work per second)
    // name the baseline as numerator.
    Spread ratio(std::size_t numerator, std::size_t denominator) const {
        std::vector<double> ratios;
        for (std::size_t round = 0; round < seconds_.at(numerator).size(); ++round) {
            ratios.push_back(seconds_[numerator][round] / seconds_.at(denominator)[round]);
        }
        return Spread::of(std::move(ratios));
    }

    // Prints "<label> = <median ratio> (goal <goal>)" and on the next line the spread of the
    // rounds' ratios and both ways' median times. Returns the ratio's spread.
    Spread printRatio(std::string_view label, std::size_t numerator, std::size_t denominator,
                      std::string_view goal = {}) const {
        const Spread spread = ratio(numerator, denominator);
        std::printf("%.*s = %.3f", static_cast<int>(label.size()), label.data(), spread.median);
        if (!goal.empty()) std::printf(" (goal %.*s)", static_cast<int>(goal.size()), goal.data());
        std::printf("\n    %zu rounds: middle half %.3f to %.3f, all %.3f to %.3f; median %s %.3f ms, %s %.3f ms\n",
                    spread.count, spread.lowerQuartile, spread.upperQuartile, spread.lowest, spread.highest,
                    names_[numerator].c_str(), medianSeconds(numerator) * 1000, names_[denominator].c_str(),
                    medianSeconds(denominator) * 1000);
        std::fflush(stdout);
        return spread;
    }

private:
    std::vector<std::string> names_;
    std::vector<std::vector<double>> seconds_;  // per way, per recorded round
};

}  // namespace varnelo::bench
