#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "support/widgets/WidgetTesting.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace varnelo {
namespace {

using test::application;
using test::contrastRatio;
using test::luminance;

// The app's check boxes, radio buttons and checkable list entries, checked and not, on the
// detail column's canvas.
struct ChoicePanel {
    ChoicePanel() {
        auto* layout = new QVBoxLayout(&panel);
        layout->setContentsMargins(24, 24, 24, 24);
        layout->setSpacing(12);
        for (const bool checked : {false, true}) {
            auto* box = new QCheckBox(checked ? QStringLiteral("Sprecherfarben im Transkript") : QStringLiteral("Alle Beteiligten haben der Aufnahme zugestimmt."));
            box->setChecked(checked);
            layout->addWidget(box);
            boxes.push_back(box);
        }
        for (const bool checked : {false, true}) {
            auto* radio = new QRadioButton(checked ? QStringLiteral("Uhrzeit") : QStringLiteral("Seit Beginn"));
            radio->setAutoExclusive(false);
            radio->setChecked(checked);
            layout->addWidget(radio);
            boxes.push_back(radio);
        }
        list = new QListWidget;
        for (const char* name : {"Kurzfassung", "Entscheidungen", "Aufgaben", "Offene Fragen"}) {
            auto* item = new QListWidgetItem(QString::fromUtf8(name), list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(list->count() % 2 == 0 ? Qt::Checked : Qt::Unchecked);
        }
        list->setFixedHeight(120);
        layout->addWidget(list);
        panel.setAutoFillBackground(true);
        panel.resize(460, 360);
    }

    void show(ColorScheme scheme) {
        MeetingTheme::apply(scheme);
        QPalette canvas = panel.palette();
        canvas.setColor(QPalette::Window, MeetingTheme::colour(MeetingTheme::Colour::canvas, scheme));
        panel.setPalette(canvas);
        panel.show();
        QCoreApplication::processEvents();
    }

    QApplication& app = application();
    QWidget panel;
    std::vector<QAbstractButton*> boxes;
    QListWidget* list;
};

// The strongest contrast ratio (1 to 21, as accessibility guidelines measure it) between any
// pixel in `area` of `image` and the colour around it.
double strongestContrast(const QImage& image, const QRect& area, const QColor& around) {
    double strongest = 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) strongest = std::max(strongest, contrastRatio(image.pixelColor(x, y), around));
    }
    return strongest;
}

// The square a check box or radio button draws its indicator in, in the panel's coordinates.
QRect indicatorOf(QAbstractButton* button, QWidget& panel) {
    QStyleOptionButton option;
    option.initFrom(button);
    const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
    const QRect inside = button->style()->subElementRect(radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator,
                                                         &option, button);
    return inside.translated(button->mapTo(&panel, QPoint()));
}

// Every frame stands out from what it is drawn on by the 3:1 that accessibility guidelines ask
// of a control's outline. Fusion's frame, a shade darker than the window colour, reached 1.05:1
// on the dark canvas and 1.7:1 on the light one.
TEST(MeetingStyle, EveryCheckBoxAndRadioFrameIsVisibleOnTheCanvasInBothSchemes) {
    constexpr double contrast = 3.0;
    ChoicePanel choices;
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        choices.show(scheme);
        const QImage image = choices.panel.grab().toImage();
        const QColor canvas = MeetingTheme::colour(MeetingTheme::Colour::canvas, scheme);
        for (QAbstractButton* button : choices.boxes) {
            SCOPED_TRACE(button->text().toStdString());
            EXPECT_GE(strongestContrast(image, indicatorOf(button, choices.panel), canvas), contrast);
        }
        // A list entry's box stands out from the list's own base.
        const QRect entry = choices.list->visualItemRect(choices.list->item(1));
        const QRect box(choices.list->viewport()->mapTo(&choices.panel, entry.topLeft()), QSize(entry.height(), entry.height()));
        EXPECT_GE(strongestContrast(image, box, choices.list->palette().color(QPalette::Base)), contrast);
    }
    MeetingTheme::apply(ColorScheme::light);
}

// A menu opened over the dark canvas stands out from it by its frame, and its items are
// readable on its surface in both schemes.
TEST(MeetingStyle, MenusStandOutFromTheCanvasAndTheirItemsAreReadable) {
    application();
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        MeetingTheme::apply(scheme);
        QMenu menu;
        menu.addAction(QStringLiteral("Umbenennen"));
        QAction* disabled = menu.addAction(QStringLiteral("Erneut verarbeiten"));
        disabled->setEnabled(false);
        menu.addSeparator();
        menu.addAction(QStringLiteral("Nur Audio entfernen …"))->setCheckable(true);
        menu.popup(QPoint(0, 0));
        QCoreApplication::processEvents();
        const QImage image = menu.grab().toImage();
        const QColor surface = image.pixelColor(menu.actionGeometry(menu.actions()[0]).topLeft() + QPoint(1, 1));
        for (QAction* action : menu.actions()) {
            if (action->isSeparator()) continue;
            SCOPED_TRACE(action->text().toStdString());
            // A disabled item is dimmed on purpose, yet still readable.
            EXPECT_GE(strongestContrast(image, menu.actionGeometry(action), surface), action->isEnabled() ? 7.0 : 2.5);
        }
        if (scheme == ColorScheme::dark) {
            const QColor canvas = MeetingTheme::colour(MeetingTheme::Colour::canvas, scheme);
            EXPECT_GE(strongestContrast(image, QRect(0, image.height() / 2, 1, 1), canvas), 3.0) << "the frame";
            EXPECT_GE(strongestContrast(image, QRect(image.width() / 2, image.height() - 1, 1, 1), canvas), 3.0);
            EXPECT_GT(luminance(surface), luminance(canvas)) << "a raised surface";
        }
        menu.hide();
    }
    MeetingTheme::apply(ColorScheme::light);
}

TEST(Screenshots, CheckBoxesRadioButtonsAndACheckListInBothSchemes) {
    ChoicePanel choices;
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        choices.show(scheme);
        test::saveScreenshot(choices.panel, scheme == ColorScheme::dark ? "check-boxes-dark" : "check-boxes-light");
    }
    MeetingTheme::apply(ColorScheme::light);
}

}  // namespace
}  // namespace varnelo
