#pragma once

#include <QString>

#include <functional>

class QLineEdit;
class QObject;

namespace varnelo {

// How a line edit and the state it edits stay one. Every way text enters the field reaches the
// state: typing, pasting, undo, an input method, and a screen reader or input tool that sets
// the text through the accessibility interface (which never counts as an edit by keyboard).
// The state's text goes back into the field only where it differs, and is not taken for an
// entry again.
class TextEntry {
public:
    // Calls `entered` with the field's whole text after every change that `show` did not make;
    // the connection ends with `context`.
    static void connect(QLineEdit* field, const QObject* context, std::function<void(const QString&)> entered);
    // Puts the state's `text` into the field where it holds another.
    static void show(QLineEdit* field, const QString& text);
};

}  // namespace varnelo
