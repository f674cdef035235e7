/*
 * Validates a model-proposed meeting title and stores it with its transcript fingerprint. The
 * public constructor runs `checkedTitle` and then delegates to the private `Unchecked`
 * constructor, which `fromJson` also uses, so titles read from disk skip the check until an
 * artifact is built again from them.
 */
#include "MeetingCore/MeetingTitleArtifact.hpp"

#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/UnicodeText.hpp"

#include <utility>

namespace varnelo {
namespace {

std::string checkedTitle(std::string_view proposed) {
    std::string title = UnicodeText::trimmed(proposed);
    // Trimming comes first, so a title of spaces counts as empty and surrounding spaces do not
    // count toward the 80 characters.
    if (title.empty() || UnicodeText::characterCount(title) > MeetingTitleArtifact::maximumTitleCharacters ||
        title == MeetingTitleArtifact::placeholderTitle || UnicodeText::containsControlCharacter(title)) {
        throw MeetingError::invalidData("Das Modell hat keinen gültigen kurzen Meeting-Titel geliefert.");
    }
    return title;
}

}  // namespace

MeetingTitleArtifact::MeetingTitleArtifact(std::string transcriptFingerprint, std::string_view proposedTitle)
    : MeetingTitleArtifact(Unchecked{}, std::move(transcriptFingerprint), checkedTitle(proposedTitle)) {}

MeetingTitleArtifact::MeetingTitleArtifact(Unchecked, std::string transcriptFingerprint, std::string title)
    : transcriptFingerprint_(std::move(transcriptFingerprint)), title_(std::move(title)) {}

Json MeetingTitleArtifact::toJson() const {
    return {{"transcriptFingerprint", transcriptFingerprint_}, {"title", title_}};
}

MeetingTitleArtifact MeetingTitleArtifact::fromJson(const Json& json) {
    // The `Unchecked` tag lets a stored title load even when it would fail the title check.
    return {Unchecked{}, requireKey<std::string>(json, "transcriptFingerprint"), requireKey<std::string>(json, "title")};
}

}  // namespace varnelo
