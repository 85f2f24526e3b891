// The app-shell tests' shared set-up: a virtual main loop at noon on 2024-01-02 (UTC), an
// in-memory user-defaults store and the process container over both, with helpers to make
// items, sessions and history events. Header-only; main thread.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/Exercise.h"
#include "model/HistoryEvent.h"
#include "model/PracticeSession.h"
#include "platform/defaults/UserDefaultsMemory.h"
#include "platform/dispatch/VirtualMainLoop.h"
#include "services/Singletons.h"

namespace tarn::testing {

inline constexpr double kNoon = 725846400.0 + 12 * 3600;  // 2024-01-02 12:00 UTC (a Tuesday)
inline constexpr double kDay = 86400;

struct ShellFixture : ::testing::Test {
  VirtualMainLoop loop{Date(kNoon)};
  std::shared_ptr<UserDefaultsMemory> defaults = std::make_shared<UserDefaultsMemory>();
  std::unique_ptr<Singletons> singletons;

  /// Builds the container over the store as it is now (call after seeding stored values).
  Singletons& build() {
    singletons = Singletons::make(defaults, Singletons::Options{&loop.clock(), audio::OutputChoice::Offline});
    return *singletons;
  }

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
