/*
 * Shows a strip with a download symbol, a status text and a button while the set-up controller
 * reports a running installation or models that are not ready. The button only asks the controller
 * to present its set-up sheet. The strip re-renders from the controller's state on each change and
 * recolours its symbol when the palette changes.
 */
#include "VarneloApp/ui/shell/ModelSetupBanner.hpp"

#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/shell/SetupSymbol.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace varnelo {

ModelSetupBanner::ModelSetupBanner(ModelSetupController& setup, QWidget* parent) : QWidget(parent), setup_(setup) {
    // The bar material of the window's top edge.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::AlternateBase);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(24, 12, 24, 12);
    layout->setSpacing(12);
    symbol_ = new SetupSymbol(SetupSymbol::Shape::arrowDownCircle, 18, this);
    // While `symbol_` is still null, colourSymbol does nothing, so the first colouring happens
    // here, once the symbol exists.
    colourSymbol();
    text_ = MeetingTheme::label({}, MeetingTheme::TextStyle::callout, this);
    openButton_ = new QPushButton(this);
    layout->addWidget(symbol_);
    layout->addWidget(text_);
    layout->addStretch(1);
    layout->addWidget(openButton_);
    connect(openButton_, &QPushButton::clicked, this, [this] { setup_.setPresented(true); });
    subscription_ = setup_.observe([this] { render(setup_.state()); });
    render(setup_.state());
}

void ModelSetupBanner::render(const ModelSetupState& state) {
    // Hidden only when the models are ready and nothing runs; a run that starts while the models
    // are ready still shows the strip.
    setVisible(state.isRunning || !state.ready());
    text_->setText(state.isRunning ? QStringLiteral("Lokale KI wird eingerichtet …")
                                   : QStringLiteral("Modelle für die lokale KI fehlen oder müssen geprüft werden."));
    openButton_->setText(state.isRunning ? QStringLiteral("Fortschritt anzeigen") : QStringLiteral("Modelle einrichten"));
}

// The symbol takes the text colour of the appearance now in force.
void ModelSetupBanner::colourSymbol() {
    if (symbol_ != nullptr) symbol_->setShape(SetupSymbol::Shape::arrowDownCircle, palette().color(QPalette::WindowText));
}

void ModelSetupBanner::changeEvent(QEvent* event) {
    // A palette change, such as a switch between light and dark, recolours the symbol; the base
    // class still receives the event.
    if (event->type() == QEvent::PaletteChange) colourSymbol();
    QWidget::changeEvent(event);
}

}  // namespace varnelo
