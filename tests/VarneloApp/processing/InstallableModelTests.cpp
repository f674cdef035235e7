/*
 * Tests that InstallableModel::load accepts a manifest only when each required entry matches the
 * core catalog exactly and its url is https to the given hub host with /resolve/ in the path. Each
 * case parses the shipped manifest, edits it with a lambda, writes it to a temporary folder and
 * reduces the load to one string through outcomeOf: the comma-joined ids, the ModelInstallError
 * message, or a fixed marker for JSON decoding errors. Further tests check the shipped file's
 * pinned urls and titles, that the bundled copy equals it, and that an unreadable file fails with
 * std::system_error.
 */
#include "VarneloApp/processing/InstallableModel.hpp"

#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/JsonCodingError.hpp"
#include "VarneloApp/processing/ModelInstallError.hpp"
#include "VarneloApp/processing/ModelLocations.hpp"
#include "support/TempDirectory.hpp"
#include "support/modelhub/SmallModelHub.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace varnelo {
namespace {

// The message expected whenever the manifest decodes but breaks a catalog or hub rule.
const std::string invalidCatalog = "Der mitgelieferte Modellkatalog ist ungültig. Bitte die App erneut laden.";
// Marker that outcomeOf returns for a JsonCodingError, so decoding failures compare as plain
// strings beside ids and messages.
const std::string decodingFailure = "<decoding error>";

// Parsed again on each call, so every case edits its own copy of the shipped manifest.
Json shippedJson() {
    return parseJson(DurableFiles::readFile(test::shippedModelManifest()));
}

// Returns a reference into the manifest, so edits land in place; the first entry with the id wins,
// and a missing id throws std::out_of_range, which outcomeOf does not catch.
Json& entry(Json& manifest, std::string_view id) {
    for (Json& model : manifest["models"]) {
        if (model["id"] == id) return model;
    }
    throw std::out_of_range(std::string(id));
}

// The ids loaded, joined by commas, or what the load failed with.
std::string outcomeOf(const Json& manifest, std::string_view host = "huggingface.co") {
    // A new temporary folder per call, so a manifest written for one case is never seen by the
    // next.
    const test::TempDirectory folder;
    DurableFiles::writeNewFile(folder / "model-manifest.json", bytesOf(manifest.dump()));
    try {
        std::string ids;
        // The ids come in the order load returns them; the cases expect the same order even when
        // the file's entries are reversed.
        for (const InstallableModel& model : InstallableModel::load(folder / "model-manifest.json", host)) {
            ids += (ids.empty() ? "" : ",") + model.id;
        }
        return ids;
    } catch (const ModelInstallError& error) {
        return error.message();
    } catch (const JsonCodingError&) {
        return decodingFailure;
    }
}

TEST(InstallableModel, AcceptsOnlyEntriesThatCopyTheCoreCatalogAndPointToTheHubOverHttps) {
    // The ids every accepted manifest must yield, in this order.
    const std::string installed = "nemotron-asr,diarization,summary";
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"the shipped file", [](Json&) {}, installed},
        {"entries in another order, with the optional model",
         [](Json& manifest) {
             std::reverse(manifest["models"].begin(), manifest["models"].end());
             // The added asr entry is accepted even though its size and digest match nothing
             // shipped, and it never appears among the loaded ids.
             manifest["models"].push_back({{"id", "asr"}, {"filename", "parakeet-tdt-0.6b-v3.q8_0.gguf"}, {"size", 1},
                                           {"sha256", "0"}, {"url", "https://huggingface.co/x/resolve/y"}});
         },
         installed},
        {"unknown keys", [](Json& manifest) { manifest["note"] = 1; entry(manifest, "summary")["mirror"] = "x"; }, installed},
        {"no diarization entry",
         [](Json& manifest) {
             auto& models = manifest["models"];
             // Erase-remove drops every diarization entry, leaving one required model without an
             // entry, so the whole load fails.
             models.erase(std::remove_if(models.begin(), models.end(), [](const Json& m) { return m["id"] == "diarization"; }),
                          models.end());
         },
         invalidCatalog},
        {"a wrong first summary entry before a right one",
         [](Json& manifest) {
             Json wrong = entry(manifest, "summary");
             wrong["size"] = 1;
             // The wrong copy goes first, so the load fails even though a matching summary entry
             // follows it; a later right entry does not make up for an earlier wrong one.
             manifest["models"].insert(manifest["models"].begin(), wrong);
         },
         invalidCatalog},
        {"another file name", [](Json& manifest) { entry(manifest, "summary")["filename"] = "Qwen3-4B.gguf"; }, invalidCatalog},
        {"another size", [](Json& manifest) { entry(manifest, "diarization")["size"] = 107012127; }, invalidCatalog},
        {"the digest in upper case",
         [](Json& manifest) {
             std::string digest = entry(manifest, "summary")["sha256"];
             // Only the letter case changes, so the failure shows the digest is compared
             // case-sensitively.
             std::transform(digest.begin(), digest.end(), digest.begin(), ::toupper);
             entry(manifest, "summary")["sha256"] = digest;
         },
         invalidCatalog},
        {"plain http",
         [](Json& manifest) { entry(manifest, "summary")["url"] = "http://huggingface.co/Qwen/resolve/main/x.gguf"; },
         invalidCatalog},
        {"the host in another letter case",
         [](Json& manifest) { entry(manifest, "summary")["url"] = "https://HuggingFace.co/Qwen/resolve/main/x.gguf"; },
         invalidCatalog},
        {"another host",
         [](Json& manifest) { entry(manifest, "summary")["url"] = "https://cdn.huggingface.co/Qwen/resolve/main/x.gguf"; },
         invalidCatalog},
        {"the hub's name as user of another host",
         [](Json& manifest) { entry(manifest, "summary")["url"] = "https://huggingface.co@evil.example/Qwen/resolve/main/x"; },
         invalidCatalog},
        {"no /resolve/ in the path",
         [](Json& manifest) { entry(manifest, "summary")["url"] = "https://huggingface.co/Qwen/blob/main/x.gguf"; },
         invalidCatalog},
        {"an explicit port, a query and another last path component",
         [](Json& manifest) { entry(manifest, "summary")["url"] = "https://huggingface.co:443/Qwen/resolve/main/other.gguf?x=1"; },
         installed},
        {"no models", [](Json& manifest) { manifest["models"] = Json::array(); }, invalidCatalog},
        {"a size with a fraction", [](Json& manifest) { entry(manifest, "summary")["size"] = 1.5; }, decodingFailure},
        {"a size as text", [](Json& manifest) { entry(manifest, "summary")["size"] = "2497280256"; }, decodingFailure},
        {"a size beyond 64 bits",
         [](Json& manifest) { entry(manifest, "summary")["size"] = 18446744073709551615ull; }, decodingFailure},
        {"no digest", [](Json& manifest) { entry(manifest, "summary").erase("sha256"); }, decodingFailure},
        {"an address that is none", [](Json& manifest) { entry(manifest, "summary")["url"] = "not an address"; }, decodingFailure},
        {"a list instead of an object", [](Json& manifest) { manifest = manifest["models"]; }, decodingFailure},
    };
    // Each case starts from a freshly parsed shipped file, so no change carries over to the next
    // case.
    for (const Case& item : cases) {
        Json manifest = shippedJson();
        item.change(manifest);
        // The case name is appended to the failure output to tell which case broke.
        EXPECT_EQ(outcomeOf(manifest), item.expected) << item.name;
    }
}

