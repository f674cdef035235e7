#pragma once

#include "MeetingCore/FileSystem.hpp"
#include "MeetingCore/JsonCoding.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>

// The core's writer and reader of the JSON files in the data folder and the meeting folders.
namespace varnelo::TranscriptStorage {

// Larger result files are refused before a single byte is read.
inline constexpr std::uint64_t resultFileLimit = 67'108'864;

// Writes the JSON text atomically (readers see the old or the new file, never a part) with
// permissions 0600. The folder must exist; nothing is created. Coding and file errors reach
// the caller unchanged.
void saveJson(const Json& json, const std::filesystem::path& at, FileSystem& files = FileSystem::real());

// The parsed file, or no value when nothing exists at `at`. Fails with MeetingError invalidData
// "Ergebnisdatei ist zu groß." above 64 MiB; file and coding errors reach the caller unchanged.
std::optional<Json> readOptionalJson(const std::filesystem::path& at, FileSystem& files = FileSystem::real());

template <class T>
void save(const T& value, const std::filesystem::path& at, FileSystem& files = FileSystem::real()) {
    saveJson(encodeJson(value), at, files);
}

template <class T>
std::optional<T> readOptional(const std::filesystem::path& at, FileSystem& files = FileSystem::real()) {
    const std::optional<Json> json = readOptionalJson(at, files);
    if (!json) return std::nullopt;
    return decodeJson<T>(*json);
}

}  // namespace varnelo::TranscriptStorage
