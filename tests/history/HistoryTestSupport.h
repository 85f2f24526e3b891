// Shared by the history tests: the virtual main loop on a fixed day, the process container over
// an in-memory store, and small makers of history events at wall-clock times of the default zone.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/HistoryEvent.h"
#include "platform/defaults/UserDefaultsMemory.h"
#include "platform/dispatch/VirtualMainLoop.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Uuid.h"
#include "services/Singletons.h"

namespace tarn::testing {

class HistoryTest : public ::testing::Test {
 protected:
  HistoryTest() {
    setNow(2024, 3, 15, 12, 0);
    singletons_ = Singletons::make(defaults_, {&loop_.virtualClock(), audio::OutputChoice::Offline});
  }

  /// The instant of a wall-clock time in the default zone.
  static Date at(int year, int month, int day, int hour = 0, int minute = 0, double second = 0) {
    return *Calendar::current().date(DateComponents{year, month, day, hour, minute, second, 0});
  }
  static HistoryEvent event(Date date, std::string name = "Scales", std::int64_t minutes = 1,
                            std::optional<std::int64_t> thumbsUp = std::nullopt,
                            std::optional<std::int64_t> thumbsDown = std::nullopt) {
    return HistoryEvent{date, std::move(name), minutes, thumbsUp, thumbsDown, Uuid::random()};
  }

  void setNow(int year, int month, int day, int hour = 12, int minute = 0) {
    loop_.virtualClock().set(at(year, month, day, hour, minute));
  }
  Date now() { return loop_.now(); }

  Singletons& singletons() { return *singletons_; }
  History& history() { return *singletons().history(); }
  /// Replaces the whole history (newest recorded first, as the store keeps it).
  void setEvents(std::vector<HistoryEvent> events) { history().setEvents(std::move(events)); }

  void drain() {
    loop_.setJobLimit(10000);
    loop_.drain();
  }

  VirtualMainLoop loop_;
  std::shared_ptr<UserDefaults> defaults_ = std::make_shared<UserDefaultsMemory>();
  std::unique_ptr<Singletons> singletons_;
};

}  // namespace tarn::testing
