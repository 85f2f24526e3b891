// JsonCase: the stored form of an enumeration whose cases carry no values, and of one whose cases
// have integer raw values.
//
// A case without values is an object with the case name as its only key and an empty object as
// value: {"timer":{}}. Reading counts only the keys that name a case; unless exactly one does
// (an empty object, no case key, two case keys), decoding fails with the fixed text
// "Invalid number of keys found, expected one."; the case member's value must be an object, whose
// contents are ignored. Other keys beside the one case key are ignored.
//
// A raw-value case is the bare raw value as a JSON number (30), also as a whole document;
// reading takes a strict integer and fails when no case has that raw value.
// Any thread; no state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json/JsonCoding.h"

namespace tarn {

inline constexpr std::string_view kInvalidNumberOfCaseKeys =
    "Invalid number of keys found, expected one.";

template <class Enum>
struct JsonCase {
  std::string_view name;
  Enum value;
};

/// {"<name>":{}}
inline Json encodeJsonCase(std::string_view name) {
  Json object = Json::object();
  object.emplace(std::string(name), Json::object());
  return object;
}

template <class Enum, std::size_t N>
[[nodiscard]] JsonResult<Enum> decodeJsonCase(const Json& json, const JsonPath& path,
                                              const std::array<JsonCase<Enum>, N>& cases) {
  if (!json.is_object()) return jsonTypeMismatch(path, "an object", json);
  const JsonCase<Enum>* found = nullptr;
  const Json* foundValue = nullptr;
  std::size_t count = 0;
  for (const auto& [key, value] : json.items()) {
    for (const JsonCase<Enum>& candidate : cases) {
      if (key == candidate.name) {
        ++count;
        found = &candidate;
        foundValue = &value;
      }
    }
  }
  if (count != 1) return JsonError::at(path, std::string(kInvalidNumberOfCaseKeys));
  if (!foundValue->is_object()) {
    return jsonTypeMismatch(path.key(found->name), "an object", *foundValue);
  }
  return found->value;
}

/// Reads a raw-value case; `typeName` names the type in the error ("no TimeRange has the raw
/// value 12").
template <class Enum>
[[nodiscard]] JsonResult<Enum> decodeJsonRawValue(const Json& json, const JsonPath& path,
                                                  std::string_view typeName,
                                                  std::optional<Enum> (*fromRawValue)(std::int64_t)) {
  JsonResult<std::int64_t> raw = decodeJsonInteger(json, path);
  if (!raw) return std::move(raw).error();
  if (std::optional<Enum> value = fromRawValue(*raw)) return *value;
  return JsonError::at(path, "no " + std::string(typeName) + " has the raw value " +
                                 std::to_string(*raw));
}

}  // namespace tarn
