/*
 * Draws the segmented tab bar as one checkable push button per title, laid out in a row over a
 * tinted rounded background, with a chip painted under the checked button. The chosen title is
 * held in selection_, and render sets each button's checked state and text colour from it. Render
 * runs again on every selection change and on every palette change. A click selects the clicked
 * title and emits picked, also when that title was already chosen.
 */
#include "VarneloApp/ui/meeting/MeetingContentTabs.hpp"

#include "VarneloApp/ui/meeting/MeetingContentTabAccessible.hpp"
#include "VarneloApp/ui/parts/MeetingTheme.hpp"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

namespace varnelo {

const QStringList& MeetingContentTabs::titles() {
    static const QStringList list{QStringLiteral("Notizen"), QStringLiteral("Transkript"),
                                  QStringLiteral("Zusammenfassung")};
    return list;
}

MeetingContentTabs::MeetingContentTabs(const QString& selection, QWidget* parent)
    : QWidget(parent), selection_(selection) {
    // Installed before any tab exists, so the factory is in place before a screen reader asks
    // about these buttons.
    MeetingContentTabAccessible::install();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(3);
    const QFont font = MeetingTheme::font(MeetingTheme::TextStyle::callout, QApplication::font(), QFont::Medium);
    for (const QString& title : titles()) {
        auto* tab = new QPushButton(title, this);
        // Checked while chosen: the bar draws the chip, screen readers hear a selected page tab.
        tab->setCheckable(true);
        tab->setFont(font);
        tab->setMinimumHeight(34);
        tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        tab->setFocusPolicy(Qt::TabFocus);
        // A checkable button has already flipped its own checked state when clicked fires;
        // setSelection then checks exactly the buttons whose text equals the title, so a click on
        // the chosen tab leaves it chosen.
        connect(tab, &QPushButton::clicked, this, [this, title] {
            setSelection(title);
            Q_EMIT picked(title);
        });
        layout->addWidget(tab);
        tabs_.push_back(tab);
    }
    setMaximumWidth(widestRow);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    render();
}

void MeetingContentTabs::setSelection(const QString& selection) {
    selection_ = selection;
    render();
}

void MeetingContentTabs::render() {
    const bool dark = MeetingTheme::schemeOf(palette()) == ColorScheme::dark;
    for (QPushButton* tab : tabs_) {
        const bool selected = tab->text() == selection_;
        // Only a tab whose checked state is about to change gets the state-change event.
        if (tab->isChecked() != selected) announceSelected(tab);
        tab->setChecked(selected);
        // In the dark scheme the chosen tab's chip is near-white, so its text is black; otherwise
        // the text takes the label colour.
        const QColor text = selected && dark ? QColor(Qt::black) : MeetingTheme::colour(MeetingTheme::Colour::label, this);
        tab->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0 8px; color: %1; }")
                               .arg(text.name(QColor::HexArgb)));
    }
    update();
}

void MeetingContentTabs::announceSelected(QPushButton* tab) {
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(tab, changed);
    QAccessible::updateAccessibility(&event);
}

void MeetingContentTabs::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) render();
    QWidget::changeEvent(event);
}

void MeetingContentTabs::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(MeetingTheme::primary(this, 0.06));
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
    const bool dark = MeetingTheme::schemeOf(palette()) == ColorScheme::dark;
    for (const QPushButton* tab : tabs_) {
        // Tab geometry is in this widget's coordinates because each button is a direct child of
        // the bar.
        if (!tab->isChecked()) continue;
        QColor chip = dark ? QColor(255, 255, 255) : palette().color(QPalette::Base);
        if (dark) chip.setAlphaF(0.9f);
        painter.setBrush(chip);
        painter.drawRoundedRect(QRectF(tab->geometry()), 6, 6);
    }
}

}  // namespace varnelo
