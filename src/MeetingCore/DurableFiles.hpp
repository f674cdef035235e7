#pragma once

#include "MeetingCore/Bytes.hpp"
#include "MeetingCore/FileSystem.hpp"
#include "MeetingCore/MeetingError.hpp"

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>

// Durable file routines shared by every writer of the data folder and the models folder.
// Each takes the FileSystem seam last (default: the kernel) so fault-injection tests can fail
// any single step. Errors of the file system reach the caller unchanged (std::system_error).
namespace varnelo::DurableFiles {

inline constexpr mode_t privateFileMode = 0600;
inline constexpr mode_t privateFolderMode = 0700;
inline constexpr std::uint64_t noSizeLimit = std::numeric_limits<std::int64_t>::max();

// Creates `file`, which must not exist yet (O_EXCL), private (0600), writes `bytes` and syncs
// the file. On failure the file is removed again, so a retry finds the place free. The folder
// entry itself becomes durable only with `syncFolder` of its folder.
void writeNewFile(const std::filesystem::path& file, ByteView bytes, FileSystem& files = FileSystem::real());

// Replaces `file` with `bytes` so that a reader sees either the old or the new content, never
// a part: a private temporary file beside it (O_EXCL, 0600), written, synced, renamed over the
// target, then the folder synced. The folder must exist. On failure before the rename the
// temporary file is removed and the old content stays, and the error (std::system_error with
// the system's code) names `file`, never the temporary one; the result is 0600 whatever the old
// file's permissions were.
void replaceAtomically(const std::filesystem::path& file, ByteView bytes, FileSystem& files = FileSystem::real());

// fsync of a folder, which makes the entries created, renamed or removed in it durable.
void syncFolder(const std::filesystem::path& folder, FileSystem& files = FileSystem::real());

// Creates a private folder (0700); fails when anything exists at the path.
void makePrivateFolder(const std::filesystem::path& folder, FileSystem& files = FileSystem::real());

// Creates `folder` and its missing parents, each new one private (0700). Folders that exist
// keep their permissions; a plain file anywhere on the way is an error (EEXIST or ENOTDIR).
void makePrivateFolders(const std::filesystem::path& folder, FileSystem& files = FileSystem::real());

// Moves `from` to `to` without ever replacing what is at `to` (EEXIST then), and syncs the
// folders of both so the move survives a crash.
void moveIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to,
                   FileSystem& files = FileSystem::real());

// Reads the whole file. The size is checked with fstat before anything is read, and the read
// stops as soon as more than `limit` bytes arrive (a file growing meanwhile); either way the
// caller's `tooLarge` error is thrown.
Bytes readFile(const std::filesystem::path& file, std::uint64_t limit, const MeetingError& tooLarge,
               FileSystem& files = FileSystem::real());
Bytes readFile(const std::filesystem::path& file, FileSystem& files = FileSystem::real());

// As `readFile`, but no value when nothing exists at the path.
std::optional<Bytes> readOptionalFile(const std::filesystem::path& file, std::uint64_t limit,
                                      const MeetingError& tooLarge, FileSystem& files = FileSystem::real());

}  // namespace varnelo::DurableFiles
