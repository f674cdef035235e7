/*
 * nemo_speech_asr_c.h: C interface of the speech library libnemo_speech_asr_c.so.1.
 *
 * Two services behind opaque handles:
 *   - a recognizer turns 16 kHz mono float samples into words with millisecond times,
 *   - a diarizer opens independent streams (one per audio track) that take samples in pieces of
 *     any length and report speaker intervals in seconds with stable speaker numbers.
 *
 * Conventions (the same for every call):
 *   - Every record a caller passes starts with an int64_t `size` that must equal the record's
 *     size in bytes (sizeof). A record whose size does not match is refused, as is a record
 *     whose reserved fields are not zero.
 *   - Calls that can fail return an int32_t status: NEMO_SPEECH_OK (0) on success, one of the
 *     nemo_speech_status values otherwise. After any failure nemo_speech_asr_last_error()
 *     describes it. On failure no handle is handed out and nothing has to be released.
 *   - Out parameters for handles must point at a null handle; they receive the new handle.
 *   - Every create/open has its destroy/close; destroying or closing a null handle does nothing.
 *   - Samples are 32-bit floats in [-1, 1] at 16000 Hz; other rates are refused.
 *   - Texts are NUL-terminated UTF-8. Texts returned by the library stay valid until the handle
 *     they came from is destroyed.
 *   - No call throws, aborts on bad input, or writes to standard output or error.
 *
 * Threads: different handles may be used on different threads at the same time. Calls on one
 * handle are serialized by the library. The last-error text is kept per thread.
 *
 * Model files: the library opens the model path it is given. A file whose first line is
 * "NEMO-STANDIN 1" is a stand-in model (see the README of src/speechlib); any other readable
 * file selects the built-in engines with their defaults.
 *
 * Debugging: when the environment variable NEMO_STANDIN_TRACE names a file, the library appends
 * one JSON line per create, recognition, destroy and diarization stream call to it.
 *
 * Typical use:
 *
 *     nemo_speech_device_params device = { sizeof device, -1, 0 };
 *     nemo_speech_model_source  model  = { sizeof model, "/path/model.gguf", 0 };
 *     nemo_speech_asr_params    params = { sizeof params, &device, &model };
 *     nemo_speech_asr * asr = NULL;
 *     if (nemo_speech_asr_create(&params, &asr) != NEMO_SPEECH_OK) {
 *         fprintf(stderr, "%s\n", nemo_speech_asr_last_error());
 *     }
 *     nemo_speech_asr_recognition_options options;
 *     nemo_speech_asr_recognition_options_default(&options);
 *     options.word_time_offsets = 1;
 *     nemo_speech_asr_result * result = NULL;
 *     nemo_speech_asr_recognize_f32(asr, &options, samples, count, 16000, &result);
 *     for (int64_t i = 0; i < nemo_speech_asr_result_word_count(result, 0); ++i) { ... }
 *     nemo_speech_asr_result_destroy(result);
 *     nemo_speech_asr_destroy(asr);
 */
#ifndef NEMO_SPEECH_ASR_C_H
#define NEMO_SPEECH_ASR_C_H

#include <stdint.h>

