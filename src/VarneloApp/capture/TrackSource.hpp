#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace varnelo {

// Where one track's sound comes from on the sound server.
struct TrackSource {
    enum class Kind {
        // Every stream one process plays, each recorded from its own sink's monitor.
        application,
        // Everything the default output plays: the default sink's monitor.
        systemOutput,
        // A source (a microphone): the named one, or the default source.
        microphone,
    };

    Kind kind = Kind::systemOutput;
    std::int32_t processID = 0;
    std::optional<std::string> sourceName;

    static TrackSource application(std::int32_t processID) { return {Kind::application, processID, std::nullopt}; }
    static TrackSource systemOutput() { return {Kind::systemOutput, 0, std::nullopt}; }
    static TrackSource microphone(std::optional<std::string> sourceName) {
        return {Kind::microphone, 0, std::move(sourceName)};
    }
};

}  // namespace varnelo
