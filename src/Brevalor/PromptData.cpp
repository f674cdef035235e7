#include "Brevalor/PromptData.hpp"

namespace varnelo::PromptData {

std::string json(const Json& value) {
    const std::string compact = writeJson(value);
    std::string result;
    result.reserve(compact.size());
    // A "/" can only stand inside a string of compact JSON, where "\/" means the same.
    for (const char character : compact) {
        if (character == '/') result += '\\';
        result += character;
    }
    return result;
}

}  // namespace varnelo::PromptData
