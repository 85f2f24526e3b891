// The app-shell tests' shared set-up: the NoonFixture's virtual main loop and record helpers, an
// in-memory user-defaults store and the process container over both. Header-only; main thread.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "NoonFixture.h"
#include "platform/defaults/UserDefaultsMemory.h"
#include "services/Singletons.h"

namespace tarn::testing {

struct ShellFixture : NoonFixture {
  std::shared_ptr<UserDefaultsMemory> defaults = std::make_shared<UserDefaultsMemory>();
  std::unique_ptr<Singletons> singletons;

  /// Builds the container over the store as it is now (call after seeding stored values).
  Singletons& build() {
    singletons = Singletons::make(defaults, Singletons::Options{&loop.clock(), audio::OutputChoice::Offline});
    return *singletons;
  }
};

}  // namespace tarn::testing
