// JsonCoding<T>: how one type is written to and read from a Json value under the stored
// conventions. A record specialises it next to its declaration:
//
//   template <> struct JsonCoding<Exercise> {
//     static Json encode(const Exercise& exercise);
//     static JsonResult<Exercise> decode(const Json& json, const JsonPath& path);
//   };
//
// and every caller goes through toJson / fromJson, or encodeJsonText / decodeJsonText for bytes,
// so lists (std::vector<T>) and optionals of a record come for free. Decoding never throws: a
// wrong value is a JsonError naming the path and the value found.
//
// The conventions built in here:
// - bool reads only true/false; text only strings.
// - Integers are strict: a number with a fraction fails ("expected an integer, found 1.5"), a
//   whole number written with a point or exponent (3.0, 3e2) is accepted, a value outside the
//   type's range fails ("integer out of range").
// - double reads any number. Date is seconds since 2001-01-01 as a number; a non-finite date
//   fails both ways. A whole-second date is written as an integer ("725846400"), any other in its
//   shortest round-trip form ("725846400.25"): the decoded date is always the encoded one.
// - Uuid is the 36-character text, written upper case, read in either case.
// - std::vector<T> is an array; one bad element fails the whole list.
// - std::optional<T> alone is the value or null; as a member (JsonObject::optional) it is left out
//   when absent and read as absent when missing or null.
// Any thread; no state.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/Uuid.h"
#include "platform/json/Json.h"
#include "platform/json/JsonError.h"
#include "platform/json/JsonPath.h"
#include "platform/json/JsonText.h"

namespace tarn {

template <class T>
struct JsonCoding;  // Specialise per type: static encode and decode, as above.

template <class T>
Json toJson(const T& value) {
  return JsonCoding<T>::encode(value);
}

template <class T>
[[nodiscard]] JsonResult<T> fromJson(const Json& json, const JsonPath& path = JsonPath()) {
  return JsonCoding<T>::decode(json, path);
}

/// The stored bytes of `value`: its JSON text. Fails only for values JSON cannot hold (a
/// non-finite date or number, text that is not UTF-8); see writeJsonText.
template <class T>
[[nodiscard]] JsonResult<std::string> encodeJsonText(const T& value) {
  return writeJsonText(toJson(value));
}

/// Reads `value` from stored bytes, bounded as parseJsonText says.
template <class T>
[[nodiscard]] JsonResult<T> decodeJsonText(std::string_view text, JsonLimits limits = {}) {
  JsonResult<Json> json = parseJsonText(text, limits);
  if (!json) return std::move(json).error();
  return fromJson<T>(*json);
}

/// "expected <what>, found <value>" at `path`.
JsonError jsonTypeMismatch(const JsonPath& path, std::string_view expected, const Json& found);

/// Reads a whole number into int64 under the strict rule above.
[[nodiscard]] JsonResult<std::int64_t> decodeJsonInteger(const Json& json, const JsonPath& path);

/// The members of one JSON object, read by key in any order; unknown members are ignored.
/// Requires: the Json, and the parents of the path, outlive this reader (use it inside one
/// decode function; the path itself is copied).
class JsonObject {
 public:
  /// Fails with "expected an object, found ..." for anything but an object.
  [[nodiscard]] static JsonResult<JsonObject> read(const Json& json, const JsonPath& path);

  /// The member `key`, or null when there is none.
  const Json* find(std::string_view key) const;

  /// A member that must be there and must not be null.
  template <class T>
  [[nodiscard]] JsonResult<T> required(std::string_view key) const {
    const Json* member = find(key);
    if (member == nullptr) return missing(key);
    return fromJson<T>(*member, path_.key(key));
  }

  /// A member that may be missing or null (both read as absent); any other value must decode.
  template <class T>
  [[nodiscard]] JsonResult<std::optional<T>> optional(std::string_view key) const {
    const Json* member = find(key);
    if (member == nullptr || member->is_null()) return std::optional<T>();
    JsonResult<T> value = fromJson<T>(*member, path_.key(key));
    if (!value) return std::move(value).error();
    return std::optional<T>(std::move(value).value());
  }

  /// A member that reads as `fallback` when missing or null.
  template <class T>
  [[nodiscard]] JsonResult<T> valueOr(std::string_view key, T fallback) const {
    JsonResult<std::optional<T>> value = optional<T>(key);
    if (!value) return std::move(value).error();
    if (!value->has_value()) return fallback;
    return std::move(**value);
  }

  const JsonPath& path() const { return path_; }

 private:
  JsonObject(const Json& json, const JsonPath& path) : json_(&json), path_(path) {}
  JsonError missing(std::string_view key) const;

  const Json* json_;
  JsonPath path_;
};

/// Adds `key: toJson(value)` to an object being encoded; with an absent optional, adds nothing.
template <class T>
void addJsonMember(Json& object, std::string_view key, const T& value) {
  object.emplace(std::string(key), toJson(value));
}
template <class T>
void addJsonMember(Json& object, std::string_view key, const std::optional<T>& value) {
  if (value) object.emplace(std::string(key), toJson(*value));
}

template <>
struct JsonCoding<bool> {
  static Json encode(bool value) { return Json(value); }
  static JsonResult<bool> decode(const Json& json, const JsonPath& path);
};

template <>
struct JsonCoding<std::int64_t> {
  static Json encode(std::int64_t value) { return Json(value); }
  static JsonResult<std::int64_t> decode(const Json& json, const JsonPath& path) {
    return decodeJsonInteger(json, path);
  }
};

template <>
struct JsonCoding<int> {
  static Json encode(int value) { return Json(static_cast<std::int64_t>(value)); }
  static JsonResult<int> decode(const Json& json, const JsonPath& path);
};

template <>
struct JsonCoding<double> {
  static Json encode(double value) { return Json(value); }
  static JsonResult<double> decode(const Json& json, const JsonPath& path);
};

template <>
struct JsonCoding<std::string> {
  static Json encode(const std::string& value) { return Json(value); }
  static JsonResult<std::string> decode(const Json& json, const JsonPath& path);
};

template <>
struct JsonCoding<Uuid> {
  static Json encode(const Uuid& value) { return Json(value.string()); }
  static JsonResult<Uuid> decode(const Json& json, const JsonPath& path);
};

template <>
struct JsonCoding<Date> {
  static Json encode(Date value);
  static JsonResult<Date> decode(const Json& json, const JsonPath& path);
};

template <class T>
struct JsonCoding<std::vector<T>> {
  static Json encode(const std::vector<T>& values) {
    Json array = Json::array();
    array.get_ref<Json::array_t&>().reserve(values.size());
    for (const T& value : values) array.push_back(toJson(value));
    return array;
  }
  static JsonResult<std::vector<T>> decode(const Json& json, const JsonPath& path) {
    if (!json.is_array()) return jsonTypeMismatch(path, "an array", json);
    std::vector<T> values;
    values.reserve(json.size());
    std::size_t index = 0;
    for (const Json& element : json) {
      JsonResult<T> value = fromJson<T>(element, path.index(index));
      if (!value) return std::move(value).error();
      values.push_back(std::move(value).value());
      ++index;
    }
    return values;
  }
};

template <class T>
struct JsonCoding<std::optional<T>> {
  static Json encode(const std::optional<T>& value) { return value ? toJson(*value) : Json(); }
  static JsonResult<std::optional<T>> decode(const Json& json, const JsonPath& path) {
    if (json.is_null()) return std::optional<T>();
    JsonResult<T> value = fromJson<T>(json, path);
    if (!value) return std::move(value).error();
    return std::optional<T>(std::move(value).value());
  }
};

}  // namespace tarn
