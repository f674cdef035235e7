#pragma once

#include "support/ChildProcess.hpp"
#include "support/TempDirectory.hpp"

#include <optional>
#include <string>

namespace varnelo::test {

// A desktop of the test's own: a virtual X display (Xvfb picks a free number) and a private
// session bus, on which the accessibility bus is started on demand. Construction points this
// process at both (DISPLAY, DBUS_SESSION_BUS_ADDRESS), so an accessibility client in the test
// reads what the programs started with `environment` show.
class DesktopSession {
public:
    DesktopSession();
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // The desktop all tests of this process share: the accessibility client connects to one bus
    // per process (ctest runs each test in a process of its own).
    static DesktopSession& ofThisProcess();

    const std::string& display() const { return display_; }
    // What a program on this desktop needs: the display, the bus, and Qt's accessibility bridge
    // switched on although no screen reader runs.
    ChildProcess::Environment environment() const;

private:
    TempDirectory folder_;
    std::optional<ChildProcess> server_;
    std::optional<ChildProcess> bus_;
    std::string display_;
    std::string busAddress_;
};

}  // namespace varnelo::test