#ifdef __cplusplus
#define NEMO_SPEECH_NOEXCEPT noexcept
extern "C" {
#else
#define NEMO_SPEECH_NOEXCEPT
#endif

#define NEMO_SPEECH_API __attribute__((visibility("default")))

/* The only sample rate the library takes. */
#define NEMO_SPEECH_SAMPLE_RATE 16000

/* Returned by the word time calls for a word that does not exist. */
#define NEMO_SPEECH_NO_TIME INT32_MIN

/* ---------------------------------------------------------------------------------------------
 * Handles
 * ------------------------------------------------------------------------------------------- */

typedef struct nemo_speech_asr nemo_speech_asr;                 /* a loaded recognizer */
typedef struct nemo_speech_asr_result nemo_speech_asr_result;   /* the result of one recognition */
typedef struct nemo_speech_diar nemo_speech_diar;               /* a loaded diarization model */
typedef struct nemo_speech_diar_stream nemo_speech_diar_stream; /* one track's diarization */

/* ---------------------------------------------------------------------------------------------
 * Status
 * ------------------------------------------------------------------------------------------- */

enum nemo_speech_status {
    NEMO_SPEECH_OK = 0,
    NEMO_SPEECH_ERROR_INVALID_ARGUMENT = 1, /* null or malformed record, wrong size, bad count */
    NEMO_SPEECH_ERROR_MODEL = 2,            /* model file missing, unreadable, malformed, wrong kind */
    NEMO_SPEECH_ERROR_UNSUPPORTED = 3,      /* a sample rate other than 16000 */
    NEMO_SPEECH_ERROR_STATE = 4,            /* samples pushed into a finished stream */
    NEMO_SPEECH_ERROR_ENGINE = 5,           /* the engine failed while recognising */
    NEMO_SPEECH_ERROR_OUT_OF_MEMORY = 6,
    NEMO_SPEECH_ERROR_INTERNAL = 7
};

/* ---------------------------------------------------------------------------------------------
 * Records (all integers little-endian, pointers 64-bit; offsets in bytes)
 * ------------------------------------------------------------------------------------------- */

/* Where a model runs. 16 bytes. */
typedef struct nemo_speech_device_params {
    int64_t size;       /*  0: 16 */
    int32_t gpu_device; /*  8: accelerator index; -1 runs on the processor (the only choice here) */
    int32_t padding;    /* 12: ignored */
} nemo_speech_device_params;

/* Which model file to load. 24 bytes. */
typedef struct nemo_speech_model_source {
    int64_t size;           /*  0: 24 */
    const char * path;      /*  8: the model file; needs to live only during the create call */
    int64_t reserved;       /* 16: 0 */
} nemo_speech_model_source;

/* Recognizer creation. 80 bytes. The nested blocks need to live only during the call. */
typedef struct nemo_speech_asr_params {
    int64_t size;                              /*  0: 80 */
    const nemo_speech_device_params * device;  /*  8: required */
    const nemo_speech_model_source * model;    /* 16: required */
    int64_t reserved[7];                       /* 24: all 0 */
} nemo_speech_asr_params;

/* Diarizer creation. 56 bytes. */
typedef struct nemo_speech_diar_params {
    int64_t size;            /*  0: 56 */
    const char * model_path; /*  8: the model file; needs to live only during the create call */
    int32_t gpu_device;      /* 16: accelerator index; -1 runs on the processor */
    int32_t reserved0;       /* 20: 0 */
    int64_t reserved1;       /* 24: 0 */
    int64_t reserved2;       /* 32: 0 */
    int32_t max_speakers;    /* 40: most speakers per stream; -1 sets no limit */
    int32_t reserved3;       /* 44: 0 */
    int64_t reserved4;       /* 48: 0 */
} nemo_speech_diar_params;

/* Phrases the recognizer is to favour. 32 bytes. */
typedef struct nemo_speech_asr_speech_context {
    int64_t size;                 /*  0: 32 */
    const char * const * phrases; /*  8: phrase_count NUL-terminated UTF-8 texts */
    int64_t phrase_count;         /* 16: 0 to 10000 */
    float boost;                  /* 24: strength of the favouring, finite and not negative */
    int32_t padding;              /* 28: ignored */
} nemo_speech_asr_speech_context;

/* Options of one recognition. 72 bytes. Always start from
 * nemo_speech_asr_recognition_options_default() and change only the named fields. */
typedef struct nemo_speech_asr_recognition_options {
    int64_t size;                   /*  0: 72 */
    int64_t reserved0;              /*  8: 0 */
    const char * language;          /* 16: "auto" (default) or a language tag such as "de-DE" */
    uint8_t reserved1;              /* 24: 0 */
    uint8_t word_time_offsets;      /* 25: 1 = deliver words with times; 0 (default) = transcript only */
    uint8_t reserved2[6];           /* 26: all 0 */
    int64_t reserved3;              /* 32: 0 */
    const nemo_speech_asr_speech_context * speech_contexts; /* 40: null when the count is 0 */
    int64_t speech_context_count;   /* 48: 0 (default) to 16 */
    int64_t reserved4[2];           /* 56: all 0 */
} nemo_speech_asr_recognition_options;

/* One speaker interval of a diarization stream. 24 bytes. */
typedef struct nemo_speech_diar_segment {
    double start_time; /*  0: seconds from the stream's first sample */
    double end_time;   /*  8: seconds from the stream's first sample */
    int32_t speaker;   /* 16: 0, 1, 2 ... in order of first appearance; never changes */
    int32_t padding;   /* 20 */
} nemo_speech_diar_segment;

/* ---------------------------------------------------------------------------------------------
 * Errors
 * ------------------------------------------------------------------------------------------- */

/* The text of the last failed call on this thread (German, for the user), or NULL when no call
 * on this thread has failed yet. Successful calls leave it unchanged. Valid until the next
 * failing call on this thread. */
NEMO_SPEECH_API const char * nemo_speech_asr_last_error(void) NEMO_SPEECH_NOEXCEPT;

/* ---------------------------------------------------------------------------------------------
 * Recognition
 * ------------------------------------------------------------------------------------------- */

/* Loads the recognizer model named by params->model->path into *out_recognizer. */
NEMO_SPEECH_API int32_t nemo_speech_asr_create(const nemo_speech_asr_params * params,
                                               nemo_speech_asr ** out_recognizer) NEMO_SPEECH_NOEXCEPT;

NEMO_SPEECH_API void nemo_speech_asr_destroy(nemo_speech_asr * recognizer) NEMO_SPEECH_NOEXCEPT;

/* Fills all 72 bytes of *options with the defaults: size 72, language "auto", word times off,
 * no speech contexts, reserved fields 0. */
NEMO_SPEECH_API void nemo_speech_asr_recognition_options_default(
    nemo_speech_asr_recognition_options * options) NEMO_SPEECH_NOEXCEPT;

/* Recognises sample_count samples (at most one hour) in one go. On success *out_result holds
 * the result, which the caller releases with nemo_speech_asr_result_destroy(). The options,
 * phrases and samples need to live only during the call. */
NEMO_SPEECH_API int32_t nemo_speech_asr_recognize_f32(nemo_speech_asr * recognizer,
                                                      const nemo_speech_asr_recognition_options * options,
                                                      const float * samples, int64_t sample_count,
                                                      int32_t sample_rate,
                                                      nemo_speech_asr_result ** out_result) NEMO_SPEECH_NOEXCEPT;

/* Result access. `alternative` selects the hypothesis; 0 is the best and the only one this
 * library delivers (any other alternative has no words and no transcript). Word indexes run
 * from 0 to word_count - 1 in spoken order. */

/* Number of words, never negative; 0 when word times were not asked for. */
NEMO_SPEECH_API int64_t nemo_speech_asr_result_word_count(const nemo_speech_asr_result * result,
                                                          int64_t alternative) NEMO_SPEECH_NOEXCEPT;

/* The word's text; NULL for a word without text or an index out of range. */
NEMO_SPEECH_API const char * nemo_speech_asr_result_word_text(const nemo_speech_asr_result * result,
                                                              int64_t alternative,
                                                              int64_t word) NEMO_SPEECH_NOEXCEPT;

/* Milliseconds from the first sample passed to the recognition; NEMO_SPEECH_NO_TIME for an
 * index out of range. */
NEMO_SPEECH_API int32_t nemo_speech_asr_result_word_start_time(const nemo_speech_asr_result * result,
                                                               int64_t alternative,
                                                               int64_t word) NEMO_SPEECH_NOEXCEPT;
NEMO_SPEECH_API int32_t nemo_speech_asr_result_word_end_time(const nemo_speech_asr_result * result,
                                                             int64_t alternative,
                                                             int64_t word) NEMO_SPEECH_NOEXCEPT;

/* The whole recognised text, or NULL when the engine gave none. */
NEMO_SPEECH_API const char * nemo_speech_asr_result_transcript(const nemo_speech_asr_result * result,
                                                               int64_t alternative) NEMO_SPEECH_NOEXCEPT;

NEMO_SPEECH_API void nemo_speech_asr_result_destroy(nemo_speech_asr_result * result) NEMO_SPEECH_NOEXCEPT;

/* ---------------------------------------------------------------------------------------------
 * Streaming diarization
 * ------------------------------------------------------------------------------------------- */

/* Loads the diarization model named by params->model_path into *out_diarizer. */
NEMO_SPEECH_API int32_t nemo_speech_diar_create(const nemo_speech_diar_params * params,
                                                nemo_speech_diar ** out_diarizer) NEMO_SPEECH_NOEXCEPT;

/* Releases the model. Streams opened from it stay usable until they are closed. */
NEMO_SPEECH_API void nemo_speech_diar_destroy(nemo_speech_diar * diarizer) NEMO_SPEECH_NOEXCEPT;

/* Opens a new, independent stream whose time 0 is the first sample pushed into it. */
NEMO_SPEECH_API int32_t nemo_speech_diar_stream_open(nemo_speech_diar * diarizer,
                                                     nemo_speech_diar_stream ** out_stream) NEMO_SPEECH_NOEXCEPT;

/* Appends samples to the stream's audio. Pieces may have any length (0 included); the
 * intervals do not depend on how the audio was cut into pieces. Refused after finish. */
NEMO_SPEECH_API int32_t nemo_speech_diar_stream_push_f32(nemo_speech_diar_stream * stream,
                                                         const float * samples, int64_t sample_count,
                                                         int32_t sample_rate) NEMO_SPEECH_NOEXCEPT;

/* Ends the stream's audio: the open speech is closed and every interval becomes final.
 * Finishing a finished stream does nothing. */
NEMO_SPEECH_API int32_t nemo_speech_diar_stream_finish(nemo_speech_diar_stream * stream) NEMO_SPEECH_NOEXCEPT;

/* The intervals found so far, in time order (a scripted model: in its file's order). *out_count receives how many there are in all;
 * entries from index `first` on are copied into `segments`, at most `capacity` of them.
 * Pass segments NULL and capacity 0 to learn the count. Intervals once reported keep their
 * start and speaker; only the last one may still grow at its end until the stream is finished. */
NEMO_SPEECH_API int32_t nemo_speech_diar_segments(const nemo_speech_diar_stream * stream, int64_t first,
                                                  nemo_speech_diar_segment * segments, int64_t capacity,
                                                  int64_t * out_count) NEMO_SPEECH_NOEXCEPT;

NEMO_SPEECH_API void nemo_speech_diar_stream_close(nemo_speech_diar_stream * stream) NEMO_SPEECH_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* NEMO_SPEECH_ASR_C_H */
