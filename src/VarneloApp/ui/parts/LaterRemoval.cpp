/*
 * Empties a layout front to back until takeAt returns null, freeing items at once and widgets
 * later.
 */
#include "VarneloApp/ui/parts/LaterRemoval.hpp"

#include <QLayout>
#include <QWidget>

namespace varnelo {

void removeWidgetsLater(QLayout& layout) {
    while (QLayoutItem* item = layout.takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

}  // namespace varnelo
