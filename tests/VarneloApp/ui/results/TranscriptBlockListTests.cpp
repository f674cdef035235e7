#include "VarneloApp/ui/results/TranscriptBlockList.hpp"

#include "support/widgets/WidgetTesting.hpp"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace varnelo {
namespace {

using test::application;

// Blocks up to `count` of two meeting-track speakers taking turns, of lengths from one line to many.
void addTurns(TranscriptDocument& document, std::size_t count) {
    for (std::size_t index = document.segments.size(); index < count; ++index) {
        TranscriptSegment segment;
        segment.id = Uuid::random();
        segment.startSeconds = 2.0 * static_cast<double>(index);
        segment.endSeconds = segment.startSeconds + 2;
        segment.source = AudioSource::meeting;
        segment.speakerID = index % 2 == 0 ? "1" : "2";
        segment.text = "Block " + std::to_string(index) + ":";
        for (std::size_t word = 0; word < (index * 7) % 90; ++word) segment.text += " Wortreihe";
        document.segments.push_back(segment);
    }
    document.rawSegments = document.segments;
}

std::shared_ptr<const TranscriptPresentation> turns(std::size_t count) {
    TranscriptDocument document;
    addTurns(document, count);
    return std::make_shared<const TranscriptPresentation>(document);
}

std::vector<QString> stampsFor(const TranscriptPresentation& transcript) {
    std::vector<QString> stamps;
    for (std::size_t block = 0; block < transcript.blocks().size(); ++block) stamps.push_back(QString::number(block));
    return stamps;
}

struct ShownList {
    explicit ShownList(std::shared_ptr<const TranscriptPresentation> transcript) {
        list.resize(620, 420);
        list.show();
        set(std::move(transcript));
    }
    void set(std::shared_ptr<const TranscriptPresentation> transcript) {
        list.setTranscript(transcript, stampsFor(*transcript));
        list.setSearch(LiveTextSearch(""), transcript->matching(LiveTextSearch("")));
        list.repaint();
    }
    // The first block whose card shows at the top of the view (the top may fall between two cards).
    std::optional<std::size_t> topBlock() const {
        for (int y = 0; y <= static_cast<int>(TranscriptBlockList::cardGap) + 1; ++y) {
            if (const auto block = list.blockAt(QPoint(40, y))) return block;
        }
        return std::nullopt;
    }
    QApplication& app = application();
    TranscriptBlockList list;
};

TEST(TranscriptBlockList, ALongTranscriptScrollsToEveryCardAndKeepsTheReadersPlaceAcrossReloadsAndSearches) {
    TranscriptDocument document;
    addTurns(document, 3'000);
    ShownList shown(std::make_shared<const TranscriptPresentation>(document));
    TranscriptBlockList& list = shown.list;
    ASSERT_EQ(list.blockCount(), 3'000u);
    EXPECT_EQ(shown.topBlock(), 0u);

    // Every card can be reached, the last one too, though only those on screen were laid out.
    const QRect last = list.revealBlock(2'999);
    EXPECT_TRUE(list.viewport()->rect().contains(last)) << last.y() << " " << last.height();
    EXPECT_EQ(list.blockAt(last.center()), 2'999u);
    EXPECT_EQ(list.verticalScrollBar()->value(), list.verticalScrollBar()->maximum());

    // A reload while processing runs (one block more at the end) keeps the block being read on top.
    list.revealBlock(1'501);
    list.verticalScrollBar()->setValue(list.verticalScrollBar()->value() + 3);
    list.repaint();
    const auto reading = shown.topBlock();
    ASSERT_TRUE(reading);
    addTurns(document, 3'001);
    shown.set(std::make_shared<const TranscriptPresentation>(document));
    ASSERT_EQ(list.blockCount(), 3'001u);
    EXPECT_EQ(shown.topBlock(), reading);

    // A search that keeps it listed keeps it in place; one that does not starts at the top.
    LiveTextSearch search("Block");
    list.setSearch(search, {1, 1'000, *reading, 2'000});
    list.repaint();
    EXPECT_EQ(shown.topBlock(), reading);
    EXPECT_FALSE(list.isShown(1'002));
    list.setSearch(LiveTextSearch("2000:"), {2'000});
    list.repaint();
    EXPECT_EQ(shown.topBlock(), 2'000u);
    EXPECT_EQ(list.marks(2'000, false), (std::vector<std::pair<int, int>>{{6, 5}}));
}

TEST(TranscriptBlockList, TextIsSelectedAndCopiedAndKorrigierenAnswersMouseKeyboardAndScreenReadersOnlyWhileEnabled) {
    ShownList shown(turns(3));
    TranscriptBlockList& list = shown.list;
    std::vector<std::size_t> requested;
    QObject::connect(&list, &TranscriptBlockList::correctionRequested,
                     [&](std::size_t block) { requested.push_back(block); });

    // Dragging over the first card's one line of text selects it; Ctrl+C copies it.
    const QRect first = list.revealBlock(0);
    const int textLine = first.bottom() - 20;
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, QPoint(first.left() + 17, textLine));
    QTest::mouseMove(list.viewport(), QPoint(first.right() - 17, textLine));
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, QPoint(first.right() - 17, textLine));
    EXPECT_EQ(list.selectedText(), QStringLiteral("Block 0:"));
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Block 0:"));

    // "Korrigieren" at the header's right end, then Down and Return on the next card.
    const QPoint correction(first.right() - 20, first.top() + 24);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, correction);
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_EQ(requested, (std::vector<std::size_t>{0, 1}));

    // Screen readers read the cards as text and find a "Korrigieren" button on every card shown.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&list);
    ASSERT_NE(accessible, nullptr);
    ASSERT_NE(accessible->textInterface(), nullptr);
    EXPECT_EQ(accessible->textInterface()->text(0, -1), list.shownText());
    std::vector<QAccessibleInterface*> buttons;
    for (int index = 0; index < accessible->childCount(); ++index) {
        if (accessible->child(index)->role() == QAccessible::Button) buttons.push_back(accessible->child(index));
    }
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[2]->text(QAccessible::Name), QStringLiteral("Korrigieren"));
    EXPECT_EQ(buttons[2]->text(QAccessible::Description), list.headerText(2));
    EXPECT_EQ(accessible->indexOfChild(buttons[2]), accessible->childCount() - 1);
    EXPECT_TRUE(list.viewport()->rect().contains(list.viewport()->mapFromGlobal(buttons[2]->rect().center())));
    buttons[2]->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(requested, (std::vector<std::size_t>{0, 1, 2}));

    // While a worker runs neither the mouse, the keyboard nor a screen reader reach it.
    list.setCorrectionEnabled(false);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, correction);
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_TRUE(buttons[2]->state().disabled);
    buttons[2]->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(requested.size(), 3u);
}

}  // namespace
}  // namespace varnelo
