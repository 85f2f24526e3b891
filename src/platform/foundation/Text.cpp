/*
 * Compares, hashes, orders, lower-cases and searches UTF-8 text by its NFC form. Most functions go
 * through withNfc, which picks the cheapest route: ASCII and already normalized text is used in
 * place, other valid text is normalized as UTF-8, and ill-formed text takes a detour through
 * UTF-16. Numeric ordering then works on decoded code points, and searching checks its byte
 * matches against grapheme boundaries.
 */
#include "platform/foundation/Text.h"

#include <unicode/brkiter.h>
#include <unicode/bytestream.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tarn::text {
namespace {

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isValidUtf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t index = 0;
  while (index < length) {
    UChar32 c = 0;
    U8_NEXT(bytes, index, length, c);
    // U8_NEXT reports an ill-formed sequence as a negative code point, so one such value settles
    // the answer.
    if (c < 0) return false;
  }
  return true;
}

const icu::Normalizer2& nfcNormalizer() {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
  // The NFC data is built into the ICU data library; without it nothing here can work.
  assert(U_SUCCESS(status) && normalizer != nullptr && "ICU NFC data missing");
  return *normalizer;
}

// The NFC form through UTF-16, used when the input is not well-formed UTF-8: fromUTF8 replaces
// each ill-formed sequence by U+FFFD.
std::string nfcThroughUtf16(std::string_view text) {
  const icu::UnicodeString source = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString normalized = nfcNormalizer().normalize(source, status);
  std::string result;
  (U_SUCCESS(status) ? normalized : source).toUTF8String(result);
  return result;
}

// Calls `use` with the NFC form of `text`, copying only when the text is not already in it.
template <typename Use>
auto withNfc(std::string_view text, Use&& use) {
  // The result of `use` must not refer to its argument: on the paths below, the view points at a
  // string that is gone once this function returns.
  if (isAscii(text)) return use(text);
  if (!isValidUtf8(text)) return use(std::string_view(nfcThroughUtf16(text)));
  const icu::StringPiece piece(text.data(), static_cast<std::int32_t>(text.size()));
  UErrorCode status = U_ZERO_ERROR;
  if (nfcNormalizer().isNormalizedUTF8(piece, status) && U_SUCCESS(status)) return use(text);
  std::string normalized;
  icu::StringByteSink<std::string> sink(&normalized, static_cast<std::int32_t>(text.size()));
  // Reset because ICU functions do nothing when handed a status that already holds a failure, and
  // the check above may have left one.
  status = U_ZERO_ERROR;
  nfcNormalizer().normalizeUTF8(0, piece, sink, nullptr, status);
  if (U_FAILURE(status)) return use(std::string_view(nfcThroughUtf16(text)));
  return use(std::string_view(normalized));
}

std::u32string codePoints(std::string_view utf8) {
  std::u32string result;
  // An upper bound: each code point, or U+FFFD for an ill-formed sequence, consumes at least one
  // byte.
  result.reserve(utf8.size());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
  const auto length = static_cast<std::int32_t>(utf8.size());
  std::int32_t index = 0;
  while (index < length) {
    UChar32 c = 0;
    U8_NEXT_OR_FFFD(bytes, index, length, c);
    result.push_back(static_cast<char32_t>(c));
  }
  return result;
}

bool isDecimalDigit(char32_t c) {
  return u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER;
}

// Compares two runs of decimal digits by their value, of any length.
std::strong_ordering compareDigitRuns(std::u32string_view a, std::u32string_view b) {
  auto stripLeadingZeros = [](std::u32string_view run) {
    while (!run.empty() && u_charDigitValue(static_cast<UChar32>(run.front())) == 0)
      run.remove_prefix(1);
    return run;
  };
  a = stripLeadingZeros(a);
  b = stripLeadingZeros(b);
  if (a.size() != b.size()) return a.size() <=> b.size();
  // With equal lengths and no leading zeros, the first differing digit decides: "19" is below "21"
  // at the 1 and the 2. Comparing digit values rather than code points lets digits of different
  // scripts match.
  for (std::size_t i = 0; i < a.size(); ++i) {
    const int digitA = u_charDigitValue(static_cast<UChar32>(a[i]));
    const int digitB = u_charDigitValue(static_cast<UChar32>(b[i]));
    if (digitA != digitB) return digitA <=> digitB;
  }
  return std::strong_ordering::equal;
}

