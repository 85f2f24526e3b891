/*
 * Converts a tempo to decimal text and back. Parsing checks the form of the text first, so
 * std::from_chars is left to judge the range.
 */
#include "metronome/TempoText.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace tarn {

std::string tempoText(std::int64_t tempo) { return std::to_string(tempo); }

std::optional<std::int64_t> parseTempoText(std::string_view text) {
  std::string_view digits = text;
  // One sign at most is dropped: "+-5" leaves "-5", which fails the digit check.
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  // From here on `text` is not empty either, which text.front() below needs.
  if (digits.empty()) return std::nullopt;
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  // from_chars reads a leading "-" itself but not a "+": hand it the digits after a plus.
  const std::string_view number = text.front() == '+' ? digits : text;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return value;
}

}  // namespace tarn
