/*
 * Wraps AT-SPI objects as reference-counted handles: each AccessibleElement holds one GObject
 * reference, a copy takes another, and the destructor drops it. Every reader passes its GError to
 * `check`, which turns a failure into std::runtime_error naming the call. `taken` takes over and
 * frees the strings AT-SPI returns. Action, text, value, selection and component calls fetch their
 * interface anew each time through `interfaceOf`, which releases it at the end of the scope.
 * `click` and `clickText` work out a point on the screen and send a first-button click there.
 */
#include "AccessibleElement.hpp"

#include <atspi/atspi.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace varnelo::test {
namespace {

// Throws the error a call left, if any.
void check(GError* error, std::string_view call) {
    // Returns only when there is no error, so callers can pass the same `error` pointer to their
    // next call.
    if (error == nullptr) return;
    // The message is copied out before the error is freed, because `error->message` belongs to the
    // error.
    const std::string message = std::string(call) + ": " + error->message;
    g_error_free(error);
    throw std::runtime_error(message);
}

std::string taken(gchar* text) {
    // The string is freed even if building the std::string throws; a null text gives an empty
    // string.
    const std::unique_ptr<gchar, decltype(&g_free)> owned(text, g_free);
    return text == nullptr ? std::string() : std::string(text);
}

// An interface of an object, released with it.
template <class Interface>
std::unique_ptr<Interface, decltype(&g_object_unref)> interfaceOf(Interface* interface, std::string_view what) {
    // A null interface means the object does not offer it, and the exception names which one.
    if (interface == nullptr) throw std::runtime_error("the object has no " + std::string(what) + " interface");
    return {interface, g_object_unref};
}

// A state set that cannot be read counts as not having the state.
bool hasState(_AtspiAccessible* object, AtspiStateType state) {
    AtspiStateSet* states = atspi_accessible_get_state_set(object);
    const bool contained = states != nullptr && atspi_state_set_contains(states, state);
    if (states != nullptr) g_object_unref(states);
    return contained;
}

}  // namespace

// Throws on null, so every element holds a valid object.
AccessibleElement::AccessibleElement(_AtspiAccessible* object) : object_(object) {
    if (object_ == nullptr) throw std::runtime_error("no accessible object");
    g_object_ref(object_);
}

AccessibleElement::~AccessibleElement() { g_object_unref(object_); }

AccessibleElement::AccessibleElement(const AccessibleElement& other) : object_(other.object_) { g_object_ref(object_); }

AccessibleElement& AccessibleElement::operator=(const AccessibleElement& other) {
    // Takes the new reference before dropping the old one, so assigning an element to itself
    // cannot free the object.
    g_object_ref(other.object_);
    g_object_unref(object_);
    object_ = other.object_;
    return *this;
}

std::string AccessibleElement::role() const {
    GError* error = nullptr;
    std::string role = taken(atspi_accessible_get_role_name(object_, &error));
    check(error, "role");
    return role;
}

std::string AccessibleElement::name() const {
    GError* error = nullptr;
    std::string name = taken(atspi_accessible_get_name(object_, &error));
    check(error, "name");
    return name;
}

std::string AccessibleElement::description() const {
    GError* error = nullptr;
    std::string description = taken(atspi_accessible_get_description(object_, &error));
    check(error, "description");
    return description;
}

// The count is read once; any child that fails to load throws.
std::vector<AccessibleElement> AccessibleElement::children() const {
    GError* error = nullptr;
    const gint count = atspi_accessible_get_child_count(object_, &error);
    check(error, "child count");
    std::vector<AccessibleElement> children;
    for (gint index = 0; index < count; ++index) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(object_, index, &error);
        check(error, "child");
        // A child that went away between the count and the call.
        if (child == nullptr) continue;
        // The element takes its own reference, so the one returned by the lookup is dropped.
        children.emplace_back(child);
        g_object_unref(child);
    }
    return children;
}

AccessibleElement AccessibleElement::parent() const {
    GError* error = nullptr;
    // The top has no parent, so `holder` is null there and the constructor throws.
    AtspiAccessible* holder = atspi_accessible_get_parent(object_, &error);
    check(error, "parent");
    AccessibleElement element(holder);
    g_object_unref(holder);
    return element;
}

// Each state is asked of the program anew on every call.
bool AccessibleElement::showing() const { return hasState(object_, ATSPI_STATE_SHOWING); }
bool AccessibleElement::enabled() const { return hasState(object_, ATSPI_STATE_ENABLED); }
bool AccessibleElement::checked() const { return hasState(object_, ATSPI_STATE_CHECKED); }
bool AccessibleElement::selected() const { return hasState(object_, ATSPI_STATE_SELECTED); }
bool AccessibleElement::focused() const { return hasState(object_, ATSPI_STATE_FOCUSED); }

// Names come in the action's index order, which is the index `act` passes back.
std::vector<std::string> AccessibleElement::actions() const {
    const auto action = interfaceOf(atspi_accessible_get_action_iface(object_), "action");
    GError* error = nullptr;
    const gint count = atspi_action_get_n_actions(action.get(), &error);
    check(error, "action count");
    std::vector<std::string> names;
    for (gint index = 0; index < count; ++index) {
        names.push_back(taken(atspi_action_get_action_name(action.get(), index, &error)));
        check(error, "action name");
    }
    return names;
}

