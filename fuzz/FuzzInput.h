// FuzzInput: reads a fuzzer's bytes as a sequence of small choices and byte strings, so that one
// target can build structured input (keys, kinds, values) from any bytes. Reading past the end
// gives zeros and empty strings. Header-only; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace tarn::fuzz {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool isEmpty() const { return offset_ >= size_; }

  std::uint8_t byte() { return isEmpty() ? 0 : data_[offset_++]; }

  /// A number from 0 to count - 1. Requires: count > 0.
  std::size_t choice(std::size_t count) { return byte() % count; }

  std::int64_t integer() {
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = (bits << 8) | byte();
    return static_cast<std::int64_t>(bits);
  }

  double real() {
    const std::uint64_t bits = static_cast<std::uint64_t>(integer());
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

  /// A byte string of up to 65,535 bytes, its length first (two bytes, high first).
  std::string bytes() {
    const std::size_t high = byte();
    const std::size_t length = (high << 8) | byte();
    std::string text;
    while (text.size() < length && !isEmpty()) text.push_back(static_cast<char>(byte()));
    return text;
  }

  /// The bytes not read yet.
  std::string rest() {
    std::string text(reinterpret_cast<const char*>(data_ + offset_), isEmpty() ? 0 : size_ - offset_);
    offset_ = size_;
    return text;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t offset_ = 0;
};

}  // namespace tarn::fuzz
