// Note: a short dated text that the user keeps for one practice item (typed in the notes sheet,
// or added from the practice screen's quick-note field). A plain value with equality, hashing and
// the stored JSON form {"date": seconds since 2001, "id": "UUID", "value": "text"}, all three
// required. Editing a note makes a new one with the old date and a fresh id (see Notes).
// Any thread.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/foundation/Date.h"
#include "platform/foundation/Uuid.h"
#include "platform/json/JsonCoding.h"

namespace tarn {

struct Note {
  Date date;
  Uuid id;
  std::string value;

  /// True when the two notes have different ids, whatever their texts and dates.
  static bool hasDifferentId(const Note& a, const Note& b) { return a.id != b.id; }

  /// Equal when date, id and text are; texts compare under canonical equivalence, as names do.
  friend bool operator==(const Note& a, const Note& b);
};

template <>
struct JsonCoding<Note> {
  static Json encode(const Note& note);
  static JsonResult<Note> decode(const Json& json, const JsonPath& path);
};

}  // namespace tarn

template <>
struct std::hash<tarn::Note> {
  std::size_t operator()(const tarn::Note& note) const noexcept;
};
