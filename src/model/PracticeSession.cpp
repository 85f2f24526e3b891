/*
 * Builds sessions backwards from their end, merges two into one, and converts them to and from
 * JSON. New and merged sessions pass the checks in create(), but decoding fills the struct
 * directly, so a stored length of 1 or -5 seconds survives a load. Equality and the hash at the
 * end cover the same members and have to stay in step.
 */
#include "model/PracticeSession.h"

#include <array>
#include <cmath>

#include "platform/foundation/SaturatingArithmetic.h"
#include "platform/foundation/Text.h"
#include "platform/json/JsonCase.h"

namespace tarn {
namespace {

// Used for reading, while caseName() serves writing: the names must agree, or a saved session
// could not be read back.
constexpr std::array<JsonCase<PracticeSession::SessionType>, 2> kSessionTypeCases{{
    {"timer", PracticeSession::SessionType::timer},
    {"stopwatch", PracticeSession::SessionType::stopwatch},
}};

std::string_view caseName(PracticeSession::SessionType type) {
  switch (type) {
    case PracticeSession::SessionType::timer: return "timer";
    case PracticeSession::SessionType::stopwatch: return "stopwatch";
  }
  // Reached only by a value outside the enum.
  return "timer";
}

// Mixes `value` into `seed` in place. The seed's own shifted bits take part, so the order of the
// calls affects the result.
void combineHash(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

}  // namespace

std::optional<PracticeSession> PracticeSession::create(Date endDate, Exercise exercise,
                                                       std::int64_t seconds, SessionType type) {
  if (seconds < kMinimumSeconds) return std::nullopt;
  // An infinite or NaN end would give a start that is no real moment, and a NaN start would not
  // even equal itself.
  if (!std::isfinite(endDate.secondsSinceReferenceDate)) return std::nullopt;
  // An end at 1000 with 300 seconds gives a start of 700.
  return PracticeSession{endDate - static_cast<double>(seconds), std::move(exercise), seconds, type};
}

std::optional<PracticeSession> PracticeSession::combined(const PracticeSession& other,
                                                         const Clock& clock) const {
  // Lengths of 200 and 100 with now at 1000 give a start of 700, whenever the two really began, so
  // the result's identity need not be that of either session.
  return create(clock.now(), exercise, saturatingAdd(seconds, other.seconds), type);
}

bool operator==(const PracticeSession& a, const PracticeSession& b) {
  return a.date == b.date && a.exercise == b.exercise && a.seconds == b.seconds && a.type == b.type;
}

Json JsonCoding<PracticeSession::SessionType>::encode(PracticeSession::SessionType type) {
  return encodeJsonCase(caseName(type));
}

JsonResult<PracticeSession::SessionType> JsonCoding<PracticeSession::SessionType>::decode(
    const Json& json, const JsonPath& path) {
  return decodeJsonCase(json, path, kSessionTypeCases);
}

Json JsonCoding<PracticeSession>::encode(const PracticeSession& session) {
  Json object = Json::object();
  addJsonMember(object, "date", session.date);
  addJsonMember(object, "exercise", session.exercise);
  addJsonMember(object, "seconds", session.seconds);
  addJsonMember(object, "type", session.type);
  return object;
}

JsonResult<PracticeSession> JsonCoding<PracticeSession>::decode(const Json& json, const JsonPath& path) {
  JsonResult<JsonObject> object = JsonObject::read(json, path);
  if (!object) return std::move(object).error();
  JsonResult<Date> date = object->required<Date>("date");
  if (!date) return std::move(date).error();
  JsonResult<Exercise> exercise = object->required<Exercise>("exercise");
  if (!exercise) return std::move(exercise).error();
  JsonResult<std::int64_t> seconds = object->required<std::int64_t>("seconds");
  if (!seconds) return std::move(seconds).error();
  JsonResult<PracticeSession::SessionType> type = object->required<PracticeSession::SessionType>("type");
  if (!type) return std::move(type).error();
  return PracticeSession{*date, std::move(exercise).value(), *seconds, *type};
}

}  // namespace tarn

// Hashing a member that operator== ignores would give equal sessions different hashes.
std::size_t std::hash<tarn::PracticeSession>::operator()(
    const tarn::PracticeSession& session) const noexcept {
  std::size_t seed = std::hash<double>()(session.date.secondsSinceReferenceDate);
  tarn::combineHash(seed, tarn::text::canonicalHash(session.exercise.name));
  tarn::combineHash(seed, std::hash<tarn::Uuid>()(session.exercise.id));
  tarn::combineHash(seed, std::hash<std::int64_t>()(session.seconds));
  tarn::combineHash(seed, static_cast<std::size_t>(session.type));
  return seed;
}
