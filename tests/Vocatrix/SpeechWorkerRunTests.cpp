// Runs of the real Vocatrix program on data folders made through the core: what it stores, what
// it prints, and how it ends.

#include "support/SpeechWorkerFolder.hpp"

#include "MeetingCore/DiarizationResult.hpp"
#include "MeetingCore/MeetingFolder.hpp"
#include "MeetingCore/ModelCatalog.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "MeetingCore/WorkItem.hpp"
#include "MeetingCore/WorkScheduler.hpp"
#include "support/Failures.hpp"
#include "support/FileTree.hpp"
#include "support/ScopedEnvironmentVariable.hpp"
#include "support/TestPrograms.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>
#include <tuple>

namespace varnelo::test {

namespace {

using Lines = std::vector<std::string>;

// A successful job prints these three lines in this order, once per window.
Lines savedJobs(std::size_t count) {
    Lines lines;
    for (std::size_t index = 0; index < count; ++index) lines.insert(lines.end(), {"transcribing", "diarizing", "saved"});
    return lines;
}

// Joins the expected parts in order, so a test can state the whole output as a sequence of stages.
Lines run(std::initializer_list<Lines> parts) {
    Lines lines;
    for (const Lines& part : parts) lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

// Defaulted equality lets whole word lists be compared, and the operator<< below lets gtest print
// them when they differ.
struct Word {
    std::string text;
    double start;
    double end;
    bool operator==(const Word&) const = default;
};

std::ostream& operator<<(std::ostream& stream, const Word& word) {
    return stream << word.text << " " << word.start << "-" << word.end;
}

std::vector<Word> wordsOf(const SpeechResult& result) {
    std::vector<Word> words;
    for (const TranscriptWord& word : result.words) words.push_back({word.text, word.startSeconds, word.endSeconds});
    return words;
}

// What the scripted parakeet model hears in every window, placed at the window's start.
std::vector<Word> scriptedWords(double start) {
    return {{"Parakeet", start, start + 0.9}, {"hört.", start + 1.0, start + 1.9}, {"zu", start + 2.0, start + 2.9}};
}

TEST(SpeechWorkerRun, TranscribesAndDiarizesBothTracksIntoTheMeetingsTranscript) {
    SpeechWorkerFolder folder;
    const Uuid meeting = Uuid::random();
    const auto windows = folder.recordMeeting(
        meeting, {{AudioSource::microphone, tone(70), 0}, {AudioSource::meeting, tone(70), 0}});
    // 70 s per track gives two windows per track, starting at 0 and 60 s, as the 60.0 entries in
    // the transcript show.
    ASSERT_EQ(windows.size(), 4u);

    const WorkerRun worker = folder.run();

    EXPECT_EQ(worker.status, 0);
    EXPECT_EQ(worker.lines, run({{"loading"}, savedJobs(4), {"finished"}}));
    EXPECT_EQ(folder.jobs.jobStats(meeting), (std::map<std::string, int>{{"completed", 4}}));
    for (const TranscriptionWindow& window : windows) {
        const SpeechResult result = folder.resultOf(window);
        EXPECT_EQ(result.version, 2);
        EXPECT_EQ(result.windowID, window.id());
        // The scripted words are relative to the window, so each window's result must be shifted
        // to that window's start.
        EXPECT_EQ(wordsOf(result), scriptedWords(window.startSeconds())) << window.id();
        ASSERT_EQ(result.segments.size(), 2u);
        EXPECT_EQ(result.segments[0].text, "Parakeet hört.");
        EXPECT_EQ(result.segments[1].text, "zu");
    }

    // Every stream hears speaker 0 until 30 s and speaker 1 after: one pair of turns per track.
    const std::filesystem::path stored = meetingFolder(folder.root, meeting) / DiarizationResult::fileName;
    const auto diarization = TranscriptStorage::readOptional<DiarizationResult>(stored);
    ASSERT_TRUE(diarization);
    EXPECT_TRUE(diarization->finished);
    EXPECT_EQ(diarization->version, 2);
    EXPECT_EQ(diarization->sessionID, meeting);
    // The assignment file must be readable and writable by its owner only.
    EXPECT_EQ(permissionsOf(stored), 0600u);
    std::vector<std::tuple<std::string, AudioSource, double, double>> turns;
    for (const SpeakerTurn& turn : diarization->turns) {
        turns.emplace_back(turn.speakerID, turn.audioSource(), turn.startSeconds, turn.endSeconds);
    }
    // Microphone speakers carry the mic: prefix, which keeps them apart from the meeting track's
    // speakers with the same number.
    EXPECT_EQ(turns, (decltype(turns){{"mic:0", AudioSource::microphone, 0, 30},
                                      {"mic:1", AudioSource::microphone, 30, 70},
                                      {"0", AudioSource::meeting, 0, 30},
                                      {"1", AudioSource::meeting, 30, 70}}));

    // The transcript joins words and speakers by recording time.
    const TranscriptDocument document = TranscriptStorage::load(meeting, folder.root, folder.jobs);
    EXPECT_FALSE(document.diarizationPending());
    // A multiset, because both tracks produce segments with equal start times and the comparison
    // must ignore the order across tracks.
    std::multiset<std::tuple<double, std::string, std::string, std::string>> transcript;
    for (const TranscriptSegment& segment : document.segments) {
        transcript.emplace(segment.startSeconds, std::string(storedName(segment.source)), segment.text,
                           segment.speakerID.value_or("-"));
    }
    // Speakers are joined by time. Segments at 0 and 2 s fall into the 0–30 s turns and those at
    // 60 and 62 s into the 30–70 s turns.
    EXPECT_EQ(transcript, (decltype(transcript){{0.0, "microphone", "Parakeet hört.", "mic:0"},
                                                {2.0, "microphone", "zu", "mic:0"},
                                                {60.0, "microphone", "Parakeet hört.", "mic:1"},
                                                {62.0, "microphone", "zu", "mic:1"},
                                                {0.0, "meeting", "Parakeet hört.", "0"},
                                                {2.0, "meeting", "zu", "0"},
                                                {60.0, "meeting", "Parakeet hört.", "1"},
                                                {62.0, "meeting", "zu", "1"}}));
}

// The recogniser events of the trace in order, each reduced to what matters here.
Lines recogniserEvents(const SpeechWorkerFolder& folder) {
    // Reads the trace as one JSON object per line and drops every event other than asr_create,
    // recognize and asr_destroy.
    Lines events;
    std::istringstream lines(fileContent(folder.trace));
    for (std::string line; std::getline(lines, line);) {
        const Json event = Json::parse(line);
        const std::string name = event.at("event");
        if (name == "asr_create") {
            // Keeps only the model file name, so the expectation does not depend on the temporary
            // folder path.
            events.push_back("create " + std::filesystem::path(event.at("model").get<std::string>()).filename().string());
        } else if (name == "recognize") {
            // dump() prints the phrase list as JSON and prints a missing boost as null. The suffix
            // timed appears only when word times were requested.
            events.push_back("recognize " + event.at("language").get<std::string>() + " " +
                             std::to_string(event.at("samples").get<std::int64_t>()) + " contexts " +
                             std::to_string(event.at("contexts").get<std::int64_t>()) + " " + event.at("phrases").dump() +
                             " boost " + event.at("boost").dump() + (event.at("wordTimes").get<bool>() ? " timed" : ""));
        } else if (name == "asr_destroy") {
            events.push_back("destroy");
        }
    }
    return events;
}

TEST(SpeechWorkerRun, LoadsEachRecogniserWhenAMeetingNeedsItAndNeverForSilence) {
    SpeechWorkerFolder folder;
    SpeechConfiguration nemotron{SpeechModel::nemotron, "de-DE", {"Budget", "Varnelo"}, 2.5f};
    SpeechConfiguration parakeet{SpeechModel::parakeet, "de-DE", {"Budget"}, 2.0f};
    const Uuid first = Uuid::random(), second = Uuid::random(), silent = Uuid::random();
    const auto firstWindows = folder.recordMeeting(first, {{AudioSource::meeting, tone(70), 0}}, nemotron);
    const auto secondWindows = folder.recordMeeting(second, {{AudioSource::meeting, tone(5), 0}}, parakeet);
    const auto silentWindows = folder.recordMeeting(silent, {{AudioSource::meeting, std::vector<float>(80000), 0}});

    const WorkerRun worker = folder.run();

    EXPECT_EQ(worker.status, 0);
    // Four jobs: two windows of the 70 s meeting, one of the 5 s meeting, and the silent window,
    // which is saved without a recognize event.
    EXPECT_EQ(worker.lines, run({{"loading"}, savedJobs(4), {"finished"}}));
    // At 16000 samples per second, 960000 and 160000 samples are nemotron's 60 s and 10 s windows,
    // and 80000 samples is the 5 s parakeet window. Each recogniser is destroyed before the next
    // is created. The parakeet call is expected with language auto and no phrases even though its
    // configuration named both.
    EXPECT_EQ(recogniserEvents(folder),
              (Lines{"create nemotron-3.5-asr-streaming-0.6b.q8_0.gguf",
                     R"(recognize de-DE 960000 contexts 1 ["Budget","Varnelo"] boost 2.5 timed)",
                     R"(recognize de-DE 160000 contexts 1 ["Budget","Varnelo"] boost 2.5 timed)",
                     "destroy",
                     "create parakeet-tdt-0.6b-v3.q8_0.gguf",
                     "recognize auto 80000 contexts 0 [] boost null timed",
                     "destroy"}))
        << "the silent window reaches no recogniser";
    EXPECT_EQ(folder.resultOf(firstWindows[1]).words.front().text, "Nemotron");
    EXPECT_EQ(folder.resultOf(secondWindows[0]).words.front().text, "Parakeet");
    const SpeechResult silence = folder.resultOf(silentWindows[0]);
    EXPECT_EQ(silence.version, 2);
    EXPECT_EQ(silence.windowID, silentWindows[0].id());
    EXPECT_TRUE(silence.segments.empty());
    EXPECT_TRUE(silence.words.empty());
}

TEST(SpeechWorkerRun, EndsWithFailedAndStatusOneWhenItCannotStart) {
    // Computes the expected text by running the same catalog check under the folder's catalog
    // override, so the case does not repeat the message.
    const auto diarizationMessage = [](const SpeechWorkerFolder& folder) {
        const ScopedEnvironmentVariable catalog(ModelCatalog::overrideVariable, folder.catalog.string());
        return failureOf<std::exception>([&] { ModelCatalog::verify(ModelCatalog::diarizationID, folder.models); });
    };
    const struct {
        const char* name;
        std::function<void(SpeechWorkerFolder&)> prepare;
        std::function<std::vector<std::string>(const SpeechWorkerFolder&)> arguments;
        std::function<Lines(const SpeechWorkerFolder&)> lines;
        bool locks;
    } cases[] = {
        {"another protocol", [](SpeechWorkerFolder&) {},
         [](const SpeechWorkerFolder& folder) {
             auto arguments = folder.commandLine();
             // Index 2 is the value after --protocol, as the command line built for the
             // no-data-folder case shows.
             arguments[2] = "2";
             return arguments;
         },
         [](const SpeechWorkerFolder&) { return Lines{"failed: Unbekanntes Worker-Protokoll."}; }, false},
        {"no models folder value", [](SpeechWorkerFolder&) {},
         [](const SpeechWorkerFolder& folder) {
             auto arguments = folder.commandLine();
             // Drops the last argument, the value of --models, and leaves the flag without a
             // value.
             arguments.pop_back();
             return arguments;
         },
         [](const SpeechWorkerFolder&) { return Lines{"failed: Worker-Argument fehlt: --models"}; }, false},
        {"no data folder", [](SpeechWorkerFolder&) {},
         [](const SpeechWorkerFolder& folder) {
             return std::vector<std::string>{folder.commandLine()[0], "--protocol", "1", "--models", folder.models};
         },
         [](const SpeechWorkerFolder&) { return Lines{"failed: Worker-Argument fehlt: --root"}; }, false},
        {"a data folder that does not exist",
         [](SpeechWorkerFolder& folder) { std::filesystem::remove_all(folder.root); },
         [](const SpeechWorkerFolder& folder) { return folder.commandLine(); },
         [](const SpeechWorkerFolder&) { return Lines{"failed: KI-Sperrdatei nicht verfügbar."}; }, false},
        {"a job database that cannot be opened",
         [](SpeechWorkerFolder& folder) {
             // A directory under the database's name makes opening fail. The expected line is
             // whatever the store's constructor throws for that path.
             std::filesystem::remove(folder.root / "varnelo.sqlite");
             std::filesystem::create_directory(folder.root / "varnelo.sqlite");
         },
         [](const SpeechWorkerFolder& folder) { return folder.commandLine(); },
         [](const SpeechWorkerFolder& folder) {
             return Lines{"failed: " + failureOf<std::exception>([&] { SQLiteJobStore(folder.root / "varnelo.sqlite"); })};
         },
         true},
        {"no diarization model",
         [](SpeechWorkerFolder& folder) {
             StandinModels models = scriptedModels();
             // Without a diarization model the worker still prints loading before it fails, unlike
             // the argument cases.
             models.diarization.reset();
             folder.writeModels(models);
         },
         [](const SpeechWorkerFolder& folder) { return folder.commandLine(); },
         [&](const SpeechWorkerFolder& folder) { return Lines{"loading", "failed: " + diarizationMessage(folder)}; },
         true},
        {"a damaged diarization model",
         [](SpeechWorkerFolder& folder) {
             folder.writeModels(scriptedModels());
             const auto file = folder.models / "Nemotron-3-Diarization.q8_0.gguf";
             std::string content = fileContent(file);
             // Swaps the last byte between newline and space, which changes the file's content
             // while keeping its size.
             content.back() = content.back() == '\n' ? ' ' : '\n';
             std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
         },
         [](const SpeechWorkerFolder& folder) { return folder.commandLine(); },
         [&](const SpeechWorkerFolder& folder) { return Lines{"loading", "failed: " + diarizationMessage(folder)}; },
         true},
    };
    for (const auto& test : cases) {
        SpeechWorkerFolder folder;
        folder.recordMeeting(Uuid::random(), {{AudioSource::meeting, tone(5), 0}});
        test.prepare(folder);
        const TempDirectory outputFolder;
        ChildProcess worker = folder.start(outputFolder / "output", ChildProcess::Input::nullDevice, {},
                                           test.arguments(folder));
        // Every case must end with status 1, whether it fails on the command line, on the lock, on
        // the database or on a model.
        EXPECT_EQ(exitStatus(worker.wait()), 1) << test.name;
        EXPECT_EQ(statusLines(outputFolder / "output"), test.lines(folder)) << test.name;
        // The command line is checked before the lock is taken.
        EXPECT_EQ(std::filesystem::exists(folder.root / "inference.lock"), test.locks) << test.name;
        // Checks the queue only where the database is a real file. A failed start must leave the
        // recorded job pending and unclaimed.
        if (std::filesystem::exists(folder.root / SQLiteJobStore::fileName) &&
            !std::filesystem::is_directory(folder.root / SQLiteJobStore::fileName)) {
            EXPECT_EQ(folder.jobs.jobStats(std::nullopt), (std::map<std::string, int>{{"pending", 1}})) << test.name;
        }
    }
}

TEST(SpeechWorkerRun, PollsUntilItsInputEndsAndKeepsASecondWorkerOut) {
    using namespace std::chrono_literals;
    SpeechWorkerFolder folder;
    const TempDirectory outputs;
    // A piped input that stays open keeps the worker polling instead of ending once the queue is
    // empty.
    ChildProcess first = folder.start(outputs / "first", ChildProcess::Input::pipe);
    waitForOutput(outputs / "first", "loading");
    // With its input open and nothing queued it keeps looking and says nothing.
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(statusLines(outputs / "first"), Lines{"loading"});

    ChildProcess second = folder.start(outputs / "second", ChildProcess::Input::nullDevice);
    // The second worker's input is the null device, so it would end on its own. It fails at once
    // with the lock message because the first worker holds the lock.
    EXPECT_EQ(exitStatus(second.wait()), 1);
    EXPECT_EQ(statusLines(outputs / "second"),
              Lines{"failed: Eine lokale KI-Verarbeitung läuft bereits für diese Bibliothek."});

    // Work queued meanwhile is found at the next look, and the end of input ends the run.
    const Uuid meeting = Uuid::random();
    folder.recordMeeting(meeting, {{AudioSource::meeting, tone(5), 0}});
    waitForOutput(outputs / "first", "saved");
    // Closing the input is what ends the first worker, and that ending counts as success.
    first.closeInput();
    EXPECT_EQ(exitStatus(first.wait()), 0);
    EXPECT_EQ(statusLines(outputs / "first"), run({{"loading"}, savedJobs(1), {"finished"}}));
    EXPECT_EQ(folder.jobs.jobStats(meeting), (std::map<std::string, int>{{"completed", 1}}));
}

TEST(SpeechWorkerRun, GoesOnWhenNobodyReadsItsStatusLinesAnyMore) {
    using namespace std::chrono_literals;
    SpeechWorkerFolder folder;
    const TempDirectory outputs;
    const std::filesystem::path statusPipe = outputs / "status";
    // A FIFO lets the test stop reading the status lines in the middle of the run.
    ASSERT_EQ(::mkfifo(statusPipe.c_str(), 0600), 0);
    // O_NONBLOCK lets the open return before a writer exists, and lets each read return at once
    // when the pipe is empty.
    const int reader = ::open(statusPipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ChildProcess worker = folder.start(statusPipe, ChildProcess::Input::pipe);
    std::string seen;
    // Reads until loading has arrived or 30 s have passed. The 2 ms sleep keeps the loop from
    // spinning on empty reads.
    for (const auto deadline = std::chrono::steady_clock::now() + 30s;
         seen.find("loading") == std::string::npos && std::chrono::steady_clock::now() < deadline;) {
        char buffer[256];
        const ssize_t count = ::read(reader, buffer, sizeof buffer);
        if (count > 0) seen.append(buffer, static_cast<std::size_t>(count));
        std::this_thread::sleep_for(2ms);
    }
    ASSERT_NE(seen.find("loading"), std::string::npos);
    ::close(reader);

    // Every line of this job goes into a pipe without reader.
    const Uuid meeting = Uuid::random();
    folder.recordMeeting(meeting, {{AudioSource::meeting, tone(5), 0}});
    // There are no status lines to wait for, so the job's state in the store is polled instead,
    // again for at most 30 s.
    for (const auto deadline = std::chrono::steady_clock::now() + 30s;
         folder.jobs.jobStats(meeting).count("completed") == 0 && std::chrono::steady_clock::now() < deadline;) {
        std::this_thread::sleep_for(10ms);
    }
    worker.closeInput();
    EXPECT_EQ(exitStatus(worker.wait()), 0);
    EXPECT_EQ(folder.jobs.jobStats(meeting), (std::map<std::string, int>{{"completed", 1}}));
}

// Pads with trailing spaces, which keeps the payload valid JSON while setting its exact byte
// count.
std::string padded(std::string payload, std::size_t bytes) {
    payload.resize(bytes, ' ');
    return payload;
}

TEST(SpeechWorkerRun, FailsOnlyTheJobsThatAreNoProperWindow) {
    SpeechWorkerFolder folder;
    const Uuid meeting = Uuid::random();
    const TranscriptionWindow window =
        folder.recordMeeting(meeting, {{AudioSource::meeting, tone(20), 0}}, std::nullopt, false).at(0);
    // The window covers 20 s of meeting audio, so it has at least a second chunk to move.
    const std::string payload = WorkScheduler::workItem(window).payloadJSON;
    TranscriptionWindow gap = window;
    // Moving the second chunk by one second either way gives a gap or an overlap with the first.
    gap.chunks[1].startSeconds += 1.0;
    TranscriptionWindow overlapping = window;
    overlapping.chunks[1].startSeconds -= 1.0;
    TranscriptionWindow empty = window;
    empty.chunks.clear();
    // A window without chunks. The expected line uses the decoder's own message for this text.
    const std::string notAWindow = R"({"sessionID":")" + meeting.text() + R"(","source":"meeting"})";
    std::string decoderMessage;
    try {
        fromJsonText<TranscriptionWindow>(notAWindow);
    } catch (const std::exception& error) {
        decoderMessage = error.what();
    }
    const std::string transcribe(WorkItem::transcribeKind);

    const struct {
        const char* name;
        WorkItem job;
        Lines lines;
    } cases[] = {
        {"another kind", {"1", meeting, "summary", payload}, {"jobFailed: Ungültiger Sprachauftrag."}},
        {"256001 bytes", {"2", meeting, transcribe, padded(payload, 256001)}, {"jobFailed: Ungültiger Sprachauftrag."}},
        {"256000 bytes", {"3", meeting, transcribe, padded(payload, 256000)}, savedJobs(1)},
        {"a gap", {"4", meeting, transcribe, toJsonText(gap)}, {"jobFailed: Ungültige Fenstergrenzen."}},
        {"an overlap", {"5", meeting, transcribe, toJsonText(overlapping)},
         {"jobFailed: Überlappende Audioabschnitte sind nicht zulässig."}},
        {"no chunks", {"6", meeting, transcribe, toJsonText(empty)}, {"jobFailed: Ungültige Fenstergrenzen."}},
        {"another meeting's job", {"7", Uuid::random(), transcribe, payload}, {"jobFailed: Ungültige Fenstergrenzen."}},
        {"no window", {"8", meeting, transcribe, notAWindow}, {"jobFailed: " + decoderMessage}},
        {"a proper window", {"9", meeting, transcribe, payload}, savedJobs(1)},
    };
    Lines expected{"loading"};
    for (const auto& test : cases) {
        folder.jobs.enqueue(test.job);
        expected.insert(expected.end(), test.lines.begin(), test.lines.end());
    }
    expected.push_back("finished");

    const WorkerRun worker = folder.run();

    EXPECT_EQ(worker.status, 0);
    EXPECT_EQ(worker.lines, expected);
    // Two jobs succeed, the 256000-byte payload and the proper window. The other seven fail, and
    // none of them stops the run.
    EXPECT_EQ(folder.jobs.jobStats(std::nullopt), (std::map<std::string, int>{{"completed", 2}, {"failed", 7}}));
    for (const char* id : {"3", "9"}) {
        EXPECT_EQ(fromJsonText<SpeechResult>(folder.jobs.result(id).value()).windowID, window.id()) << id;
    }
}

TEST(SpeechWorkerRun, AFailedWindowLeavesTheNextOneToDiarizeTheMeetingAfresh) {
    StandinModels models = scriptedModels();
    // The script makes the second recognition call fail, so the second of the three windows fails
    // while the first and third are saved.
    models.parakeet = "kind=asr-script\nword=0 900 eins\ncall=1\nfail=Erkennung abgestürzt.\n";
    SpeechWorkerFolder folder(models);
    const Uuid meeting = Uuid::random();
    // 130 s gives windows of 60, 60 and 10 s.
    ASSERT_EQ(folder.recordMeeting(meeting, {{AudioSource::meeting, tone(130), 0}}).size(), 3u);

    const WorkerRun worker = folder.run();

    EXPECT_EQ(worker.status, 0);
    EXPECT_EQ(worker.lines, run({{"loading"}, savedJobs(1), {"transcribing", "jobFailed: Erkennung abgestürzt."},
                                 savedJobs(1), {"finished"}}));
    EXPECT_EQ(folder.jobs.jobStats(meeting), (std::map<std::string, int>{{"completed", 2}, {"failed", 1}}));
    // The first stream heard the first window; after the failure a new one hears everything.
    std::map<std::int64_t, std::int64_t> pushed;
    for (const Json& push : folder.traced("stream_push")) {
        pushed[push.at("stream").get<std::int64_t>()] += push.at("samples").get<std::int64_t>();
    }
    // At 16000 samples per second, stream 0 received 60 s, the first window only. Stream 1
    // received 2080000 samples, all 130 s, so the third window diarized the whole meeting in a new
    // stream.
    EXPECT_EQ(pushed, (std::map<std::int64_t, std::int64_t>{{0, 960000}, {1, 2080000}}));
    const auto diarization = TranscriptStorage::readOptional<DiarizationResult>(
        meetingFolder(folder.root, meeting) / DiarizationResult::fileName);
    ASSERT_TRUE(diarization);
    EXPECT_TRUE(diarization->finished);
    ASSERT_EQ(diarization->turns.size(), 2u);
    // The second turn ends at 130 s, the end of the recording, which shows that the new stream
    // also covered the failed window's audio.
    EXPECT_EQ(diarization->turns[1].endSeconds, 130.0);
}

}  // namespace

}  // namespace varnelo::test
