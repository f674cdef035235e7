#pragma once

#include <sys/stat.h>

namespace varnelo::test {

// Sets the process's umask for the lifetime of the object, so a test sees the permissions
// that code sets (or fails to set) itself; restores the previous one afterwards.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t previous_;
};

}  // namespace varnelo::test
