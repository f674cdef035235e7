/*
 * Tests ModelInstallation, which installs every catalog model into a models folder under a lock
 * file: for each model it checks what is already there, downloads or resumes a partial file,
 * verifies its SHA-256 digest and moves it under its final name, reporting progress events.
 * InstallFixture pairs a SmallModelHub with a Models folder inside the hub's folder and offers
 * helpers to seed partial files, run installs that record events, and check the final files. The
 * tests cover the event order and permissions, broken server answers, how existing files decide
 * what is fetched, free-space checks, lock contention within the process and across processes,
 * cancellation while hashing, and injected failures at each file step.
 */
#include "VarneloApp/processing/ModelInstallation.hpp"

#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/Sha256.hpp"
#include "VarneloApp/processing/ModelInstallError.hpp"
#include "VarneloApp/processing/ModelInstallationLock.hpp"
#include "VarneloApp/processing/NetworkError.hpp"
#include "VarneloApp/support/CancellationError.hpp"
#include "VarneloApp/support/CancellationSource.hpp"
#include "support/ChildProcess.hpp"
#include "MeetingCore/ModelCatalog.hpp"
#include "support/FaultInjectingFileSystem.hpp"
#include "support/Failures.hpp"
#include "support/ScopedUmask.hpp"
#include "support/TestPrograms.hpp"
#include "support/modelhub/SmallModelHub.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace varnelo {
namespace {

using Fault = test::ModelHubServer::Fault;

// The message of any error `action` throws; "<no failure>" when it throws none.
std::string outcomeOf(const std::function<void()>& action) {
    // Catches std::exception and returns what(), so a std::system_error's message keeps the text
    // of its error code.
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return test::noFailure;
}

std::string describe(const ModelInstallProgress& event) {
    // Formats an event as id and byte count, with "checking" or "verified" appended, e.g. "summary
    // 0 checking".
    return event.id + " " + std::to_string(event.bytes) + (event.checking ? " checking" : "") +
           (event.verified ? " verified" : "");
}

// A models folder inside the hub's private folder, with installations into it.
struct InstallFixture {
    test::SmallModelHub hub;
    std::filesystem::path models = hub.folder() / "Models";
    std::vector<ModelInstallProgress> events;
    // Passed into the hub settings on each installation; the tests with a stalled server lower it.
    std::chrono::seconds stallTimeout{20};

    // Defaults to the real file system and volume free space; tests swap in a
    // FaultInjectingFileSystem or a free-space lambda.
    ModelInstallation installation(FileSystem& files = FileSystem::real(),
                                   ModelInstallation::FreeSpaceQuery freeSpace = ModelInstallation::volumeFreeSpace) const {
        return ModelInstallation(models, hub.models(), hub.settings(stallTimeout), files, std::move(freeSpace));
    }

    void install(const CancellationToken& cancellation = {}) {
        // Cleared first, so events holds only the latest run.
        events.clear();
        installation().install([this](const ModelInstallProgress& event) { events.push_back(event); }, cancellation);
    }

    std::filesystem::path final(std::string_view id) const { return models / hub.model(id).filename; }
    std::filesystem::path partial(std::string_view id) const {
        // The partial file sits beside the final one, named by the model's filename plus
        // partialSuffix.
        return models / (hub.model(id).filename + ModelInstallation::partialSuffix);
    }

    void writePartial(std::string_view id, const Bytes& bytes) const {
        // The folder may not exist yet, because the installation creates it only when run.
        std::filesystem::create_directories(models);
        DurableFiles::replaceAtomically(partial(id), bytes);
    }

    // Every file under its final name is exactly the catalog's model.
    void expectFinalFilesVerified() const {
        // Only files present under their final name are checked; a missing one passes, a present
        // one must hash to the catalog digest.
        for (const InstallableModel& model : hub.models()) {
            if (std::filesystem::exists(models / model.filename)) {
                EXPECT_EQ(Sha256::hexDigest(DurableFiles::readFile(models / model.filename)), model.sha256) << model.id;
            }
        }
    }

    void expectAllInstalled() const {
        for (const InstallableModel& model : hub.models()) {
            EXPECT_EQ(DurableFiles::readFile(final(model.id)), hub.content(model.id)) << model.id;
            // A completed install leaves no partial file behind.
            EXPECT_FALSE(std::filesystem::exists(partial(model.id))) << model.id;
        }
    }

