#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace varnelo::bench {

// The middle and the spread of a set of measurements: the median, the quartiles between which
// the middle half lies, and the extremes. Quartiles are interpolated between neighbours, so a
// handful of values still gives a meaningful middle half.
struct Spread {
    double median = 0;
    double lowerQuartile = 0;
    double upperQuartile = 0;
    double lowest = 0;
    double highest = 0;
    std::size_t count = 0;

    static Spread of(std::vector<double> values) {
        if (values.empty()) return {};
        std::sort(values.begin(), values.end());
        const auto at = [&values](double share) {
            const double position = share * static_cast<double>(values.size() - 1);
            const auto below = static_cast<std::size_t>(position);
            const std::size_t above = std::min(below + 1, values.size() - 1);
            const double weight = position - static_cast<double>(below);
            return values[below] * (1 - weight) + values[above] * weight;
        };
        return {at(0.5), at(0.25), at(0.75), values.front(), values.back(), values.size()};
    }
};

}  // namespace varnelo::bench
