// HistoryEvent: one entry of the practice history: on some day, an item was practised for some
// whole number of minutes. Made from every finished session of at least a minute, kept for all
// time by the history store, and read by the statistics. An event holds the item's name, not the
// item: events belong to items by name. A plain value; any thread.
//
// Equality and hashing cover all six fields (names under canonical equivalence; an absent count
// equals only an absent one). Stored form, members in this order:
//   {"date":725846400,"exerciseName":"Scales","practiceTime":5,"thumbsUp":3,"thumbsDown":1,"id":"..."}
// "thumbsUp" and "thumbsDown" are left out when absent and read as absent when missing or null;
// the other four are required. "practiceTime" and the counts are strict integers.
//
// Stored events may hold any minutes, negative ones included; totalPracticeTime saturates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/Dated.h"
#include "model/PracticeSession.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Uuid.h"
#include "platform/json/JsonCoding.h"

namespace tarn {

struct HistoryEvent {
  Date date;  // When the practice began: the start of the session it was made from.
  std::string exerciseName;
  std::int64_t practiceTime = 0;  // Whole minutes.
  std::optional<std::int64_t> thumbsUp;
  std::optional<std::int64_t> thumbsDown;
  Uuid id;

  /// The event of a finished session: none under 60 seconds; else the session's start, its item's
  /// name, its seconds divided by 60 and rounded down, no counts, and `id` (a fresh random one
  /// unless a test passes its own). The session's type is not kept.
  static std::optional<HistoryEvent> fromSession(const PracticeSession& session,
                                                 Uuid id = Uuid::random());

  friend bool operator==(const HistoryEvent& a, const HistoryEvent& b);
};

static_assert(Dated<HistoryEvent>);

/// The events' practiceTime values, in the list's order.
std::vector<std::int64_t> practiceTimes(const std::vector<HistoryEvent>& events);

/// The sum of the events' minutes, 0 for none; saturates at the ends of the int64 range.
std::int64_t totalPracticeTime(const std::vector<HistoryEvent>& events);

template <>
struct JsonCoding<HistoryEvent> {
  static Json encode(const HistoryEvent& event);
  static JsonResult<HistoryEvent> decode(const Json& json, const JsonPath& path);
};

}  // namespace tarn

template <>
struct std::hash<tarn::HistoryEvent> {
  std::size_t operator()(const tarn::HistoryEvent& event) const noexcept;
};
