#pragma once

#include "MeetingCore/Bytes.hpp"
#include "MeetingCore/FileSystem.hpp"
#include "MeetingCore/LocalModel.hpp"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The four local model files, by id, with the exact size and SHA-256 of each, and the two
// questions asked about a models folder: is a model there with the right size (`present`,
// one metadata lookup, for the user-interface path), and is its content exactly the expected
// file (`verify`, a full digest, right before a worker loads the model).
namespace varnelo::ModelCatalog {

inline constexpr std::string_view nemotronASRID = "nemotron-asr";
inline constexpr std::string_view parakeetASRID = "asr";
inline constexpr std::string_view diarizationID = "diarization";
inline constexpr std::string_view summaryID = "summary";

// Names a catalog file that replaces the built-in list, so that tests can run the workers with
// small model files of their own. It is the only way around the built-in digests. The file is
// a JSON array of the four entries ({"id", "filename", "bytes", "sha256"}) in the built-in
// order; a file that cannot be read or decoded, that differs in ids or order, or whose entry
// has a file name that is not a plain name or a digest that is not 64 lower-case hexadecimal
// digits makes every operation below fail with MeetingError notConfigured naming the
// variable. An unset or empty variable means the built-in list.
inline constexpr const char* overrideVariable = "VARNELO_MODEL_CATALOG";

// `verify` reads a model in pieces of at most this size, so a 2.5 GB model never sits in memory.
inline constexpr std::size_t verifyReadBytes = 4'194'304;

// The entries in the order "nemotron-asr", "asr", "diarization", "summary".
std::vector<LocalModel> models();
// The entry with exactly this id; no value for an id that is not in the catalog.
std::optional<LocalModel> model(std::string_view id);

// Whether the models folder holds the model's file with exactly the catalog's size. The item
// itself is looked at (a symbolic link is not followed). False for an unknown id and for any
// item that cannot be looked at.
bool present(std::string_view id, const std::filesystem::path& directory);

// Reads the whole file and compares its digest with the catalog's. An unknown id, a missing
// file or one of the wrong size fails with MeetingError notConfigured "Modell <id> fehlt oder
// ist unvollständig." before the file is opened; a different digest with MeetingError
// invalidData "Die Prüfsumme von <id> stimmt nicht. Modell erneut laden."; errors of opening
// and reading (std::system_error) reach the caller unchanged. Never changes the file.
void verify(std::string_view id, const std::filesystem::path& directory, FileSystem& files = FileSystem::real());

// The one text form of every SHA-256 fingerprint in the system (model files, transcripts,
// summary instructions, full-track audio): 64 lower-case hexadecimal digits, compared as text.
std::string fingerprint(ByteView data);

}  // namespace varnelo::ModelCatalog