    std::vector<test::ModelHubServer::Request> requestsFor(std::string_view id) {
        std::vector<test::ModelHubServer::Request> matching;
        for (const auto& request : hub.server().requests()) {
            // Matches a model's requests by the end of the request path.
            if (request.path.ends_with(hub.path(id))) matching.push_back(request);
        }
        return matching;
    }
};

mode_t permissionsOf(const std::filesystem::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    // Masks off the file type, leaving only the permission bits.
    return status.st_mode & 0777;
}

TEST(ModelInstallation, AFreshInstallDownloadsAndVerifiesEveryModelAndASecondRunDownloadsNothing) {
    // The permissions below must come from the installation itself.
    const test::ScopedUmask umask(0);
    InstallFixture fixture;
    fixture.install();

    fixture.expectAllInstalled();
    // Models and the lock file are readable by the owner only, and the folder is 0700.
    for (const InstallableModel& model : fixture.hub.models()) EXPECT_EQ(permissionsOf(fixture.final(model.id)), 0600u);
    EXPECT_EQ(permissionsOf(fixture.models / ModelInstallationLock::fileName), 0600u);
    EXPECT_EQ(permissionsOf(fixture.models), 0700u);
    // Exactly one request per model on a fresh install.
    EXPECT_EQ(fixture.hub.server().requestCount(), 3u);
    // Per model: the check of what is there, the download from byte 0 to the end, the check of
    // the download, the commit.
    std::size_t next = 0;
    for (const InstallableModel& model : fixture.hub.models()) {
        const std::string size = std::to_string(model.size);
        // At least five events must remain for this model, so the indexed reads below stay in
        // range.
        ASSERT_LT(next + 4, fixture.events.size());
        EXPECT_EQ(describe(fixture.events[next++]), model.id + " 0 checking");
        EXPECT_EQ(describe(fixture.events[next++]), model.id + " 0");
        // Skips the download's progress reports, each larger than the one before, up to the next
        // checking event.
        while (next < fixture.events.size() && !fixture.events[next].checking) {
            EXPECT_GT(fixture.events[next].bytes, fixture.events[next - 1].bytes);
            ++next;
        }
        // The last download report equals the model's size.
        EXPECT_EQ(describe(fixture.events[next - 1]), model.id + " " + size);
        EXPECT_EQ(describe(fixture.events[next++]), model.id + " " + size + " checking");
        EXPECT_EQ(describe(fixture.events[next++]), model.id + " " + size + " verified");
    }
    // No events follow the last model's verification.
    EXPECT_EQ(next, fixture.events.size());

    fixture.install();
    // The second run sends no request: the request count stays at 3.
    EXPECT_EQ(fixture.hub.server().requestCount(), 3u);
    std::vector<std::string> again;
    for (const auto& event : fixture.events) again.push_back(describe(event));
    std::vector<std::string> expected;
    for (const InstallableModel& model : fixture.hub.models()) {
        expected.push_back(model.id + " 0 checking");
        // Each model is checked from 0 and reported verified at its full size with no download
        // events between.
        expected.push_back(model.id + " " + std::to_string(model.size) + " verified");
    }
    EXPECT_EQ(again, expected);
}

TEST(ModelInstallation, EveryRefusedOrBrokenDownloadEndsWithItsMessageAndNoFileUnderItsFinalName) {
    struct Case {
        Fault fault;
        std::string message;
        // Bytes in the partial file afterwards, which starts with the model's first 1000.
        std::function<std::int64_t(std::int64_t size)> kept;
    };
    // The faults that stop before writing anything leave exactly the 1000 seeded bytes.
    const auto unchanged = [](std::int64_t) { return std::int64_t{1000}; };
    // Faults that stop midway keep the prefix plus half of the rest; e.g. a size of 3000 gives
    // 1000 + 2000 / 2 = 2000.
    const auto half = [](std::int64_t size) { return 1000 + (size - 1000) / 2; };
    const std::vector<Case> cases{
        {Fault::wrongContentRange, "Der Download konnte nicht sicher fortgesetzt werden. Bitte erneut versuchen.", unchanged},
        {Fault::cutOffHalfway, "Die Netzwerkverbindung wurde unterbrochen.", half},
        {Fault::shortBody, "Der Download ist unvollständig. Bitte fortsetzen.", half},
        // The piece that would cross the catalog size is not written; the file before it is.
        {Fault::overLongBody, "Der Download enthält unerwartete Daten.", [](std::int64_t size) { return size; }},
        {Fault::wrongLength, "Die Downloadgröße stimmt nicht mit dem Modellkatalog überein.", unchanged},
        {Fault::redirectToHttp, "Der Download wurde auf eine unsichere Verbindung umgeleitet.", unchanged},
        {Fault::notFound, "Download nicht verfügbar (HTTP 404). Bitte später erneut versuchen.", unchanged},
        {Fault::stall, "Zeitüberschreitung bei der Anforderung.", half},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.message);
        InstallFixture fixture;
        // The stalled transfer is given up after this.
        fixture.stallTimeout = std::chrono::seconds(3);
        // Diarization is the second model, so the first installs before the fault and the third is
        // never reached.
        const InstallableModel& diarization = fixture.hub.model("diarization");
        // Seeds the first 1000 bytes so every fault hits a resumed download.
        fixture.writePartial("diarization", test::firstBytes(fixture.hub.content("diarization"), 1000));
        fixture.hub.server().setFault(fixture.hub.path("diarization"), item.fault);

        EXPECT_EQ(outcomeOf([&] { fixture.install(); }), item.message);

        EXPECT_TRUE(std::filesystem::exists(fixture.final("nemotron-asr")));
        EXPECT_FALSE(std::filesystem::exists(fixture.final("diarization")));
        EXPECT_FALSE(std::filesystem::exists(fixture.final("summary")));
        fixture.expectFinalFilesVerified();
        const Bytes kept = DurableFiles::readFile(fixture.partial("diarization"));
        // The kept bytes are a prefix of the model, so the next run can resume from them.
        EXPECT_EQ(static_cast<std::int64_t>(kept.size()), item.kept(diarization.size));
        EXPECT_EQ(kept, test::firstBytes(fixture.hub.content("diarization"), kept.size()));

        // The next run goes on from what was kept.
        fixture.hub.server().setFault(fixture.hub.path("diarization"), Fault::none);
        fixture.install();
        fixture.expectAllInstalled();
        // The last request for diarization is the one that finished the second run.
        const auto resumed = fixture.requestsFor("diarization").back();
        // A partial file already at full size, as the overLongBody case leaves, needs no new
        // Range, so only shorter ones are checked.
        if (static_cast<std::int64_t>(kept.size()) < diarization.size) {
            EXPECT_EQ(resumed.range, "bytes=" + std::to_string(kept.size()) + "-");
        }
    }
}

