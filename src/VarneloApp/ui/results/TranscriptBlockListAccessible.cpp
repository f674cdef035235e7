/*
 * Makes a TranscriptBlockList readable by screen readers. It exposes the list as a document whose
 * text is the listed cards, with one "Korrigieren" button child for each card on screen. Button
 * interfaces are created on demand and registered with QAccessible, with their ids kept by block
 * in buttons_. They are dropped when the map grows large, and deleted together with this
 * interface.
 */
#include "VarneloApp/ui/results/TranscriptBlockListAccessible.hpp"

#include "VarneloApp/ui/results/TranscriptBlockList.hpp"
#include "VarneloApp/ui/results/TranscriptCorrectionAccessible.hpp"

#include <algorithm>

namespace varnelo {
namespace {

// Buttons of cards that left the screen are let go beyond this many.
constexpr std::size_t keptButtons = 200;

// Qt calls this factory for every object. Returning nullptr leaves any object that is not a
// TranscriptBlockList to other factories.
QAccessibleInterface* accessibleFor(const QString&, QObject* object) {
    if (auto* list = qobject_cast<TranscriptBlockList*>(object)) return new TranscriptBlockListAccessible(list);
    return nullptr;
}

}  // namespace

TranscriptBlockListAccessible::TranscriptBlockListAccessible(TranscriptBlockList* list)
    : ReadOnlyTextAccessible(list, QAccessible::Document) {}

TranscriptBlockListAccessible::~TranscriptBlockListAccessible() {
    // These buttons were registered by correction, so they are deleted through QAccessible.
    for (const auto& [block, id] : buttons_) QAccessible::deleteAccessibleInterface(id);
}

void TranscriptBlockListAccessible::install() {
    // The static initialiser makes the factory install run only once per process.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    (void)installed;
}

TranscriptBlockList& TranscriptBlockListAccessible::list() const {
    return *static_cast<TranscriptBlockList*>(widget());
}

QString TranscriptBlockListAccessible::wholeText() const { return list().shownText(); }

QString TranscriptBlockListAccessible::text(QAccessible::Text kind) const {
    if (kind == QAccessible::Name) return QStringLiteral("Transkript");
    return QAccessibleWidget::text(kind);
}

int TranscriptBlockListAccessible::childCount() const {
    // Card buttons follow the ordinary widget children, such as the scroll bars, and there is one
    // for each card on screen.
    return QAccessibleWidget::childCount() + static_cast<int>(list().blocksOnScreen().size());
}

QAccessibleInterface* TranscriptBlockListAccessible::child(int index) const {
    const int widgets = QAccessibleWidget::childCount();
    if (index < widgets) return QAccessibleWidget::child(index);
    const std::vector<std::size_t> cards = list().blocksOnScreen();
    const auto card = static_cast<std::size_t>(index - widgets);
    // Index widgets + k maps to the k-th card on screen. An index past the cards gives nullptr.
    return card < cards.size() ? correction(cards[card]) : nullptr;
}

int TranscriptBlockListAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const std::vector<std::size_t> cards = list().blocksOnScreen();
    for (std::size_t card = 0; card < cards.size(); ++card) {
        const auto found = buttons_.find(cards[card]);
        // Only buttons of cards still on screen count as children. Other children fall back to the
        // widget's own lookup.
        if (found != buttons_.end() && QAccessible::accessibleInterface(found->second) == child) {
            return QAccessibleWidget::childCount() + static_cast<int>(card);
        }
    }
    return QAccessibleWidget::indexOfChild(child);
}

QAccessibleInterface* TranscriptBlockListAccessible::correction(std::size_t block) const {
    const auto found = buttons_.find(block);
    if (found != buttons_.end()) return QAccessible::accessibleInterface(found->second);
    // Once keptButtons ids are held, the buttons of cards off screen are deleted before a new one
    // is added.
    if (buttons_.size() >= keptButtons) forgetButtonsOffScreen();
    auto* button = new TranscriptCorrectionAccessible(&list(), block);
    buttons_.emplace(block, QAccessible::registerAccessibleInterface(button));
    return button;
}

void TranscriptBlockListAccessible::forgetButtonsOffScreen() const {
    const std::vector<std::size_t> cards = list().blocksOnScreen();
    for (auto button = buttons_.begin(); button != buttons_.end();) {
        // A button whose block is no longer on screen is deleted and unregistered.
        if (std::find(cards.begin(), cards.end(), button->first) == cards.end()) {
            QAccessible::deleteAccessibleInterface(button->second);
            button = buttons_.erase(button);
        } else {
            ++button;
        }
    }
}

}  // namespace varnelo
