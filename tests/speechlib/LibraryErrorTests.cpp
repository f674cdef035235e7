// Every failure of the library comes back as a status with a German text, never as a crash:
// model files that are missing, unreadable, malformed or of the wrong kind, wrong sample
// rates, calls on finished streams and malformed arguments.

#include "WorkerRecords.hpp"

#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <thread>

namespace varnelo::test {

namespace {

// Checks that the speech library's C API reports each failure as a status code plus a German text
// read through nemo_speech_asr_last_error. create builds a recognizer or diarizer from a model
// path, checks that a handle comes back exactly when the status is OK, destroys it and returns the
// status. inFolder puts the test's temporary folder in place of the "<folder>" mark, so expected
// texts can name the real path. The tests cover model files written with bad content or left out,
// sample rates, finished streams, argument checks, null handles, and error texts kept per thread.
enum class Service { recognizer, diarizer };

// One row of the model table: content is written verbatim, status is the expected code, and text
// is the expected last error.
struct ModelCase {
    const char* name;
    std::string content;  // written to "model.gguf"; empty: no file at all
    Service service;
    std::int32_t status;
    std::string text;  // "<folder>" stands for the test's folder
};

// Returns only the status; the handle is destroyed at once, so the library's last error text is
// what callers inspect afterwards.
std::int32_t create(Service service, const std::filesystem::path& model) {
    if (service == Service::recognizer) {
        RecognizerCreation creation(model.string());
        nemo_speech_asr* handle = nullptr;
        const std::int32_t status = nemo_speech_asr_create(creation.record(), &handle);
        // A handle must come back exactly when the status is OK; destroy is then called even with
        // a null handle.
        EXPECT_EQ(handle == nullptr, status != NEMO_SPEECH_OK);
        nemo_speech_asr_destroy(handle);
        return status;
    }
    DiarizerCreation creation(model.string());
    nemo_speech_diar* handle = nullptr;
    const std::int32_t status = nemo_speech_diar_create(creation.record(), &handle);
    EXPECT_EQ(handle == nullptr, status != NEMO_SPEECH_OK);
    nemo_speech_diar_destroy(handle);
    return status;
}

std::string inFolder(std::string text, const std::filesystem::path& folder) {
    const std::size_t place = text.find("<folder>");
    // Replaces only the first "<folder>", whose 8 characters are the length passed; a text without
    // the mark is returned unchanged.
    return place == std::string::npos ? text : text.replace(place, 8, folder.string());
}

TEST(LibraryErrors, ModelFilesThatCannotBeUsedAreRefusedWithAText) {
    // Every model case expects this one code, so only the texts tell the cases apart.
    const std::int32_t modelError = NEMO_SPEECH_ERROR_MODEL;
    const ModelCase cases[] = {
        {"missing file", "", Service::recognizer, modelError, "Modelldatei „<folder>/model.gguf“ fehlt."},
        {"diarizer model for the recognizer", "NEMO-STANDIN 1\nkind=diar\n", Service::recognizer, modelError,
         "Modelldatei „<folder>/model.gguf“ ist kein Spracherkennungsmodell."},
        {"recognizer model for the diarizer", "NEMO-STANDIN 1\nkind=asr-script\n", Service::diarizer, modelError,
         "Modelldatei „<folder>/model.gguf“ ist kein Diarisierungsmodell."},
        {"other stand-in version", "NEMO-STANDIN 2\nkind=diar\n", Service::diarizer, modelError,
         "Modelldatei „<folder>/model.gguf“, Zeile 1: nur die Stand-in-Version „NEMO-STANDIN 1“ wird verstanden."},
        {"no kind", "NEMO-STANDIN 1\nthreshold=2\n", Service::diarizer, modelError,
         "Modelldatei „<folder>/model.gguf“, Zeile 2: „kind=“ fehlt."},
        {"unknown kind", "NEMO-STANDIN 1\nkind=tts\n", Service::diarizer, modelError,
         "Modelldatei „<folder>/model.gguf“, Zeile 2: unbekannte Art „tts“."},
        {"unknown key", "NEMO-STANDIN 1\nkind=asr-script\nwords=0 1 a\n", Service::recognizer, modelError,
         "Modelldatei „<folder>/model.gguf“, Zeile 3: unbekannter Schlüssel „words“."},
        {"line without a value", "NEMO-STANDIN 1\nkind=asr-script\nword\n", Service::recognizer, modelError,
         "Modelldatei „<folder>/model.gguf“, Zeile 3: erwartet wird „Schlüssel=Wert“."},
        {"time that is no number", "NEMO-STANDIN 1\nkind=asr-script\nword=1s 2 a\n", Service::recognizer,
         modelError, "Modelldatei „<folder>/model.gguf“, Zeile 3: „word“: der Beginn in Millisekunden „1s“ ist keine ganze Zahl."},
        {"time beyond 32 bits", "NEMO-STANDIN 1\nkind=asr-script\nword=0 2147483648 a\n", Service::recognizer,
         modelError, "Modelldatei „<folder>/model.gguf“, Zeile 3: „word“: das Ende in Millisekunden liegt außerhalb von 32 Bit."},
        {"interval without speaker", "NEMO-STANDIN 1\nkind=diar-script\nsegment=0 1\n", Service::diarizer,
         modelError, "Modelldatei „<folder>/model.gguf“, Zeile 3: „segment“: der Sprecher fehlt."},
        {"negative threshold", "NEMO-STANDIN 1\nkind=diar\nthreshold=-1\n", Service::diarizer, modelError,
         "Modelldatei „<folder>/model.gguf“, Zeile 3: „threshold“ muss eine positive Zahl sein."},
        {"missing acoustic model", "NEMO-STANDIN 1\nkind=asr\nhmm=nowhere\n", Service::recognizer, modelError,
         "Akustikmodell „<folder>/nowhere“ fehlt."},
    };
    for (const ModelCase& model : cases) {
        const TempDirectory folder;
        const std::filesystem::path path = folder / "model.gguf";
        // Empty content writes no file, which is how the missing-file case arises.
        if (!model.content.empty()) {
            std::ofstream(path, std::ios::binary) << model.content;
        }
        EXPECT_EQ(create(model.service, path), model.status) << model.name;
        // The text is read on the same thread right after create, since the last error is kept per
        // thread.
        EXPECT_EQ(nemo_speech_asr_last_error(), inFolder(model.text, folder.path())) << model.name;
    }
}

// A directory at the model path gets the "ist keine Datei" text rather than the missing-file one.
TEST(LibraryErrors, AFolderInPlaceOfTheModelIsRefused) {
    const TempDirectory folder;
    EXPECT_EQ(create(Service::diarizer, folder.path()), NEMO_SPEECH_ERROR_MODEL);
    EXPECT_EQ(nemo_speech_asr_last_error(), "Modelldatei „" + folder.path().string() + "“ ist keine Datei.");
}

// A readable file whose first line is not the header used in the cases above is accepted by both
// services.
TEST(LibraryErrors, AnyOtherReadableFileSelectsTheBuiltInEngines) {
    const TempDirectory folder;
    const std::filesystem::path model = folder / "Nemotron-3-Diarization.q8_0.gguf";
    std::ofstream(model, std::ios::binary) << "GGUF\x03\0\0\0 not a stand-in";
    EXPECT_EQ(create(Service::diarizer, model), NEMO_SPEECH_OK);
    EXPECT_EQ(create(Service::recognizer, model), NEMO_SPEECH_OK);
}

// Only 16000 Hz is accepted: 44100 Hz to the recognizer and 8000 Hz to a stream give UNSUPPORTED,
// and the result place stays null. A second finish still returns OK, but a push after finish gives
// STATE. The intervals can still be read after that.
TEST(LibraryErrors, OtherSampleRatesAndFinishedStreamsAreRefused) {
    const TempDirectory folder;
    const Diarizer diarizer = createDiarizer(writeStandinModel(folder / "diar.gguf", "kind=diar\n"));
    const DiarizationStream stream = openStream(diarizer.get());
    const Recognizer recognizer =
        createRecognizer(writeStandinModel(folder / "asr.gguf", "kind=asr-script\nword=0 1 a\n"));
    const std::vector<float> samples(4410, 0.1f);
    const RecognitionOptions options("de-DE", {}, 2.0f);
    nemo_speech_asr_result* result = nullptr;

    EXPECT_EQ(nemo_speech_asr_recognize_f32(recognizer.get(), options.record(), samples.data(), 4410, 44100, &result),
              NEMO_SPEECH_ERROR_UNSUPPORTED);
    EXPECT_STREQ(nemo_speech_asr_last_error(),
                 "Die Abtastrate 44100 Hz wird nicht unterstützt; die Sprachbibliothek braucht 16000 Hz.");
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(nemo_speech_diar_stream_push_f32(stream.get(), samples.data(), 4410, 8000), NEMO_SPEECH_ERROR_UNSUPPORTED);
    EXPECT_STREQ(nemo_speech_asr_last_error(),
                 "Die Abtastrate 8000 Hz wird nicht unterstützt; die Sprachbibliothek braucht 16000 Hz.");

    ASSERT_EQ(nemo_speech_diar_stream_push_f32(stream.get(), samples.data(), 4410, 16000), NEMO_SPEECH_OK);
    ASSERT_EQ(nemo_speech_diar_stream_finish(stream.get()), NEMO_SPEECH_OK);
    EXPECT_EQ(nemo_speech_diar_stream_finish(stream.get()), NEMO_SPEECH_OK);
    EXPECT_EQ(nemo_speech_diar_stream_push_f32(stream.get(), samples.data(), 4410, 16000), NEMO_SPEECH_ERROR_STATE);
    EXPECT_STREQ(nemo_speech_asr_last_error(), "Der Sprecherstrom ist schon abgeschlossen.");
    EXPECT_NO_THROW(intervalsOf(stream.get()));
}

TEST(LibraryErrors, MalformedArgumentsAreRefusedAndNullHandlesIgnored) {
    const TempDirectory folder;
    const Diarizer diarizer = createDiarizer(writeStandinModel(folder / "diar.gguf", "kind=diar\n"));
    const DiarizationStream stream = openStream(diarizer.get());
    const Recognizer recognizer =
        createRecognizer(writeStandinModel(folder / "asr.gguf", "kind=asr-script\nword=0 1 a\n"));
    const RecognitionOptions options("de-DE", {}, 2.0f);
    const float sample = 0.0f;
    int placeholder = 0;
    // A non-null pointer to a local int, so the result place counts as already filled when passed
    // in.
    nemo_speech_asr_result* taken = reinterpret_cast<nemo_speech_asr_result*>(&placeholder);
    nemo_speech_asr_result* empty = nullptr;
    nemo_speech_diar_segment segment{};
    std::int64_t count = 0;
    // Each call is refused with INVALID_ARGUMENT. The upper count limit of 57600000 samples is
    // 3600 s at 16000 Hz. A capacity with a null array and a negative start index share one text.
    const struct {
        const char* call;
        std::function<std::int32_t()> run;
        const char* text;
    } cases[] = {
        {"recognize without a recognizer",
         [&] { return nemo_speech_asr_recognize_f32(nullptr, options.record(), &sample, 1, 16000, &empty); },
         "Der Erkenner fehlt."},
        {"recognize into a taken place",
         [&] { return nemo_speech_asr_recognize_f32(recognizer.get(), options.record(), &sample, 1, 16000, &taken); },
         "Der Platz für das Erkennungsergebnis ist schon belegt."},
        {"recognize without options",
         [&] { return nemo_speech_asr_recognize_f32(recognizer.get(), nullptr, &sample, 1, 16000, &empty); },
         "Der Datensatz der Erkennungsoptionen fehlt."},
        {"recognize a negative count",
         [&] { return nemo_speech_asr_recognize_f32(recognizer.get(), options.record(), &sample, -1, 16000, &empty); },
         "Die Zahl der Samples muss zwischen 0 und 57600000 liegen."},
        {"push without samples", [&] { return nemo_speech_diar_stream_push_f32(stream.get(), nullptr, 10, 16000); },
         "Die Samples fehlen."},
        {"open into no place", [&] { return nemo_speech_diar_stream_open(diarizer.get(), nullptr); },
         "Der Platz für den Sprecherstrom fehlt."},
        {"segments without a place for the count",
         [&] { return nemo_speech_diar_segments(stream.get(), 0, &segment, 1, nullptr); },
         "Der Platz für die Zahl der Sprecherintervalle fehlt."},
        {"segments with a capacity but no array",
         [&] { return nemo_speech_diar_segments(stream.get(), 0, nullptr, 1, &count); },
         "Der Speicher für die Sprecherintervalle ist ungültig."},
        {"segments from a negative index",
         [&] { return nemo_speech_diar_segments(stream.get(), -1, &segment, 1, &count); },
         "Der Speicher für die Sprecherintervalle ist ungültig."},
    };
    for (const auto& refused : cases) {
        EXPECT_EQ(refused.run(), NEMO_SPEECH_ERROR_INVALID_ARGUMENT) << refused.call;
        EXPECT_STREQ(nemo_speech_asr_last_error(), refused.text) << refused.call;
    }
    // None of the refused calls wrote into the empty result place.
    EXPECT_EQ(empty, nullptr);

    // Null handles must be accepted without effect; no status is checked here.
    nemo_speech_asr_destroy(nullptr);
    nemo_speech_asr_result_destroy(nullptr);
    nemo_speech_diar_destroy(nullptr);
    nemo_speech_diar_stream_close(nullptr);
    nemo_speech_asr_recognition_options_default(nullptr);
}

// A fresh thread sees a null last error before it fails, and its own failure text stays with it.
// After the join, the main thread's text is unchanged.
TEST(LibraryErrors, TheLastErrorTextBelongsToTheThreadThatFailed) {
    const TempDirectory folder;
    ASSERT_NE(create(Service::recognizer, folder / "missing-here.gguf"), NEMO_SPEECH_OK);
    const std::string mine = nemo_speech_asr_last_error();

    std::string before;
    std::string after;
    std::thread other([&] {
        const char* initial = nemo_speech_asr_last_error();
        before = initial == nullptr ? "(none)" : initial;
        create(Service::diarizer, folder / "missing-there.gguf");
        after = nemo_speech_asr_last_error();
    });
    other.join();

    EXPECT_EQ(before, "(none)");
    EXPECT_EQ(after, "Modelldatei „" + (folder / "missing-there.gguf").string() + "“ fehlt.");
    EXPECT_EQ(nemo_speech_asr_last_error(), mine);
    EXPECT_EQ(mine, "Modelldatei „" + (folder / "missing-here.gguf").string() + "“ fehlt.");
}

}  // namespace

}  // namespace varnelo::test
