/*
 * Makes history events from finished sessions, compares and hashes them, and converts them to and
 * from JSON. Equality and the hash at the end work as a pair: a field added to one belongs in the
 * other, under the same notion of sameness. Encoding and decoding are a pair too, sharing their
 * member names with the one-pass list reader, which leaves to the decoder here whatever it gives
 * up on.
 */
#include "model/HistoryEvent.h"

#include "model/DateFormats.h"
#include "platform/foundation/Text.h"

namespace tarn {
namespace {

constexpr std::int64_t kSecondsPerMinute = 60;

// The result depends on the order of the calls, because the seed so far is shifted and added in
// before the xor.
void combineHash(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// Mixing in presence first tells an absent count (0 alone) from a count of zero (1, then the hash
// of 0).
void combineOptional(std::size_t& seed, const std::optional<std::int64_t>& count) {
  combineHash(seed, count.has_value() ? 1 : 0);
  if (count) combineHash(seed, std::hash<std::int64_t>()(*count));
}

}  // namespace

std::optional<HistoryEvent> HistoryEvent::fromSession(const PracticeSession& session, Uuid id) {
  // 59 seconds give no event, 60 and 119 both give 1 minute; a negative length stops here too.
  if (session.seconds < kSecondsPerMinute) return std::nullopt;
  return HistoryEvent{session.date, session.exercise.name, session.seconds / kSecondsPerMinute,
                      std::nullopt, std::nullopt, id};
}

bool operator==(const HistoryEvent& a, const HistoryEvent& b) {
  // The names come last, so their canonical comparison runs only when all the other fields match.
  return a.date == b.date && a.practiceTime == b.practiceTime && a.thumbsUp == b.thumbsUp &&
         a.thumbsDown == b.thumbsDown && a.id == b.id &&
         text::canonicallyEqual(a.exerciseName, b.exerciseName);
}

std::vector<std::int64_t> practiceTimes(const std::vector<HistoryEvent>& events) {
  std::vector<std::int64_t> minutes;
  minutes.reserve(events.size());
  for (const HistoryEvent& event : events) minutes.push_back(event.practiceTime);
  return minutes;
}

std::int64_t totalPracticeTime(const std::vector<HistoryEvent>& events) {
  return totalPracticeMinutes(events);
}

Json JsonCoding<HistoryEvent>::encode(const HistoryEvent& event) {
  Json object = Json::object();
  addJsonMember(object, "date", event.date);
  addJsonMember(object, "exerciseName", event.exerciseName);
  addJsonMember(object, "practiceTime", event.practiceTime);
  addJsonMember(object, "thumbsUp", event.thumbsUp);
  addJsonMember(object, "thumbsDown", event.thumbsDown);
  addJsonMember(object, "id", event.id);
  return object;
}

// Members are read one by one and the first failure is returned, so an event with a bad date and a
// bad id reports the date.
JsonResult<HistoryEvent> JsonCoding<HistoryEvent>::decode(const Json& json, const JsonPath& path) {
  JsonResult<JsonObject> object = JsonObject::read(json, path);
  if (!object) return std::move(object).error();
  JsonResult<Date> date = object->required<Date>("date");
  if (!date) return std::move(date).error();
  JsonResult<std::string> name = object->required<std::string>("exerciseName");
  if (!name) return std::move(name).error();
  JsonResult<std::int64_t> minutes = object->required<std::int64_t>("practiceTime");
  if (!minutes) return std::move(minutes).error();
  JsonResult<std::optional<std::int64_t>> thumbsUp = object->optional<std::int64_t>("thumbsUp");
  if (!thumbsUp) return std::move(thumbsUp).error();
  JsonResult<std::optional<std::int64_t>> thumbsDown = object->optional<std::int64_t>("thumbsDown");
  if (!thumbsDown) return std::move(thumbsDown).error();
  JsonResult<Uuid> id = object->required<Uuid>("id");
  if (!id) return std::move(id).error();
  return HistoryEvent{*date, std::move(name).value(), *minutes, *thumbsUp, *thumbsDown, *id};
}

}  // namespace tarn

std::size_t std::hash<tarn::HistoryEvent>::operator()(const tarn::HistoryEvent& event) const noexcept {
  std::size_t seed = std::hash<double>()(event.date.secondsSinceReferenceDate);
  // Hashes the canonical form, not the bytes: "é" as one code point or as "e" plus a combining
  // accent compares equal, so both must hash alike.
  tarn::combineHash(seed, tarn::text::canonicalHash(event.exerciseName));
  tarn::combineHash(seed, std::hash<std::int64_t>()(event.practiceTime));
  tarn::combineOptional(seed, event.thumbsUp);
  tarn::combineOptional(seed, event.thumbsDown);
  tarn::combineHash(seed, std::hash<tarn::Uuid>()(event.id));
  return seed;
}
