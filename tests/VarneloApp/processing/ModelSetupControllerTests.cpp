/*
 * Drives ModelSetupController against a small model hub on loopback. A manual executor runs every
 * posted callback, so the tests decide when work reaches the main thread. SetupFixture creates the
 * controller, counts ready callbacks and change notifications, and reads or writes the final and
 * partial files under the models folder. The tests cover judging models at launch, a missing or
 * foreign catalog, a verifying run that repairs damage, pausing and resuming through a partial
 * file, errors that last until the next start, and releasing a controller mid-run. The last test
 * checks ModelSetupState's byte counts directly.
 */
#include "VarneloApp/processing/ModelSetupController.hpp"

#include "MeetingCore/DurableFiles.hpp"
#include "VarneloApp/processing/ModelInstallationLock.hpp"
#include "support/ManualExecutor.hpp"
#include "support/modelhub/SmallModelHub.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace varnelo {
namespace {

using Fault = test::ModelHubServer::Fault;
using std::chrono::seconds;

std::set<std::string> allIDs() {
    // The three model IDs of both the test hub's catalog and the shipped one, in the form compared
    // with state().completed.
    return {"nemotron-asr", "diarization", "summary"};
}

// A set-up controller on a manual main thread, over the small models of a loopback hub.
struct SetupFixture {
    test::SmallModelHub hub;
    std::filesystem::path models = hub.folder() / "Models";
    test::ManualExecutor main;
    std::unique_ptr<ModelSetupController> setup;
    int readyCalls = 0;
    int changes = 0;
    // Keeps the subscription returned by observe for as long as the fixture holds it.
    ChangeObservers::Subscription observation;

    // Each call replaces the controller, so a test may create it again over the same hub and
    // folder.
    void create(std::optional<std::filesystem::path> manifest) {
        setup = std::make_unique<ModelSetupController>(main, models, std::move(manifest), hub.settings());
        setup->setOnReady([this] { ++readyCalls; });
        observation = setup->observe([this] { ++changes; });
    }
    void create() { create(hub.manifest()); }

    const ModelSetupState& state() const { return setup->state(); }

    // Runs the main thread until `done` holds; false after 60 seconds.
    bool runUntil(const std::function<bool()>& done) { return main.runUntil(done, std::chrono::seconds(60)); }
    // This is true at once when no run is active, so it is only meaningful after start has set
    // isRunning.
    bool runToEnd() { return runUntil([this] { return !state().isRunning; }); }

