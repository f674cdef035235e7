#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace varnelo {

// One progress event of an installation, about one model:
//   work on the model begins (its files are checked)   bytes 0,               checking
//   the model is in place (found valid, or committed)  bytes = catalog size,  verified
//   downloading                                         bytes in the partial file
//   the download has ended and the file is checked      bytes = catalog size,  checking
struct ModelInstallProgress {
    std::string id;
    std::int64_t bytes = 0;
    bool checking = false;
    bool verified = false;

    bool operator==(const ModelInstallProgress&) const = default;
};

// Receives progress events on the installing thread; it must return at once.
using ModelInstallProgressHandler = std::function<void(const ModelInstallProgress&)>;

}  // namespace varnelo
