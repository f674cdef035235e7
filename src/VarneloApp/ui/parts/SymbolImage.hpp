#pragma once

#include "VarneloApp/ui/parts/Symbol.hpp"

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace varnelo {

// Draws a symbol in one colour at a given size in device-independent pixels.
class SymbolImage {
public:
    // The resource path of the symbol's SVG file.
    static QString path(Symbol symbol);
    static QPixmap pixmap(Symbol symbol, int size, const QColor& colour, qreal devicePixelRatio = 1.0);
    // An icon with the symbol in `colour`, at the sizes menus, buttons and trays ask for.
    static QIcon icon(Symbol symbol, const QColor& colour);
    // The program's own icon.
    static QIcon applicationIcon();
};

}  // namespace varnelo
