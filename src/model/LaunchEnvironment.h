// LaunchEnvironment: the few process-wide values everything else relies on, each worked out once:
//
// - isUITesting: a launch argument is exactly "UI_TESTING" (case-sensitive; "ui_testing" or
//   "UI_TESTING=1" do not count).
// - clockTimeScale: 30 under UI_TESTING, else 1; the practice clock runs that much faster.
// - sharedUserDefaults: the one user-defaults store, opened on first use: normally the suite
//   "standard" in the data directory; under UI_TESTING a fresh suite, a new file named
//   "UITests_" followed by the present moment in seconds since 1970 (shortest round-trip decimal
//   text, always with a fraction: "UITests_1734550000.0"), so no test run sees another's data.
//   Opening can fail (an unwritable directory, a corrupt file); the error is kept and handed to
//   every caller, and start-up reports it and stops.
// - makeTickPublisher: a new publisher of practice-clock ticks, every 1 / clockTimeScale seconds
//   on the main queue, the first one full period after subscribing; every call is a new timer.
//
// main() configures the process's environment once, before the first use (the launch arguments
// and --data-dir); tests build their own LaunchEnvironment from a Configuration. Any thread may
// read the values; the first read of sharedUserDefaults opens the store (guarded, so two first
// readers open it once). The store itself is main-thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/defaults/DefaultsError.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Date.h"
#include "platform/reactive/Publisher.h"

namespace tarn {

class LaunchEnvironment {
 public:
  static constexpr std::string_view kUITestingArgument = "UI_TESTING";
  static constexpr std::string_view kUITestSuitePrefix = "UITests_";
  static constexpr std::int64_t kUITestingTimeScale = 30;

  struct Configuration {
    /// The launch arguments, the program's path first.
    std::vector<std::string> arguments;
    /// Where the suites live; none: $XDG_DATA_HOME/tarn, else ~/.local/share/tarn.
    std::optional<std::filesystem::path> dataDirectory;
    /// Names the UI-test suite. Requires: outlives the environment.
    const Clock* clock = &Clock::system();
    /// A store to use instead of opening one (tests that need a store the disk refuses).
    std::shared_ptr<UserDefaults> userDefaults = nullptr;
  };

  explicit LaunchEnvironment(Configuration configuration);
  LaunchEnvironment(const LaunchEnvironment&) = delete;
  LaunchEnvironment& operator=(const LaunchEnvironment&) = delete;

  bool isUITesting() const { return isUITesting_; }
  std::int64_t clockTimeScale() const { return isUITesting_ ? kUITestingTimeScale : 1; }
  /// 1 / clockTimeScale seconds, in floating point.
  double tickPeriodSeconds() const { return 1.0 / static_cast<double>(clockTimeScale()); }

  /// The store, opened on the first call; later calls give the same store, or the same error.
  [[nodiscard]] DefaultsResult<std::shared_ptr<UserDefaults>> sharedUserDefaults();

  /// A new tick publisher (see above). Subscribe on the main thread with a main loop installed.
  Publisher<Date> makeTickPublisher() const;

  /// True when one argument is exactly "UI_TESTING".
  static bool containsUITestingArgument(const std::vector<std::string>& arguments);
  /// "UITests_" and `now` as seconds since 1970, e.g. "UITests_1734550000.123".
  static std::string uiTestSuiteName(Date now);

  /// Sets what the process's environment is built from. Call once from main(), before anything
  /// reads shared(). Requires: shared() has not been built yet (asserted).
  static void configureShared(Configuration configuration);
  /// The process's environment: built on first use from configureShared's configuration, or,
  /// without one, from LaunchArguments and the default data directory.
  static LaunchEnvironment& shared();

 private:
  Configuration configuration_;
  bool isUITesting_ = false;

  std::mutex storeMutex_;
  std::optional<DefaultsResult<std::shared_ptr<UserDefaults>>> store_;  // Guarded by storeMutex_.
};

// The process-wide values under their usual names; each reads LaunchEnvironment::shared().
bool isUITesting();
std::int64_t clockTimeScale();
[[nodiscard]] DefaultsResult<std::shared_ptr<UserDefaults>> sharedUserDefaults();
Publisher<Date> makeTickPublisher();

}  // namespace tarn
