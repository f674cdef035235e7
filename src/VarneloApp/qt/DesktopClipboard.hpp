#pragma once

#include "VarneloApp/viewmodel/ports/Clipboard.hpp"

namespace varnelo {

// The desktop's clipboard through Qt, as plain text.
class DesktopClipboard final : public Clipboard {
public:
    bool replaceText(const std::string& text) override;
};

}  // namespace varnelo
