#pragma once

#include "MeetingCore/ScalarReduction.hpp"

#include <unicode/uchar.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace varnelo {

// The reduction of every scalar under one locale, asked from ICU once per block of 256 scalars
// the first time a text holds one of them: ICU's case mapping of one scalar costs more than all
// the rest of a search does per character.
class ReductionTable {
public:
    // A scalar's reduction as UTF-8. It is `direct` when it may be copied into a reduced text as
    // it stands: it fits, and it holds no combining mark that canonical ordering could move.
    struct Entry {
        std::uint8_t size = 0;
        bool direct = false;
        std::array<char, 14> bytes{};
    };

    explicit ReductionTable(const ScalarReduction& reduction) : reduction_(reduction) {}

    const Entry& operator[](UChar32 scalar) const {
        const auto index = static_cast<std::size_t>(scalar) >> blockBits;
        const Block* block = blocks_[index].load(std::memory_order_acquire);
        return (*(block ? block : fill(index)))[static_cast<std::size_t>(scalar) & (blockSize - 1)];
    }

private:
    static constexpr unsigned blockBits = 8;
    static constexpr std::size_t blockSize = std::size_t{1} << blockBits;
    using Block = std::array<Entry, blockSize>;

    const Block* fill(std::size_t index) const;
    static Entry entryOf(const std::vector<UChar32>& reduced);

    const ScalarReduction& reduction_;
    mutable std::array<std::atomic<const Block*>, ((UCHAR_MAX_VALUE + 1) >> blockBits)> blocks_{};
    mutable std::mutex filling_;
    mutable std::vector<std::unique_ptr<Block>> owned_;
};

}  // namespace varnelo
