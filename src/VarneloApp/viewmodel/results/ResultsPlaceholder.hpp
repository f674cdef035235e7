#pragma once

#include <string_view>

namespace varnelo {

// The empty state a results pane shows in place of content it does not have yet.
struct ResultsPlaceholder {
    std::string_view title;
    // A symbol named as in the platform's symbol set.
    std::string_view icon;
    std::string_view description;
};

}  // namespace varnelo
