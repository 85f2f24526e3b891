// Text: the Unicode helpers every name comparison in the program goes through. Names are UTF-8
// std::strings; two names are the same name when they are canonically equivalent (an "é" typed as
// one code point equals "e" followed by a combining acute), so equality, hashing and ordering all
// work on the NFC form. Built on ICU. Any thread; nothing here keeps state.
//
// Invalid UTF-8 is not an error here: each ill-formed sequence reads as U+FFFD, the way a
// decoder of outside text shows it. So two different invalid byte strings may compare equal.
// Unsupported: locale-aware collation (the program orders names by code point on purpose).
#pragma once

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>

namespace tarn::text {

/// The NFC (canonically composed) form of `text`.
std::string nfc(std::string_view text);

/// True when the two texts are canonically equivalent (their NFC forms are equal).
bool canonicallyEqual(std::string_view a, std::string_view b);

/// A hash that agrees with canonicallyEqual: canonically equivalent texts hash equally.
/// Stable within one run; not meant to be stored.
std::size_t canonicalHash(std::string_view text);

/// Orders two texts by the Unicode scalar values of their NFC forms: case-sensitive, not
/// locale-aware, so "Zeta" < "alpha" and "B" < "a". Equal exactly when canonicallyEqual.
std::strong_ordering compareCodePoints(std::string_view a, std::string_view b);

/// Full Unicode lower-casing, independent of the locale ("ÀÉ" -> "àé", "İ" -> "i̇"). The result is
/// in NFC form.
std::string lowercased(std::string_view text);

/// Orders two texts with runs of decimal digits compared by their numeric value ("Etude 2" <
/// "Etude 10"); every other code point compares by its scalar value, as compareCodePoints. Digit
/// runs of equal value but different leading zeros ("07" and "7") compare equal, so the order is
/// weak: a stable sort keeps such names in their input order. Digits are any Unicode decimal
/// digits (Nd); a run is compared by value, however long.
std::weak_ordering compareNumerically(std::string_view a, std::string_view b);

/// True when `needle` occurs in `text` under canonical equivalence, at whole characters
/// (extended grapheme clusters): "e" is not found in "é" even when that is written decomposed.
/// An empty needle is found in every text.
bool contains(std::string_view text, std::string_view needle);

/// Hash and equality functors for unordered containers keyed by names.
struct CanonicalHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return canonicalHash(text); }
};
struct CanonicalEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return canonicallyEqual(a, b); }
};

}  // namespace tarn::text
