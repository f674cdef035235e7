#pragma once

class QLayout;

namespace varnelo {

// Takes every item out of `layout`, hides its widget and deletes it once control is back in the
// event loop: a row or badge may be the one whose button is being clicked.
void removeWidgetsLater(QLayout& layout);

}  // namespace varnelo
