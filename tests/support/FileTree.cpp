/*
 * Reads back what code left on disk so tests can compare it: the sorted names in one folder, a map
 * of every entry below a folder to its bytes or a marker, one file's bytes, and a path's
 * permission bits. fileTree uses fileContent for every entry that is neither a link nor a folder.
 */
#include "support/FileTree.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

namespace varnelo::test {

std::vector<std::string> entryNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

std::map<std::string, std::string> fileTree(const std::filesystem::path& folder) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        // Keys are relative to `folder`, e.g. "a/b.json" for folder/a/b.json, so trees under two
        // different root folders can compare equal.
        const std::string name = std::filesystem::relative(entry.path(), folder);
        // Tested before is_directory, which follows links, so a link to a folder is recorded as
        // "<link>"; the iterator does not descend through it.
        if (entry.is_symlink()) {
            tree[name] = "<link>";
        } else if (entry.is_directory()) {
            tree[name] = "<folder>";
        } else {
            tree[name] = fileContent(entry.path());
        }
    }
    return tree;
}

std::string fileContent(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

mode_t permissionsOf(const std::filesystem::path& path) {
    struct stat status {};
    // lstat looks at a link itself, not at its target.
    if (::lstat(path.c_str(), &status) != 0) throw std::system_error(errno, std::generic_category(), path.string());
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type, e.g.
    // 0100644 gives 0644.
    return status.st_mode & 07777;
}

}  // namespace varnelo::test
