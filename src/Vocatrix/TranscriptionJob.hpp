#pragma once

#include "MeetingCore/JobLease.hpp"
#include "MeetingCore/TranscriptionWindow.hpp"

#include <cstddef>

// What a claimed job must be before the worker spends a model on it.
namespace varnelo::TranscriptionJob {

// A job claimed more often than this was abandoned every time (most likely it brought the
// worker down) and is failed instead of being run once more.
inline constexpr int mostAttempts = 3;
inline constexpr std::size_t largestPayloadBytes = 256'000;
inline constexpr double windowSeconds = 60;

// The window of a claimed "transcribe" job. Throws MeetingError invalidData "Auftrag wurde
// mehrfach abgebrochen." from the fourth claim on, "Ungültiger Sprachauftrag." for another
// kind or a payload over 256000 bytes, the decoder's message for a payload that is no window,
// "Ungültige Fenstergrenzen." for a window of another meeting, without chunks, or whose
// chunks do not plan into exactly this one window, and the planner's messages.
TranscriptionWindow window(const JobLease& lease);

}  // namespace varnelo::TranscriptionJob
