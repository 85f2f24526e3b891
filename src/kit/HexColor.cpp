/*
 * Turns a colour text into a colour by checking the length first and then scanning a number that
 * ends at the first character that is no hexadecimal digit. The number is cut into four bytes, red
 * highest and alpha lowest.
 */
#include "kit/HexColor.h"

#include <cstdint>

namespace tarn {

namespace {
std::size_t countCharacters(std::string_view text) {
  std::size_t count = 0;
  // Every byte that does not continue a UTF-8 sequence starts a character.
  for (unsigned char byte : text)
    if ((byte & 0xC0) != 0x80) ++count;
  return count;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
}  // namespace

std::optional<ui::Color> colorFromHex(std::string_view text) {
  if (text.empty() || text.front() != '#') return std::nullopt;
  std::string_view digits = text.substr(1);
  if (countCharacters(digits) != 8) return std::nullopt;

  std::size_t position = 0;
  while (position < digits.size() && isSpace(digits[position])) ++position;
  // The prefix counts only when a digit follows it; otherwise its "0" is read as a digit and the
  // scan stops at the "x". "#0x2E3440" gives 0x2E3440, so red is 0, green 0x2E, blue 0x34 and
  // alpha 0x40.
  if (position + 2 < digits.size() && digits[position] == '0' && (digits[position + 1] == 'x' || digits[position + 1] == 'X') &&
      hexDigit(digits[position + 2]) >= 0) {
    position += 2;
  }
  std::uint64_t number = 0;
  std::size_t read = 0;
  // The length check lets at most eight digits get here, so the number fits in 32 bits and cannot
  // overflow.
  for (; position < digits.size() && hexDigit(digits[position]) >= 0; ++position, ++read) {
    number = number * 16 + static_cast<std::uint64_t>(hexDigit(digits[position]));
  }
  if (read == 0) return std::nullopt;

  auto part = [number](int shift) { return static_cast<double>((number >> shift) & 0xFF) / 255.0; };
  return ui::Color::rgba(part(24), part(16), part(8), part(0));
}

}  // namespace tarn
