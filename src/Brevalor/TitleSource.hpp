#pragma once

#include "MeetingCore/JsonCoding.hpp"

#include <string>

namespace varnelo {

// One excerpt of the transcript as the model sees it in the title prompt.
struct TitleSource {
    std::string speaker;  // the speaker label shown in the transcript
    std::string text;     // the segment's first 400 characters

    Json toJson() const { return {{"speaker", speaker}, {"text", text}}; }
};

}  // namespace varnelo
