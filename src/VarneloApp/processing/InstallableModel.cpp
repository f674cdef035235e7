/*
 * Reads the shipped model catalog and accepts, for each id in installation order, only the first
 * entry with that id whose file name, size and digest match the core catalog and whose address
 * points to the hub. `load` decodes the whole "models" array through `fromJson`, then runs
 * `acceptedEntry` once per installed id. Any mismatch throws the same catalog error. The entry's
 * German label and its JSON form are also here.
 */
#include "VarneloApp/processing/InstallableModel.hpp"

#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/ModelCatalog.hpp"
#include "VarneloApp/processing/ModelInstallError.hpp"
#include "VarneloApp/processing/WebAddress.hpp"

#include <algorithm>
#include <optional>

namespace varnelo {
namespace {

// One shared error object, copied on every throw, so each kind of catalog mismatch reaches the
// user as the same sentence.
const ModelInstallError invalidCatalog("Der mitgelieferte Modellkatalog ist ungültig. Bitte die App erneut laden.");

std::string requireAddress(const Json& json) {
    // The key is read first, so a missing "url" fails as a missing key; only a present text that
    // `WebAddress::parse` refuses gets the address error placed at "url".
    std::string text = requireKey<std::string>(json, "url");
    if (!WebAddress::parse(text)) throw JsonCodingError::reading("ist keine gültige Adresse.").atKey("url");
    return text;
}

// The name must stay inside the models folder: no slash, not empty, not the folder itself.
bool plainFileName(const std::string& name) {
    // The NUL test matters because the name later reaches C file calls, which would stop at that
    // byte. "." and ".." are checked by hand because `filename()` keeps them unchanged, so the
    // comparison alone would accept them.
    return !name.empty() && name.find('/') == std::string::npos && name.find('\0') == std::string::npos &&
           std::filesystem::path(name).filename() == name && name != "." && name != "..";
}

bool fromHub(const std::string& url, std::string_view hubHost) {
    const std::optional<WebAddress> address = WebAddress::parse(url);
    // The host must equal `hubHost` as exact text. The empty-host test stops an address without a
    // host from matching when `hubHost` itself is empty.
    return address && address->scheme() == "https" && !address->host().empty() && address->host() == hubHost &&
           address->decodedPath().find("/resolve/") != std::string::npos;
}

InstallableModel acceptedEntry(const std::vector<InstallableModel>& entries, const std::vector<LocalModel>& catalog,
                               std::string_view id, std::string_view hubHost) {
    // Generic lambda, so one test serves both `InstallableModel` and `LocalModel`, which each
    // carry an `id`.
    const auto isId = [&](const auto& entry) { return entry.id == id; };
    // `find_if` stops at the first match, so later duplicates of an id are never examined.
    const auto entry = std::find_if(entries.begin(), entries.end(), isId);
    const auto known = std::find_if(catalog.begin(), catalog.end(), isId);
    if (entry == entries.end() || known == catalog.end()) throw invalidCatalog;
    // Every comparison is exact: the size against the core's `bytes` and the digest as text, so a
    // digest that differs only in letter case is refused.
    if (entry->filename != known->filename || entry->size != known->bytes || entry->sha256 != known->sha256 ||
        !fromHub(entry->url, hubHost) || !plainFileName(entry->filename)) {
        throw invalidCatalog;
    }
    return *entry;
}

}  // namespace

std::string InstallableModel::title() const {
    if (id == "nemotron-asr") return "Transkription";
    if (id == "diarization") return "Sprechererkennung";
    if (id == "summary") return "Zusammenfassung";
    // Any id other than the three named ones falls through to this label.
    return "Parakeet (optional)";
}

Json InstallableModel::toJson() const {
    return {{"id", id}, {"filename", filename}, {"size", size}, {"sha256", sha256}, {"url", url}};
}

InstallableModel InstallableModel::fromJson(const Json& json) {
    return {requireKey<std::string>(json, "id"), requireKey<std::string>(json, "filename"),
            requireKey<std::int64_t>(json, "size"), requireKey<std::string>(json, "sha256"), requireAddress(json)};
}

std::vector<InstallableModel> InstallableModel::load(const std::filesystem::path& file, std::string_view hubHost) {
    const auto entries = requireKey<std::vector<InstallableModel>>(parseJson(DurableFiles::readFile(file)), "models");
    const std::vector<LocalModel> catalog = ModelCatalog::models();
    std::vector<InstallableModel> accepted;
    // Builds one entry per id of `installationOrder`, in that order. The first id that fails
    // throws, and no partial list is returned.
    for (const std::string_view id : installationOrder) accepted.push_back(acceptedEntry(entries, catalog, id, hubHost));
    return accepted;
}

}  // namespace varnelo
