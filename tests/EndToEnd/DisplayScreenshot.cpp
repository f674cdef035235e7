/*
 * Grabs the X root window's pixels, optionally cut to a rectangle clamped to the screen, and saves
 * them as a PNG under the build folder's "test-output".
 */
#include "DisplayScreenshot.hpp"

#include <QImage>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace varnelo::test {

std::string saveDisplayScreenshot(const std::string& display, const std::string& name, const std::vector<int>& area) {
    // The display connection closes on every return and throw.
    const std::unique_ptr<Display, decltype(&XCloseDisplay)> connection(XOpenDisplay(display.c_str()), XCloseDisplay);
    if (!connection) throw std::runtime_error("cannot open the display " + display);
    const Window root = DefaultRootWindow(connection.get());
    XWindowAttributes screen{};
    XGetWindowAttributes(connection.get(), root, &screen);
    int x = 0, y = 0, width = screen.width, height = screen.height;
    // An `area` that does not have four entries, or has a width or height of zero or less, keeps
    // the whole screen.
    if (area.size() == 4 && area[2] > 0 && area[3] > 0) {
        x = std::clamp(area[0], 0, screen.width - 1);
        y = std::clamp(area[1], 0, screen.height - 1);
        // The rectangle is cut to the screen: on 1600x1000, {1500, 900, 300, 200} gives 100x100 at
        // 1500, 900.
        width = std::min(area[2], screen.width - x);
        height = std::min(area[3], screen.height - y);
    }
    // XDestroyImage is a macro.
    const auto destroy = [](XImage* image) { XDestroyImage(image); };
    const std::unique_ptr<XImage, decltype(destroy)> pixels(
        XGetImage(connection.get(), root, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes,
                  ZPixmap),
        destroy);
    // Format_RGB32 reads four bytes a pixel, so any other depth is refused.
    if (!pixels || pixels->bits_per_pixel != 32) throw std::runtime_error("cannot read the display " + display);
    // QImage reads the XImage's buffer in place, so it must be saved while `pixels` lives.
    const QImage image(reinterpret_cast<const uchar*>(pixels->data), width, height, pixels->bytes_per_line,
                       QImage::Format_RGB32);

    const char* build = std::getenv("VARNELO_TEST_BINARY_DIR");
    // Falls back to the current directory when the variable is unset.
    const std::filesystem::path folder = std::filesystem::path(build == nullptr ? "." : build) / "test-output";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / (name + ".png");
    if (!image.save(QString::fromStdString(file.string()))) throw std::runtime_error("cannot write " + file.string());
    return file.string();
}

}  // namespace varnelo::test
