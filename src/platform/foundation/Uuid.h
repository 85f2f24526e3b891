// Uuid: a 128-bit identifier. New ones are random (version 4, from the system's random source);
// the text form is the 36-character 8-4-4-4-12 form with upper-case hexadecimal digits, the form
// every stored key and record uses. Parsing accepts either letter case.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarn {

class Uuid {
 public:
  using Bytes = std::array<std::uint8_t, 16>;

  /// The nil UUID (all zero).
  constexpr Uuid() = default;
  constexpr explicit Uuid(const Bytes& bytes) : bytes_(bytes) {}

  /// A fresh random version-4 UUID. Any thread.
  static Uuid random();
  /// Reads the 36-character text form in either case; none for anything else.
  static std::optional<Uuid> parse(std::string_view text);

  /// The upper-case 36-character text form.
  std::string string() const;
  const Bytes& bytes() const { return bytes_; }

  friend constexpr auto operator<=>(const Uuid&, const Uuid&) = default;
  friend constexpr bool operator==(const Uuid&, const Uuid&) = default;

 private:
  Bytes bytes_{};
};

}  // namespace tarn

template <>
struct std::hash<tarn::Uuid> {
  std::size_t operator()(const tarn::Uuid& uuid) const noexcept;
};
