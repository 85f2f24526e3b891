// The app tests' set-up: the NoonFixture's virtual main loop and record helpers, a launch environment
// over a temporary data directory (with or without "UI_TESTING"), the App with its metronome on
// the offline device, and its Host driven by the ui TestDriver. Stored values can be seeded into
// the environment's store before the app is made. Header-only; main thread.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "NoonFixture.h"
#include "app/App.h"
#include "platform/json/JsonCoding.h"
#include "platform/ui/TestDriver.h"
#include "support/TemporaryDirectory.h"

namespace tarn::testing {

struct AppFixture : NoonFixture {
  TemporaryDirectory directory;
  std::vector<std::string> arguments{"tarn"};
  std::unique_ptr<LaunchEnvironment> environment;
  std::unique_ptr<App> app;
  std::unique_ptr<ui::Host> host;
  std::unique_ptr<ui::TestDriver> driver;

  ~AppFixture() override {
    // The window goes before the app, as in main().
    driver.reset();
    host.reset();
    app.reset();
  }

  /// When set before the environment is built, the app runs over this store instead of a file.
  std::shared_ptr<UserDefaults> storeInMemory;

  LaunchEnvironment& launchEnvironment() {
    if (!environment) {
      environment = std::make_unique<LaunchEnvironment>(
          LaunchEnvironment::Configuration{arguments, directory.path(), &loop.clock(), storeInMemory});
    }
    return *environment;
  }
  UserDefaults& store() {
    auto opened = launchEnvironment().sharedUserDefaults();
    EXPECT_TRUE(opened) << "the test store opens";
    return *opened.value();
  }
  template <class T>
  void seed(std::string_view key, const T& value) {
    store().setData(key, encodeJsonText(value).value());
  }

  App& makeApp() {
    auto made = App::make(launchEnvironment(), App::Options{&loop.clock(), audio::OutputChoice::Offline});
    EXPECT_TRUE(made) << "start-up";
    app = std::move(made).value();
    return *app;
  }
  /// Makes the app (unless made) and its window, and shows it.
  ui::TestDriver& launch() {
    if (!app) makeApp();
    host = app->makeHost();
    driver = std::make_unique<ui::TestDriver>(*host);
    return *driver;
  }

  std::vector<std::string> itemNames() const {
    std::vector<std::string> names;
    for (const auto& exercise : app->singletons().exercises()->items()) names.push_back(exercise.name);
    return names;
  }
};

}  // namespace tarn::testing
