#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// Looking at what a piece of code left on disk.
namespace varnelo::test {

// Names in `folder` (hidden ones included), sorted.
std::vector<std::string> entryNames(const std::filesystem::path& folder);

// Every entry below `folder` by relative path: a file's content, "<folder>" for a folder,
// "<link>" for a symbolic link. Two equal trees hold the same names and bytes.
std::map<std::string, std::string> fileTree(const std::filesystem::path& folder);

// The whole content of a file.
std::string fileContent(const std::filesystem::path& file);

// Permission bits (lstat, without the file type).
mode_t permissionsOf(const std::filesystem::path& path);

}  // namespace varnelo::test
