#pragma once

#include "VarneloApp/capture/MicrophoneChoice.hpp"

#include <exception>
#include <functional>
#include <vector>

namespace varnelo {

// Lists the microphones a recording can use, in a stable order. Called on the main thread;
// `done` runs later on the main executor with the list, or with the error that kept it from
// being read.
class MicrophoneEnumerator {
public:
    using Handler = std::function<void(std::vector<MicrophoneChoice> microphones, std::exception_ptr error)>;

    virtual ~MicrophoneEnumerator() = default;
    virtual void microphones(Handler done) = 0;
};

}  // namespace varnelo
