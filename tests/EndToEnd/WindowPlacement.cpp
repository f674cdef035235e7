/*
 * Maximises, by hand, the windows that a test's program opens on a virtual X display. It opens its
 * own connection, reads the root window's size, and walks the root's direct children. Each child
 * whose name is exactly `title` is moved to 0,0 and given that size. The requests are synced
 * before the connection closes.
 */
#include "WindowPlacement.hpp"

#include <X11/Xlib.h>

#include <memory>
#include <stdexcept>

namespace varnelo::test {

int fillScreen(const std::string& display, const std::string& title) {
    // The unique_ptr closes the display on every way out, including the early return and any
    // exception after this line.
    const std::unique_ptr<Display, decltype(&XCloseDisplay)> connection(XOpenDisplay(display.c_str()), XCloseDisplay);
    if (!connection) throw std::runtime_error("cannot open the display " + display);
    const Window root = DefaultRootWindow(connection.get());
    XWindowAttributes screen{};
    // The root window's attributes give the screen's width and height used for every placed
    // window.
    XGetWindowAttributes(connection.get(), root, &screen);
    Window rootReturn = 0, parentReturn = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // If the tree cannot be queried, nothing is placed and 0 is returned rather than an error.
    if (XQueryTree(connection.get(), root, &rootReturn, &parentReturn, &children, &count) == 0) return 0;
    int placed = 0;
    for (unsigned index = 0; index < count; ++index) {
        char* name = nullptr;
        // Windows without a name are skipped; the fetched name is freed right after the comparison
        // so that no path leaks it.
        if (XFetchName(connection.get(), children[index], &name) == 0 || name == nullptr) continue;
        const bool matches = title == name;
        XFree(name);
        if (!matches) continue;
        XMoveResizeWindow(connection.get(), children[index], 0, 0, static_cast<unsigned>(screen.width),
                          static_cast<unsigned>(screen.height));
        ++placed;
    }
    if (children != nullptr) XFree(children);
    // XSync waits until the server has handled every move and resize, so the windows are placed by
    // the time the count is returned.
    XSync(connection.get(), False);
    return placed;
}

}  // namespace varnelo::test
