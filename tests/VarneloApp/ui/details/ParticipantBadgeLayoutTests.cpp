/*
 * Checks ParticipantBadgeLayout, a flowing layout that places children left to right with a gap, 8
 * here, between neighbours and between rows. It starts a new row when the next child would pass
 * the width, makes each row as tall as its tallest child, and reports the total through
 * heightForWidth. Row builds a container of fixed-size children and reads back their frames after
 * setGeometry at a given width and origin. The last test uses real RemovableBadge widgets: a badge
 * wider than the row is narrowed to the row width with its name wrapped on at most two lines, and
 * it has a tooltip only while the name is cut.
 */
#include "VarneloApp/ui/details/ParticipantBadgeLayout.hpp"
#include "VarneloApp/ui/details/RemovableBadge.hpp"
#include "VarneloApp/ui/parts/WrappedTextLabel.hpp"

#include "support/widgets/WidgetTesting.hpp"

#include <gtest/gtest.h>

#include <QTextDocumentFragment>
#include <QWidget>

#include <vector>

namespace varnelo {
namespace {

using test::application;

// A container whose children have fixed sizes, laid out at a given width.
struct Row {
    // Declared first so that it exists when layout's initialiser makes it the layout's parent;
    // member order matters here.
    QWidget container;
    ParticipantBadgeLayout* layout = new ParticipantBadgeLayout(&container, 8);
    std::vector<QWidget*> children;