    void writeFinal(std::string_view id, const Bytes& bytes) {
        std::filesystem::create_directories(models);
        // Written atomically under the model's final file name, as a finished installation would
        // leave it.
        DurableFiles::replaceAtomically(models / hub.model(id).filename, bytes);
    }
    Bytes final(std::string_view id) const { return DurableFiles::readFile(models / hub.model(id).filename); }
    // A resumable download keeps its bytes under the final name plus ".partial".
    std::filesystem::path partial(std::string_view id) const { return models / (hub.model(id).filename + ".partial"); }
};

TEST(ModelSetupController, LaunchJudgesTheModelsByTheirLengthsOnly) {
    struct Case {
        const char* name;
        // Bytes written under each final name: the model, its length of other bytes, one short.
        enum class Files { none, right, sameLengthOtherContent, oneShort } files;
        bool ready;
    };
    const std::vector<Case> cases{
        {"no files", Case::Files::none, false},
        {"the models", Case::Files::right, true},
        {"damaged files of the right length", Case::Files::sameLengthOtherContent, true},
        {"one file a byte short", Case::Files::oneShort, false},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        SetupFixture fixture;
        for (const InstallableModel& model : fixture.hub.models()) {
            Bytes bytes = fixture.hub.content(model.id);
            // For Files::none nothing is written, so every model is missing.
            if (item.files == Case::Files::none) continue;
            if (item.files == Case::Files::sameLengthOtherContent) bytes.assign(bytes.size(), 0x5A);
            // Only the summary model is shortened, and that alone is enough for the whole set to
            // count as not ready.
            if (item.files == Case::Files::oneShort && model.id == "summary") bytes.pop_back();
            fixture.writeFinal(model.id, bytes);
        }
        fixture.create();
        EXPECT_EQ(fixture.state().ready(), item.ready);
        EXPECT_FALSE(fixture.state().error.has_value());
        EXPECT_FALSE(fixture.state().isPresented);
        // The total is the sum of the three small models' lengths and comes from the catalog, so
        // it is the same whether the files exist or not.
        EXPECT_EQ(fixture.state().totalBytes(), 300'007 + 100'003 + 700'001);
        EXPECT_EQ(fixture.readyCalls, 0);
        // Judging at launch compares only file lengths and sends no request to the hub.
        EXPECT_EQ(fixture.hub.server().requestCount(), 0u);
    }
}

TEST(ModelSetupController, ACatalogThatCannotBeLoadedLeavesNothingToStart) {
    struct Case {
        std::optional<std::filesystem::path> manifest;
        std::string error;
    };
    SetupFixture fixture;
    // Both cases reuse one fixture, and create replaces the controller each time.
    const std::vector<Case> cases{
        {std::nullopt, "Der Modellkatalog fehlt. Bitte die App erneut laden."},
        // The shipped catalog names the real hub, not the test's.
        {test::shippedModelManifest(), "Der mitgelieferte Modellkatalog ist ungültig. Bitte die App erneut laden."},
    };
    for (const Case& item : cases) {
        fixture.create(item.manifest);
        EXPECT_EQ(fixture.state().error, item.error);
        EXPECT_TRUE(fixture.state().models.empty());
        EXPECT_FALSE(fixture.state().ready());
        EXPECT_EQ(fixture.state().totalBytes(), 0);
        // With no models listed, start leaves the controller idle.
        fixture.setup->start();
        EXPECT_FALSE(fixture.state().isRunning);
    }
    EXPECT_EQ(fixture.hub.server().requestCount(), 0u);
}

TEST(ModelSetupController, ARunFromTheReadyStateVerifiesEverythingRepairsWhatIsDamagedAndReportsReady) {
    SetupFixture fixture;
    for (const InstallableModel& model : fixture.hub.models()) fixture.writeFinal(model.id, fixture.hub.content(model.id));
    Bytes damaged = fixture.hub.content("diarization");
    // Flipping the last bit keeps the length right. Launch therefore still reports ready, and only
    // a full verification can find the damage.
    damaged.back() ^= 0x01;
    fixture.writeFinal("diarization", damaged);
    fixture.create();
    ASSERT_TRUE(fixture.state().ready());

    fixture.setup->start();
    // At once: running, nothing counted as in place.
    EXPECT_TRUE(fixture.state().isRunning);
    // A started run clears completed, so ready() stays false until each model has been checked
    // again.
    EXPECT_FALSE(fixture.state().ready());
    EXPECT_TRUE(fixture.state().completed.empty());
    const int changesAtStart = fixture.changes;
    fixture.setup->start();
    // A second start while a run is active sends no change notification.
    EXPECT_EQ(fixture.changes, changesAtStart);

    std::vector<std::int64_t> received;
    const auto watch = fixture.setup->observe([&] { received.push_back(fixture.state().receivedBytes()); });
    ASSERT_TRUE(fixture.runToEnd());

    EXPECT_TRUE(fixture.state().ready());
    EXPECT_EQ(fixture.state().completed, allIDs());
    EXPECT_FALSE(fixture.state().current.has_value());
    EXPECT_FALSE(fixture.state().error.has_value());
    EXPECT_EQ(fixture.readyCalls, 1);
    EXPECT_EQ(fixture.final("diarization"), fixture.hub.content("diarization"));
    // Only the damaged model was fetched, once.
    ASSERT_EQ(fixture.hub.server().requestCount(), 1u);
    // Progress seen by observers never goes back and ends at the full total of 1'100'011 bytes.
    EXPECT_TRUE(std::is_sorted(received.begin(), received.end()));
    EXPECT_EQ(received.back(), fixture.state().totalBytes());

    // A repair of intact files also reports ready.
    fixture.setup->start();
    ASSERT_TRUE(fixture.runToEnd());
    // Each finished run calls the ready callback again, and intact files need no download.
    EXPECT_EQ(fixture.readyCalls, 2);
    EXPECT_EQ(fixture.hub.server().requestCount(), 1u);
}

TEST(ModelSetupController, PausingKeepsTheBytesLoadedAndStartingAgainResumesThem) {
    SetupFixture fixture;
    // Half of the model arrives, then the transfer waits until it is paused.
    fixture.hub.server().setFault(fixture.hub.path("summary"), Fault::stall);
    fixture.create();
    fixture.setup->start();
    ASSERT_TRUE(fixture.runUntil([&] {
        const auto& current = fixture.state().current;
        // Waits until summary bytes are arriving and no file is being checked, so the pause lands
        // on an active transfer.
        return current && current->id == "summary" && current->bytes > 0 && !current->checking;
    }));
    const std::int64_t before = fixture.state().receivedBytes();
    // The two models already done count with their full lengths, 300'007 and 100'003, plus the
    // summary bytes received so far.
    EXPECT_EQ(before, 300'007 + 100'003 + fixture.state().current->bytes);
    fixture.setup->pause();
    ASSERT_TRUE(fixture.runToEnd());

    EXPECT_TRUE(fixture.state().paused);
    EXPECT_FALSE(fixture.state().error.has_value());
    EXPECT_FALSE(fixture.state().current.has_value());
    EXPECT_EQ(fixture.state().completed, (std::set<std::string>{"nemotron-asr", "diarization"}));
    EXPECT_EQ(fixture.readyCalls, 0);
    // The pause leaves the partial file in place, holding some but not all of summary's 700'001
    // bytes.
    const std::int64_t kept = ModelInstallation::size(fixture.partial("summary"));
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 700'001);

    fixture.hub.server().setFault(fixture.hub.path("summary"), Fault::none);
    fixture.setup->start();
    EXPECT_FALSE(fixture.state().paused);
    ASSERT_TRUE(fixture.runToEnd());
    EXPECT_TRUE(fixture.state().ready());
    EXPECT_EQ(fixture.readyCalls, 1);
    EXPECT_EQ(fixture.final("summary"), fixture.hub.content("summary"));
    // The resumed request asks only for the bytes after those kept. For example, with 1000 bytes
    // kept the header reads "bytes=1000-".
    EXPECT_EQ(fixture.hub.server().requests().back().range, "bytes=" + std::to_string(kept) + "-");
}

TEST(ModelSetupController, AFailedRunShowsItsMessageUntilTheNextStart) {
    SetupFixture fixture;
    fixture.create();
    std::filesystem::create_directories(fixture.models);
    std::optional<ModelInstallationLock> otherCopy;
    // The lock is taken on the same models folder the controller uses, so the controller's run
    // cannot get it.
    otherCopy.emplace(fixture.models);
    fixture.setup->start();
    ASSERT_TRUE(fixture.runToEnd());
    EXPECT_EQ(fixture.state().error, "In einer anderen App-Ausgabe läuft bereits eine Modellinstallation.");
    EXPECT_FALSE(fixture.state().paused);
    // Releasing the lock lets the next run go on to the download.
    otherCopy.reset();

    fixture.hub.server().setFault(fixture.hub.path("summary"), Fault::notFound);
    fixture.setup->start();
    // Starting clears the previous error at once, before any queued work runs.
    EXPECT_FALSE(fixture.state().error.has_value());
    ASSERT_TRUE(fixture.runToEnd());
    EXPECT_EQ(fixture.state().error, "Download nicht verfügbar (HTTP 404). Bitte später erneut versuchen.");
    // nemotron-asr and diarization are already in place when summary's request gets the 404, and
    // they stay counted after the failure.
    EXPECT_EQ(fixture.state().completed, (std::set<std::string>{"nemotron-asr", "diarization"}));
    EXPECT_FALSE(fixture.state().ready());
    EXPECT_EQ(fixture.readyCalls, 0);
}

TEST(ModelSetupController, AControllerReleasedDuringARunStopsItAndDropsItsEvents) {
    SetupFixture fixture;
    fixture.hub.server().setFault(fixture.hub.path("nemotron-asr"), Fault::stall);
    // Built without the fixture's ready and change callbacks, so no counter refers to this
    // controller.
    fixture.setup = std::make_unique<ModelSetupController>(fixture.main, fixture.models, fixture.hub.manifest(),
                                                           fixture.hub.settings(seconds(600)));
    fixture.setup->start();
    // Waiting for bytes in the partial file puts the run in the middle of a transfer when the
    // controller is destroyed.
    ASSERT_TRUE(fixture.runUntil([&] { return ModelInstallation::size(fixture.partial("nemotron-asr")) > 0; }));
    fixture.setup.reset();
    // Whatever the run posted is dropped; nothing touches the released controller.
    fixture.main.runUntilIdle();
    // The run has ended: its lock is free again.
    EXPECT_NO_THROW(ModelInstallationLock{fixture.models});
}

TEST(ModelSetupState, CountsWholeVerifiedModelsAndTheReportedBytesOfTheCurrentOne) {
    ModelSetupState state;
    state.models = InstallableModel::load(test::shippedModelManifest(), "huggingface.co");
    // The shipped catalog's total over all three models.
    EXPECT_EQ(state.totalBytes(), 3'346'382'848);
    state.completed = {"nemotron-asr"};
    state.current = ModelInstallProgress{"diarization", 50'000'000, false, false};
    // nemotron-asr counts with its full 742'090'464 bytes, and the current diarization transfer
    // adds its reported 50'000'000.
    EXPECT_EQ(state.receivedBytes(), 742'090'464 + 50'000'000);
    state.current = ModelInstallProgress{"nemotron-asr", 5, true, false};
    // The current entry names a model that is already completed, so its 5 bytes are not added and
    // the sum stays at that model's length.
    EXPECT_EQ(state.receivedBytes(), 742'090'464);
    EXPECT_FALSE(state.ready());
    state.completed = allIDs();
    EXPECT_TRUE(state.ready());
    // With all three models completed, received bytes equal the total.
    EXPECT_EQ(state.receivedBytes(), state.totalBytes());
}

}  // namespace
}  // namespace varnelo
