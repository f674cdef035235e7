/*
 * Finds a running program on the AT-SPI desktop by process id and answers queries by walking its
 * accessibility tree afresh each time. `desktop()` connects once and turns off caching.
 * `applicationWithPid` scans the desktop's children for the process id. `collect` walks the tree
 * depth-first for `findAll`. `find`, `waitFor` and `waitForNone` build on `findAll`. `waitUntil`
 * polls every 100 ms until a deadline and then throws with `dump()` of the tree.
 */
#include "AccessibleApplication.hpp"

#include <atspi/atspi.h>

#include <stdexcept>
#include <thread>

namespace varnelo::test {
namespace {

using namespace std::chrono_literals;

// The pause between two checks of a condition in `waitUntil`.
constexpr auto pollInterval = 100ms;

// Connects this process to the accessibility bus once, caching nothing: every read asks the
// program.
AtspiAccessible* desktop() {
    // A function-local static, so it is set up once. If the initializer throws, the next call
    // tries it again.
    static AtspiAccessible* const root = [] {
        // A result of 0 or 1 is accepted; 1 is what AT-SPI returns when it is already set up.
        if (atspi_init() > 1) throw std::runtime_error("cannot connect to the accessibility bus");
        // A screen reader gives up on a call after 800 ms; a program built with sanitizers on a
        // machine running every test at once can take longer to open a meeting, which is slow,
        // not wrong. What a test waits for has limits of its own.
        atspi_set_timeout(30'000, 60'000);
        // The first desktop, whose children are the registered programs.
        AtspiAccessible* object = atspi_get_desktop(0);
        atspi_accessible_set_cache_mask(object, ATSPI_CACHE_NONE);
        return object;
    }();
    return root;
}

// Handles what the bus sent meanwhile (change events), so nothing piles up.
void dispatchPending() {
    // Runs pending events of GLib's default context without blocking and stops as soon as none are
    // left.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

// Returns nullopt rather than throwing when the desktop cannot be read, so the constructor's
// polling tries again. Programs whose entry or process id cannot be read are skipped.
std::optional<AccessibleElement> applicationWithPid(pid_t pid) {
    dispatchPending();
    GError* error = nullptr;
    const gint count = atspi_accessible_get_child_count(desktop(), &error);
    if (error != nullptr) {
        g_error_free(error);
        return std::nullopt;
    }
    for (gint index = 0; index < count; ++index) {
        AtspiAccessible* application = atspi_accessible_get_child_at_index(desktop(), index, &error);
        if (error != nullptr) {
            g_error_free(error);
            // A GError pointer must be null before it is passed to the next call, so it is reset
            // after each freed error.
            error = nullptr;
            continue;
        }
        if (application == nullptr) continue;
        const auto processID = atspi_accessible_get_process_id(application, &error);
        if (error != nullptr) {
            g_error_free(error);
            error = nullptr;
        } else if (static_cast<pid_t>(processID) == pid) {
            // The program's own objects follow its cache setting, not the desktop's.
            atspi_accessible_set_cache_mask(application, ATSPI_CACHE_NONE);
            // The element takes a reference of its own, so the one returned by the lookup is
            // dropped right after.
            AccessibleElement found(application);
            g_object_unref(application);
            return found;
        }
        // Drops the reference of every program that did not match.
        g_object_unref(application);
    }
    return std::nullopt;
}

// Depth-first and pre-order: an element comes before its children. With `showingOnly`, a hidden
// element is skipped together with its whole subtree.
void collect(const AccessibleElement& element, const AccessibleQuery& query, std::vector<AccessibleElement>& found) {
    // A hidden container hides everything in it.
    if (query.showingOnly && !element.showing()) return;
    if (query.matches(element)) found.push_back(element);
    for (const AccessibleElement& child : element.children()) collect(child, query, found);
}

// Indents by two spaces per level. At depth 2, a disabled button named OK becomes `    [push
// button] "OK" (disabled)`.
void dumpInto(const AccessibleElement& element, int depth, std::string& text) {
    std::string line(static_cast<std::size_t>(depth) * 2, ' ');
    line += "[" + element.role() + "] \"" + element.name() + "\"";
    if (!element.showing()) line += " (hidden)";
    if (element.checked()) line += " (checked)";
    if (!element.enabled()) line += " (disabled)";
    text += line + "\n";
    for (const AccessibleElement& child : element.children()) dumpInto(child, depth + 1, text);
}

}  // namespace

// An empty role matches any role. Otherwise the name must be equal, or with `partialName` only
// contained, so an empty partial name matches every name.
bool AccessibleQuery::matches(const AccessibleElement& element) const {
    if (!role.empty() && element.role() != role) return false;
    const std::string elementName = element.name();
    return partialName ? elementName.find(name) != std::string::npos : elementName == name;
}

// For role "push button", name "Save" and `partialName`, this gives `[push button] "Save" (part of
// the name)`.
std::string AccessibleQuery::describe() const {
    return "[" + role + "] \"" + name + "\"" + (partialName ? " (part of the name)" : "");
}

// Polls until the program appears. If it never does, `waitUntil` throws and its message says "<no
// program>", since `application_` is still empty.
AccessibleApplication::AccessibleApplication(pid_t pid, std::chrono::milliseconds limit) {
    waitUntil(
        [&] {
            application_ = applicationWithPid(pid);
            return application_.has_value();
        },
        "the program " + std::to_string(pid) + " on the accessibility bus", limit);
}

std::vector<AccessibleElement> AccessibleApplication::findAll(const AccessibleQuery& query) const {
    dispatchPending();
    std::vector<AccessibleElement> found;
    // Objects that vanish while the tree is walked make the walk start again.
    for (int attempt = 0;; ++attempt) {
        try {
            // Cleared on every attempt, so elements from a walk that failed partway are not
            // returned.
            found.clear();
            for (const AccessibleElement& window : application_->children()) collect(window, query, found);
            return found;
        } catch (const std::runtime_error&) {
            if (attempt == 5) throw;
        }
    }
}

std::optional<AccessibleElement> AccessibleApplication::find(const AccessibleQuery& query) const {
    std::vector<AccessibleElement> found = findAll(query);
    if (found.empty()) return std::nullopt;
    // The first match in tree order.
    return found.front();
}

AccessibleElement AccessibleApplication::waitFor(const AccessibleQuery& query, std::chrono::milliseconds limit) const {
    std::optional<AccessibleElement> found;
    waitUntil(
        [&] {
            found = find(query);
            return found.has_value();
        },
        query.describe(), limit);
    // `waitUntil` only returns once `find` has produced a value, so `found` holds one here.
    return *found;
}

void AccessibleApplication::waitForNone(const AccessibleQuery& query, std::chrono::milliseconds limit) const {
    // Errors that `findAll` still throws after its retries propagate out of the wait.
    waitUntil([&] { return findAll(query).empty(); }, "no more " + query.describe(), limit);
}

void AccessibleApplication::waitUntil(const std::function<bool()>& condition, const std::string& what,
                                      std::chrono::milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is checked at least once, even with a zero limit. The deadline is checked only
    // after a failed check.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("waited " + std::to_string(limit.count()) + " ms for " + what + "; the windows show:\n" +
                                     (application_ ? dump() : std::string("<no program>")));
        }
        std::this_thread::sleep_for(pollInterval);
    }
}

std::string AccessibleApplication::dump() const {
    std::string text;
    // If the walk fails partway, the lines gathered so far are kept and the error follows in angle
    // brackets.
    try {
        for (const AccessibleElement& window : application_->children()) dumpInto(window, 0, text);
    } catch (const std::runtime_error& error) {
        text += std::string("<") + error.what() + ">\n";
    }
    return text;
}

std::vector<AccessibleElement> AccessibleApplication::windows() const {
    std::vector<AccessibleElement> shown;
    // Errors while reading the windows are not caught here and reach the caller.
    for (const AccessibleElement& window : application_->children()) {
        if (window.showing()) shown.push_back(window);
    }
    return shown;
}

}  // namespace varnelo::test
