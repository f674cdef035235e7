#pragma once

#include "Brevalor/TitleSource.hpp"

#include <cstddef>
#include <string>
#include <vector>

// The chat prompt that asks for a meeting's title, made from evenly spread transcript excerpts.
namespace varnelo::TitlePrompt {

inline constexpr std::size_t maximumExcerpts = 32;
inline constexpr std::size_t excerptCharacters = 400;

// The transcript positions of the excerpts of a transcript of `segments` segments (at least
// one): up to 32, the first and the last always, the rest evenly between them.
std::vector<std::size_t> excerptPositions(std::size_t segments);

// The instructions as a system turn, the excerpts as compact JSON in the user turn (every "/"
// as "\/", every "<" and ">" escaped, so no transcript text can form a turn marker), then the
// assistant's opening.
std::string build(const std::vector<TitleSource>& excerpts);

}  // namespace varnelo::TitlePrompt