TEST(InstallableModel, TheShippedCatalogPinsTheHubRevisionsAndLiesBesideThePrograms) {
    // The real shipped manifest is loaded rather than a copy, so these are the urls the app will
    // fetch.
    const std::vector<InstallableModel> models = InstallableModel::load(test::shippedModelManifest(), "huggingface.co");
    ASSERT_EQ(models.size(), 3u);
    EXPECT_EQ(models[0].url,
              "https://huggingface.co/nvidia/nemotron-3.5-asr-streaming-0.6b/resolve/ea30d66debe3740a08b573244286791d423d6b3e/"
              "nemotron-3.5-asr-streaming-0.6b.q8_0.gguf");
    EXPECT_EQ(models[1].url,
              "https://huggingface.co/nvidia/Nemotron-3-Diarization/resolve/f667ed73aee57d40cc39428eb768b4fd87a0a29e/"
              "Nemotron-3-Diarization.q8_0.gguf");
    EXPECT_EQ(models[2].url,
              "https://huggingface.co/Qwen/Qwen3-4B-GGUF/resolve/bc640142c66e1fdd12af0bd68f40445458f3869b/Qwen3-4B-Q4_K_M.gguf");
    std::vector<std::string> titles;
    for (const InstallableModel& model : models) titles.push_back(model.title());
    // title() yields the German display titles, in catalog order.
    EXPECT_EQ(titles, (std::vector<std::string>{"Transkription", "Sprechererkennung", "Zusammenfassung"}));

    // The test programs are built into the same folder as the app.
    const auto bundled = ModelLocations::bundledManifest();
    // bundledManifest is found relative to the running program, so this holds only when the test
    // programs are built beside the app.
    ASSERT_TRUE(bundled.has_value());
    EXPECT_EQ(DurableFiles::readFile(*bundled), DurableFiles::readFile(test::shippedModelManifest()));
    // A build that points the hub elsewhere cannot use the shipped addresses.
    EXPECT_EQ(outcomeOf(shippedJson(), "127.0.0.1"), invalidCatalog);
}

TEST(InstallableModel, AnUnreadableCatalogFailsWithTheFileError) {
    const test::TempDirectory folder;
    // A missing file is not turned into ModelInstallError; the std::system_error from reading it
    // passes through unchanged.
    EXPECT_THROW(InstallableModel::load(folder / "missing.json", "huggingface.co"), std::system_error);
}

}  // namespace
}  // namespace varnelo
