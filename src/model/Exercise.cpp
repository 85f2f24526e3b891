/*
 * Compares, hashes and codes an item by its name and id. Equality and hash both treat names by
 * canonical equivalence, so an accented letter matches its decomposed spelling, and the two must
 * change together.
 */
#include "model/Exercise.h"

#include "platform/foundation/Text.h"

namespace tarn {

bool operator==(const Exercise& a, const Exercise& b) {
  return a.id == b.id && text::canonicallyEqual(a.name, b.name);
}

Json JsonCoding<Exercise>::encode(const Exercise& exercise) {
  Json object = Json::object();
  addJsonMember(object, "name", exercise.name);
  addJsonMember(object, "id", exercise.id);
  return object;
}

JsonResult<Exercise> JsonCoding<Exercise>::decode(const Json& json, const JsonPath& path) {
  JsonResult<JsonObject> object = JsonObject::read(json, path);
  // Decoding stops at the first fault: the object itself, then the name, then the id.
  if (!object) return std::move(object).error();
  JsonResult<std::string> name = object->required<std::string>("name");
  if (!name) return std::move(name).error();
  JsonResult<Uuid> id = object->required<Uuid>("id");
  if (!id) return std::move(id).error();
  return Exercise{std::move(name).value(), *id};
}

}  // namespace tarn

std::size_t std::hash<tarn::Exercise>::operator()(const tarn::Exercise& exercise) const noexcept {
  // Hashing the raw bytes here would give equal items different hashes.
  std::size_t seed = tarn::text::canonicalHash(exercise.name);
  seed ^= std::hash<tarn::Uuid>()(exercise.id) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  return seed;
}