TEST(ModelInstallation, WhatARunFindsDecidesWhatItFetches) {
    struct Case {
        const char* name;
        std::optional<Bytes> final;
        std::optional<Bytes> partial;
        // Ranges of the requests for the model; an empty list means no request.
        std::vector<std::optional<std::string>> requests;
    };
    // A separate hub whose content builds the cases before any fixture exists.
    test::SmallModelHub reference;
    const Bytes content = reference.content("diarization");
    Bytes changedByte = content;
    // Flips one bit in the middle, keeping the size right while the digest no longer matches.
    changedByte[content.size() / 2] ^= 0x01;
    // One byte longer than the model.
    const Bytes longer = [&] {
        Bytes bytes = content;
        bytes.push_back(0);
        return bytes;
    }();
    const std::vector<Case> cases{
        {"a valid final file is kept, whatever the partial file holds", content, Bytes(10, 1), {}},
        {"a complete valid partial file is committed without the network", std::nullopt, content, {}},
        {"a final file with one changed byte is fetched again from byte 0", changedByte, std::nullopt, {std::nullopt}},
        {"a complete partial file with one changed byte is fetched again from byte 0", std::nullopt, changedByte,
         {std::nullopt}},
        {"a partial file longer than the model is fetched again from byte 0", std::nullopt, longer, {std::nullopt}},
        {"a short partial file is resumed", changedByte, test::firstBytes(content, 4321), {"bytes=4321-"}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        InstallFixture fixture;
        // Creates the folder so the seeded files can be placed before the installation runs.
        std::filesystem::create_directories(fixture.models);
        if (item.final) DurableFiles::writeNewFile(fixture.final("diarization"), *item.final);
        if (item.partial) fixture.writePartial("diarization", *item.partial);

        fixture.install();

        // Whatever was seeded, the run ends with the exact model under its final name.
        EXPECT_EQ(DurableFiles::readFile(fixture.final("diarization")), fixture.hub.content("diarization"));
        std::vector<std::optional<std::string>> ranges;
        for (const auto& request : fixture.requestsFor("diarization")) ranges.push_back(request.range);
        EXPECT_EQ(ranges, item.requests);
    }
}

TEST(ModelInstallation, ACorruptDownloadIsDeletedAndTheOldFinalFileStaysUntilANewOneIsVerified) {
    InstallFixture fixture;
    std::filesystem::create_directories(fixture.models);
    Bytes damaged = fixture.hub.content("diarization");
    // A damaged final file that must not be removed until a verified one replaces it.
    damaged[7] ^= 0xFF;
    DurableFiles::writeNewFile(fixture.final("diarization"), damaged);
    // The partial file's first bytes are wrong: the resumed file cannot verify.
    Bytes wrongStart = test::firstBytes(fixture.hub.content("diarization"), 2000);
    // Only the first byte is wrong, so resuming from byte 2000 yields a full-size file that fails
    // the digest check.
    wrongStart[0] ^= 0xFF;
    fixture.writePartial("diarization", wrongStart);

    // The failure names the model by its German title.
    EXPECT_EQ(test::failureOf<ModelInstallError>([&] { fixture.install(); }),
              "Die Prüfung für Sprechererkennung ist fehlgeschlagen. Bitte erneut herunterladen.");
    // The unverifiable download is deleted, so the next run cannot resume from its wrong start.
    EXPECT_FALSE(std::filesystem::exists(fixture.partial("diarization")));
    // The old final file stays untouched after the failed verification.
    EXPECT_EQ(DurableFiles::readFile(fixture.final("diarization")), damaged);

    fixture.install();
    fixture.expectAllInstalled();
    // With the partial file gone, the next download asks for no range and starts from byte 0.
    EXPECT_EQ(fixture.requestsFor("diarization").back().range, std::nullopt);
}

TEST(ModelInstallation, TooLittleFreeSpaceStopsBeforeTheDownloadAndNamesWhatIsNeeded) {
    InstallFixture fixture;
    // 1000 bytes already downloaded count towards what the first model still needs.
    fixture.writePartial("nemotron-asr", test::firstBytes(fixture.hub.content("nemotron-asr"), 1000));
    std::vector<std::filesystem::path> asked;
    const auto fiftyMegabytes = [&](const std::filesystem::path& folder) -> std::optional<std::int64_t> {
        asked.push_back(folder);
        // Always reports 50'000'000 bytes free.
        return 50'000'000;
    };
    const auto run = [&](ModelInstallation::FreeSpaceQuery freeSpace) {
        return outcomeOf([&] { fixture.installation(FileSystem::real(), std::move(freeSpace)).install([](const auto&) {}, {}); });
    };

    // 300007 - 1000 bytes remain, and 100 MB are kept free beyond them.
    EXPECT_EQ(run(fiftyMegabytes), "Zu wenig freier Speicher für Transkription. Bitte mindestens 100,3 MB freigeben.");
    // The query is made once, for the models folder, and the run stops at the first model before
    // any request.
    EXPECT_EQ(asked, std::vector<std::filesystem::path>{fixture.models});
    EXPECT_EQ(fixture.hub.server().requestCount(), 0u);
    // The seeded partial file is left at 1000 bytes.
    EXPECT_EQ(DurableFiles::readFile(fixture.partial("nemotron-asr")).size(), 1000u);

    const auto failing = [](const std::filesystem::path&) -> std::optional<std::int64_t> {
        throw std::system_error(EIO, std::generic_category(), "statvfs");
    };
    // A failing query is not turned into another error; its std::system_error message comes
    // through unchanged.
    EXPECT_EQ(run(failing), std::system_error(EIO, std::generic_category(), "statvfs").what());
    // A volume that does not say how much is free is not checked.
    EXPECT_EQ(run([](const std::filesystem::path&) { return std::optional<std::int64_t>(); }), test::noFailure);
    // The unchecked run installed every model.
    fixture.expectAllInstalled();
}

TEST(ModelInstallation, AModelsFolderThatCannotTakeTheLockIsReported) {
    {
        InstallFixture fixture;
        // A directory where the lock file goes cannot be opened as the lock, reported as a
        // ModelInstallError before any request.
        std::filesystem::create_directories(fixture.models / ModelInstallationLock::fileName);
        EXPECT_EQ(test::failureOf<ModelInstallError>([&] { fixture.install(); }), "Der Modellordner ist nicht beschreibbar.");
        EXPECT_EQ(fixture.hub.server().requestCount(), 0u);
    }
    {
        InstallFixture fixture;
        // A plain file where the models folder should be fails with a std::system_error, not a
        // ModelInstallError.
        DurableFiles::writeNewFile(fixture.models, bytesOf("kein Ordner"));
        EXPECT_THROW(fixture.install(), std::system_error);
    }
}

TEST(ModelInstallation, ASecondInstallationInThisProcessIsRefusedAtOnceWhileTheFirstRuns) {
    InstallFixture fixture;
    // Stalling the first model keeps the first run inside the lock until it is cancelled.
    fixture.hub.server().setFault(fixture.hub.path("nemotron-asr"), Fault::stall);
    const CancellationSource cancellation;
    std::mutex mutex;
    std::condition_variable downloading;
    bool started = false;
    std::thread first([&] {
        const auto progress = [&](const ModelInstallProgress& event) {
            // Zero-byte and checking events are skipped, so started means model bytes have
            // arrived.
            if (event.bytes == 0 || event.checking) return;
            const std::lock_guard lock(mutex);
            started = true;
            downloading.notify_all();
        };
        // The stalled run can end only through the cancellation below.
        EXPECT_THROW(fixture.installation().install(progress, cancellation.token()), CancellationError);
    });
    {
        std::unique_lock lock(mutex);
        downloading.wait(lock, [&] { return started; });
    }
    // The stalled answer sends half the file; until all of it is written the partial file grows
    // (progress is reported at intervals, so no event tells when).
    const auto sentBeforeStall = static_cast<std::uintmax_t>(fixture.hub.model("nemotron-asr").size / 2);
    // Polls every 10 ms, up to 2000 times (20 s), until half the model is on disk.
    for (int wait = 0; wait < 2000 && std::filesystem::file_size(fixture.partial("nemotron-asr")) < sentBeforeStall;
         ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(std::filesystem::file_size(fixture.partial("nemotron-asr")), sentBeforeStall);
    const auto partialBefore = DurableFiles::readFile(fixture.partial("nemotron-asr"));
    // A second installation in the same process is refused at once, with the same message as for
    // another app copy.
    EXPECT_EQ(outcomeOf([&] { fixture.installation().install([](const auto&) {}, {}); }),
              "In einer anderen App-Ausgabe läuft bereits eine Modellinstallation.");
    // The refused run did not touch the first run's partial file.
    EXPECT_EQ(DurableFiles::readFile(fixture.partial("nemotron-asr")), partialBefore);
    cancellation.cancel();
    first.join();
    // The cancelled run released the lock.
    fixture.hub.server().setFault(fixture.hub.path("nemotron-asr"), Fault::none);
    fixture.install();
    fixture.expectAllInstalled();
}

TEST(ModelInstallation, AnotherAppCopyHoldsTheLockUntilItEndsAndItsDownloadIsResumed) {
    InstallFixture fixture;
    fixture.hub.server().setFault(fixture.hub.path("nemotron-asr"), Fault::stall);
    const test::TempDirectory outputFolder;
    const auto output = outputFolder / "installer.out";
    // Starts the model_installer test program with the models folder, manifest, hub host and
    // certificate authorities, passing on the catalog override variable.
    test::ChildProcess other({test::testProgram("model_installer").string(), fixture.models.string(),
                              fixture.hub.manifest().string(), fixture.hub.server().host(),
                              fixture.hub.server().certificateAuthorities().string()},
                             {{ModelCatalog::overrideVariable, std::getenv(ModelCatalog::overrideVariable)}}, output);
    // The other copy has written the first half of the model and waits for the rest.
    const std::int64_t half = fixture.hub.model("nemotron-asr").size / 2;
    // This line tells that the other copy has started on the first model.
    test::waitForOutput(output, "progress nemotron-asr 0 0 0");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polls every 5 ms for up to 30 s until the other copy has written half the model.
    while (ModelInstallation::size(fixture.partial("nemotron-asr")) < half && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(ModelInstallation::size(fixture.partial("nemotron-asr")), half);

    // The lock held by the other process refuses this run.
    EXPECT_EQ(test::failureOf<ModelInstallError>([&] { fixture.install(); }),
              "In einer anderen App-Ausgabe läuft bereits eine Modellinstallation.");

    // SIGKILL gives the other copy no chance to clean up; the next install succeeds only if the
    // lock is freed once that process ends.
    other.stop(SIGKILL, std::chrono::seconds(5));
    fixture.hub.server().setFault(fixture.hub.path("nemotron-asr"), Fault::none);
    fixture.install();
    fixture.expectAllInstalled();
    // The download resumes from the half the killed copy wrote.
    EXPECT_EQ(fixture.requestsFor("nemotron-asr").back().range, "bytes=" + std::to_string(half) + "-");
}

TEST(ModelInstallation, CancellingWhileAModelIsHashedStopsBeforeTheNextPieceAndReleasesTheLock) {
    InstallFixture fixture;
    // A first full install, so the cancelled run below only checks existing files.
    fixture.install();
    const CancellationSource cancellation;
    std::vector<std::string> seen;
    const auto cancelAtSummary = [&](const ModelInstallProgress& event) {
        seen.push_back(describe(event));
        // Cancels as soon as the summary model's check starts.
        if (event.id == "summary" && event.checking) cancellation.cancel();
    };
    EXPECT_THROW(fixture.installation().install(cancelAtSummary, cancellation.token()), CancellationError);
    // The summary check's start is the last event, so no verified event followed it.
    EXPECT_EQ(seen.back(), "summary 0 checking");
    fixture.expectAllInstalled();
    fixture.install();
    // The cancelled run changed nothing and released the lock: the next run finishes with no new
    // request.
    EXPECT_EQ(fixture.hub.server().requestCount(), 3u);
}

// The steps of a fault walk: every step of a clean run, except that of the many writes into
// one file only the first two and the last are made to fail.
std::vector<std::size_t> stepsToFail(const std::vector<std::string>& journal) {
    std::vector<std::size_t> steps;
    // Steps are 1-based positions in the journal of a clean run.
    for (std::size_t index = 0; index < journal.size(); ++index) {
        const bool write = journal[index].starts_with("write ");
        const bool sameBefore = index >= 2 && journal[index - 1] == journal[index] && journal[index - 2] == journal[index];
        const bool sameAfter = index + 1 < journal.size() && journal[index + 1] == journal[index];
        // A write is skipped only when it repeats the same entry twice before and once after; e.g.
        // open, four equal writes, close give steps 1, 2, 3, 5 and 6.
        if (!write || !sameBefore || !sameAfter) steps.push_back(index + 1);
    }
    return steps;
}

TEST(ModelInstallation, AFailureAtAnyFileStepNeverLeavesAnUnverifiedFileUnderItsFinalName) {
    InstallFixture fixture;
    // A clean folder for the run that only records the journal.
    fixture.models = fixture.hub.folder() / "clean";
    test::FaultInjectingFileSystem journal;
    // The recording run's journal lists every file operation of a clean install.
    fixture.installation(journal).install([](const auto&) {}, {});
    const std::vector<std::size_t> steps = stepsToFail(journal.journal());
    // A clean install must take more than 20 file steps.
    ASSERT_GT(steps.size(), 20u);
    for (const std::size_t step : steps) {
        const std::string failing = journal.journal()[step - 1];
        SCOPED_TRACE(failing);
        // A new folder per step, so each failing run starts empty.
        fixture.models = fixture.hub.folder() / ("step-" + std::to_string(step));
        // Built with the step number, this file system is expected to fail that step, which
        // faultInjected confirms below.
        test::FaultInjectingFileSystem files(step);
        const std::string outcome = outcomeOf([&] { fixture.installation(files).install([](const auto&) {}, {}); });
        ASSERT_TRUE(files.faultInjected());
        // A failed rename of a verified model reports its German message with the error's text
        // appended.
        if (failing.starts_with("rename ")) {
            EXPECT_EQ(outcome, "Das geprüfte Modell konnte nicht gespeichert werden: Input/output error");
        } else {
            EXPECT_NE(outcome, test::noFailure);
        }
        // Whatever step failed, no file under a final name fails its digest.
        fixture.expectFinalFilesVerified();
        // A normal run afterwards completes the install from what the failed run left.
        fixture.install();
        fixture.expectAllInstalled();
    }
}

}  // namespace
}  // namespace varnelo
