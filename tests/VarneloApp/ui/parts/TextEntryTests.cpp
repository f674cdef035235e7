#include "VarneloApp/ui/parts/TextEntry.hpp"
#include "support/widgets/WidgetTesting.hpp"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

namespace varnelo {
namespace {

using test::application;

// A field bound to a piece of state as the app's screens bind theirs: each entry stored, the
// state shown back the way a refresh does.
struct BoundField {
    BoundField() {
        field.setText(QStringLiteral("Plan"));
        TextEntry::connect(&field, &field, [this](const QString& text) {
            state = text;
            entries.push_back(text);
            // The screens draw the state again after every entry.
            TextEntry::show(&field, state);
        });
        field.show();
    }

    QApplication& app = application();
    QLineEdit field;
    QString state = QStringLiteral("Plan");
    std::vector<QString> entries;
};

struct WayIn {
    std::string name;
    std::function<void(QLineEdit&)> enter;
};

QAccessibleEditableTextInterface& editable(QLineEdit& field) {
    return *QAccessible::queryAccessibleInterface(&field)->editableTextInterface();
}

TEST(TextEntry, EveryWayTextEntersAFieldReachesTheStateAndSurvivesTheNextRefresh) {
    const std::vector<WayIn> ways{
        {"typed", [](QLineEdit& field) { QTest::keyClicks(&field, "ung"); }},
        {"pasted", [](QLineEdit& field) { field.insert(QStringLiteral("ung")); }},
        {"set by a screen reader", [](QLineEdit& field) { test::setTextAsScreenReader(field, QStringLiteral("Planung")); }},
        {"inserted by an input tool", [](QLineEdit& field) { editable(field).insertText(4, QStringLiteral("ung")); }},
        {"set as the accessible value",
         [](QLineEdit& field) {
             QAccessible::queryAccessibleInterface(&field)->setText(QAccessible::Value, QStringLiteral("Planung"));
         }},
    };
    for (const WayIn& way : ways) {
        SCOPED_TRACE(way.name);
        BoundField bound;
        bound.field.setCursorPosition(4);
        way.enter(bound.field);
        EXPECT_EQ(bound.state, QStringLiteral("Planung"));
        // A refresh shows the state: the entry stays.
        TextEntry::show(&bound.field, bound.state);
        EXPECT_EQ(bound.field.text(), QStringLiteral("Planung"));
    }
}

TEST(TextEntry, TheStateShownIntoTheFieldIsNoEntryAndTheSameTextLeavesTheCursorAlone) {
    BoundField bound;
    TextEntry::show(&bound.field, QStringLiteral("Kundentermin"));
    EXPECT_EQ(bound.field.text(), QStringLiteral("Kundentermin"));
    EXPECT_TRUE(bound.entries.empty());

    bound.field.setCursorPosition(3);
    TextEntry::show(&bound.field, QStringLiteral("Kundentermin"));
    EXPECT_EQ(bound.field.cursorPosition(), 3);
    // Entries go on being taken after a shown state.
    test::setTextAsScreenReader(bound.field, QStringLiteral("Kunde"));
    EXPECT_EQ(bound.entries, std::vector<QString>{QStringLiteral("Kunde")});
}

}  // namespace
}  // namespace varnelo
