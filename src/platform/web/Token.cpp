/*
 * Draws random bytes from the kernel, keeps them as hex text and compares candidates with that
 * text.
 */
#include "platform/web/Token.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace tarn::web {

Expected<Token> Token::generate() {
  std::array<std::uint8_t, kBytes> bytes{};
  std::size_t filled = 0;
  // getrandom() may return fewer bytes than asked for or be interrupted by a signal, so the loop
  // continues behind the part already filled.
  while (filled < bytes.size()) {
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return Error{std::string("cannot read the system's random source: ") + std::strerror(errno)};
    }
    filled += static_cast<std::size_t>(got);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * kBytes);
  for (const std::uint8_t byte : bytes) {
    // High half first: 0x3F becomes "3", then "f".
    text.push_back(kHex[byte >> 4]);
    text.push_back(kHex[byte & 0x0F]);
  }
  return Token(std::move(text));
}

bool Token::matches(std::string_view candidate) const {
  // Compare every character even after a mismatch: no early exit for an attacker to time.
  unsigned difference = candidate.size() == text_.size() ? 0u : 1u;
  for (std::size_t i = 0; i < text_.size(); ++i) {
    // Past the end of a short candidate a NUL stands in; the length comparison has already marked
    // it different.
    const char theirs = i < candidate.size() ? candidate[i] : '\0';
    difference |= static_cast<unsigned char>(theirs ^ text_[i]);
  }
  return difference == 0;
}

}  // namespace tarn::web
