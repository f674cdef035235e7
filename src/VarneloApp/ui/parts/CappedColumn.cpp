/*
 * Installs a row layout on `owner` that holds one column capped at `width`, followed by a stretch
 * that takes any remaining width.
 */
#include "VarneloApp/ui/parts/CappedColumn.hpp"

#include <QHBoxLayout>
#include <QWidget>

namespace varnelo {

QWidget* cappedColumn(QWidget& owner, int width) {
    auto* row = new QHBoxLayout(&owner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* column = new QWidget(&owner);
    column->setMaximumWidth(width);
    row->addWidget(column, 1);
    row->addStretch(0);
    return column;
}

}  // namespace varnelo
