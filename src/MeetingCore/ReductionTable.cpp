/*
 * Fills the table lazily: fill builds all 256 entries of one block under a mutex and publishes it
 * with a release store that pairs with operator[]'s acquire load; entryOf turns one scalar's
 * reduction into a copyable UTF-8 entry or marks it as not direct.
 */
#include "MeetingCore/ReductionTable.hpp"

#include <unicode/utf8.h>

namespace varnelo {

const ReductionTable::Block* ReductionTable::fill(std::size_t index) const {
    const std::lock_guard lock(filling_);
    // Another thread may have filled the block while this one waited for the lock.
    if (const Block* block = blocks_[index].load(std::memory_order_acquire)) {
        return block;
    }
    auto block = std::make_unique<Block>();
    std::vector<UChar32> reduced;
    for (std::size_t offset = 0; offset < blockSize; ++offset) {
        reduced.clear();
        reduction_.append(static_cast<UChar32>((index << blockBits) | offset), reduced);
        (*block)[offset] = entryOf(reduced);
    }
    blocks_[index].store(block.get(), std::memory_order_release);
    // owned_ keeps every block alive for the table's lifetime, since readers hold only raw
    // pointers.
    return owned_.emplace_back(std::move(block)).get();
}

ReductionTable::Entry ReductionTable::entryOf(const std::vector<UChar32>& reduced) {
    Entry entry;
    std::size_t size = 0;
    for (const UChar32 scalar : reduced) {
        if (size + U8_LENGTH(scalar) > entry.bytes.size() || u_getCombiningClass(scalar) != 0) {
            // Too long, or holding a combining mark: the default entry, with direct false and size
            // 0.
            return Entry{};
        }
        U8_APPEND_UNSAFE(entry.bytes.data(), size, scalar);
    }
    entry.size = static_cast<std::uint8_t>(size);
    entry.direct = true;
    return entry;
}

}  // namespace varnelo
