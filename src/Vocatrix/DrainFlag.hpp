#pragma once

#include <mutex>

namespace varnelo {

// Whether the worker's standard input has ended: the app's request to finish once no job is
// left. Set once by the input watcher, read by the job loop; never cleared.
class DrainFlag {
public:
    void set();
    bool isSet() const;

private:
    mutable std::mutex lock_;
    bool value_ = false;
};

}  // namespace varnelo
