// Exercise: a practice item, the thing a musician practises (a scale, a study, a piece): its name,
// which the user may change, and its id, drawn at random when the item is made and never changed.
// Item lists, sessions, per-item settings and notes all refer to items through it. A plain value;
// any thread.
//
// Two items are equal only when both name and id are: names compare under Unicode canonical
// equivalence ("é" as one code point equals "e" with a combining accent), so an item and its
// renamed copy are different items although they share their id. Hashing agrees (name first,
// then id), so an item can key a map. Stored form: {"name":"Scales","id":"E621E1F8-..."}, both
// members required, other members ignored.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/foundation/Uuid.h"
#include "platform/json/JsonCoding.h"

namespace tarn {

struct Exercise {
  std::string name;
  Uuid id;

  /// The item's identity, by which lists of items are told apart in the interface.
  const Uuid& identity() const { return id; }

  /// This item with another name and the same id.
  Exercise renamed(std::string newName) const { return Exercise{std::move(newName), id}; }

  friend bool operator==(const Exercise& a, const Exercise& b);
};

template <>
struct JsonCoding<Exercise> {
  static Json encode(const Exercise& exercise);
  static JsonResult<Exercise> decode(const Json& json, const JsonPath& path);
};

}  // namespace tarn

template <>
struct std::hash<tarn::Exercise> {
  std::size_t operator()(const tarn::Exercise& exercise) const noexcept;
};
