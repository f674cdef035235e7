#pragma once

#include <memory>
#include <string_view>

namespace varnelo::test {

// Makes the process believe the machine is in `identifier` (ICU's default zone, which the
// core reads as the machine's zone) until the object goes, then restores the previous zone.
class MachineTimeZone {
public:
    explicit MachineTimeZone(std::string_view identifier);
    ~MachineTimeZone();
    MachineTimeZone(const MachineTimeZone&) = delete;
    MachineTimeZone& operator=(const MachineTimeZone&) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

}  // namespace varnelo::test
