/*
 * Buffers pipe data and hands each completed line to the handler.
 */
#include "VarneloApp/processing/StatusLineBuffer.hpp"

namespace varnelo {

void StatusLineBuffer::append(std::string_view data, const LineHandler& line) {
    buffer_.append(data);
    std::size_t start = 0;
    for (std::size_t end = buffer_.find('\n'); end != std::string::npos; end = buffer_.find('\n', start)) {
        // A line of exactly maximumLineBytes bytes is still handed over.
        if (end - start <= maximumLineBytes) line(std::string_view(buffer_).substr(start, end - start));
        start = end + 1;
    }
    // Only the unterminated rest stays; e.g. after appending "a\nbc" the buffer holds "bc".
    buffer_.erase(0, start);
    if (buffer_.size() > maximumLineBytes) buffer_.clear();
}

}  // namespace varnelo
