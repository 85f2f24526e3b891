/*
 * Derives the process-wide launch values and keeps the outcome of opening the user-defaults store.
 * A configuration given to configureShared waits in a mutex-guarded holder until the first call of
 * shared() moves it into a function-local static, so configuring has to come first. The free
 * functions at the end forward to that instance, and calling one of them builds it too. The store
 * is opened later still, on the first sharedUserDefaults call, under a separate mutex.
 */
#include "model/LaunchEnvironment.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <system_error>

#include "platform/defaults/DataDirectory.h"
#include "platform/defaults/UserDefaultsSqlite.h"
#include "platform/foundation/LaunchArguments.h"
#include "platform/reactive/TickPublisher.h"

namespace tarn {
namespace {

struct SharedState {
  std::mutex mutex;
  std::optional<LaunchEnvironment::Configuration> configuration;  // Guarded by mutex.
  bool isBuilt = false;                                            // Guarded by mutex.
};

SharedState& sharedState() {
  static SharedState state;
  return state;
}

}  // namespace

// The flag is computed from configuration_, not from the parameter, which has been moved from by
// then. This relies on configuration_ being declared before isUITesting_ in the class.
LaunchEnvironment::LaunchEnvironment(Configuration configuration)
    : configuration_(std::move(configuration)),
      isUITesting_(containsUITestingArgument(configuration_.arguments)) {
  assert(configuration_.clock != nullptr && "a launch environment needs a clock");
}

DefaultsResult<std::shared_ptr<UserDefaults>> LaunchEnvironment::sharedUserDefaults() {
  std::lock_guard lock(storeMutex_);
  // An engaged store_ may hold an error as well as a store, so a failed opening is not tried
  // again.
  if (store_) return *store_;
  if (configuration_.userDefaults) {
    store_.emplace(configuration_.userDefaults);
    return *store_;
  }

  DefaultsResult<std::filesystem::path> directory =
      configuration_.dataDirectory ? DefaultsResult<std::filesystem::path>(*configuration_.dataDirectory)
                                   : defaultDataDirectory();
  if (!directory) {
    store_.emplace(std::move(directory).error());
    return *store_;
  }
  const std::string suite = isUITesting_ ? uiTestSuiteName(configuration_.clock->now())
                                         : std::string(UserDefaultsSqlite::kStandardSuite);
  DefaultsResult<std::unique_ptr<UserDefaultsSqlite>> opened =
      UserDefaultsSqlite::openSuite(*directory, suite);
  if (!opened) {
    store_.emplace(std::move(opened).error());
  } else {
    store_.emplace(std::shared_ptr<UserDefaults>(std::move(opened).value()));
  }
  return *store_;
}

Publisher<Date> LaunchEnvironment::makeTickPublisher() const {
  return tickPublisher(tickPeriodSeconds());
}

bool LaunchEnvironment::containsUITestingArgument(const std::vector<std::string>& arguments) {
  return std::find(arguments.begin(), arguments.end(), kUITestingArgument) != arguments.end();
}

std::string LaunchEnvironment::uiTestSuiteName(Date now) {
  // Fixed notation in its shortest round-trip form: digits, and a fraction when there is one.
  std::array<char, 400> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                    now.secondsSince1970(), std::chars_format::fixed);
  std::string name(kUITestSuitePrefix);
  if (result.ec != std::errc()) return name + "0.0";  // Cannot happen for a double; stay defined.
  name.append(buffer.data(), result.ptr);
  // Whole seconds print without a point, so 1734550000 gains ".0", while 1734550000.5 stays as it
  // is. The prefix has no point, so searching the whole name is enough.
  if (name.find('.') == std::string::npos) name += ".0";
  return name;
}

void LaunchEnvironment::configureShared(Configuration configuration) {
  SharedState& state = sharedState();
  std::lock_guard lock(state.mutex);
  assert(!state.isBuilt && "configureShared after the shared environment was built");
  // A second call before the build replaces the first configuration; one stored after it would
  // have no effect.
  state.configuration = std::move(configuration);
}

LaunchEnvironment& LaunchEnvironment::shared() {
  // Built once, thread-safely, by the first caller.
  static LaunchEnvironment environment([] {
    SharedState& state = sharedState();
    std::lock_guard lock(state.mutex);
    // Set under the same lock that guards the configuration, so a concurrent configureShared
    // either is seen here or meets the assertion.
    state.isBuilt = true;
    if (state.configuration) return std::move(*state.configuration);
    Configuration configuration;
    configuration.arguments = LaunchArguments::current();
    return configuration;
  }());
  return environment;
}

bool isUITesting() { return LaunchEnvironment::shared().isUITesting(); }

std::int64_t clockTimeScale() { return LaunchEnvironment::shared().clockTimeScale(); }

DefaultsResult<std::shared_ptr<UserDefaults>> sharedUserDefaults() {
  return LaunchEnvironment::shared().sharedUserDefaults();
}

Publisher<Date> makeTickPublisher() { return LaunchEnvironment::shared().makeTickPublisher(); }

}  // namespace tarn
