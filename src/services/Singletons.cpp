/*
 * Builds the container: both overloads of make end in the private constructor, whose initialiser
 * list creates each service from those already built. The environment overload opens the shared
 * store first and returns its error before any service exists.
 */
#include "services/Singletons.h"

#include <cassert>
#include <utility>

namespace tarn {
namespace {

// Hands its argument back so that the check can sit in the initialiser list, ahead of the first
// service that receives the pointer. Under NDEBUG the assert compiles to nothing.
std::shared_ptr<UserDefaults> required(std::shared_ptr<UserDefaults> userDefaults) {
  assert(userDefaults && "the services need a user-defaults store");
  return userDefaults;
}

}  // namespace

DefaultsResult<std::unique_ptr<Singletons>> Singletons::make(LaunchEnvironment& environment,
                                                             Options options) {
  auto userDefaults = environment.sharedUserDefaults();
  if (!userDefaults) return userDefaults.error();
  return make(std::move(userDefaults.value()), options);
}

std::unique_ptr<Singletons> Singletons::make(std::shared_ptr<UserDefaults> userDefaults,
                                             Options options) {
  // std::make_unique cannot reach the private constructor, hence the plain new.
  return std::unique_ptr<Singletons>(new Singletons(std::move(userDefaults), options));
}

// The member initialisers run in declaration order, which is the build order.
Singletons::Singletons(std::shared_ptr<UserDefaults> userDefaults, Options options)
    : userDefaults_(required(std::move(userDefaults))),
      saveHealth_(std::make_unique<SaveHealth>(userDefaults_)),
      dailyLog_(std::make_shared<DailyLog>(userDefaults_, *options.clock)),
      exercises_(std::make_shared<Exercises>(userDefaults_)),
      history_(std::make_shared<History>(*dailyLog_, userDefaults_, *options.clock)),
      metronome_(Metronome::make({options.metronomeOutput, options.clock})),
      notes_(userDefaults_) {}

}  // namespace tarn
