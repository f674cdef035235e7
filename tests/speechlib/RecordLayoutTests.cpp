// The records as the speech worker builds them: raw bytes at the offsets and widths the worker
// uses, handed to the library through its C interface.

#include "WorkerRecords.hpp"

#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>

namespace varnelo::test {

namespace {

// One field's measured size or offset beside the value the worker's byte records depend on,
// labelled for the failure message.
struct LayoutCase {
    const char* field;
    std::size_t actual;
    std::size_t expected;
};

// The worker writes these records as raw bytes at fixed offsets, so any size or offset that moves
// in the header must fail here.
TEST(RecordLayout, HeaderStructsPlaceEveryFieldWhereTheWorkerWritesIt) {
    const LayoutCase cases[] = {
        {"asr params size", sizeof(nemo_speech_asr_params), 80},
        {"asr params first block", offsetof(nemo_speech_asr_params, device), 8},
        {"asr params model block", offsetof(nemo_speech_asr_params, model), 16},
        {"asr params zero tail", offsetof(nemo_speech_asr_params, reserved), 24},
        {"device block size", sizeof(nemo_speech_device_params), 16},
        {"device block -1", offsetof(nemo_speech_device_params, gpu_device), 8},
        {"model block size", sizeof(nemo_speech_model_source), 24},
        {"model block path", offsetof(nemo_speech_model_source, path), 8},
        {"model block zero", offsetof(nemo_speech_model_source, reserved), 16},
        {"diar params size", sizeof(nemo_speech_diar_params), 56},
        {"diar params path", offsetof(nemo_speech_diar_params, model_path), 8},
        {"diar params first -1", offsetof(nemo_speech_diar_params, gpu_device), 16},
        {"diar params second -1", offsetof(nemo_speech_diar_params, max_speakers), 40},
        {"options size", sizeof(nemo_speech_asr_recognition_options), 72},
        {"options language", offsetof(nemo_speech_asr_recognition_options, language), 16},
        {"options flag", offsetof(nemo_speech_asr_recognition_options, word_time_offsets), 25},
        {"options contexts", offsetof(nemo_speech_asr_recognition_options, speech_contexts), 40},
        {"options context count", offsetof(nemo_speech_asr_recognition_options, speech_context_count), 48},
        {"context size", sizeof(nemo_speech_asr_speech_context), 32},
        {"context phrases", offsetof(nemo_speech_asr_speech_context, phrases), 8},
        {"context phrase count", offsetof(nemo_speech_asr_speech_context, phrase_count), 16},
        {"context boost", offsetof(nemo_speech_asr_speech_context, boost), 24},
        {"segment size", sizeof(nemo_speech_diar_segment), 24},
        {"segment end", offsetof(nemo_speech_diar_segment, end_time), 8},
        {"segment speaker", offsetof(nemo_speech_diar_segment, speaker), 16},
    };
    for (const LayoutCase& layout : cases) {
        EXPECT_EQ(layout.actual, layout.expected) << layout.field;
    }
}

// An 80-byte buffer pre-filled with 0xAB shows exactly which bytes the default writes: 72 as the
// size at offset 0, a pointer to "auto" at offset 16, and zeros elsewhere below 72.
TEST(RecordLayout, DefaultOptionsFillExactly72Bytes) {
    ByteRecord options(80);
    std::memset(options.bytes(), 0xAB, options.size());
    nemo_speech_asr_recognition_options_default(options.as<nemo_speech_asr_recognition_options>());

    EXPECT_EQ(options.get<std::int64_t>(0), 72);
    EXPECT_STREQ(reinterpret_cast<const char*>(options.get<std::uintptr_t>(16)), "auto");
    for (std::size_t offset = 8; offset < 72; ++offset) {
        // Offsets 16 to 23 hold the language pointer and are checked above instead.
        if (offset < 16 || offset >= 24) {
            EXPECT_EQ(options.bytes()[offset], 0) << "byte " << offset;
        }
    }
    // The eight bytes past the 72-byte record must still hold the fill pattern.
    for (std::size_t offset = 72; offset < 80; ++offset) {
        EXPECT_EQ(options.bytes()[offset], 0xAB) << "byte " << offset << " lies beyond the record";
    }
}

// Records built byte by byte must carry options into recognition and read diarizer segments back
// at their byte offsets.
TEST(RecordLayout, ByteBuiltRecordsDriveRecognitionAndDiarization) {
    const TempDirectory folder;
    // Each word line gives start and end in milliseconds and then the text, e.g. "word=120 480
    // Guten" becomes {"Guten", 120, 480}.
    const auto asrModel = writeStandinModel(folder / "asr.gguf",
                                            "kind=asr-script\nword=120 480 Guten\nword=500 900 Tag.\n"
                                            "transcript=Guten Tag.\n");
    const auto diarModel = writeStandinModel(folder / "diar.gguf", "kind=diar-script\n"
                                                                   "segment=0.25 1.5 0\nsegment=2 2.75 1\n");
    const Recognizer recognizer = createRecognizer(asrModel);
    const std::vector<float> samples(16000, 0.25f);
    const RecognitionOptions options("de-DE", {"Varnelo", "Haushalt"}, 2.0f);
    const Recognition recognition = recognize(recognizer.get(), samples, options);
    ASSERT_EQ(recognition.status, NEMO_SPEECH_OK) << recognition.error;
    EXPECT_EQ(recognition.words, (std::vector<Word>{{"Guten", 120, 480}, {"Tag.", 500, 900}}));
    EXPECT_EQ(recognition.transcript, "Guten Tag.");

    const Diarizer diarizer = createDiarizer(diarModel);
    const DiarizationStream stream = openStream(diarizer.get());
    // Pushes only 2560 of the 16000 samples, 0.16 s.
    ASSERT_EQ(nemo_speech_diar_stream_push_f32(stream.get(), samples.data(), 2560, 16000), NEMO_SPEECH_OK);
    ASSERT_EQ(nemo_speech_diar_stream_finish(stream.get()), NEMO_SPEECH_OK);
    // Room for exactly two 24-byte segments.
    ByteRecord segments(48);
    std::int64_t count = 0;
    ASSERT_EQ(nemo_speech_diar_segments(stream.get(), 0, segments.as<nemo_speech_diar_segment>(), 2, &count),
              NEMO_SPEECH_OK);
    EXPECT_EQ(count, 2);
    // Each segment holds start at +0, end at +8 and speaker at +16, and the second begins at byte
    // 24.
    EXPECT_EQ(segments.get<double>(0), 0.25);
    EXPECT_EQ(segments.get<double>(8), 1.5);
    EXPECT_EQ(segments.get<std::int32_t>(16), 0);
    EXPECT_EQ(segments.get<double>(24), 2.0);
    EXPECT_EQ(segments.get<double>(32), 2.75);
    EXPECT_EQ(segments.get<std::int32_t>(40), 1);
}

// One change applied to a fresh set of valid records, with the status and last-error text the
// change must cause.
struct RefusalCase {
    const char* change;
    std::function<void(RecognizerCreation&, DiarizerCreation&, RecognitionOptions&)> apply;
    std::int32_t status;
    const char* text;
};

// Every case breaks exactly one of the three records, so exactly one call must refuse, with the
// listed status and text.
TEST(RecordLayout, MalformedRecordsAreRefusedWithALastErrorText) {
    const TempDirectory folder;
    const auto asrModel = writeStandinModel(folder / "asr.gguf", "kind=asr-script\nword=0 10 ja\n");
    const auto diarModel = writeStandinModel(folder / "diar.gguf", "kind=diar-script\n");
    const std::int32_t invalid = NEMO_SPEECH_ERROR_INVALID_ARGUMENT;
    // Cases name the byte they change: sizes at offset 0, reserved bytes that must stay zero,
    // pointers that must not be null, and values outside their allowed range.
    const RefusalCase cases[] = {
        {"recognizer record size 72", [](auto& r, auto&, auto&) { r.creation.template put<std::int64_t>(0, 72); },
         invalid, "Der Erstellungsdatensatz der Spracherkennung: Größe 72 statt 80 Bytes."},
        {"first block size 24", [](auto& r, auto&, auto&) { r.device.template put<std::int64_t>(0, 24); }, invalid,
         "Der Gerätedatensatz: Größe 24 statt 16 Bytes."},
        {"model block size 16", [](auto& r, auto&, auto&) { r.model.template put<std::int64_t>(0, 16); }, invalid,
         "Der Modelldatensatz: Größe 16 statt 24 Bytes."},
        {"recognizer record byte 24 set", [](auto& r, auto&, auto&) { r.creation.template put<std::uint8_t>(24, 1); },
         invalid, "Der Erstellungsdatensatz der Spracherkennung: Byte 24 ist reserviert und muss null sein."},
        {"model block byte 16 set", [](auto& r, auto&, auto&) { r.model.template put<std::int64_t>(16, 7); }, invalid,
         "Der Modelldatensatz: Byte 16 ist reserviert und muss null sein."},
        {"no model path", [](auto& r, auto&, auto&) { r.model.putPointer(8, nullptr); }, invalid,
         "Der Pfad der Modelldatei fehlt."},
        {"accelerator 0", [](auto& r, auto&, auto&) { r.device.template put<std::int32_t>(8, 0); },
         NEMO_SPEECH_ERROR_UNSUPPORTED, "Die Sprachbibliothek rechnet nur auf dem Prozessor (Gerät -1), nicht auf Gerät 0."},
        {"diarizer record size 48", [](auto&, auto& d, auto&) { d.creation.template put<std::int64_t>(0, 48); },
         invalid, "Der Erstellungsdatensatz der Sprechererkennung: Größe 48 statt 56 Bytes."},
        {"diarizer byte 20 set", [](auto&, auto& d, auto&) { d.creation.template put<std::int32_t>(20, 1); }, invalid,
         "Der Erstellungsdatensatz der Sprechererkennung: Byte 20 ist reserviert und muss null sein."},
        {"diarizer byte 48 set", [](auto&, auto& d, auto&) { d.creation.template put<std::int64_t>(48, 1); }, invalid,
         "Der Erstellungsdatensatz der Sprechererkennung: Byte 48 ist reserviert und muss null sein."},
        {"diarizer offset 40 zero", [](auto&, auto& d, auto&) { d.creation.template put<std::int32_t>(40, 0); },
         invalid, "Die Höchstzahl der Sprecher muss -1 (ohne Grenze) oder positiv sein."},
        {"options size 64", [](auto&, auto&, auto& o) { o.options.template put<std::int64_t>(0, 64); }, invalid,
         "Der Datensatz der Erkennungsoptionen: Größe 64 statt 72 Bytes."},
        {"options byte 8 set", [](auto&, auto&, auto& o) { o.options.template put<std::uint8_t>(8, 1); }, invalid,
         "Der Datensatz der Erkennungsoptionen: Byte 8 ist reserviert und muss null sein."},
        {"options byte 24 set", [](auto&, auto&, auto& o) { o.options.template put<std::uint8_t>(24, 1); }, invalid,
         "Der Datensatz der Erkennungsoptionen: Byte 24 ist reserviert und muss null sein."},
        {"options flag 2", [](auto&, auto&, auto& o) { o.options.template put<std::uint8_t>(25, 2); }, invalid,
         "Die Angabe der Wortzeiten (Byte 25) muss 0 oder 1 sein."},
        {"context count without contexts", [](auto&, auto&, auto& o) { o.options.putPointer(40, nullptr); }, invalid,
         "Die Sprachkontexte fehlen."},
        {"context size 24", [](auto&, auto&, auto& o) { o.context.template put<std::int64_t>(0, 24); }, invalid,
         "Der Sprachkontext: Größe 24 statt 32 Bytes."},
        {"phrase missing", [](auto&, auto&, auto& o) { o.phrasePointers[1] = nullptr; }, invalid,
         "Ein Begriff des Sprachkontexts fehlt."},
        {"boost not a number",
         [](auto&, auto&, auto& o) { o.context.template put<float>(24, std::numeric_limits<float>::quiet_NaN()); },
         invalid, "Die Stärke des Sprachkontexts muss endlich und nicht negativ sein."},
        {"language with a space", [](auto&, auto&, auto& o) { o.options.putPointer(16, "de DE"); }, invalid,
         "Die Sprache der Erkennung ist keine gültige Sprachangabe."},
    };
    // Built once from a valid record, so the recognise call below can only fail on the options.
    const Recognizer recognizer = createRecognizer(asrModel);
    const std::vector<float> samples(1600, 0.1f);
    for (const RefusalCase& refusal : cases) {
        // Fresh valid records for each case, so no earlier change carries over.
        RecognizerCreation recognizerRecord(asrModel.string());
        DiarizerCreation diarizerRecord(diarModel.string());
        RecognitionOptions options("de-DE", {"eins", "zwei"}, 2.0f);
        refusal.apply(recognizerRecord, diarizerRecord, options);

        nemo_speech_asr* asr = nullptr;
        nemo_speech_diar* diar = nullptr;
        nemo_speech_asr_result* result = nullptr;
        // All three calls run in every case, whichever of them refuses.
        const std::int32_t statuses[] = {
            nemo_speech_asr_create(recognizerRecord.record(), &asr),
            nemo_speech_diar_create(diarizerRecord.record(), &diar),
            nemo_speech_asr_recognize_f32(recognizer.get(), options.record(), samples.data(), 1600, 16000, &result),
        };
        // With two calls returning NEMO_SPEECH_OK, the largest of the three statuses is taken as
        // the refused call's.
        const std::int32_t refused = *std::max_element(std::begin(statuses), std::end(statuses));
        EXPECT_EQ(refused, refusal.status) << refusal.change;
        // Read after all three calls; because the refusal may come from the first call, later
        // successful calls must leave its text in place.
        EXPECT_STREQ(nemo_speech_asr_last_error(), refusal.text) << refusal.change;
        // Exactly two calls must succeed, so one change never spills into another record's checks.
        EXPECT_EQ(std::count(std::begin(statuses), std::end(statuses), NEMO_SPEECH_OK), 2) << refusal.change;
        nemo_speech_asr_destroy(asr);
        nemo_speech_diar_destroy(diar);
        nemo_speech_asr_result_destroy(result);
    }
}

}  // namespace

}  // namespace varnelo::test
