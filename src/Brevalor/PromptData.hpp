#pragma once

#include "MeetingCore/JsonCoding.hpp"

#include <cstddef>
#include <string>

// How transcript data goes into a prompt.
namespace varnelo::PromptData {

// Prompts are packed to stay within this many tokens, below the runner's limit of 5,700, so the
// context keeps room for the answer.
inline constexpr std::size_t targetTokens = 5'400;

// Compact JSON with sorted keys and every "/" written as "\/"; other characters as UTF-8 with
// only the escapes JSON requires.
std::string json(const Json& value);

}  // namespace varnelo::PromptData