    // Each child gets a fixed size, so the frames depend on the layout alone.
    explicit Row(const std::vector<QSize>& sizes) {
        for (const QSize size : sizes) {
            auto* child = new QWidget(&container);
            child->setFixedSize(size);
            layout->addWidget(child);
            children.push_back(child);
        }
    }
    // The height of 1000 leaves room for every row, so only the width decides the wrapping.
    std::vector<QRect> placed(int width, QPoint origin = {}) {
        layout->setGeometry(QRect(origin, QSize(width, 1000)));
        std::vector<QRect> frames;
        for (const QWidget* child : children) frames.push_back(child->geometry());
        return frames;
    }
};

TEST(ParticipantBadgeLayout, WrapsWhereTheNextChildWouldPassTheWidth) {
    application();
    const QSize badge(100, 20);
    // Worked numbers: three badges of 100 with gaps of 8 need 100+8+100+8+100 = 316, so 315 wraps
    // the third to y 20+8 = 28 and a total height of 48. A row holding a 30-high child sends the
    // next row to 30+8 = 38, for a height of 58. At width 0 every child gets its own row. The
    // 400-wide child keeps its size and still opens the first row.
    const struct {
        const char* name;
        std::vector<QSize> sizes;
        int width;
        std::vector<QRect> frames;
        int height;
    } cases[] = {
        {"the third ends exactly at the width", {badge, badge, badge}, 316,
         {{0, 0, 100, 20}, {108, 0, 100, 20}, {216, 0, 100, 20}}, 20},
        {"one point less starts a second row", {badge, badge, badge}, 315,
         {{0, 0, 100, 20}, {108, 0, 100, 20}, {0, 28, 100, 20}}, 48},
        {"a row is as high as its tallest child", {{100, 20}, {100, 30}, badge}, 210,
         {{0, 0, 100, 20}, {108, 0, 100, 30}, {0, 38, 100, 20}}, 58},
        {"no width: every child on a row of its own", {badge, badge}, 0, {{0, 0, 100, 20}, {0, 28, 100, 20}}, 48},
        {"a child wider than the row stays first", {{400, 20}, badge}, 300, {{0, 0, 400, 20}, {0, 28, 100, 20}}, 48},
        {"no children", {}, 300, {}, 0},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Row row(testCase.sizes);
        // The placed frames and heightForWidth at the same width must agree, row for row.
        EXPECT_EQ(row.placed(testCase.width), testCase.frames);
        EXPECT_EQ(row.layout->heightForWidth(testCase.width), testCase.height);
    }
}

TEST(ParticipantBadgeLayout, PlacesFromTheOriginOfItsBoundsAndMeasuresAt580WithoutAWidth) {
    application();
    Row row({{100, 20}, {100, 20}, {100, 20}, {100, 20}, {100, 20}, {100, 20}});
    // 580 holds five of 100 with their gaps (5 × 100 + 4 × 8 = 532), the sixth wraps.
    EXPECT_EQ(row.layout->sizeHint(), QSize(580, 48));
    // From origin (30, 40), the third badge at width 316 sits at 30+216 = 246.
    EXPECT_EQ(row.placed(316, {30, 40}).at(2), QRect(246, 40, 100, 20));
    // At 315 the third wraps to x 30 and y 40+28 = 68, so a second setGeometry recomputes every
    // row.
    EXPECT_EQ(row.placed(315, {30, 40}).at(2), QRect(30, 68, 100, 20)) << "new bounds, new rows";
}

TEST(ParticipantBadgeLayout, ALongBadgeIsMeasuredAtTheRowWidthAndWrapsItsNameOnTwoLinesAtMost) {
    application();
    QWidget container;
    auto* layout = new ParticipantBadgeLayout(&container, 8);
    auto* shortBadge = new RemovableBadge(QStringLiteral("Ben"), Symbol::person, QStringLiteral("Teilnehmer Ben entfernen"));
    const QString longName = QStringLiteral("Alexandra Maximiliane von Hohenberg-Schwarzenfels zu Lichtenstein und Drachenburg "
                                            "am Rhein, genannt die Unermüdliche");
    auto* longBadge = new RemovableBadge(longName, Symbol::person, QStringLiteral("entfernen"));
    layout->addWidget(shortBadge);
    layout->addWidget(longBadge);
    // Shown, so the badges lay out their names at once.
    container.show();
    // The short badge's height is the height of a one-line badge.
    const int oneLine = shortBadge->sizeHint().height();
    // The long name must not fit in 300 points, or the test would prove nothing about narrowing.
    ASSERT_GT(longBadge->sizeHint().width(), 300);

    layout->setGeometry(QRect(0, 0, 300, 1000));
    EXPECT_EQ(shortBadge->geometry().topLeft(), QPoint(0, 0));
    // The long badge does not squeeze in beside "Ben"; it takes the next row at one line plus the
    // gap of 8.
    EXPECT_EQ(longBadge->geometry().topLeft(), QPoint(0, oneLine + 8)) << "the full row width starts a new row";
    EXPECT_EQ(longBadge->geometry().width(), 300);
    // The badge grows by at most two of the font's line spacings over a one-line badge.
    const int lineHeight = QFontMetrics(longBadge->font()).lineSpacing();
    EXPECT_GT(longBadge->geometry().height(), oneLine);
    EXPECT_LE(longBadge->geometry().height(), oneLine + 2 * lineHeight) << "two lines at most";

    // The cut name is whole in its tooltip and for screen readers; a name that fits has no tooltip.
    const auto* longLabel = longBadge->findChild<WrappedTextLabel*>();
    // isCut at the label's own width confirms the name is shortened at 300 points.
    ASSERT_TRUE(longLabel->isCut(longLabel->width()));
    // The tooltip holds the whole name; converting it from HTML to plain text shows it is not
    // mangled as markup.
    EXPECT_EQ(QTextDocumentFragment::fromHtml(longLabel->toolTip()).toPlainText(), longName);
    EXPECT_EQ(longLabel->accessibleName(), longName);
    EXPECT_EQ(shortBadge->findChild<WrappedTextLabel*>()->toolTip(), QString());
    // On a 1200-wide row the name fits, and the tooltip is cleared again.
    layout->setGeometry(QRect(0, 0, 1200, 1000));
    EXPECT_EQ(longLabel->toolTip(), QString()) << "whole again on a wide row";
}

}  // namespace
}  // namespace varnelo
