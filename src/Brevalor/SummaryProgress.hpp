#pragma once

#include <optional>
#include <string>
#include <string_view>

// The summary worker's status lines on standard output (version as the string "1"). Every word
// but "failed" comes without a message.
namespace varnelo::SummaryProgress {

// All checks passed; the chat model is being verified and loaded.
inline constexpr std::string_view loadingSummary = "loadingSummary";
inline constexpr std::string_view titling = "titling";
inline constexpr std::string_view titleFinished = "titleFinished";
// Before the first attempt of every group that is not taken from the part cache.
inline constexpr std::string_view summarizing = "summarizing";
inline constexpr std::string_view summaryFinished = "summaryFinished";
// With the failure's message, right before exit status 1.
inline constexpr std::string_view failed = "failed";

// Writes one status line; a line that cannot be written is dropped.
void send(std::string_view state, const std::optional<std::string>& message = std::nullopt) noexcept;

}  // namespace varnelo::SummaryProgress