// True when `offset` (in UTF-8 bytes) is a grapheme-cluster boundary of `text`.
class GraphemeBoundaries {
 public:
  // Keeps a reference to the bytes of `text`, which must outlive this object. A failure at any
  // step leaves iterator_ null, the state isBoundary tests for.
  explicit GraphemeBoundaries(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    text_ = utext_openUTF8(nullptr, text.data(), static_cast<std::int64_t>(text.size()), &status);
    if (U_FAILURE(status)) return;
    iterator_.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !iterator_) {
      iterator_.reset();
      return;
    }
    iterator_->setText(text_, status);
    if (U_FAILURE(status)) iterator_.reset();
  }
  ~GraphemeBoundaries() {
    // The iterator was set on text_, so it is destroyed before the text is closed.
    iterator_.reset();
    if (text_) utext_close(text_);
  }
  GraphemeBoundaries(const GraphemeBoundaries&) = delete;
  GraphemeBoundaries& operator=(const GraphemeBoundaries&) = delete;

  bool isBoundary(std::size_t offset) {
    // Without a break iterator (ICU data missing), fall back to code-point boundaries, which
    // the byte search already respects.
    if (!iterator_) return true;
    // Over a UTF-8 UText, ICU's offsets are byte offsets, so the position from the string search
    // needs no conversion. The call also moves the iterator, which is why this method is not
    // const.
    return iterator_->isBoundary(static_cast<std::int32_t>(offset)) != 0;
  }

 private:
  UText* text_ = nullptr;
  std::unique_ptr<icu::BreakIterator> iterator_;
};

}  // namespace

std::string nfc(std::string_view text) {
  return withNfc(text, [](std::string_view normalized) { return std::string(normalized); });
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
  if (a == b) return true;
  // Two different ASCII texts are never equivalent: ASCII is already in NFC.
  if (isAscii(a) && isAscii(b)) return false;
  // Nested rather than sequential, so that both normalized forms are still alive when they are
  // compared.
  return withNfc(a, [b](std::string_view nfcA) {
    return withNfc(b, [nfcA](std::string_view nfcB) { return nfcA == nfcB; });
  });
}

std::size_t canonicalHash(std::string_view text) {
  return withNfc(text, [](std::string_view normalized) {
    return std::hash<std::string_view>{}(normalized);
  });
}

std::strong_ordering compareCodePoints(std::string_view a, std::string_view b) {
  // Byte order of well-formed UTF-8 is code-point order, and the NFC forms are well-formed.
  return withNfc(a, [b](std::string_view nfcA) {
    // string_view compares char as unsigned bytes, so lead bytes of 0x80 and above sort after
    // ASCII, as code-point order requires.
    return withNfc(b, [nfcA](std::string_view nfcB) { return nfcA.compare(nfcB) <=> 0; });
  });
}

std::string lowercased(std::string_view text) {
  icu::UnicodeString source = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  // The root locale keeps language-specific rules out: "I" becomes "i" even where the default
  // locale is Turkish.
  source.toLower(icu::Locale::getRoot());
  std::string lower;
  source.toUTF8String(lower);
  // Lower-casing can produce sequences that are not composed, so the result is normalized again.
  return nfc(lower);
}

// Walks both texts in step, taking a whole digit run from each when both sides stand at a digit.
// For "a07b" and "a7c", the "a"s match, 07 and 7 are equal in value, and "b" against "c" decides.
// A digit facing a non-digit is compared by code point.
std::weak_ordering compareNumerically(std::string_view a, std::string_view b) {
  const std::u32string left = codePoints(nfc(a));
  const std::u32string right = codePoints(nfc(b));
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < left.size() && j < right.size()) {
    if (isDecimalDigit(left[i]) && isDecimalDigit(right[j])) {
      const std::size_t runStartA = i;
      const std::size_t runStartB = j;
      while (i < left.size() && isDecimalDigit(left[i])) ++i;
      while (j < right.size() && isDecimalDigit(right[j])) ++j;
      const auto order = compareDigitRuns(std::u32string_view(left).substr(runStartA, i - runStartA),
                                          std::u32string_view(right).substr(runStartB, j - runStartB));
      if (order != 0) return order;
      // Both indices already stand past their runs, which may differ in length.
      continue;
    }
    if (left[i] != right[j]) return left[i] <=> right[j];
    ++i;
    ++j;
  }
  // At least one text is used up here, so the one with code points left is the greater: "Etude"
  // comes before "Etude 2". If neither has more, they are equal.
  return (left.size() - i == 0 ? 0 : 1) <=> (right.size() - j == 0 ? 0 : 1);
}

bool contains(std::string_view text, std::string_view needle) {
  if (needle.empty()) return true;
  const std::string haystack = nfc(text);
  const std::string wanted = nfc(needle);
  std::size_t position = haystack.find(wanted);
  if (position == std::string::npos) return false;
  // Every ASCII code point is a whole character, except that CR LF is one character.
  if (isAscii(haystack) && haystack.find('\r') == std::string::npos) return true;
  GraphemeBoundaries boundaries(haystack);
  // A match inside a larger character does not end the search. With "x" wanted in "x", a combining
  // acute and "x", the match at byte 0 ends at byte 1, before the accent, and is rejected; the one
  // at byte 3 is whole. Advancing by one byte also finds overlapping matches.
  for (; position != std::string::npos; position = haystack.find(wanted, position + 1)) {
    if (boundaries.isBoundary(position) && boundaries.isBoundary(position + wanted.size()))
      return true;
  }
  return false;
}

}  // namespace tarn::text
