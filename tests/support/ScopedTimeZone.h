// ScopedTimeZone: sets the process's default time zone for one test and restores the previous
// one when it goes out of scope. An unknown identifier fails the test at once.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/foundation/TimeZone.h"

namespace tarn::testing {

class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const std::string& identifier) : previous_(TimeZone::current()) {
    const std::optional<TimeZone> zone = TimeZone::named(identifier);
    EXPECT_TRUE(zone.has_value()) << "unknown time zone '" << identifier << "'";
    TimeZone::setDefault(zone.value_or(TimeZone::utc()));
  }
  ~ScopedTimeZone() { TimeZone::setDefault(previous_); }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  TimeZone previous_;
};

}  // namespace tarn::testing
