#pragma once

#include "VarneloApp/viewmodel/ports/Clipboard.hpp"

#include <optional>
#include <string>

namespace varnelo::test {

// A clipboard that keeps what was put on it, or refuses (and is left empty) while `refuses`.
class RecordingClipboard final : public Clipboard {
public:
    bool replaceText(const std::string& text) override {
        ++writes;
        content = refuses ? std::nullopt : std::optional<std::string>(text);
        return !refuses;
    }

    std::optional<std::string> content;
    int writes = 0;
    bool refuses = false;
};

}  // namespace varnelo::test
