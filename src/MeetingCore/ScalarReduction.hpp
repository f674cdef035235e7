#pragma once

#include "MeetingCore/IcuText.hpp"
#include "MeetingCore/UnicodeText.hpp"

#include <optional>
#include <vector>

namespace varnelo {

// How scalars are reduced before comparing: canonical decomposition only, or additionally the
// case folding of the locale with diacritical marks removed (the canonical caseless match).
// ICU is asked about every scalar beyond ASCII: the reference of the folded search, and what
// fills its table. Internal to the core's text comparisons.
class ScalarReduction {
public:
    // Shared and immutable: making one builds an ICU locale, which costs more than reducing a
    // short text.
    static const ScalarReduction& canonical();
    static const ScalarReduction& ignoringCaseAndDiacritics(UnicodeText::Locale locale);

    void append(UChar32 scalar, std::vector<UChar32>& out) const {
        if (scalar < 0x80) {
            // ASCII has no decomposition and no marks; only its capitals fold.
            out.push_back(locale_ && scalar >= 'A' && scalar <= 'Z' ? scalar + ('a' - 'A') : scalar);
            return;
        }
        forEachDecomposed(scalar, [&](UChar32 decomposed) {
            if (!locale_) {
                out.push_back(decomposed);
                return;
            }
            forEachCaseFolded(decomposed, [&](UChar32 folded) {
                forEachDecomposed(folded, [&](UChar32 part) {
                    if (!isDiacriticalMark(part)) {
                        out.push_back(part);
                    }
                });
            });
        });
    }

private:
    explicit ScalarReduction(std::optional<UnicodeText::Locale> locale);

    template <typename Visit>
    void forEachDecomposed(UChar32 scalar, Visit&& visit) const {
        icu::UnicodeString decomposition;
        if (scalar < 0xC0 || !nfd_.getDecomposition(scalar, decomposition)) {
            visit(scalar);
            return;
        }
        forEachScalarOf(decomposition, visit);
    }

    // Lower-cases with the locale's rules, then folds: the locale matters only where its case
    // mapping differs from the root's (Turkic and Lithuanian, for example; German does not).
    template <typename Visit>
    void forEachCaseFolded(UChar32 scalar, Visit&& visit) const {
        if (scalar < 0x80) {
            visit(scalar >= 'A' && scalar <= 'Z' ? scalar + ('a' - 'A') : scalar);
            return;
        }
        icu::UnicodeString folded(scalar);
        folded.toLower(icuLocale_).foldCase();
        forEachScalarOf(folded, visit);
    }

    static bool isDiacriticalMark(UChar32 scalar) {
        return (U_GET_GC_MASK(scalar) & U_GC_M_MASK) != 0 && u_hasBinaryProperty(scalar, UCHAR_DIACRITIC);
    }

    template <typename Visit>
    static void forEachScalarOf(const icu::UnicodeString& units, Visit&& visit) {
        for (std::int32_t index = 0; index < units.length();) {
            const UChar32 scalar = units.char32At(index);
            visit(scalar);
            index += U16_LENGTH(scalar);
        }
    }

    std::optional<UnicodeText::Locale> locale_;
    const icu::Normalizer2& nfd_;
    icu::Locale icuLocale_;
};

}  // namespace varnelo
