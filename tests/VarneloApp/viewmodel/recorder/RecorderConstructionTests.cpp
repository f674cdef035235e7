/*
 * Tests how the recorder view model opens its storage at construction: where the data folder comes
 * from (the default, a path the app passes in, or a saved preference that must pass a check), what
 * it creates and with which permissions, and how a held lock, a damaged library or retention file,
 * or a rejected folder leave store, database and library open or closed. Storage folds those three
 * pointers into one value, so each case checks them in a single expectation. Failures show up in
 * errorMessage, warning or startupFailure. The tests also check that the files left behind keep
 * their exact bytes.
 */
#include "support/app/RecorderHarness.hpp"

#include "MeetingCore/DataDirectoryPreference.hpp"
#include "support/FileTree.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

namespace varnelo::test {
namespace {

// The exact message a model gets when another model already holds the folder's lock.
constexpr const char* lockBusy =
    "Lokaler Speicher konnte nicht geöffnet werden: Die Meeting-Bibliothek ist bereits in einer anderen "
    "App-Ausgabe geöffnet. Bitte diese zuerst beenden.";

// Creates missing parent folders first. Binary mode writes the text byte for byte, which matters
// because tests compare the file with fileContent afterwards.
void writeText(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

MeetingEntry entryTitled(const std::string& title) {
    // Marked completed so the seeded library holds one finished meeting.
    MeetingEntry entry(MeetingSession(Uuid::random(), title, "firefox", std::nullopt, true));
    entry.state = "completed";
    return entry;
}

// Everything the storage state decides, in one line a table can compare.
struct Storage {
    bool store, database, library;
    // Defaulted equality lets EXPECT_EQ compare and print all three flags as one value.
    bool operator==(const Storage&) const = default;
};

// Only whether each part opened is recorded, not what it holds.
Storage storageOf(const RecorderViewModel& model) {
    return {model.store() != nullptr, model.database() != nullptr, model.library() != nullptr};
}

TEST(RecorderConstruction, FirstStartMakesThePrivateDataFolderWithItsLockMeetingsAndDatabase) {
    RecorderHarness harness;
    // With no folder given, the model falls back to the default under the harness's temporary
    // home.
    auto& model = harness.make(std::nullopt);

    const auto root = harness.temp / "home/.local/share/Varnelo";
    EXPECT_EQ(model.root(), root);
    // 0700 keeps the folder to its owner; the database file gets 0600.
    EXPECT_EQ(permissionsOf(root), 0700u);
    EXPECT_TRUE(std::filesystem::is_regular_file(root / "application.lock"));
    EXPECT_TRUE(std::filesystem::is_directory(root / "Meetings"));
    EXPECT_EQ(permissionsOf(root / "Meetings"), 0700u);
    EXPECT_EQ(permissionsOf(root / "varnelo.sqlite"), 0600u);
    EXPECT_EQ(storageOf(model), (Storage{true, true, true}));
    EXPECT_EQ(model.errorMessage(), std::nullopt);
    EXPECT_EQ(model.warning(), std::nullopt);

    // Everything published starts at its initial value.
    EXPECT_EQ(model.libraryState(), LibrarySnapshot());
    EXPECT_EQ(model.sources().applications(),
              (std::vector<CaptureApplication>{CaptureApplication::off(), CaptureApplication::systemOutput()}));
    EXPECT_FALSE(model.sources().sourcesLoaded());
    EXPECT_TRUE(model.sources().microphones().empty());
    EXPECT_EQ(model.sources().selectedApplication(), -1);
    EXPECT_EQ(model.sources().selectedMicrophone(), "");
    EXPECT_EQ(model.newMeeting().meetingTitle(), "");
    EXPECT_EQ(model.newMeeting().newMeetingMetadata(), MeetingMetadata{});
    EXPECT_FALSE(model.newMeeting().newMeetingMetadata().transcriptionPhrases.has_value());
    EXPECT_FALSE(model.newMeeting().consentConfirmed());
    EXPECT_EQ(model.newMeeting().selectedProjectID(), std::nullopt);
    EXPECT_EQ(model.retention().policy(), AudioRetentionPolicy{});
    // One expectation covers every recording flag: a single true among them fails it.
    EXPECT_FALSE(model.recording().isRecording() || model.recording().isPaused() || model.recording().isMuted() ||
                 model.recording().isBusy() || model.recording().isStarting() || model.recording().isStopping() ||
                 model.recording().previewSuppressed() || model.recording().audioRestartRequired() ||
                 model.recording().hasCapture());
    EXPECT_EQ(model.recording().activeSessionID(), std::nullopt);
    EXPECT_EQ(model.status(), "Quellen laden, Anwendung wählen und Aufnahme freigeben.");
    EXPECT_EQ(model.drafts().detailAutosaveDelay(), RecorderHarness::autosaveDelay);
    EXPECT_TRUE(model.drafts().noteDrafts().empty() && model.drafts().metadataDrafts().empty() &&
                model.drafts().summaryDrafts().empty() && model.drafts().automaticallySavedMeetings().empty());
    EXPECT_EQ(model.recording().microphoneLevel() + model.recording().meetingLevel() +
                  model.recording().microphoneSavedUntil() + model.recording().meetingSavedUntil(),
              0.0);
    EXPECT_EQ(model.recording().savedChunks() + model.recovery().recoveredChunks(), 0);
}

TEST(RecorderConstruction, AFolderGivenByTheAppIsCreatedWithItsMissingParentsAndTheSavedChoiceIsNotAsked) {
    RecorderHarness harness;
    // Not a data folder at all: it would fail the check, which only a saved choice must pass.
    harness.preferences.setString(DataDirectoryPreference::key, harness.temp.path().string());
    auto& model = harness.make(harness.temp / "a/b/data");

    EXPECT_EQ(model.root(), harness.temp / "a/b/data");
    EXPECT_EQ(storageOf(model), (Storage{true, true, true}));
    // A missing parent created on the way gets owner-only permissions too.
    EXPECT_EQ(permissionsOf(harness.temp / "a/b"), 0700u);
    EXPECT_EQ(model.errorMessage(), std::nullopt);
}

TEST(RecorderConstruction, ASecondViewModelOnTheSameFolderRunsOnWithoutStorage) {
    RecorderHarness first;
    first.seedLibrary([](LibrarySnapshot& library) { library.meetings.push_back(entryTitled("Planung")); });
    first.make();
    ASSERT_EQ(first.model().libraryState().meetings.size(), 1u);

    RecorderHarness second;
    auto& model = second.make(first.dataFolder());
    // The lock is held by first, so second opens none of its three parts.
    EXPECT_EQ(model.errorMessage(), lockBusy);
    EXPECT_EQ(storageOf(model), (Storage{false, false, false}));
    EXPECT_TRUE(model.libraryState().meetings.empty());

    // The app stays usable: nothing can be recorded or changed, and each action says why.
    model.newMeeting().setConsentConfirmed(true);
    EXPECT_FALSE(model.recording().canStart());
    EXPECT_TRUE(second.refreshSources());
    EXPECT_TRUE(model.sources().sourcesLoaded());
    EXPECT_FALSE(model.recording().canPreview());
    // Editing a meeting that exists in first's library fails, and the error message says why.
    EXPECT_FALSE(second.edit(first.model().libraryState().meetings[0].id, [](MeetingEntry& entry) {
        entry.pinned = true;
    }));
    EXPECT_EQ(model.errorMessage(), "Bibliothek nicht verfügbar.");
    EXPECT_EQ(second.saveCustomFields({}), "Bibliothek nicht verfügbar.");
    EXPECT_EQ(model.titles().nextAutomaticTitle(), std::nullopt);

    // The first one keeps its lock and its library file is untouched.
    EXPECT_EQ(storageOf(first.model()), (Storage{true, true, true}));
    // Reads the file directly through a new MeetingLibrary, so the check does not depend on
    // first's cached state.
    EXPECT_FALSE(MeetingLibrary(first.dataFolder()).snapshot().meetings[0].pinned);
}

TEST(RecorderConstruction, ADamagedLibraryLeavesTheStoresOpenButNothingToRecordInto) {
    struct Case {
        const char* content;
        std::string message;
    };
    // A well-formed file with an unknown version and a file that fails to parse: both keep store
    // and database but no library.
    const Case cases[] = {
        {R"({"version":2,"projects":[],"meetings":[]})",
         "Meeting-Bibliothek konnte nicht geladen werden: Unbekannte Bibliotheksversion."},
        {"{", "Meeting-Bibliothek konnte nicht geladen werden: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        RecorderHarness harness;
        writeText(harness.dataFolder() / "library.json", c.content);
        auto& model = harness.make();

        ASSERT_TRUE(model.errorMessage().has_value());
        // A prefix match, since the text after the colon for the unparsable file is not fixed
        // here.
        EXPECT_TRUE(model.errorMessage()->starts_with(c.message)) << *model.errorMessage();
        EXPECT_EQ(storageOf(model), (Storage{true, true, false}));
        EXPECT_EQ(model.libraryState(), LibrarySnapshot());
        model.newMeeting().setConsentConfirmed(true);
        EXPECT_FALSE(model.recording().canStart());
        // The damaged file stays as it was for the user to look at.
        EXPECT_EQ(fileContent(harness.dataFolder() / "library.json"), c.content);
    }
}

// The window appears before "library.json" is read: until the main thread has run the read's
// result in, the library shows as loading and nothing can be recorded into it.
TEST(RecorderConstruction, TheLibraryLoadsInTheBackgroundAndRecordingWaitsForIt) {
    // nullptr content means seeding a library with one meeting instead of writing raw text.
    struct Case {
        const char* content;
        std::optional<std::string> failure;
        std::size_t meetings;
    };
    const Case cases[] = {
        {nullptr, std::nullopt, 1},
        {"{", "Meeting-Bibliothek konnte nicht geladen werden: ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content ? c.content : "a library with one meeting");
        RecorderHarness harness;
        if (c.content) {
            writeText(harness.dataFolder() / "library.json", c.content);
        } else {
            harness.seedLibrary([](LibrarySnapshot& snapshot) { snapshot.meetings.push_back(entryTitled("Planung")); });
        }
        // Returns before the read's result reaches the model, so the checks below see the loading
        // state.
        auto& model = harness.makeLoading(harness.dataFolder());
        model.newMeeting().setConsentConfirmed(true);

        EXPECT_TRUE(model.isLibraryLoading());
        EXPECT_EQ(model.library(), nullptr);
        EXPECT_FALSE(model.startupFailure());
        EXPECT_FALSE(model.recording().canStart());
        bool ended = false;
        // The callback runs before start returns, and no capture is made, which is how a refused
        // start shows here.
        model.recording().start([&] { ended = true; });
        EXPECT_TRUE(ended) << "a start while the library loads is refused at once";
        EXPECT_TRUE(harness.captures.empty());

        // Runs the main thread until the read's result is applied; runUntil returns false if it
        // never is.
        ASSERT_TRUE(harness.runUntil([&] { return !model.isLibraryLoading(); }));
        EXPECT_EQ(model.libraryState().meetings.size(), c.meetings);
        EXPECT_EQ(model.library() != nullptr, !c.failure);
        EXPECT_EQ(model.recording().canStart(), !c.failure);
        ASSERT_EQ(model.startupFailure().has_value(), c.failure.has_value());
        if (c.failure) {
            EXPECT_TRUE(model.startupFailure()->starts_with(*c.failure)) << *model.startupFailure();
            // A failed load is reported both as startupFailure and as the error message.
            EXPECT_EQ(model.errorMessage(), model.startupFailure());
        }
    }
}

TEST(RecorderConstruction, ADamagedRetentionSettingKeepsAudioForeverAndWarns) {
    struct Case {
        const char* content;
        std::string warning;
    };
    // 0 days falls outside the range of 1 to 36500, and text that is not JSON does not parse; both
    // fall back with a warning.
    const Case cases[] = {
        {R"({"days":0})", "Audioaufbewahrung konnte nicht geladen werden; Audio bleibt erhalten: Bitte 1 bis 36500 "
                          "Tage oder „Nie“ wählen."},
        {"nicht json", "Audioaufbewahrung konnte nicht geladen werden; Audio bleibt erhalten: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        RecorderHarness harness;
        writeText(harness.dataFolder() / "audio-retention.json", c.content);
        auto& model = harness.make();

        ASSERT_TRUE(model.warning().has_value());
        EXPECT_TRUE(model.warning()->starts_with(c.warning)) << *model.warning();
        // With no day count, the test expects audio to be kept; the retention problem sets a
        // warning, not an error.
        EXPECT_EQ(model.retention().policy().days, std::nullopt);
        EXPECT_EQ(model.errorMessage(), std::nullopt);
        EXPECT_EQ(storageOf(model), (Storage{true, true, true}));
    }
}

TEST(RecorderConstruction, ASavedFolderThatFailsItsCheckIsNotOpenedButItsRetentionSettingIsRead) {
    struct Case {
        const char* name;
        std::function<std::filesystem::path(const RecorderHarness&)> prepare;
        std::string message;
        std::optional<std::int64_t> retentionDays;
    };
    const Case cases[] = {
        {"unreachable", [](const RecorderHarness& h) { return h.temp / "ausgehängt/Varnelo"; },
         "Lokaler Speicher konnte nicht geöffnet werden: Der gewählte Datenordner ist nicht erreichbar. Bitte das "
         "Laufwerk verbinden oder in den Einstellungen einen anderen Ordner wählen.",
         std::nullopt},
        {"foreign content",
         [](const RecorderHarness& h) {
             writeText(h.temp / "Dokumente/brief.txt", "Hallo");
             // The rejected folder still has its retention file read, so the policy below becomes
             // 30 days.
             writeText(h.temp / "Dokumente/audio-retention.json", R"({"days":30})");
             return h.temp / "Dokumente";
         },
         "Lokaler Speicher konnte nicht geöffnet werden: Bitte einen leeren Ordner oder einen vorhandenen "
         "Tessivo-Datenordner wählen.",
         30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderHarness harness;
        const auto folder = c.prepare(harness);
        harness.preferences.setString(DataDirectoryPreference::key, folder.string());
        // A folder that does not exist counts as an empty tree, so the unreachable row can compare
        // before and after.
        const auto treeOf = [&] {
            return std::filesystem::exists(folder) ? fileTree(folder) : std::map<std::string, std::string>{};
        };
        const auto before = treeOf();
        auto& model = harness.make(std::nullopt);

        EXPECT_EQ(model.root(), folder);
        EXPECT_EQ(model.errorMessage(), c.message);
        EXPECT_EQ(storageOf(model), (Storage{false, false, false}));
        EXPECT_EQ(model.retention().policy().days, c.retentionDays);
        model.newMeeting().setConsentConfirmed(true);
        EXPECT_FALSE(model.recording().canStart());
        EXPECT_TRUE(harness.refreshSources());
        EXPECT_FALSE(model.recording().canPreview());
        // Neither the chosen folder nor the default one is touched: no lock, no stores.
        EXPECT_EQ(treeOf(), before);
        // A rejected preference does not fall back to the default folder.
        EXPECT_FALSE(std::filesystem::exists(harness.temp / "home/.local/share/Varnelo"));
    }
}

TEST(RecorderConstruction, ASavedFolderThatPassesItsCheckIsUsed) {
    RecorderHarness harness;
    std::filesystem::create_directories(harness.temp / "Leer");
    // The saved path ends with a slash; the root compared below has none.
    harness.preferences.setString(DataDirectoryPreference::key, (harness.temp / "Leer/").string());
    auto& model = harness.make(std::nullopt);

    EXPECT_EQ(model.root(), harness.temp / "Leer");
    EXPECT_EQ(model.errorMessage(), std::nullopt);
    EXPECT_EQ(storageOf(model), (Storage{true, true, true}));
}

}  // namespace
}  // namespace varnelo::test
