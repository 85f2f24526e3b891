/*
 * Converts stored values between kinds and between their in-memory and stored text forms. The
 * typed reads switch on kind(), which is the index of the variant, and send text through the
 * strict number parsers at the top, so a conversion that fails ends in a neutral result and not an
 * error. The kind names and the JSON array functions form the other half: they turn kinds and
 * arrays into text and back, and refuse what they cannot represent.
 */
#include "platform/defaults/DefaultsValue.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "platform/foundation/SaturatingArithmetic.h"
#include "platform/json/JsonText.h"

namespace tarn {
namespace {

// A whole text as a finite double, without the locale.
std::optional<double> parseDouble(std::string_view text) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so "1x" parses but leaves end short of
  // the text's end. It also accepts "inf" and "nan", which the isfinite test turns away.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// Tries an exact integer first, because going through a double would lose digits above 2^53. "2.9"
// stops at the point, is read again as 2.9 and becomes 2; "99999999999999999999" overflows the
// first parse and is clamped to the largest int64.
std::int64_t integerFromText(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc() && end == text.data() + text.size()) return value;
  // Too large for an integer, or written with a fraction: read it as a number and clamp.
  if (std::optional<double> number = parseDouble(text)) return saturatingInt64(*number);
  return 0;
}

// Only text is folded, so lower must already be in lower case. Bytes outside A to Z are compared
// unchanged.
bool equalsIgnoringAsciiCase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

template <class Number>
std::string numberText(Number value) {
  // 32 characters hold either type used here: an int64 needs at most 20 with its sign, and the
  // shortest form of a double at most 24. The result's error code therefore needs no test.
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

}  // namespace

bool DefaultsValue::boolValue() const {
  switch (kind()) {
    case Kind::boolean: return std::get<bool>(value_);
    case Kind::integer: return std::get<std::int64_t>(value_) != 0;
    // NaN compares unequal to zero, so it reads as true here although integerValue() gives 0 for
    // it.
    case Kind::real: return std::get<double>(value_) != 0.0;
    case Kind::string: {
      const std::string& text = std::get<std::string>(value_);
      if (equalsIgnoringAsciiCase(text, "true") || equalsIgnoringAsciiCase(text, "yes")) return true;
      if (equalsIgnoringAsciiCase(text, "false") || equalsIgnoringAsciiCase(text, "no")) return false;
      // The number is truncated before the test: "0.5" becomes 0 and reads as false, while the
      // real value 0.5 reads as true.
      return integerFromText(text) != 0;
    }
    case Kind::data:
    case Kind::array:
    case Kind::unreadable:
      return false;
  }
  return false;
}

std::int64_t DefaultsValue::integerValue() const {
  switch (kind()) {
    case Kind::integer: return std::get<std::int64_t>(value_);
    case Kind::boolean: return std::get<bool>(value_) ? 1 : 0;
    // A plain cast of a double outside the int64 range is undefined behaviour, hence the
    // saturating conversion.
    case Kind::real: return saturatingInt64(std::get<double>(value_));
    case Kind::string: return integerFromText(std::get<std::string>(value_));
    case Kind::data:
    case Kind::array:
    case Kind::unreadable:
      return 0;
  }
  return 0;
}

double DefaultsValue::doubleValue() const {
  switch (kind()) {
    case Kind::real: return std::get<double>(value_);
    // Integers beyond 2^53 in magnitude may be rounded to the nearest double.
    case Kind::integer: return static_cast<double>(std::get<std::int64_t>(value_));
    case Kind::boolean: return std::get<bool>(value_) ? 1.0 : 0.0;
    case Kind::string: return parseDouble(std::get<std::string>(value_)).value_or(0.0);
    case Kind::data:
    case Kind::array:
    case Kind::unreadable:
      return 0.0;
  }
  return 0.0;
}

std::optional<std::string> DefaultsValue::stringValue() const {
  switch (kind()) {
    case Kind::string: return std::get<std::string>(value_);
    case Kind::integer: return numberText(std::get<std::int64_t>(value_));
    case Kind::real: {
      const double value = std::get<double>(value_);
      // NaN and the infinities get fixed spellings, so the sign of a NaN never shows. These texts
      // do not convert back: parseDouble() refuses them and doubleValue() of such a string is 0.0.
      if (std::isnan(value)) return std::string("nan");
      if (std::isinf(value)) return std::string(value > 0 ? "inf" : "-inf");
      // to_chars without a precision writes the fewest digits that still read back as the same
      // double.
      return numberText(value);
    }
    case Kind::boolean: return std::string(std::get<bool>(value_) ? "1" : "0");
    case Kind::data:
    case Kind::array:
    case Kind::unreadable:
      return std::nullopt;
  }
  return std::nullopt;
}

// The pointer leads into this value and lasts only until the value is destroyed or assigned
// another one.
const std::string* DefaultsValue::dataBytes() const {
  const Data* data = std::get_if<Data>(&value_);
  return data != nullptr ? &data->bytes : nullptr;
}

// The mutable form lets an owner of the value move the bytes out instead of copying them.
std::string* DefaultsValue::dataBytes() {
  Data* data = std::get_if<Data>(&value_);
  return data != nullptr ? &data->bytes : nullptr;
}

const DefaultsValue::Array* DefaultsValue::arrayElements() const {
  return std::get_if<Array>(&value_);
}

DefaultsValue::Array* DefaultsValue::arrayElements() { return std::get_if<Array>(&value_); }

const DefaultsValue::Unreadable* DefaultsValue::unreadableRow() const {
  return std::get_if<Unreadable>(&value_);
}

std::string DefaultsValue::Unreadable::problem() const {
  const std::optional<Kind> known = defaultsKindFromName(kind);
  // The kind text comes from the stored row and can have any length, so the message takes at most
  // 40 bytes of it.
  if (!known) return "an unknown kind '" + kind.substr(0, 40) + "'";
  // Text or a blob is a plausible cell for an array, so there the content is blamed; an array row
  // holding NULL falls through to "an array value stored as NULL".
  if (*known == Kind::array && (std::holds_alternative<std::string>(cell) ||
                                std::holds_alternative<Data>(cell))) {
    return "an array value that is not a JSON array of plain values";
  }
  // Indexed by cell.index(), so the order must follow the alternatives of Cell.
  static constexpr const char* kCellNames[] = {"NULL", "an integer", "a real number", "text",
                                               "a blob"};
  // front() needs a non-empty kind, which holds here because the text has matched a known name.
  const bool isVowel = std::string_view("aeiou").find(kind.front()) != std::string_view::npos;
  return (isVowel ? "an " : "a ") + kind + " value stored as " + kCellNames[cell.index()];
}

// These texts are also what defaultsKindFromName() matches, so changing one makes rows stored
// under the old name unknown.
std::string_view defaultsKindName(DefaultsValue::Kind kind) {
  switch (kind) {
    case DefaultsValue::Kind::data: return "data";
    case DefaultsValue::Kind::string: return "string";
    case DefaultsValue::Kind::integer: return "integer";
    case DefaultsValue::Kind::real: return "double";
    case DefaultsValue::Kind::boolean: return "bool";
    case DefaultsValue::Kind::array: return "array";
    case DefaultsValue::Kind::unreadable: return "unreadable";
  }
  return "data";
}

std::optional<DefaultsValue::Kind> defaultsKindFromName(std::string_view name) {
  using Kind = DefaultsValue::Kind;
  // Kind::unreadable is left out on purpose: a row whose kind text is "unreadable" counts as
  // unknown.
  for (Kind kind : {Kind::data, Kind::string, Kind::integer, Kind::real, Kind::boolean, Kind::array}) {
    if (defaultsKindName(kind) == name) return kind;
  }
  return std::nullopt;
}

std::optional<std::string> defaultsArrayToJson(const DefaultsValue::Array& elements) {
  // Starting from an explicit array makes an empty list come out as [] and not null.
  Json array = Json::array();
  for (const DefaultsValue::Element& element : elements) {
    // The visit passes each element on with its own type, so true stays a JSON boolean and does
    // not turn into 1.
    std::visit([&array](const auto& value) { array.push_back(Json(value)); }, element);
  }
  JsonResult<std::string> text = writeJsonText(array);
  if (!text) return std::nullopt;
  return std::move(text).value();
}

std::optional<DefaultsValue::Array> defaultsArrayFromJson(std::string_view text) {
  JsonResult<Json> json = parseJsonText(text);
  if (!json || !json->is_array()) return std::nullopt;
  DefaultsValue::Array elements;
  elements.reserve(json->size());
  for (const Json& element : *json) {
    switch (element.type()) {
      case Json::value_t::boolean:
        elements.emplace_back(element.get<bool>());
        break;
      case Json::value_t::number_integer:
        elements.emplace_back(element.get<std::int64_t>());
        break;
      case Json::value_t::number_unsigned: {
        const std::uint64_t value = element.get<std::uint64_t>();
        // Unsigned numbers up to 9223372036854775807 fit and stay integers; 9223372036854775808 is
        // the first to become a double.
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
          elements.emplace_back(static_cast<double>(value));  // Beyond int64: keep it as a number.
        } else {
          elements.emplace_back(static_cast<std::int64_t>(value));
        }
        break;
      }
      case Json::value_t::number_float:
        elements.emplace_back(element.get<double>());
        break;
      case Json::value_t::string:
        elements.emplace_back(element.get<std::string>());
        break;
      case Json::value_t::null:
      case Json::value_t::array:
      case Json::value_t::object:
      case Json::value_t::binary:
      case Json::value_t::discarded:
        // One null or nested element rejects the whole array, so a caller never gets a list with
        // elements silently dropped.
        return std::nullopt;
    }
  }
  return elements;
}

}  // namespace tarn
