#include "platform/json/JsonCoding.h"

#include <cmath>

namespace tarn {
namespace {

// 2^63 as a double: the first value above the int64 range. Every double below it and at or
// above -2^63 converts exactly once its fraction is zero.
constexpr double kTwoToThe63 = 9223372036854775808.0;
// 2^53: every whole number of smaller magnitude is exact as both a double and an int64.
constexpr double kTwoToThe53 = 9007199254740992.0;

}  // namespace

JsonError jsonTypeMismatch(const JsonPath& path, std::string_view expected, const Json& found) {
  return JsonError::at(path, "expected " + std::string(expected) + ", found " +
                                 describeJsonValue(found));
}

JsonResult<std::int64_t> decodeJsonInteger(const Json& json, const JsonPath& path) {
  switch (json.type()) {
    case Json::value_t::number_integer:
      return json.get_ref<const Json::number_integer_t&>();
    case Json::value_t::number_unsigned: {
      const std::uint64_t value = json.get_ref<const Json::number_unsigned_t&>();
      if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return JsonError::at(path, "integer out of range, found " + describeJsonValue(json));
      }
      return static_cast<std::int64_t>(value);
    }
    case Json::value_t::number_float: {
      const double value = json.get_ref<const Json::number_float_t&>();
      if (!std::isfinite(value) || std::trunc(value) != value) {
        return jsonTypeMismatch(path, "an integer", json);
      }
      if (value >= kTwoToThe63 || value < -kTwoToThe63) {
        return JsonError::at(path, "integer out of range, found " + describeJsonValue(json));
      }
      return static_cast<std::int64_t>(value);
    }
    case Json::value_t::null:
    case Json::value_t::boolean:
    case Json::value_t::string:
    case Json::value_t::array:
    case Json::value_t::object:
    case Json::value_t::binary:
    case Json::value_t::discarded:
      break;
  }
  return jsonTypeMismatch(path, "an integer", json);
}

JsonResult<JsonObject> JsonObject::read(const Json& json, const JsonPath& path) {
  if (!json.is_object()) return jsonTypeMismatch(path, "an object", json);
  return JsonObject(json, path);
}

const Json* JsonObject::find(std::string_view key) const {
  // Records have a handful of members: a linear scan beats building a key string.
  for (const auto& member : json_->get_ref<const Json::object_t&>()) {
    if (member.first == key) return &member.second;
  }
  return nullptr;
}

JsonError JsonObject::missing(std::string_view key) const {
  return JsonError::at(path_, "missing key \"" + std::string(key) + "\"");
}

JsonResult<bool> JsonCoding<bool>::decode(const Json& json, const JsonPath& path) {
  if (!json.is_boolean()) return jsonTypeMismatch(path, "a boolean", json);
  return json.get_ref<const Json::boolean_t&>();
}

JsonResult<int> JsonCoding<int>::decode(const Json& json, const JsonPath& path) {
  JsonResult<std::int64_t> value = decodeJsonInteger(json, path);
  if (!value) return std::move(value).error();
  if (*value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max()) {
    return JsonError::at(path, "integer out of range, found " + std::to_string(*value));
  }
  return static_cast<int>(*value);
}

JsonResult<double> JsonCoding<double>::decode(const Json& json, const JsonPath& path) {
  if (!json.is_number()) return jsonTypeMismatch(path, "a number", json);
  return json.get<double>();
}

JsonResult<std::string> JsonCoding<std::string>::decode(const Json& json, const JsonPath& path) {
  if (!json.is_string()) return jsonTypeMismatch(path, "a string", json);
  return json.get_ref<const Json::string_t&>();
}

JsonResult<Uuid> JsonCoding<Uuid>::decode(const Json& json, const JsonPath& path) {
  if (json.is_string()) {
    if (std::optional<Uuid> uuid = Uuid::parse(json.get_ref<const Json::string_t&>())) return *uuid;
  }
  return jsonTypeMismatch(path, "a UUID string", json);
}

Json JsonCoding<Date>::encode(Date value) {
  const double seconds = value.secondsSinceReferenceDate;
  // Whole seconds go out as an integer, the way the platform's encoder writes them; -0.0 stays a
  // double so its sign survives.
  if (std::isfinite(seconds) && std::trunc(seconds) == seconds && std::fabs(seconds) < kTwoToThe53 &&
      !(seconds == 0.0 && std::signbit(seconds))) {
    return Json(static_cast<std::int64_t>(seconds));
  }
  return Json(seconds);  // A non-finite date fails when written out (writeJsonText).
}

JsonResult<Date> JsonCoding<Date>::decode(const Json& json, const JsonPath& path) {
  if (!json.is_number()) return jsonTypeMismatch(path, "a date (a number of seconds)", json);
  const double seconds = json.get<double>();
  if (!std::isfinite(seconds)) return jsonTypeMismatch(path, "a finite date", json);
  return Date{seconds};
}

}  // namespace tarn
