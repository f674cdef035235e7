/*
 * Hands out the shared reductions: one canonical instance, and for case and diacritic folding a
 * German and a root instance, each built once on first use by a function-local static.
 */
#include "MeetingCore/ScalarReduction.hpp"

namespace varnelo {

const ScalarReduction& ScalarReduction::canonical() {
    static const ScalarReduction reduction(std::nullopt);
    return reduction;
}

const ScalarReduction& ScalarReduction::ignoringCaseAndDiacritics(UnicodeText::Locale locale) {
    static const ScalarReduction root(UnicodeText::Locale::root);
    static const ScalarReduction german(UnicodeText::Locale::german);
    // Every locale other than German gets the root instance.
    return locale == UnicodeText::Locale::german ? german : root;
}

ScalarReduction::ScalarReduction(std::optional<UnicodeText::Locale> locale)
    : locale_(locale), nfd_(IcuText::normalizer(UNORM2_DECOMPOSE)) {
    // Without a locale, icuLocale_ keeps its default and is never read, because append does not
    // fold case in that mode.
    if (locale_) {
        icuLocale_ = *locale_ == UnicodeText::Locale::german ? icu::Locale("de_DE") : icu::Locale::getRoot();
    }
}

}  // namespace varnelo
