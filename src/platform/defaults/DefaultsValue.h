// DefaultsValue: one value of the user-defaults store, of one of six kinds: data (bytes; records
// are kept as the bytes of their JSON text), string, integer (signed 64-bit), double, bool, and
// array (a list of plain values: bool, integer, double or string). A seventh kind, unreadable,
// is what the store found where it cannot read a value (a row of an unknown kind, or one whose
// value does not fit its kind, such as an integer in a data row): it is kept exactly as found,
// so that it can be set aside unchanged, and reads as nothing. Plain value; any thread.
//
// The typed reads of the store convert a value of another kind by one table (a missing key reads
// as false, 0, 0.0 or absent; that part is UserDefaults'):
//
//   read as   | bool      | integer             | double        | string          | data   | array
//   ----------+-----------+---------------------+---------------+-----------------+--------+-------
//   bool      | itself    | 0 or 1              | 0.0 or 1.0    | "0" or "1"      | absent | absent
//   integer   | != 0      | itself              | converted     | decimal text    | absent | absent
//   double    | != 0.0    | truncated, clamped  | itself        | shortest text   | absent | absent
//             |           | to int64, NaN -> 0  |               | ("0.5", "nan")  |        |
//   string    | see below | whole text as an    | whole text as | itself          | absent | absent
//             |           | integer, else as a  | a finite      |                 |        |
//             |           | double (as above),  | number, else  |                 |        |
//             |           | else 0              | 0.0           |                 |        |
//   data      | false     | 0                   | 0.0           | absent          | itself | absent
//   array     | false     | 0                   | 0.0           | absent          | absent | itself
//   unreadable| false     | 0                   | 0.0           | absent          | absent | absent
//
// A string reads as a bool: "true" or "yes" (any letter case) give true, "false" or "no" give
// false, anything else is true exactly when it reads as a non-zero integer. Number texts are read
// without the locale, whole or not at all: " 1", "1x" and "+1" read as 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarn {

class DefaultsValue {
 public:
  enum class Kind { data, string, integer, real, boolean, array, unreadable };

  /// The bytes of a data value; its own type so that text and bytes are never confused.
  struct Data {
    std::string bytes;
    friend bool operator==(const Data&, const Data&) = default;
  };
  /// One element of an array value.
  using Element = std::variant<bool, std::int64_t, double, std::string>;
  using Array = std::vector<Element>;
  /// A stored row that cannot be read, as found: its kind text and its value as the database
  /// held it (NULL, an integer, a real, text or a blob).
  struct Unreadable {
    using Cell = std::variant<std::monostate, std::int64_t, double, std::string, Data>;
    std::string kind;
    Cell cell;
    /// Why it cannot be read: "an unknown kind 'date'", "a data value stored as an integer",
    /// "an array value that is not a JSON array of plain values".
    std::string problem() const;
    friend bool operator==(const Unreadable&, const Unreadable&) = default;
  };

  static DefaultsValue data(std::string bytes) {
    return DefaultsValue(Storage(std::in_place_index<0>, Data{std::move(bytes)}));
  }
  static DefaultsValue string(std::string text) {
    return DefaultsValue(Storage(std::in_place_index<1>, std::move(text)));
  }
  static DefaultsValue integer(std::int64_t value) {
    return DefaultsValue(Storage(std::in_place_index<2>, value));
  }
  static DefaultsValue real(double value) { return DefaultsValue(Storage(std::in_place_index<3>, value)); }
  static DefaultsValue boolean(bool value) {
    return DefaultsValue(Storage(std::in_place_index<4>, value));
  }
  static DefaultsValue array(Array elements) {
    return DefaultsValue(Storage(std::in_place_index<5>, std::move(elements)));
  }
  static DefaultsValue unreadable(Unreadable row) {
    return DefaultsValue(Storage(std::in_place_index<6>, std::move(row)));
  }

  Kind kind() const { return static_cast<Kind>(value_.index()); }

  // The conversion table above.
  bool boolValue() const;
  std::int64_t integerValue() const;
  double doubleValue() const;
  std::optional<std::string> stringValue() const;
  /// The bytes of a data value; null for any other kind.
  const std::string* dataBytes() const;
  std::string* dataBytes();
  /// The elements of an array value; null for any other kind.
  const Array* arrayElements() const;
  Array* arrayElements();
  /// The row of an unreadable value; null for any other kind.
  const Unreadable* unreadableRow() const;
  bool isUnreadable() const { return kind() == Kind::unreadable; }

  friend bool operator==(const DefaultsValue&, const DefaultsValue&) = default;

 private:
  // Alternatives in the order of Kind, so kind() is the index.
  using Storage = std::variant<Data, std::string, std::int64_t, double, bool, Array, Unreadable>;
  explicit DefaultsValue(Storage value) : value_(std::move(value)) {}

  Storage value_;
};

/// The kind's name as stored: "data", "string", "integer", "double", "bool" or "array"; an
/// unreadable value keeps its own kind text, and "unreadable" names the kind in messages only.
std::string_view defaultsKindName(DefaultsValue::Kind kind);
/// The kind of a stored name, one of the six readable kinds; none for any other text.
std::optional<DefaultsValue::Kind> defaultsKindFromName(std::string_view name);

/// The stored text of an array: a JSON array of its elements. Fails (none) for an element that
/// JSON cannot hold: a non-finite double or a string that is not UTF-8.
std::optional<std::string> defaultsArrayToJson(const DefaultsValue::Array& elements);
/// Reads the stored text of an array; none unless it is a JSON array of plain values only.
std::optional<DefaultsValue::Array> defaultsArrayFromJson(std::string_view text);

}  // namespace tarn
