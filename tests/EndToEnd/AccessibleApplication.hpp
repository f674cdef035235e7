#pragma once

#include "AccessibleElement.hpp"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace varnelo::test {

// What a person looks for on the screen: a control of a role with a visible text.
struct AccessibleQuery {
    std::string role;
    std::string name;
    // The name only has to contain `name`.
    bool partialName = false;
    // Only objects on the screen (not those of hidden pages or closed menus).
    bool showingOnly = true;

    bool matches(const AccessibleElement& element) const;
    std::string describe() const;
};

// The accessibility tree of one running program, found over AT-SPI by its process id, read
// afresh on every look (nothing cached: the program changes while the test looks). Lookups poll
// with an overall limit instead of sleeping a fixed time.
class AccessibleApplication {
public:
    static constexpr std::chrono::seconds defaultLimit{60};

    // Waits until the program with `pid` has registered with the accessibility bus.
    explicit AccessibleApplication(pid_t pid, std::chrono::milliseconds limit = defaultLimit);

    // Every object below the program's windows that matches, in tree order.
    std::vector<AccessibleElement> findAll(const AccessibleQuery& query) const;
    std::optional<AccessibleElement> find(const AccessibleQuery& query) const;
    // Waits until an object matches; fails the test with what the windows show otherwise.
    AccessibleElement waitFor(const AccessibleQuery& query, std::chrono::milliseconds limit = defaultLimit) const;
    // Waits until no object matches any more.
    void waitForNone(const AccessibleQuery& query, std::chrono::milliseconds limit = defaultLimit) const;
    // Waits until `condition` holds; throws with `what` after the limit.
    void waitUntil(const std::function<bool()>& condition, const std::string& what,
                   std::chrono::milliseconds limit = defaultLimit) const;

    // The whole tree as indented lines "[role] name", for failure messages.
    std::string dump() const;
    // The program's top-level windows on the screen.
    std::vector<AccessibleElement> windows() const;

private:
    std::optional<AccessibleElement> application_;
};

}  // namespace varnelo::test
