#pragma once

#include "VarneloApp/ui/parts/Symbol.hpp"

#include <QWidget>

namespace varnelo {

// The centred placeholder where a list or document has nothing to show yet: a large symbol,
// a headline and a description, at least 220 high and as wide as the space offered.
class MeetingEmptyState : public QWidget {
    Q_OBJECT

public:
    MeetingEmptyState(const QString& title, Symbol symbol, const QString& description, QWidget* parent = nullptr);

    static constexpr int lowestHeight = 220;
};

}  // namespace varnelo