// Runs the first action whose name matches, at that action's index; otherwise the exception
// describes the object.
void AccessibleElement::act(std::string_view name) const {
    const std::vector<std::string> names = actions();
    for (std::size_t index = 0; index < names.size(); ++index) {
        if (names[index] != name) continue;
        const auto action = interfaceOf(atspi_accessible_get_action_iface(object_), "action");
        GError* error = nullptr;
        atspi_action_do_action(action.get(), static_cast<gint>(index), &error);
        check(error, name);
        return;
    }
    throw std::runtime_error("no action \"" + std::string(name) + "\" on " + describe());
}

void AccessibleElement::setText(const std::string& text) const {
    const auto editable = interfaceOf(atspi_accessible_get_editable_text_iface(object_), "editable text");
    GError* error = nullptr;
    atspi_editable_text_set_text_contents(editable.get(), text.c_str(), &error);
    check(error, "set text");
}

std::string AccessibleElement::text() const {
    const auto textInterface = interfaceOf(atspi_accessible_get_text_iface(object_), "text");
    GError* error = nullptr;
    // End offset -1 reads up to the end, so this returns the whole text.
    std::string text = taken(atspi_text_get_text(textInterface.get(), 0, -1, &error));
    check(error, "text");
    return text;
}

double AccessibleElement::value() const {
    const auto valueInterface = interfaceOf(atspi_accessible_get_value_iface(object_), "value");
    GError* error = nullptr;
    const double value = atspi_value_get_current_value(valueInterface.get(), &error);
    check(error, "value");
    return value;
}

void AccessibleElement::selectChild(int index) const {
    const auto selection = interfaceOf(atspi_accessible_get_selection_iface(object_), "selection");
    GError* error = nullptr;
    atspi_selection_select_child(selection.get(), index, &error);
    check(error, "select child");
}

std::vector<int> AccessibleElement::extents() const {
    const auto component = interfaceOf(atspi_accessible_get_component_iface(object_), "component");
    GError* error = nullptr;
    // Screen coordinates, the same space the mouse events use. The rectangle is freed with
    // `g_free` once its values are copied.
    AtspiRect* rectangle = atspi_component_get_extents(component.get(), ATSPI_COORD_TYPE_SCREEN, &error);
    check(error, "extents");
    const std::vector<int> values{rectangle->x, rectangle->y, rectangle->width, rectangle->height};
    g_free(rectangle);
    return values;
}

void AccessibleElement::click() const {
    const std::vector<int> area = extents();
    GError* error = nullptr;
    // Clicks the middle: for x 100 and width 50 the point is 125. "b1c" is a click of button 1.
    atspi_generate_mouse_event(area[0] + area[2] / 2, area[1] + area[3] / 2, "b1c", &error);
    check(error, "click");
}

void AccessibleElement::clickText(std::string_view part) const {
    const std::string whole = text();
    const std::size_t found = whole.find(part);
    if (found == std::string::npos) throw std::runtime_error("no \"" + std::string(part) + "\" in " + describe());
    // Offsets count characters: every byte of UTF-8 but the continuation bytes starts one.
    const auto offset = std::count_if(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(found),
                                      [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; });
    const auto textInterface = interfaceOf(atspi_accessible_get_text_iface(object_), "text");
    GError* error = nullptr;
    // For "Größe: Link" and part "Link", `found` is 9 bytes, but the count skips the two
    // continuation bytes of ö and ß, giving offset 7.
    AtspiRect* character = atspi_text_get_character_extents(textInterface.get(), static_cast<gint>(offset),
                                                             ATSPI_COORD_TYPE_SCREEN, &error);
    check(error, "character extents");
    // The middle of that character's rectangle.
    const int x = character->x + character->width / 2, y = character->y + character->height / 2;
    g_free(character);
    atspi_generate_mouse_event(x, y, "b1c", &error);
    check(error, "click");
}

// Builds the path by walking up the parents and putting each non-empty name in front with " > ",
// so the outermost name comes first. Names that cannot be read are skipped, and the walk stops at
// the top or at the first error.
std::string AccessibleElement::describe() const {
    std::string path;
    GError* error = nullptr;
    for (AtspiAccessible* parent = atspi_accessible_get_parent(object_, &error); parent != nullptr && error == nullptr;) {
        GError* nameError = nullptr;
        const std::string parentName = taken(atspi_accessible_get_name(parent, &nameError));
        if (nameError != nullptr) g_error_free(nameError);
        if (!parentName.empty()) path = parentName + " > " + path;
        AtspiAccessible* next = atspi_accessible_get_parent(parent, &error);
        g_object_unref(parent);
        parent = next;
    }
    if (error != nullptr) g_error_free(error);
    // If the object is already gone, the description says so instead of throwing, so a failure
    // message can still be built.
    try {
        return "[" + role() + "] \"" + name() + "\" in " + path;
    } catch (const std::runtime_error& gone) {
        return std::string("<gone: ") + gone.what() + ">";
    }
}

}  // namespace varnelo::test
