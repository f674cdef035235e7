/*
 * Edits the speech defaults through a SpeechSettingsForm: combo boxes for model, language and
 * boost, and a vocabulary editor. Each user action writes into form_ and the edit is held there
 * until save sends it to the InferenceController. render copies the form back into every control.
 * It also switches between the Nemotron rows and the Parakeet note depending on the chosen model.
 */
#include "VarneloApp/ui/settings/SpeechSettingsPage.hpp"

#include "MeetingCore/JsonCoding.hpp"
#include "VarneloApp/processing/InferenceController.hpp"
#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/settings/SettingsRow.hpp"
#include "VarneloApp/ui/details/VocabularyEditorView.hpp"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace varnelo {
namespace {

// Converts by the view's length, so the text needs no terminating null.
QString text(std::string_view value) {
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

// The option whose value the configuration holds; -1 (nothing chosen) for a value no option
// has, such as a boost edited into the file by hand, which then stays as it is.
template <class Options, class Value, class Member>
int indexOf(const Options& options, const Value& value, Member member) {
    // Compares the given member of each option with the value and takes the first match; for
    // example, a value held by the third option gives 2.
    const auto found = std::find_if(options.begin(), options.end(), [&](const auto& option) { return option.*member == value; });
    return found == options.end() ? -1 : static_cast<int>(std::distance(options.begin(), found));
}

}  // namespace

SpeechSettingsPage::SpeechSettingsPage(InferenceController& inference, QWidget* parent)
    : SettingsPage(10, Edits::held, parent), inference_(inference) {
    QVBoxLayout* layout = column();

    model_ = new QComboBox;
    // Items are added in allCases order, so a combo index maps straight back to the model at the
    // same position in the activated handler.
    for (const SpeechModel model : allCases<SpeechModel>()) model_->addItem(text(displayName(model)));
    layout->addWidget(SettingsRow::labelled(QStringLiteral("Sprachmodell"), model_, this));

    // One container holds the language and boost rows, so render can hide them together.
    nemotronRows_ = new QWidget(this);
    auto* nemotron = new QVBoxLayout(nemotronRows_);
    nemotron->setContentsMargins(0, 0, 0, 0);
    nemotron->setSpacing(10);
    language_ = new QComboBox;
    // Language and boost items follow their option arrays, so an item's index is the index of its
    // option.
    for (const auto& option : SpeechSettingsForm::languageOptions) language_->addItem(text(option.label));
    nemotron->addWidget(SettingsRow::labelled(QStringLiteral("Sprache"), language_, nemotronRows_));
    boost_ = new QComboBox;
    for (const auto& option : SpeechSettingsForm::boostOptions) boost_->addItem(text(option.label));
    nemotron->addWidget(SettingsRow::labelled(QStringLiteral("Wortbevorzugung"), boost_, nemotronRows_));
    nemotron->addWidget(SettingsRow::note(
        QStringLiteral("Die Begriffe werden direkt bei der Erkennung berücksichtigt. Eine stärkere Gewichtung kann auch "
                       "falsche Treffer erzeugen."),
        nemotronRows_));
    layout->addWidget(nemotronRows_);
    parakeetNote_ = SettingsRow::note(
        QStringLiteral("Parakeet erkennt die Sprache automatisch. Die Begriffsliste bleibt gespeichert und wird nur mit "
                       "Nemotron angewendet."),
        this);
    layout->addWidget(parakeetNote_);

    vocabulary_ = new VocabularyEditorView(QStringLiteral("Allgemeine Wörter"), this);
    layout->addWidget(vocabulary_);

    save_ = addButtonRow(QStringLiteral("Spracheinstellungen speichern"));
    // The message line must exist before the first render, because render calls showMessage.
    addMessage();
    layout->addWidget(
        SettingsRow::note(QStringLiteral("Laufende und vorhandene Transkripte behalten ihre bisherigen Einstellungen."), this));

    // activated fires only on user choices, not on render's setCurrentIndex, so redrawing never
    // feeds back into the form.
    connect(model_, &QComboBox::activated, this, [this](int index) {
        form_.editable().model = allCases<SpeechModel>()[static_cast<std::size_t>(index)];
        // A model change redraws the pane, because it decides whether the Nemotron rows or the
        // Parakeet note are shown.
        render();
    });
    // Language and boost changes show nothing else, so they only update the form without
    // redrawing.
    connect(language_, &QComboBox::activated, this, [this](int index) {
        form_.editable().language = std::string(SpeechSettingsForm::languageOptions[static_cast<std::size_t>(index)].language);
    });
    connect(boost_, &QComboBox::activated, this, [this](int index) {
        form_.editable().boost = SpeechSettingsForm::boostOptions[static_cast<std::size_t>(index)].boost;
    });
    connect(vocabulary_, &VocabularyEditorView::phrasesEdited, this,
            [this](const std::vector<std::string>& phrases) { form_.editable().phrases = phrases; });
    // Redrawing after save shows the form's message about the result.
    connect(save_, &QPushButton::clicked, this, [this] {
        form_.save(inference_);
        render();
    });
    // Fills the controls from the form before the pane is first shown.
    render();
}

// Called by showEvent on shows the program makes; it replaces the held edits with the stored
// defaults.
void SpeechSettingsPage::load() {
    form_.load(inference_);
}

void SpeechSettingsPage::render() {
    const SpeechConfiguration& configuration = form_.configuration();
    const auto models = allCases<SpeechModel>();
    model_->setCurrentIndex(static_cast<int>(std::find(models.begin(), models.end(), configuration.model) - models.begin()));
    // A language or boost that no option holds gives -1, which leaves the box with no item chosen.
    language_->setCurrentIndex(
        indexOf(SpeechSettingsForm::languageOptions, std::string_view(configuration.language), &SpeechSettingsForm::LanguageOption::language));
    boost_->setCurrentIndex(indexOf(SpeechSettingsForm::boostOptions, configuration.boost, &SpeechSettingsForm::BoostOption::boost));
    // Exactly one of the two is visible at any time.
    nemotronRows_->setVisible(form_.showsNemotronChoices());
    parakeetNote_->setVisible(!form_.showsNemotronChoices());
    vocabulary_->setPhrases(configuration.phrases);
    showMessage(form_.message());
}

}  // namespace varnelo
