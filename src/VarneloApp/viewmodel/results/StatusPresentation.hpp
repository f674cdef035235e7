#pragma once

#include <string>

namespace varnelo {

// What the processing badge of a results pane shows: a few German words, a symbol named as in
// the platform's symbol set ("clock", "record.circle", …), the colour of both, and whether an
// activity indicator stands in place of the symbol.
struct StatusPresentation {
    enum class Colour { secondary, orange, red, green };

    std::string title;
    std::string icon;
    Colour colour = Colour::secondary;
    bool spinning = false;

    bool operator==(const StatusPresentation&) const = default;
};

}  // namespace varnelo
