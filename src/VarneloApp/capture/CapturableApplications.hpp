#pragma once

#include "VarneloApp/capture/CaptureApplication.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace varnelo {

class PulseConnection;

// The meeting-source picker's list: "Aus", "Gesamter Systemton", then every client of the
// sound server that has a process id and a non-empty application name (this program
// excepted, one entry per process), browsers first, then meeting applications, then the
// rest, each group by name. Blocks on the sound server: call it off the main thread.
std::vector<CaptureApplication> capturableApplications(PulseConnection& connection);

// Fails with MeetingError::invalidData "Die ausgewählte Anwendung ist nicht mehr verfügbar.
// Quellen neu laden." unless `processID` is one of the capturable applications. Blocks on the
// sound server like `capturableApplications`.
void requireCapturable(PulseConnection& connection, std::int32_t processID);

// The picker's order for `running` (in the sound server's order): the two fixed entries,
// then by priority and, within a priority, by name compared case-insensitively in the
// locale `localeID` (the user's locale when empty); equal entries keep their order.
std::vector<CaptureApplication> pickerOrder(std::vector<CaptureApplication> running, const std::string& localeID = {});

}  // namespace varnelo
