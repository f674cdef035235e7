#pragma once

#include <string>

namespace varnelo {

// The desktop's clipboard as the results pane copies to it: plain text only.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    // Empties the clipboard, then puts `text` on it; false when the clipboard refused the text
    // (it is left empty then).
    virtual bool replaceText(const std::string& text) = 0;
};

}  // namespace varnelo
