// The base of the app tests' fixtures: a virtual main loop at noon on 2024-01-02 (UTC), with
// helpers that make items, sessions and history events relative to the loop's now. The loop is
// made first and goes last, after everything a derived fixture builds over it. Header-only; main
// thread.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "model/Exercise.h"
#include "model/HistoryEvent.h"
#include "model/PracticeSession.h"
#include "platform/dispatch/VirtualMainLoop.h"

namespace tarn::testing {

struct NoonFixture : ::testing::Test {
  static constexpr double kNoon = 725846400.0 + 12 * 3600;  // 2024-01-02 12:00 UTC, a Tuesday
  static constexpr double kDay = 86400;

  VirtualMainLoop loop{Date(kNoon)};

  Date now() const { return loop.now(); }

  static Exercise item(const std::string& name) { return Exercise{name, Uuid::random()}; }

  /// A session of `exercise` that started `secondsAgo` before now.
  PracticeSession session(const Exercise& exercise, std::int64_t seconds, double secondsAgo = 600,
                          PracticeSession::SessionType type = PracticeSession::SessionType::timer) const {
    return PracticeSession{now() - secondsAgo, exercise, seconds, type};
  }

  /// An event of `minutes` for the item named `name`, `daysAgo` days before now.
  HistoryEvent event(const std::string& name, std::int64_t minutes, double daysAgo = 0) const {
    HistoryEvent result;
    result.date = now() - daysAgo * kDay;
    result.exerciseName = name;
    result.practiceTime = minutes;
    result.id = Uuid::random();
    return result;
  }
};

}  // namespace tarn::testing
