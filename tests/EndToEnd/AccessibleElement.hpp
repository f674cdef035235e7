#pragma once

#include <string>
#include <string_view>
#include <vector>

struct _AtspiAccessible;

namespace varnelo::test {

// One object of a program's accessibility tree as a screen reader sees it over AT-SPI: its
// role, name, states, and the actions, text and value it offers. Reading or acting on an object
// the program has meanwhile destroyed throws std::runtime_error.
class AccessibleElement {
public:
    // Takes a reference of its own on `object`.
    explicit AccessibleElement(_AtspiAccessible* object);
    ~AccessibleElement();
    AccessibleElement(const AccessibleElement& other);
    AccessibleElement& operator=(const AccessibleElement& other);

    // "push button", "check box", "label", "page tab", "text", …
    std::string role() const;
    std::string name() const;
    std::string description() const;
    std::vector<AccessibleElement> children() const;
    // The object that holds this one; throws for the top.
    AccessibleElement parent() const;

    bool showing() const;
    bool enabled() const;
    bool checked() const;
    bool selected() const;
    bool focused() const;

    // Runs the action with this name ("Press", "Toggle", "SetFocus", …); throws when the object
    // has none of that name.
    void act(std::string_view action) const;
    void press() const { act("Press"); }
    // The action names the object offers.
    std::vector<std::string> actions() const;
    // Replaces the whole text of an editable object.
    void setText(const std::string& text) const;
    // The whole text of an object with a text interface (labels, text fields, documents).
    std::string text() const;
    // The current value of an object with a value interface (levels, progress).
    double value() const;
    // Selects the child at `index` of an object with a selection interface (lists, tabs).
    void selectChild(int index) const;
    // Clicks the middle of the object with the first mouse button, as a person does where no
    // action does the same (an entry of an open list).
    void click() const;
    // Clicks the middle of the first character of `part` in the object's text (a link in a
    // document); throws when the text does not hold it.
    void clickText(std::string_view part) const;
    // The object's rectangle on the screen: x, y, width, height.
    std::vector<int> extents() const;

    // A one-line description for failure messages: role, name, and the path of names to it.
    std::string describe() const;

private:
    _AtspiAccessible* object_;
};

}  // namespace varnelo::test
