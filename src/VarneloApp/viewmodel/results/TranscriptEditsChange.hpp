#pragma once

#include "MeetingCore/TranscriptBlock.hpp"
#include "MeetingCore/TranscriptDocument.hpp"
#include "MeetingCore/TranscriptEdits.hpp"
#include "MeetingCore/Uuid.hpp"

#include <cstddef>
#include <map>
#include <optional>
#include <string>

// What the two transcript sheets make of "transcript-edits.json": the speakers' names of one
// speaker assignment, and the corrected texts (and the speaker's name) of one block. Pure: the
// caller reads the current edits and writes the result.
namespace varnelo::TranscriptEditsChange {

inline constexpr std::size_t maximumNameCharacters = 100;
inline constexpr std::size_t maximumCorrectionCharacters = 20'000;

// The generation of the document's speaker assignment; none while it has none.
std::optional<Uuid> generationOf(const TranscriptDocument& document);

// Whether the document shows the stored names: they were given for its speaker assignment
// (two nones count as equal).
bool namesApply(const TranscriptDocument& document);

// A name as it is stored: trimmed, then cut to its first 100 characters.
std::string storedName(const std::string& name);

// `edits` with the names of every speaker replaced by `names` (each stored as `storedName`,
// empty ones dropped) for the speaker assignment `generation`; the corrected texts stay.
TranscriptEdits withSpeakerNames(TranscriptEdits edits, const std::map<std::string, std::string>& names,
                                 const std::optional<Uuid>& generation);

// `edits` with the block's corrected texts: every segment of `block` that has an entry in
// `texts` stores it, untrimmed and cut to its first 20,000 characters, also when it is empty or
// equals the recognised text; entries of other segments are ignored. With a `name` and a
// speaker on the block's first segment, that speaker's name is set (removed when the stored
// form is empty) for `generation`, the names of another generation dropped first. Without a
// `name` the names and their generation stay as they are.
TranscriptEdits withBlockCorrections(TranscriptEdits edits, const TranscriptBlock& block,
                                     const std::map<Uuid, std::string>& texts, const std::optional<std::string>& name,
                                     const std::optional<Uuid>& generation);

}  // namespace varnelo::TranscriptEditsChange
