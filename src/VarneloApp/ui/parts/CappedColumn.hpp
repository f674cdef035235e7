#pragma once

class QWidget;

namespace varnelo {

// A column at most `width` wide at the leading edge of `owner`, to hold `owner`'s content; the
// owner itself takes any width. Layouts measure a child's height for the width they would give
// it before its maximum width applies: capping the owner would measure its wrapping rows at a
// width it never gets, and rows would go missing. A column capped inside is measured at the
// width it gets.
QWidget* cappedColumn(QWidget& owner, int width);

}  // namespace varnelo
