/*
 * Moving closes the target's own descriptor first; the source is left at -1, so its destructor
 * closes nothing.
 */
#include "MeetingCore/FileDescriptor.hpp"

#include <unistd.h>

namespace varnelo {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        close();
        descriptor_ = std::exchange(other.descriptor_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

void FileDescriptor::close() noexcept {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
}

}  // namespace varnelo
