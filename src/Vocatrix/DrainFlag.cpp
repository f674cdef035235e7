/*
 * A boolean behind a mutex, so two threads can set it and read it.
 */
#include "Vocatrix/DrainFlag.hpp"

namespace varnelo {

void DrainFlag::set() {
    const std::lock_guard guard(lock_);
    value_ = true;
}

bool DrainFlag::isSet() const {
    const std::lock_guard guard(lock_);
    return value_;
}

}  // namespace varnelo
