/*
 * Splits one entry's value into space-separated fields that the typed readers consume from left to
 * right, each taking the next field from left_ and failing through the model file with the entry's
 * line. rest() takes what remains as it stands, and end() checks that only spaces are left.
 */
#include "speechlib/EntryFields.hpp"

#include <charconv>
#include <limits>
#include <string>

namespace varnelo::speech {

namespace {

// Succeeds only when from_chars consumes the whole field, so "12x" or "1.5" read as an integer
// fails instead of giving 12 or 1.
template <typename Number>
bool parseWhole(std::string_view text, Number& value) {
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end;
}

}  // namespace

// Skips leading spaces, so runs of spaces count as one separator, then takes the text up to the
// next space. left_ keeps that space so rest() can drop exactly one separator. For "  3 4" the
// field is "3" and left_ becomes " 4".
std::string_view EntryFields::nextField(std::string_view what) {
    const std::size_t begin = left_.find_first_not_of(' ');
    if (begin == std::string_view::npos) {
        file_.failAt(entry_, "„" + entry_.key + "“: " + std::string(what) + " fehlt");
    }
    left_.remove_prefix(begin);
    const std::size_t end = left_.find(' ');
    const std::string_view field = left_.substr(0, end);
    left_ = end == std::string_view::npos ? std::string_view() : left_.substr(end);
    return field;
}

std::int64_t EntryFields::integer(std::string_view what) {
    const std::string_view field = nextField(what);
    std::int64_t value = 0;
    if (!parseWhole(field, value)) {
        file_.failAt(entry_, "„" + entry_.key + "“: " + std::string(what) + " „" + std::string(field) +
                                 "“ ist keine ganze Zahl");
    }
    return value;
}

// Parses as 64-bit first, so a value beyond 32 bits gets its own message rather than a parse
// failure.
std::int32_t EntryFields::smallInteger(std::string_view what) {
    const std::int64_t value = integer(what);
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
        file_.failAt(entry_, "„" + entry_.key + "“: " + std::string(what) + " liegt außerhalb von 32 Bit");
    }
    return static_cast<std::int32_t>(value);
}

double EntryFields::number(std::string_view what) {
    const std::string_view field = nextField(what);
    double value = 0;
    if (!parseWhole(field, value)) {
        file_.failAt(entry_, "„" + entry_.key + "“: " + std::string(what) + " „" + std::string(field) +
                                 "“ ist keine Zahl");
    }
    return value;
}

// Drops only the single space that ended the last field; any further spaces stay part of the
// returned text.
std::string_view EntryFields::rest() {
    if (!left_.empty()) {
        left_.remove_prefix(1);
    }
    const std::string_view text = left_;
    left_ = {};
    return text;
}

void EntryFields::end() {
    if (left_.find_first_not_of(' ') != std::string_view::npos) {
        file_.failAt(entry_, "„" + entry_.key + "“ hat zu viele Angaben");
    }
}

}  // namespace varnelo::speech
