#include "platform/foundation/Uuid.h"

#include <array>
#include <cstdint>
#include <random>

namespace tarn {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The value of each byte as a hexadecimal digit, -1 for a byte that is none.
constexpr std::array<std::int8_t, 256> kHexValues = [] {
  std::array<std::int8_t, 256> values{};
  values.fill(-1);
  for (int digit = 0; digit < 10; ++digit) values['0' + digit] = static_cast<std::int8_t>(digit);
  for (int letter = 0; letter < 6; ++letter) {
    values['a' + letter] = static_cast<std::int8_t>(10 + letter);
    values['A' + letter] = static_cast<std::int8_t>(10 + letter);
  }
  return values;
}();

// Where the two digits of each byte stand in the text form.
constexpr std::array<std::uint8_t, 16> kByteOffsets = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};

}  // namespace

Uuid Uuid::random() {
  // std::random_device reads the kernel's random source on Linux; draw fresh bytes every time
  // rather than seeding a generator, so ids from two processes never follow one sequence.
  thread_local std::random_device device;
  Bytes bytes;
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    const std::uint32_t word = device();
    for (std::size_t k = 0; k < 4; ++k) bytes[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
  }
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return Uuid(bytes);
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
  // Every history event carries one: read by table, a byte at a time.
  if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') {
    return std::nullopt;
  }
  Bytes bytes{};
  int invalid = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const int high = kHexValues[static_cast<unsigned char>(text[kByteOffsets[i]])];
    const int low = kHexValues[static_cast<unsigned char>(text[kByteOffsets[i] + 1])];
    invalid |= high | low;
    bytes[i] = static_cast<std::uint8_t>((high & 0x0F) << 4 | (low & 0x0F));
  }
  if (invalid < 0) return std::nullopt;
  return Uuid(bytes);
}

std::string Uuid::string() const {
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    text.push_back(kHexDigits[bytes_[i] >> 4]);
    text.push_back(kHexDigits[bytes_[i] & 0x0F]);
  }
  return text;
}

}  // namespace tarn

std::size_t std::hash<tarn::Uuid>::operator()(const tarn::Uuid& uuid) const noexcept {
  // FNV-1a over the bytes: stable within a run, cheap, and spreads every byte.
  std::size_t value = 14695981039346656037ull;
  for (std::uint8_t byte : uuid.bytes()) {
    value ^= byte;
    value *= 1099511628211ull;
  }
  return value;
}
