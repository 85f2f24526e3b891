/*
 * Gives notes their equality, hash and JSON form. Decoding checks the object, then each member in
 * turn, and returns the first error, so a Note is built only from three valid members.
 */
#include "model/Note.h"

#include "platform/foundation/Text.h"

namespace tarn {

bool operator==(const Note& a, const Note& b) {
  return a.date == b.date && a.id == b.id && text::canonicallyEqual(a.value, b.value);
}

Json JsonCoding<Note>::encode(const Note& note) {
  Json object = Json::object();
  addJsonMember(object, "date", note.date);
  addJsonMember(object, "id", note.id);
  addJsonMember(object, "value", note.value);
  return object;
}

JsonResult<Note> JsonCoding<Note>::decode(const Json& json, const JsonPath& path) {
  JsonResult<JsonObject> object = JsonObject::read(json, path);
  if (!object) return std::move(object).error();
  JsonResult<Date> date = object->required<Date>("date");
  if (!date) return std::move(date).error();
  JsonResult<Uuid> id = object->required<Uuid>("id");
  if (!id) return std::move(id).error();
  JsonResult<std::string> value = object->required<std::string>("value");
  if (!value) return std::move(value).error();
  return Note{*date, *id, std::move(value).value()};
}

}  // namespace tarn

std::size_t std::hash<tarn::Note>::operator()(const tarn::Note& note) const noexcept {
  std::size_t seed = std::hash<double>()(note.date.secondsSinceReferenceDate);
  auto combine = [&seed](std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  };
  combine(std::hash<tarn::Uuid>()(note.id));
  // The hash has to agree with operator==: "é" as one code point and as "e" plus a combining
  // accent compare equal, so both must hash alike. Hashing the raw bytes would break lookups in
  // unordered containers.
  combine(tarn::text::canonicalHash(note.value));
  return seed;
}
