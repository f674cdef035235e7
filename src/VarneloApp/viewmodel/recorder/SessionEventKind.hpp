#pragma once

#include <string_view>

// The words of a meeting's event log "events.json", written by the view model while it records,
// stops, reprocesses or removes audio. The retention sweep reads four of them back (a meeting
// with "interrupted", "startFailed" or "stopFailed" keeps its audio; the latest "stopped" dates
// the end of the recording), so they are a stored contract and never change.
namespace varnelo::SessionEventKind {

inline constexpr std::string_view starting = "starting";
inline constexpr std::string_view started = "started";
inline constexpr std::string_view startFailed = "startFailed";
inline constexpr std::string_view warning = "warning";
inline constexpr std::string_view interrupted = "interrupted";
inline constexpr std::string_view paused = "paused";
inline constexpr std::string_view resumed = "resumed";
inline constexpr std::string_view muted = "muted";
inline constexpr std::string_view unmuted = "unmuted";
inline constexpr std::string_view stopped = "stopped";
inline constexpr std::string_view stopFailed = "stopFailed";
inline constexpr std::string_view reprocessingRequested = "reprocessingRequested";
inline constexpr std::string_view audioMovedToTrash = "audioMovedToTrash";
inline constexpr std::string_view audioAutomaticallyMovedToTrash = "audioAutomaticallyMovedToTrash";

}  // namespace varnelo::SessionEventKind
