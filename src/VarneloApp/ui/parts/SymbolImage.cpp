/*
 * Turns a Symbol into pixels: fileName maps it to a file name, path builds its resource path,
 * rendered draws an SVG into a transparent square image, and pixmap tints that image with one
 * colour at a device pixel ratio. icon bundles such pixmaps at several sizes; applicationIcon
 * renders the program's own SVG untinted.
 */
#include "VarneloApp/ui/parts/SymbolImage.hpp"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace varnelo {
namespace {

const char* fileName(Symbol symbol) {
    switch (symbol) {
        case Symbol::arrowClockwise: return "arrow.clockwise";
        case Symbol::calendar: return "calendar";
        case Symbol::checkmark: return "checkmark";
        case Symbol::chevronDown: return "chevron.down";
        case Symbol::chevronRight: return "chevron.right";
        case Symbol::chevronUp: return "chevron.up";
        case Symbol::clock: return "clock";
        case Symbol::docOnDoc: return "doc.on.doc";
        case Symbol::ellipsis: return "ellipsis";
        case Symbol::exclamationmark: return "exclamationmark";
        case Symbol::folder: return "folder";
        case Symbol::gear: return "gear";
        case Symbol::info: return "info";
        case Symbol::internaldrive: return "internaldrive";
        case Symbol::listBullet: return "list.bullet";
        case Symbol::lockShield: return "lock.shield";
        case Symbol::magnifyingglass: return "magnifyingglass";
        case Symbol::mic: return "mic";
        case Symbol::micSlash: return "mic.slash";
        case Symbol::minusCircle: return "minus.circle";
        case Symbol::paintpalette: return "paintpalette";
        case Symbol::pause: return "pause";
        case Symbol::person: return "person";
        case Symbol::pin: return "pin";
        case Symbol::pinFill: return "pin.fill";
        case Symbol::play: return "play";
        case Symbol::plus: return "plus";
        case Symbol::record: return "record";
        case Symbol::shareUp: return "square.and.arrow.up";
        case Symbol::sparkles: return "sparkles";
        case Symbol::squareAndPencil: return "square.and.pencil";
        case Symbol::speaker: return "speaker";
        case Symbol::stop: return "stop";
        case Symbol::textAlignleft: return "text.alignleft";
        case Symbol::textBubble: return "text.bubble";
        case Symbol::textQuote: return "text.quote";
        case Symbol::trash: return "trash";
        case Symbol::waveform: return "waveform";
        case Symbol::xmark: return "xmark";
    }
    // Reached only for a value that matches no case; it yields the info symbol's file.
    return "info";
}

QImage rendered(const QString& path, int pixels) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined data, so it is cleared before the SVG is drawn over it.
    image.fill(Qt::transparent);
    QSvgRenderer renderer(path);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    return image;
}

}  // namespace

QString SymbolImage::path(Symbol symbol) {
    return QStringLiteral(":/symbols/%1.svg").arg(QLatin1String(fileName(symbol)));
}

QPixmap SymbolImage::pixmap(Symbol symbol, int size, const QColor& colour, qreal devicePixelRatio) {
    // Rounded up so the image covers the whole area: size 24 at a ratio of 1.5 gives 36 pixels,
    // size 22 at 1.25 gives 27.5, so 28.
    const int pixels = static_cast<int>(std::ceil(size * devicePixelRatio));
    QImage image = rendered(path(symbol), pixels);
    // The files are drawn in black; the symbol takes the colour where they are opaque.
    QPainter painter(&image);
    // SourceIn keeps each pixel's alpha from the rendered SVG and replaces its colour with
    // `colour`, so transparent areas stay transparent.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), colour);
    // Ended before the image is converted, so the fill is complete in it.
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(image);
    // With the ratio set, the 36-pixel image for size 24 at 1.5 lays out as 24 device-independent
    // pixels.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QIcon SymbolImage::icon(Symbol symbol, const QColor& colour) {
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48}) {
        icon.addPixmap(pixmap(symbol, size, colour));
        // Each size is added at ratio 1 and 2, ten pixmaps in all, so the icon can supply a sharp
        // one for normal and high-density screens.
        icon.addPixmap(pixmap(symbol, size, colour, 2.0));
    }
    return icon;
}

QIcon SymbolImage::applicationIcon() {
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        // Rendered without tint or device pixel ratio, one pixmap per listed size.
        icon.addPixmap(QPixmap::fromImage(rendered(QStringLiteral(":/tessivo.svg"), size)));
    }
    return icon;
}

}  // namespace varnelo
