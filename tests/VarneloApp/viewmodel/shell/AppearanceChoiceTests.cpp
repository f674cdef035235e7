/*
 * Tests AppearanceChoice::scheme, which picks the colour scheme from the stored appearance value
 * and the desktop's scheme. A missing value or "system" follows the desktop, or light when the
 * desktop reports none. "light" and "dark" win over the desktop, and any other string, compared
 * exactly, gives dark.
 */
#include "VarneloApp/viewmodel/shell/AppearanceChoice.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace varnelo {
namespace {

TEST(AppearanceChoice, StoredValuesSelectTheirScheme) {
    struct Row {
        std::optional<std::string> stored;
        std::optional<ColorScheme> desktop;
        ColorScheme scheme;
    };
    const auto light = ColorScheme::light;
    const auto dark = ColorScheme::dark;
    // Rows pair a stored value and the desktop scheme with the expected result; in the
    // case-sensitive rows, "Light" and "System" do not match and fall through to dark.
    const std::vector<Row> rows{
        {std::nullopt, std::nullopt, light},
        {std::nullopt, dark, dark},
        {"system", std::nullopt, light},
        {"system", dark, dark},
        {"system", light, light},
        {"light", dark, light},
        {"dark", light, dark},
        // Anything else, compared exactly, is dark.
        {"Light", light, dark},
        {"System", light, dark},
        {"", light, dark},
        {"sepia", std::nullopt, dark},
    };
    for (const Row& row : rows) {
        // A missing stored value is labelled "(none)" in the trace so it can be told apart from
        // the empty string.
        SCOPED_TRACE(row.stored.value_or("(none)"));
        EXPECT_EQ(AppearanceChoice::scheme(row.stored, row.desktop), row.scheme);
    }
}

}  // namespace
}  // namespace varnelo
