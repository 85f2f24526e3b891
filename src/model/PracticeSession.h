// PracticeSession: one timed stretch of practice of one item, measured by the count-down timer or
// the stopwatch: when it started, the item (name and id as they were then), its length in whole
// seconds and how it was measured. Made when a run is saved on the practice screen, kept for the
// day by the daily log, turned into history events, and merged for display with combined(). An
// immutable plain value; any thread. Its identity is its start date.
//
// Stored form: {"date":725846400.5,"exercise":{"name":...,"id":...},"seconds":300,
// "type":{"timer":{}}}, all four members required; "seconds" is a strict integer; "type" is a
// case without values (exactly one of "timer"/"stopwatch" as key, an object as value, else
// "Invalid number of keys found, expected one.").
//
// Stored data may hold any seconds, negative ones included; every computation here saturates
// instead of overflowing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "model/Exercise.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Date.h"
#include "platform/json/JsonCoding.h"

namespace tarn {

struct PracticeSession {
  enum class SessionType { timer, stopwatch };

  /// The fewest seconds of a session the system makes.
  static constexpr std::int64_t kMinimumSeconds = 3;

  Date date;  // The start.
  Exercise exercise;
  std::int64_t seconds = 0;
  SessionType type = SessionType::timer;

  /// The session that ended at `endDate` after `seconds`: none when `seconds` is below 3, or when
  /// `endDate` is not finite; else one starting `seconds` before `endDate`. The way the system
  /// makes sessions (callers pass the present moment).
  static std::optional<PracticeSession> create(Date endDate, Exercise exercise, std::int64_t seconds,
                                               SessionType type);

  /// One session standing for this one followed by `other`: this one's item and type, the two
  /// lengths summed (saturating), ending at `clock`'s now. The caller combines sessions of one
  /// item only; `other`'s item, type and date are not used. None when the sum is below 3 seconds,
  /// which sessions of at least 3 seconds each never give but stored sessions with negative
  /// lengths can; callers then show the two sessions as they are.
  std::optional<PracticeSession> combined(const PracticeSession& other, const Clock& clock) const;

  /// The session's identity: its start.
  Date identity() const { return date; }

  /// Equal when date, the item's name and id, seconds and type are all equal.
  friend bool operator==(const PracticeSession& a, const PracticeSession& b);
};

template <>
struct JsonCoding<PracticeSession::SessionType> {
  static Json encode(PracticeSession::SessionType type);
  static JsonResult<PracticeSession::SessionType> decode(const Json& json, const JsonPath& path);
};

template <>
struct JsonCoding<PracticeSession> {
  static Json encode(const PracticeSession& session);
  static JsonResult<PracticeSession> decode(const Json& json, const JsonPath& path);
};

}  // namespace tarn

template <>
struct std::hash<tarn::PracticeSession> {
  std::size_t operator()(const tarn::PracticeSession& session) const noexcept;
};
